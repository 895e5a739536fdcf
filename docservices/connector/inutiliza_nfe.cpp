/*
 * Builds the voiding request for a range of NF-e numbers, sends it through the connector and wraps
 * the request and the reply into a ProcInutNFe document. Executa runs MontaXmlInutilizacao inside
 * ChamaConector, which leaves either the reply or a status-9000 envelope in FXmlRetorno. The
 * inutNFe, retInutNFe, protocol and processing time are read from that envelope before
 * LeRetornoConector replaces FXmlRetorno with its NfeXml content.
 */
#include "docservices/connector/inutiliza_nfe.h"

#include "docservices/connector/conector_nfe.h"
#include "docservices/connector/xml_texto.h"
#include "util/formatacao.h"
#include "util/texto.h"

namespace ombrexa {

namespace {

const QString kNamespaceNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

} // namespace

void TInutilizaNfe::Setano(int v)
{
    // For example, 2025 gives the text "25", which is stored as 25.
    Fano = QString::number(v).right(2).toInt();
}

QString TInutilizaNfe::ChaveDeAcesso()
{
    // The numbers are held as doubles and rounded with qRound64; FCnpj is appended as it stands,
    // 14 characters after SetCnpj. Example: UF 35, year 25, model 55, series 1, numbers 1 to 10
    // give "35" "25" CNPJ "55" "001" "000000001" "000000010". The result is also kept in
    // FChaveDeAcesso.
    FChaveDeAcesso = FormataInteiro(FCodigoUF, 2) + FormataInteiro(Fano, 2) + FCnpj + FormataInteiro(FmodNF, 2) +
                     FormataInteiro(Fserie, 3) + FormataInteiro(qRound64(FnNFIni), 9) +
                     FormataInteiro(qRound64(FnNFFin), 9);
    return FChaveDeAcesso;
}

QString TInutilizaNfe::MontaXmlInutilizacao()
{
    // Only the Id attribute uses the fixed-width key; cUF, mod, serie and the numbers go out as
    // plain numbers, while ano keeps its two digits. Only xJust has special characters removed.
    return QStringLiteral("<infInut Id=\"") + EscapaAtributoXml(QStringLiteral("ID") + ChaveDeAcesso()) +
           QStringLiteral("\">") + ElementoXml(QStringLiteral("tpAmb"), QString::number(FAmbiente)) +
           QStringLiteral("<xServ>INUTILIZAR</xServ>") + ElementoXml(QStringLiteral("cUF"), QString::number(FCodigoUF)) +
           ElementoXml(QStringLiteral("ano"), FormataInteiro(Fano, 2)) + ElementoXml(QStringLiteral("CNPJ"), FCnpj) +
           ElementoXml(QStringLiteral("mod"), QString::number(FmodNF)) +
           ElementoXml(QStringLiteral("serie"), QString::number(Fserie)) +
           ElementoXml(QStringLiteral("nNFIni"), QString::number(qRound64(FnNFIni))) +
           ElementoXml(QStringLiteral("nNFFin"), QString::number(qRound64(FnNFFin))) +
           ElementoXml(QStringLiteral("xJust"), RetiraEspeciais(FxJust)) + QStringLiteral("</infInut>");
}

QString ProcInutNFe(const QString &inutNFe, const QString &retInutNFe)
{
    // Both contents are inserted as they are, with no escaping, and each element repeats the NF-e
    // namespace.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" xmlns=\"") +
           kNamespaceNfe + QStringLiteral("\"><inutNFe xmlns=\"") + kNamespaceNfe +
           QStringLiteral("\" versao=\"4.00\">") + inutNFe + QStringLiteral("</inutNFe><retInutNFe versao=\"4.00\" xmlns=\"") +
           kNamespaceNfe + QStringLiteral("\">") + retInutNFe + QStringLiteral("</retInutNFe></ProcInutNFe>");
}

bool TInutilizaNfe::Executa()
{
    // The request is built inside the call, so an exception while building it also ends in the
    // 9000 envelope.
    ChamaConector([this](QString &r) {
        const QString pedido = MontaXmlInutilizacao();
        ConectorNfe().InutilizaNfe(r, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FurlInutilizacao,
                                   FSerialCertificado, FPathCertificado, FPasswordCertificado, pedido);
    });
    // Copied first because LeRetornoConector overwrites FXmlRetorno with the NfeXml content.
    const QString envelope = FXmlRetorno;
    FXmlInutilizacao = ProcInutNFe(ExtraiTagXML(envelope, QStringLiteral("inutNFe"), false),
                                   ExtraiTagXML(envelope, QStringLiteral("retInutNFe"), false));
    FProtocolo = ExtraiTagXML(envelope, QStringLiteral("NfeProtocolo"), false);
    FDtHrRecebimento = DataHoraProcessamento(envelope);
    LeRetornoConector();
    // Tests the status as LeRetornoConector left it, after its substitutions for a "0000"
    // envelope.
    return StatusSemFalha();
}

} // namespace ombrexa
