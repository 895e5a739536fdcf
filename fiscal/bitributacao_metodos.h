#pragma once

#include "fiscal/bitributacao_classes.h"

#include <QString>

namespace ombrexa {

// Client of the web API's dual-taxation routes. A failed call never raises: it writes an error file in
// "BitributacaoErrors" of the current folder, logs, and answers "Código Erro:...}" (a transport failure or a reply
// that is no JSON also warns the user). Callers create one per use.
class TBitributacaoMetodos : public TClienteWebJson<TBitributacaoMetodos> {
public:
    QString ExclusaoNotaEntrada(const QString &PJSONEnvio);
    QString GravaNotaPecPecaDuasTributacoes(const QString &PJSONEnvio);
    QString PermiteCancelarExcluirNotaPecPecaDuasTributacoes(const QString &PJSONEnvio);
    QString CancelaNotaPecPecaDuasTributacoes(const QString &PJSONEnvio);
    QString ReprocessaNotasPendentes(const QString &PJSONEnvio);
    QString SelecionaNotaBiTributacoesPendetes(const QString &PJSONEnvio);
    // Sends nothing and answers an empty text.
    QString ChamaGravaOSOfiPecaDuasTributacoes(const QString &PJSONEnvio);

    // Forwarders to the general data module.
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                       double Quantidade);
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                 const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                 int Contador, int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada);
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                              const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                              int Contador, int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida);
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                              int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                              const QString &TipoOperacao);

    // Opens the web screen of dual-taxation movements in the browser with the logged-on user's token.
    void AbreTelaExternaConsultaMovimentoBiTributacao(const TFiltrosConsultaMovimentoBiTributacao &filtros);


    TBitributacaoError Error;
    OMBREXA_JSON_FIELDS(TBitributacaoMetodos) { OMBREXA_JSON_FIELD(Error) }

    // The dual-taxation process log (the general twin's setting).
    static QString ArquivoLog();

private:
    QString ExecutaRequisicao(const QString &rota, const QString &metodo, const QString &corpo);
    void GravaErroRequisicao(const QString &enviado, const QString &erro);

    QString FResponse;
};

} // namespace ombrexa
