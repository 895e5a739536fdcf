/*
 * Exercises TInutilizaNfe, which turns a number range of one series into an access id and an
 * infInut request, sends that request through the swapped connector and rebuilds the processed
 * document from the reply. Prepara sets every field the id and the request need. Each test then
 * calls ChaveDeAcesso, MontaXmlInutilizacao or Executa and reads back Status, Protocolo,
 * DtHrRecebimento and XmlInutilizacao.
 */
#include "docservices/connector/inutiliza_nfe.h"
#include "platform/core/exception.h"
#include "tests/support/conector_teste.h"
#include "util/texto.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// The processed document is these fixed wrappers around the inner parts of the sent request and of
// the reply, so the outer elements the connector returns are replaced by these.
const QString kCabecalhoProc = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" "
    "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
    "versao=\"4.00\">");
const QString kMeioProc =
    QStringLiteral("</inutNFe><retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
const QString kFimProc = QStringLiteral("</retInutNFe></ProcInutNFe>");

// Fills the fields in any order; the range 10 to 12, model 55 and environment 2 are the same in
// every case.
void Prepara(TInutilizaNfe &i, int ano, int serie)
{
    i.SetCodigoUF(35);
    i.Setano(ano);
    i.SetCnpj(QStringLiteral("12345678000195"));
    i.SetmodNF(55);
    i.Setserie(serie);
    i.SetnNFIni(10);
    i.SetnNFFin(12);
    i.SetAmbiente(2);
    i.SetxJust(QStringLiteral("Numeracao pulada por falha"));
}

TEST(InutilizaNfe, IdAndRequestFromTheRange)
{
    const struct {
        int ano;
        int serie;
        int anoGuardado;
        const char *id;
        const char *anoTexto;
        const char *serieTexto;
    } casos[] = {
        {2025, 1, 25, "35251234567800019555001000000010000000012", "25", "1"},
        {5, 1, 5, "35051234567800019555001000000010000000012", "05", "1"},
        {2026, 0, 26, "35261234567800019555000000000010000000012", "26", "0"},
    };
    for (const auto &c : casos) {
        TInutilizaNfe inut;
        Prepara(inut, c.ano, c.serie);
        EXPECT_EQ(inut.ano(), c.anoGuardado);
        EXPECT_EQ(S(inut.ChaveDeAcesso()), c.id);
        EXPECT_EQ(inut.ChaveDeAcesso().size(), 41);
        EXPECT_EQ(S(inut.MontaXmlInutilizacao()),
                  S(QStringLiteral("<infInut Id=\"ID%1\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF>"
                                   "<ano>%2</ano><CNPJ>12345678000195</CNPJ><mod>55</mod><serie>%3</serie>"
                                   "<nNFIni>10</nNFIni><nNFFin>12</nNFFin><xJust>Numeracao pulada por falha</xJust>"
                                   "</infInut>")
                        .arg(QString::fromLatin1(c.id), QString::fromLatin1(c.anoTexto),
                             QString::fromLatin1(c.serieTexto))));
    }
}

TEST(InutilizaNfe, JustificationIsCleanedAndEscaped)
{
    TInutilizaNfe inut;
    Prepara(inut, 2025, 1);
    // Accents are dropped, and the apostrophe comes back as a double quote once the tag text is
    // read out.
    inut.SetxJust(QStringLiteral("Falha d'água na série"));
    EXPECT_EQ(S(ExtraiTagXML(inut.MontaXmlInutilizacao(), QStringLiteral("xJust"), false)),
              "Falha d\"agua na serie");
}

TEST(InutilizaNfe, ProcessedDocumentFromReplyAndAfterFailure)
{
    {
        ConectorTrocado conector;
        QString pedido;
        conector->InutilizaNfe = [&pedido](QString &r, const QString &, const QString &, const QString &, int, int,
                                           const QString &, const QString &, const QString &, const QString &,
                                           const QString &xml) {
            pedido = xml;
            r = Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "102"}, {"NfeXMotivo", "Inutilizacao homologada"},
                          {"NfeProtocolo", "135250000000088"}, {"NfeDtHrProcessamento", "2025-03-14T10:00:00"},
                          {"NfeEnv", "<![CDATA[<inutNFe versao=\"4.00\"><infInut>pedido</infInut></inutNFe>]]>"},
                          {"NfeXml", "<![CDATA[<retInutNFe versao=\"4.00\"><infInut><cStat>102</cStat></infInut>"
                                     "</retInutNFe>]]>"}});
        };
        TInutilizaNfe inut;
        Prepara(inut, 2025, 1);
        // Executa passes the connector exactly the XML that MontaXmlInutilizacao builds.
        EXPECT_TRUE(inut.Executa());
        EXPECT_EQ(pedido, inut.MontaXmlInutilizacao());
        EXPECT_EQ(S(inut.Status()), "102");
        EXPECT_EQ(S(inut.Protocolo()), "135250000000088");
        EXPECT_EQ(FromDateTime(inut.DtHrRecebimento()), QDateTime(QDate(2025, 3, 14), QTime(10, 0, 0)));
        EXPECT_EQ(S(inut.XmlInutilizacao()), S(kCabecalhoProc + QStringLiteral("<infInut>pedido</infInut>") + kMeioProc +
                                               QStringLiteral("<infInut><cStat>102</cStat></infInut>") + kFimProc));
    }
    ConectorTrocado conector;
    // A throwing connector makes Executa return false with status 9000, the exception text as
    // detail and no protocol. The receipt time is taken from the clock, and the processed document
    // is the wrappers with nothing inside.
    conector->InutilizaNfe = [](QString &, auto &&...) { throw Exception(QStringLiteral("boom")); };
    TInutilizaNfe inut;
    Prepara(inut, 2025, 1);
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_FALSE(inut.Executa());
    EXPECT_EQ(S(inut.Status()), "9000");
    EXPECT_EQ(S(inut.Detalhe()), "boom");
    EXPECT_TRUE(inut.Protocolo().isEmpty());
    EXPECT_GE(FromDateTime(inut.DtHrRecebimento()), antes);
    EXPECT_EQ(S(inut.XmlInutilizacao()), S(kCabecalhoProc + kMeioProc + kFimProc));
}

// An envelope without NfeStatus is not treated as a failure: Executa returns true and the status
// stays empty.
TEST(InutilizaNfe, ReplyWithoutStatusCountsAsSuccess)
{
    ConectorTrocado conector;
    conector->InutilizaNfe = [](QString &r, auto &&...) { r = Envelope({{"NfeMotivo", "sem status"}}); };
    TInutilizaNfe inut;
    EXPECT_TRUE(inut.Executa());
    EXPECT_TRUE(inut.Status().isEmpty());
}

} // namespace
