#pragma once

#include <QString>

namespace ombrexa {

// Settings of the NF-e connector. Values set in code win; otherwise the environment variables named beside each
// field, else the defaults.
struct TConfiguracaoNfeCon {
    QString ArquivoCA;                            // OMBREXA_NFE_CA: CA file trusted beside the system's store
    int TempoLimiteSegundos = 60;                 // OMBREXA_NFE_TEMPO_LIMITE: one whole exchange
    int TempoAcessoSegundos = 5;                  // OMBREXA_NFE_TEMPO_ACESSO: AcessoInternet
    QString VersaoEvento = QStringLiteral("1.00"); // OMBREXA_NFE_VERSAO_EVENTO: what "@Versao@" becomes
};
void DefineConfiguracaoNfeCon(const TConfiguracaoNfeCon &configuracao);
// Back to the environment and the defaults.
void LimpaConfiguracaoNfeCon();
TConfiguracaoNfeCon ConfiguracaoNfeCon();

// The NF-e connector. Each export hands its reply back through the output that comes first; every failure raises
// Exception with a Portuguese text naming the export and the cause, and never holding the certificate's password.
// H = versao, tipoServico, urlWebService, ambiente, codigoUF; C = serial, caminho and senha of the A1 certificate.
// Usage types "MI", "MD" and "SS" go to the middleware (the unsigned request posted to the export's address, or
// urlWebService plus the middleware path, which answers the envelope itself); any other goes to the authority as
// SOAP 1.2 over mutual TLS with the A1 certificate. The contract is in platform/closed/README.md.
void ConsultaNfe(QString &retorno, const QString &versao, const QString &tipoServico, const QString &urlWebService,
                 int ambiente, int codigoUF, const QString &urlConsulta, const QString &serial,
                 const QString &caminho, const QString &senha, const QString &chave);
void ConsultaStatus(QString &retorno, const QString &versao, const QString &tipoServico,
                    const QString &urlWebService, int ambiente, int codigoUF, const QString &urlStatus,
                    const QString &serial, const QString &caminho, const QString &senha);
void EventoNfe(QString &retorno, const QString &versao, const QString &tipoServico, const QString &urlWebService,
               int ambiente, int codigoUF, const QString &urlEvento, const QString &serial, const QString &caminho,
               const QString &senha, const QString &xmlEvento);
void InutilizaNfe(QString &retorno, const QString &versao, const QString &tipoServico,
                  const QString &urlWebService, int ambiente, int codigoUF, const QString &urlInutilizacao,
                  const QString &serial, const QString &caminho, const QString &senha, const QString &xmlInut);
// NSU values are 15-digit numbers: ultNSU is 64-bit.
void DistribuicaoNFe(QString &retorno, const QString &versao, const QString &tipoServico,
                     const QString &urlWebService, int ambiente, int codigoUF, qint64 ultNSU, const QString &cnpj,
                     const QString &urlDistribuicao, const QString &serial, const QString &caminho,
                     const QString &senha);
void DistribuicaoCTe(QString &retorno, const QString &versao, const QString &tipoServico,
                     const QString &urlWebService, int ambiente, int codigoUF, qint64 ultNSU, const QString &cnpj,
                     const QString &urlDistribuicao, const QString &serial, const QString &caminho,
                     const QString &senha);
// The reply is the middleware's envelope, or "null" when it has nothing.
void DistribuicaoDome(QString &retorno, int empresa, int revenda, const QString &urlWebService,
                      const QString &tipoServico, const QString &cnpj, const QString &corpoJson);
void IniciaVendaTolvSat(QString &retorno, const QString &urlServico, const QString &chaveRequisicao,
                        const QString &estabelecimento, const QString &serialPos, const QString &cnpj,
                        double icmsBase, double valorTotalVenda, const QString &multiplosPagamentos,
                        const QString &controleAntiFraude, const QString &codigoMoeda, const QString &emitirNfce,
                        const QString &origemPagamento, QString &idPagamento, QString &idReferenciaClient);
void ConciliarCFeMFE(QString &retorno, const QString &urlConciliacao, const QString &chave, QString &saida);
// "S" when the address answers (any HTTP status) within the access time-out, "N" when it cannot be reached; an
// empty or malformed address raises.
void AcessoInternet(QString &retorno, const QString &tipoUtilizacao, const QString &urlIntegracao);

} // namespace ombrexa
