#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the business server twin. Each topic keeps its operations in a source file of its own
// (funcoes_gerais_server_*.cpp).
class TRegrasFuncoesGeraisServer : public IRegrasFiscaisFuncoesGeraisServer {
public:
    QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    void BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    void GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta, const QString &pNome,
                         const QString &pXml, const QString &pSufixo) override;

    // Fiscal printer control file, grid layouts and price history.
    bool ImpressoraFiscalOK(TdmFuncoesGeraisServer &dm, const QString &PCaixa,
                            TMessageCallback *cbPfMensagem) override;
    void RetornaDadosUltimaRedZKestor(TdmFuncoesGeraisServer &dm, const QString &Pimpressora, QString &PDataReducao,
                                      QString &PUltimaContadorReducaoZ, QString &PUltimaContadorCOO,
                                      QString &PUltimaContadorCRO, QString &PUltimaVendaBruta) override;
    bool PodeRecomporArquivoEcfSC(TdmFuncoesGeraisServer &dm, int PContadorReducaoZ, int PContadorCRO,
                                  double PVendaBruta, const QString &PConteudo, const QString &PSerieOuValor,
                                  const QString &PImpressora) override;
    void AtualizaVendaBrutaEcf(TdmFuncoesGeraisServer &dm, const QString &PPastaArqCriptECF,
                               const QString &PSerieECF, double PGrandeTotal) override;
    void GravaPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                         int iLcPContador, const QString &sLcPDesConfiguracao) override;
    void RestauraPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                            int pContador) override;
    bool GravaPrecoHistorico(TdmFuncoesGeraisServer &dm, int pEmpresa, int pItemEstoque, double pPreco,
                             TMessageCallback *cbPfMensagem, bool bPfAgenda) override;
};

} // namespace ombrexa
