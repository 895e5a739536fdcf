/*
 * Runs the connector calls behind each service object and turns their replies into the object's
 * state. Most Executa methods hand a lambda to ChamaConector, which fills XmlRetorno with the
 * reply or a failure envelope. They then call LeRetornoConector and judge success by the status.
 * The sale start and the reconciliation catch errors themselves and keep the raw reply.
 * ConsultaStatusServico builds one TConsultaServico, fills it from its arguments, runs it and
 * copies back status and motive.
 */
#include "docservices/connector/servicos_consulta.h"

#include "docservices/connector/conector_nfe.h"
#include "util/texto.h"

namespace ombrexa {

bool TConsultaNFe::Executa()
{
    // The lambda reads the fields when ChamaConector invokes it, so every setter must be called
    // before Executa.
    ChamaConector([this](QString &r) {
        ConectorNfe().ConsultaNfe(r, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FUrlConsultaNfe,
                                  FSerialCertificado, FPathCertificado, FPasswordCertificado, FChaveNfe);
    });
    // The envelope is copied first because LeRetornoConector replaces XmlRetorno with the
    // authority's document; after that, the NfeChave, NfceUrl and NFC-e tags of the envelope could
    // no longer be read.
    const QString envelope = FXmlRetorno;
    FChaveNfe = ExtraiTagXML(envelope, QStringLiteral("NfeChave"), false);
    // LimpaCDATA removes any CDATA wrapping around the URL value; a value without sections is kept
    // as it is.
    FUrlDanfe = LimpaCDATA(ExtraiTagXML(envelope, QStringLiteral("NfceUrl"), false));
    LeDocumentoNfce(envelope, FProtocolo, FDanfe, FXmlCompactado);
    FDtHrProcessamento = DataHoraProcessamento(envelope);
    LeRetornoConector();
    return StatusSemFalha();
}

bool TConsultaServico::Executa()
{
    ChamaConector([this](QString &r) {
        ConectorNfe().ConsultaStatus(r, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF,
                                     FUrlConsultaServico, FSerialCertificado, FPathCertificado,
                                     FPasswordCertificado);
    });
    LeRetornoConector();
    // StatusSemFalha accepts an empty status, so the length check is what turns an empty reply
    // into false: a status of "" passes StatusSemFalha but fails size() == 3.
    return FStatus.size() == 3 && StatusSemFalha();
}

bool TDistribuicaoDFe::Executa()
{
    ChamaConector([this](QString &r) {
        ConectorNfe().DistribuicaoNFe(r, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FultNSU, FCnpj,
                                      FurlDistribuicaoDFe, FSerialCertificado, FPathCertificado,
                                      FPasswordCertificado);
    });
    LeRetornoConector();
    return StatusSemFalha();
}

bool TDistribuicaoDFe::ExecutaDome()
{
    // The Dome call has its own failure motive, so a raised error yields an envelope that names
    // the Dome module.
    ChamaConector(
        [this](QString &r) {
            ConectorNfe().DistribuicaoDome(r, Dempresa, Drevenda, FUrlWebService, FTipoServico, FCnpj, DcorpoJson);
        },
        QStringLiteral("Erro ao executar módulo DOME [VornDmsNfeCon]"));
    // ChamaConector has already stored the reply. A literal "null" returns before
    // LeRetornoConector, so Status, Motivo and the other read fields keep the values they had
    // before the call.
    if (FXmlRetorno == QLatin1String("null"))
        return false;
    LeRetornoConector();
    return StatusSemFalha();
}

bool TDistribuicaoCTe::Executa()
{
    ChamaConector([this](QString &r) {
        ConectorNfe().DistribuicaoCTe(r, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FultNSU, FCnpj,
                                      FurlDistribuicaoCTe, FSerialCertificado, FPathCertificado,
                                      FPasswordCertificado);
    });
    LeRetornoConector();
    return StatusSemFalha();
}

bool TIniciaVendaTolvSat::Executa()
{
    try {
        QString retorno;
        // The ids go in copies so the members change only after the connector returns; if it
        // raises, both keep their previous values.
        QString idPagamento = FIdPagamento;
        QString idReferencia = FIdReferenciaClient;
        ConectorNfe().IniciaVendaTolvSat(retorno, FUrlServico, FChaveRequisicao, FEstabelecimento, FSerialPos,
                                         FCnpjVenda, FIcmsBase, FValorTotalVenda, FHabilitarMultiplosPagamentos,
                                         FHabilitarControleAntiFraude, FCodigoMoeda, FEmitirCupomNFCE,
                                         FOrigemPagamento, idPagamento, idReferencia);
        FXmlRetorno = retorno;
        FIdPagamento = idPagamento;
        FIdReferenciaClient = idReferencia;
    } catch (const std::exception &) {
        // On a raise XmlRetorno holds the motive text itself, not an envelope, since this class
        // never reads it back through LeRetornoConector.
        FXmlRetorno = kMotivoFalhaConector;
    }
    return !FIdReferenciaClient.isEmpty();
}

bool TConciliarCFeMFE::Executa()
{
    try {
        QString retorno;
        // Retorno is likewise updated only after a call that returns, so a raise leaves it as it
        // was.
        QString saida = FRetorno;
        ConectorNfe().ConciliarCFeMFE(retorno, FUrlGetConciliacao, FChave, saida);
        FXmlRetorno = retorno;
        FRetorno = saida;
    } catch (const std::exception &) {
        FXmlRetorno = kMotivoFalhaConector;
    }
    return !FRetorno.isEmpty();
}

void ConsultaStatusServico(const QString &Versao, const QString &UrlConsultaServico, int Ambiente, int CodigoUF,
                           const QString &UrlWebService, const QString &Cnpj, const QString &SerialCertificado,
                           const QString &PathCertificado, const QString &PasswordCertificado,
                           const QString &TipoServico, QString &Status, QString &Motivo)
{
    TConsultaServico servico;
    servico.SetUrlConsultaServico(UrlConsultaServico);
    servico.SetAmbiente(Ambiente);
    servico.SetCodigoUF(CodigoUF);
    servico.SetUrlWebService(UrlWebService);
    servico.SetCnpj(Cnpj);
    servico.SetSerialCertificado(SerialCertificado);
    servico.SetTipoServico(TipoServico);
    servico.SetPathCertificado(PathCertificado);
    servico.SetPasswordCertificado(PasswordCertificado);
    servico.SetVersao(Versao);
    // Status and motive are copied whatever Executa returns, so a connector failure reaches the
    // caller as the failure envelope's status and motive.
    servico.Executa();
    Status = servico.Status();
    Motivo = servico.Motivo();
}

} // namespace ombrexa
