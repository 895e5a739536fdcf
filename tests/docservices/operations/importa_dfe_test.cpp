/*
 * Checks the import of distributed documents. ImportaNFe or ImportaCTe reads a batch of NSU,
 * schema and document text through the server object. It writes FAT_NFE_DOWNLOAD rows, one per key
 * and branch, and one FAT_XMLNFE_RECEBIDO row per key, then returns the NSU to go on from. The
 * tests cover a summary before its full document, repeats, the same-root and own-CNPJ filters, the
 * CT-e taker rule, and broken entries that stop a batch. The last tests call the conversion
 * helpers directly under two process locales and a fixed clock.
 */
#include "docservices/operations/documentos_dfe.h"
#include "platform/core/programa.h"
#include "platform/xml/xml_errors.h"
#include "tests/docservices/operations/apoio_dfe.h"

#include <QLocale>
#include <clocale>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Schema names attached to the batch entries, one for each document kind used here.
const QString kProcSchema = QStringLiteral("procNFe_v4.00.xsd");
const QString kResSchema = QStringLiteral("resNFe_v1.01.xsd");
const QString kEventoSchema = QStringLiteral("resEvento_v1.01.xsd");
const QString kCTeSchema = QStringLiteral("procCTe_v3.00.xsd");

class ImportaDFeTest : public AmbienteDFe {};

TEST_F(ImportaDFeTest, ABatchIsStoredByKeyAndTheEventsNsuStands)
{
    const QString proc = Amostra(kProc400);
    // Full NF-e at NSU 5, summary at 6 and event summary at 7: the return is 7, the event's NSU,
    // although the event adds no download row, leaving two download rows and one stored XML.
    EXPECT_EQ(ImportaNFe({{5, kProcSchema, proc},
                          {6, kResSchema, DocDFe(QStringLiteral("resNFe.xml"))},
                          {7, kEventoSchema, DocDFe(QStringLiteral("resEvento.xml"))}}),
              7);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 2);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 1);
    // The full document: number and series from the key, the rest from the NF-e model.
    EXPECT_EQ(Download(QStringLiteral("NRO_DOCUMENTO"), kChave400).toInt(), 46320);
    EXPECT_EQ(Download(QStringLiteral("SERIE_DOCUMENTO"), kChave400).toInt(), 1);
    EXPECT_DOUBLE_EQ(Download(QStringLiteral("VAL_DOCUMENTO"), kChave400).toDouble(), 84.90);
    EXPECT_EQ(S(Download(QStringLiteral("STATUS_DOCTO"), kChave400)), "1");
    EXPECT_EQ(S(Download(QStringLiteral("CNPJ_EMITENTE"), kChave400)), "06117473000150");
    EXPECT_EQ(S(Download(QStringLiteral("NFE_DOWNLOAD"), kChave400)), "S");
    // The full document's row records the NSU it arrived with, 5.
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChave400).toLongLong(), 5);
    EXPECT_EQ(Download(QStringLiteral("DT_EMISSAO"), kChave400).toDateTime().date(), QDate(2017, 7, 12));
    // The stored XML is the document as it came, byte for byte, no empty element added by the look-ups.
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChave400).toString(), proc);
    EXPECT_EQ(S(Recebido(QStringLiteral("CNPJ_DESTINATARIO"), kChave400)), S(kCnpjRevenda));
    EXPECT_DOUBLE_EQ(Recebido(QStringLiteral("NUMERO_NOTA_FISCAL"), kChave400).toDouble(), 46320);
    EXPECT_EQ(Recebido(QStringLiteral("SEQUENCIA"), kChave400).toInt(), 1);
    // The summary: its own values, the name's accents intact, and no downloaded flag yet.
    EXPECT_DOUBLE_EQ(Download(QStringLiteral("VAL_DOCUMENTO"), kChaveResumo).toDouble(), 1500);
    EXPECT_EQ(Download(QStringLiteral("DT_EMISSAO"), kChaveResumo).toDateTime(),
              QDateTime(QDate(2019, 5, 10), QTime(14, 30)));
    EXPECT_EQ(S(Download(QStringLiteral("RAZAO_SOCIAL"), kChaveResumo)), "Auto Peças Serviços Ltda");
    EXPECT_EQ(S(Download(QStringLiteral("NFE_DOWNLOAD"), kChaveResumo)), "N");
    EXPECT_EQ(Download(QStringLiteral("NRO_DOCUMENTO"), kChaveResumo).toInt(), 12345);
}

TEST_F(ImportaDFeTest, ABatchWithoutDocumentsGivesTheRepliesLastNsu)
{
    // With no documents, the reply's last NSU comes back unchanged; 4294967296 is above the 32-bit
    // range, so it must be carried as 64-bit.
    EXPECT_EQ(ImportaNFe({}, false, 4294967296LL), 4294967296LL);
    EXPECT_EQ(ImportaCTe({}, false, 12), 12);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
}

TEST_F(ImportaDFeTest, TheFullDocumentAfterItsSummaryKeepsTheSummarysValues)
{
    // The summary puts value 99.00 and status 3 under kProc400's key; the full document later adds
    // its XML and download flag but leaves those two values.
    ImportaNFe({{10, kResSchema, Resumo(kChave400, QStringLiteral("<CNPJ>06117473000150</CNPJ>"),
                                        QStringLiteral("99.00"), QStringLiteral("3"))}});
    EXPECT_EQ(S(Download(QStringLiteral("NFE_DOWNLOAD"), kChave400)), "N");
    ImportaNFe({{11, kProcSchema, Amostra(kProc400)}});
    EXPECT_DOUBLE_EQ(Download(QStringLiteral("VAL_DOCUMENTO"), kChave400).toDouble(), 99);
    EXPECT_EQ(S(Download(QStringLiteral("STATUS_DOCTO"), kChave400)), "3");
    EXPECT_EQ(S(Download(QStringLiteral("NFE_DOWNLOAD"), kChave400)), "S");
    // The NSU moves to the full document's 11.
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChave400).toLongLong(), 11);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 1);
}

// A document the NF-e reader cannot read whole keeps its download row and gets no stored XML.
TEST_F(ImportaDFeTest, ADocumentTheReaderRejectsKeepsOnlyItsDownloadRow)
{
    QString proc = Amostra(kProc400);
    // The assert proves the anchor exists, so the test cannot pass on an unchanged document.
    ASSERT_TRUE(proc.contains(QStringLiteral("</infAdic>")));
    proc.replace(QStringLiteral("</infAdic>"),
                 QStringLiteral("<procRef><nProc>1</nProc><indProc>X</indProc></procRef></infAdic>"));
    ImportaNFe({{1, kProcSchema, proc}});
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChave400).toLongLong(), 1);
    EXPECT_EQ(Download(QStringLiteral("NRO_DOCUMENTO"), kChave400).toInt(), 46320);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 0);
}

// A document without Id whose fields cannot make a key: the reader raises instead of setting its error text, and the
// document is stored whole, its received XML included.
TEST_F(ImportaDFeTest, ADocumentWhoseReadingRaisesIsStoredWithItsXml)
{
    QString proc = Amostra(kProc400);
    ASSERT_TRUE(proc.contains(QStringLiteral("Id=\"NFe%1\"").arg(kChave400)));
    // Blanking the Id and breaking mod leave no way to build the key; the download row and the
    // received XML are still written, the XML exactly as given.
    proc.replace(QStringLiteral("Id=\"NFe%1\"").arg(kChave400), QStringLiteral("Id=\"\""));
    proc.replace(QStringLiteral("<mod>55</mod>"), QStringLiteral("<mod>5A</mod>"));
    ImportaNFe({{1, kProcSchema, proc}});
    EXPECT_EQ(Download(QStringLiteral("NRO_DOCUMENTO"), kChave400).toInt(), 46320);
    EXPECT_DOUBLE_EQ(Download(QStringLiteral("VAL_DOCUMENTO"), kChave400).toDouble(), 84.90);
    ASSERT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 1);
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChave400).toString(), proc);
}

TEST_F(ImportaDFeTest, TheSameDocumentTwiceOnlyMovesItsNsu)
{
    // The same document at NSU 1 and 2 keeps one row in each table; only the NSU moves, to 2.
    ImportaNFe({{1, kProcSchema, Amostra(kProc310)}});
    ImportaNFe({{2, kProcSchema, Amostra(kProc310)}});
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 1);
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChave310).toLongLong(), 2);
    EXPECT_DOUBLE_EQ(Download(QStringLiteral("VAL_DOCUMENTO"), kChave310).toDouble(), 19466.30);

    // Another branch gets its own download row; the received XML stays one per key.
    apl.SetRevenda(3);
    ImportaNFe({{3, kProcSchema, Amostra(kProc310)}});
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 2);
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChave310, 3).toLongLong(), 3);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 1);
}

// An issuer of the dealership's own CNPJ root is imported only with the same-root option on.
TEST_F(ImportaDFeTest, TheSameRootRuleSkipsTheGroupsOwnIssuersUnlessTheOptionIsOn)
{
    const QString proc = Amostra(kProc400);
    QString procCpf = proc;
    // In this variant the issuer has only a CPF, and it is the one case imported without the
    // option.
    procCpf.replace(QStringLiteral("<CNPJ>06117473000150</CNPJ>"), QStringLiteral("<CPF>06117473015</CPF>"));
    const struct {
        const char *caso;
        DocLote doc;
        QString chave;
        bool importadoSemOpcao;
    } casos[] = {
        {"NF-e completa", {1, kProcSchema, proc}, kChave400, false},
        {"resumo com CNPJ", {2, kResSchema, Resumo(kChaveResumo, QStringLiteral("<CNPJ>06117473000150</CNPJ>"))},
         kChaveResumo, false},
        {"resumo com CPF", {3, kResSchema, Resumo(kChaveResumo, QStringLiteral("<CPF>06117473015</CPF>"))},
         kChaveResumo, false},
        {"emitente só com CPF", {4, kProcSchema, procCpf}, kChave400, true},
    };
    // The branch's CNPJ shares its first eight digits with the issuer 06117473000150.
    apl.SetCNPJ(QStringLiteral("06117473000999"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        for (const bool opcao : {false, true}) {
            // Both tables are cleared for each option so the count reflects only this import.
            banco.Executa(QStringLiteral("delete from FAT_NFE_DOWNLOAD; delete from FAT_XMLNFE_RECEBIDO"));
            ImportaNFe({c.doc}, opcao);
            EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), opcao || c.importadoSemOpcao ? 1 : 0) << opcao;
        }
    }
}

TEST_F(ImportaDFeTest, TheOwnCnpjFilterSkipsDocumentsOfAnotherRecipient)
{
    // With the own-CNPJ filter on, DocumentoDaRevenda accepts the branch's CNPJ and not another,
    // and the sample is skipped until the branch's CNPJ becomes 27373722000148.
    apl.SetDownloadDocCnpjRevenda(true);
    EXPECT_FALSE(servidor->DocumentoDaRevenda(QStringLiteral("27373722000148")));
    EXPECT_TRUE(servidor->DocumentoDaRevenda(kCnpjRevenda));
    ImportaNFe({{1, kProcSchema, Amostra(kProc400)}});
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
    apl.SetCNPJ(QStringLiteral("27373722000148"));
    ImportaNFe({{2, kProcSchema, Amostra(kProc400)}});
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
    apl.SetDownloadDocCnpjRevenda(false);
    // With the filter off, even all zeros passes.
    EXPECT_TRUE(servidor->DocumentoDaRevenda(QStringLiteral("00000000000000")));
}

// The service taker: toma4's CNPJ, else the party toma3 names; any other toma gives none and nothing is imported.
TEST_F(ImportaDFeTest, TheCTeTakerDecidesWhetherTheDocumentIsImported)
{
    const QString cte = DocDFe(QStringLiteral("cteProc.xml"));
    // Swaps the toma code inside toma3 and keeps the rest of the CT-e.
    auto toma3 = [&](const char *toma) {
        QString t = cte;
        return t.replace(QStringLiteral("<toma>3</toma>"), QStringLiteral("<toma>%1</toma>").arg(QLatin1String(toma)));
    };
    QString toma4 = cte;
    // Replaces toma3 with a toma4 block naming its own CNPJ.
    toma4.replace(QStringLiteral("<toma3><toma>3</toma></toma3>"),
                  QStringLiteral("<toma4><toma>4</toma><CNPJ>98765432000110</CNPJ><xNome>Tomador</xNome></toma4>"));
    const struct {
        const char *caso;
        QString texto;
        QString tomador; // empty: imported for none of the parties
    } casos[] = {
        {"toma3 0 remetente", toma3("0"), QStringLiteral("44555666000110")},
        {"toma3 1 expedidor", toma3("1"), QStringLiteral("55666777000120")},
        {"toma3 2 recebedor", toma3("2"), QStringLiteral("66777888000130")},
        {"toma3 3 destinatario", toma3("3"), kCnpjRevenda},
        {"toma3 9", toma3("9"), QString()},
        {"toma4", toma4, QStringLiteral("98765432000110")},
    };
    // Each party of the CT-e, plus the toma4 taker, is tried as the branch's CNPJ; a row is
    // expected only when it equals the case's taker, so "toma3 9" imports for none.
    const QString partes[] = {QStringLiteral("44555666000110"), QStringLiteral("55666777000120"),
                              QStringLiteral("66777888000130"), kCnpjRevenda, QStringLiteral("98765432000110")};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        for (const QString &cnpj : partes) {
            banco.Executa(QStringLiteral("delete from FAT_NFE_DOWNLOAD; delete from FAT_XMLNFE_RECEBIDO"));
            apl.SetCNPJ(cnpj);
            // The return is the entry's NSU, 8, whether or not a row is written.
            EXPECT_EQ(ImportaCTe({{8, kCTeSchema, c.texto}}), 8);
            EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), cnpj == c.tomador ? 1 : 0) << S(cnpj);
        }
    }
}

TEST_F(ImportaDFeTest, ACTeIsStoredWithItsKeyValueAndWholeText)
{
    const QString cte = DocDFe(QStringLiteral("cteProc.xml"));
    // The NF-e summary in a CT-e batch adds no row, leaving only the CT-e's.
    ImportaCTe({{21, kCTeSchema, cte}, {22, kResSchema, DocDFe(QStringLiteral("resNFe.xml"))}});
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
    EXPECT_DOUBLE_EQ(Download(QStringLiteral("VAL_DOCUMENTO"), kChaveCTe).toDouble(), 1234.56);
    EXPECT_EQ(S(Download(QStringLiteral("COD_MODELO_NF_USOFISCAL"), kChaveCTe)), "57");
    EXPECT_EQ(Download(QStringLiteral("NRO_DOCUMENTO"), kChaveCTe).toInt(), 1234);
    EXPECT_EQ(S(Download(QStringLiteral("RAZAO_SOCIAL"), kChaveCTe)), "Transportes Serviços Ltda");
    EXPECT_EQ(S(Download(QStringLiteral("NFE_DOWNLOAD"), kChaveCTe)), "S");
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChaveCTe).toLongLong(), 21);
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChaveCTe).toString(), cte);
    // The CT-e's emission is stored at midnight of its date.
    EXPECT_EQ(Recebido(QStringLiteral("DTA_EMISSAO"), kChaveCTe).toDateTime(), QDateTime(QDate(2019, 5, 10), QTime()));
    EXPECT_EQ(S(Recebido(QStringLiteral("CNPJ_DESTINATARIO"), kChaveCTe)), S(kCnpjRevenda));
    // With the option, a taker of the dealership's root takes it too.
    banco.Executa(QStringLiteral("delete from FAT_NFE_DOWNLOAD"));
    // With this branch CNPJ the CT-e is skipped by default and imported when the option (second
    // argument) is true.
    apl.SetCNPJ(QStringLiteral("12345678000276"));
    ImportaCTe({{23, kCTeSchema, cte}});
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
    ImportaCTe({{24, kCTeSchema, cte}}, true);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
}

TEST_F(ImportaDFeTest, ABrokenDocumentLeavesTheBatchWithTheEarlierRowsKept)
{
    const struct {
        const char *caso;
        QString conteudo;
    } casos[] = {
        {"não é Base64", QStringLiteral("#@@@@")},
        {"não é gzip", QStringLiteral("#") + QString::fromLatin1(QByteArray("texto puro").toBase64())},
        {"não é XML", QStringLiteral("<resNFe")},
        {"outra raiz", DocDFe(QStringLiteral("resEvento.xml"))},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        banco.Executa(QStringLiteral("delete from FAT_NFE_DOWNLOAD"));
        qint64 nsu = 99;
        // The third entry is never reached: the call raises, nsu keeps its 99, and only the first
        // entry's row remains.
        EXPECT_THROW(servidor->ImportaXMLNFe(RespostaDFe(false, 0,
                                                         {{1, kResSchema, DocDFe(QStringLiteral("resNFe.xml"))},
                                                          {2, kResSchema, c.conteudo},
                                                          {3, kResSchema, Resumo(kChave400, QStringLiteral("<CNPJ>1</CNPJ>"))}}),
                                             nsu, kCnpjRevenda, false, nullptr),
                     Exception);
        EXPECT_EQ(nsu, 99);
        EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
    }
    qint64 nsu = 0;
    // A reply that is not XML raises Exception, and RespostaDFe(true, ...) raises EIntfCastError.
    EXPECT_THROW(servidor->ImportaXMLNFe(QStringLiteral("<retDistDFeInt"), nsu, kCnpjRevenda, false, nullptr), Exception);
    EXPECT_THROW(servidor->ImportaXMLNFe(RespostaDFe(true, 0, {}), nsu, kCnpjRevenda, false, nullptr), EIntfCastError);
}

// Values and dates read the same under any locale of the machine; an unreadable date is the clock's now.
TEST(ConversoesDFe, ReadTheSameUnderTheCAndBrazilianLocales)
{
    // The clock is fixed so the dates that fall back to now can be compared exactly.
    const QDateTime agora(QDate(2024, 2, 29), QTime(8, 15, 0));
    DefineRelogio([agora] { return agora; });
    const QLocale antes;
    for (const char *local : {"C", "pt_BR.UTF-8"}) {
        SCOPED_TRACE(local);
        // Both the C runtime locale and Qt's default locale are switched, so neither may change
        // how text is read.
        std::setlocale(LC_ALL, local);
        QLocale::setDefault(QLocale(QString::fromLatin1(local).section(QLatin1Char('.'), 0, 0)));
        // The time comes back as 14:30 under both locales.
        EXPECT_EQ(FromDateTime(ConverteDataHoraDFe(QStringLiteral("2019-05-10T14:30:00-03:00"))),
                  QDateTime(QDate(2019, 5, 10), QTime(14, 30)));
        // A day-first date is not read; like empty text, it falls back to the clock's now.
        EXPECT_EQ(FromDateTime(ConverteDataHoraDFe(QStringLiteral("10/05/2019"))), agora);
        EXPECT_EQ(FromDateTime(ConverteDataHoraDFe(QString())), agora);
        EXPECT_EQ(DateOf(ConverteDataDFe(QStringLiteral("2019-05-10T23:59:59+02:00"))), QDate(2019, 5, 10));
        EXPECT_DOUBLE_EQ(ConverteValorResumo(QStringLiteral("1500.00")), 1500);
        // Summary values accept only a dot as the decimal sign: "1.500,00" gives 0, not 1500.
        EXPECT_DOUBLE_EQ(ConverteValorResumo(QStringLiteral("1.500,00")), 0);
        EXPECT_DOUBLE_EQ(ConverteValorResumo(QStringLiteral("abc")), 0);
        EXPECT_DOUBLE_EQ(ConverteValorXML(QStringLiteral("1234.56")), 1234.56);
        // XML values take the comma as a thousands separator, so "1,234.56" gives 1234.56.
        EXPECT_DOUBLE_EQ(ConverteValorXML(QStringLiteral("1,234.56")), 1234.56);
        EXPECT_DOUBLE_EQ(ConverteValorXML(QString()), 0);
        // NsuDFe reads the 15-digit text as 3000000000, beyond 32 bits, while InteiroDFe gives 0
        // for that number and reads "000012345" as 12345.
        EXPECT_EQ(NsuDFe(QStringLiteral("000003000000000")), 3000000000LL);
        EXPECT_EQ(NsuDFe(QStringLiteral("12a")), 0);
        EXPECT_EQ(InteiroDFe(QStringLiteral("3000000000")), 0);
        EXPECT_EQ(InteiroDFe(QStringLiteral("000012345")), 12345);
    }
    // The process locale, Qt's default locale and the clock are put back so later tests run with
    // their usual settings.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(antes);
    DefineRelogio({});
}

TEST(ConversoesDFe, DocZipIsReadAsUtf8)
{
    const QString texto = QStringLiteral("<xNome>Serviços Peças Ação</xNome>");
    // Accented text survives the Base64 and gzip round trip, which holds only if the unpacked
    // bytes are read as UTF-8.
    EXPECT_EQ(DescompactaDocumentoDFe(Base64GZip(texto)), texto);
    // Text that is not Base64, and empty text, both raise Exception.
    EXPECT_THROW(DescompactaDocumentoDFe(QStringLiteral("çç")), Exception);
    EXPECT_THROW(DescompactaDocumentoDFe(QString()), Exception);
}

} // namespace
