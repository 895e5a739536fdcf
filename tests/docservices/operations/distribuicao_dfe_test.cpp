/*
 * Drives the NF-e and CT-e distributed-document download through the server's DistribuicaoDFe and
 * DistribuicaoCTe against an AutoridadeFake, then checks the returned status, the ultNSU sent in
 * the request, the ULTIMO_NSU counter in GER_NUMERADOR and the rows in FAT_NFE_DOWNLOAD and
 * FAT_XMLNFE_RECEBIDO. One CA and one A1 file serve the whole suite, while each test gets its own
 * authority with the connector configuration and apl settings pointed at it. Semeia queues
 * documents by NSU and Baixa runs one call for company 1 and branch 2. The SQL trace gathered in
 * comandos lets Atualizacoes count counter UPDATEs.
 */
#include "docservices/operations/documentos_dfe.h"
#include "platform/closed/vorndmsnfecon.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "tests/docservices/operations/apoio_dfe.h"
#include "tests/support/autoridade_fake.h"
#include "tests/support/certificados_teste.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// The same password creates the A1 file and goes into the settings, so the two must match.
const QString kSenha = QStringLiteral("S3nh@-do-A1");
const QString kNFeServico = QStringLiteral("NFeDistribuicaoDFe");
const QString kCTeServico = QStringLiteral("CTeDistribuicaoDFe");

// The download against the fake tax authority over mutual TLS: each test seeds its own authority.
class DistribuicaoDFeTest : public AmbienteDFe {
protected:
    // Runs once per suite, so every test shares the folder, the CA and the A1 file.
    // TearDownTestSuite frees the CA before the folder that holds its files.
    static void SetUpTestSuite()
    {
        pasta = new QTemporaryDir;
        ca = new CertificadosTeste(pasta->path());
        certificado = ca->A1(QStringLiteral("a1"), kSenha, -1, 365, 0x5A5A);
    }
    static void TearDownTestSuite()
    {
        delete ca;
        delete pasta;
    }

    // The base SetUp runs first because servidor, apl and banco are used below. Each test then
    // gets a new authority signed by the shared CA, so seeded documents and recorded requests
    // never carry over to the next test.
    void SetUp() override
    {
        AmbienteDFe::SetUp();
        autoridade = std::make_unique<AutoridadeFake>(ca->Servidor(QStringLiteral("servidor")), ca->CA());
        TConfiguracaoNfeCon cfg;
        cfg.ArquivoCA = ca->CA();
        cfg.TempoLimiteSegundos = 20;
        // The connector accepts only the suite's CA and waits at most 20 seconds per call.
        DefineConfiguracaoNfeCon(cfg);
        apl.SetNfeTipoUtilizacao(QStringLiteral("1"));
        apl.SetNfeAmbiente(2);
        apl.SetNfeCodigoUf(35);
        apl.SetPathCertificado(certificado);
        apl.SetPasswordCertificado(kSenha);
        // Each service gets the authority's URL under the same name that Semeia seeds under, which
        // keeps NF-e and CT-e queues apart.
        apl.SetWsNfeDistribuicaoDFe(autoridade->Url(kNFeServico));
        apl.SetWsNfeDistribuicaoCTe(autoridade->Url(kCTeServico));
        sql = servidor->SqlDataSet(QStringLiteral("sdsAux"))->SQLConnection();
        // Every SQL line run on the auxiliary connection is appended to comandos, which
        // Atualizacoes counts.
        sql->OnTrace = [this](const QString &linha) { comandos << linha; };
    }

    void TearDown() override
    {
        // Cleared before anything else is torn down so no further trace lands in comandos.
        sql->OnTrace = nullptr;
        LimpaConfiguracaoNfeCon();
        // Resets any file names set through DefineArquivosTesteCTe so they cannot affect the next
        // test.
        LimpaArquivosTesteCTe();
        autoridade.reset();
        AmbienteDFe::TearDown();
    }

    // Each DocLote becomes one document at its NSU under the given service, with its text sent as
    // UTF-8.
    void Semeia(const QString &servico, const QList<DocLote> &docs)
    {
        for (const DocLote &d : docs)
            autoridade->SemeiaDistribuicao(servico, d.nsu, d.schema, d.texto.toUtf8());
    }

    // An nsu of 0 makes the call start from the stored counter. For example, after a first batch
    // ending at NSU 4, the next call sends 000000000000004. The result is the server's return
    // value, and a status such as 9000 can still come back with true.
    bool Baixa(bool cte, QString &status, QString &motivo, qint64 nsu = 0, const QString &cnpj = QString())
    {
        return cte ? servidor->DistribuicaoCTe(1, 2, nsu, nullptr, status, motivo, cnpj)
                   : servidor->DistribuicaoDFe(1, 2, nsu, nullptr, status, motivo, cnpj);
    }

    // Gives the ultNSU of the latest request, such as "000000000000004" with its 15-digit padding.
    // It is empty when no request was made or the tag is missing.
    QString UltimoNsuPedido() const
    {
        const QList<PedidoRecebido> pedidos = autoridade->Pedidos();
        static const QRegularExpression re(QStringLiteral("<ultNSU>(\\d+)</ultNSU>"));
        return pedidos.isEmpty() ? QString() : re.match(pedidos.last().dados).captured(1);
    }

    // Reads the ULTIMO_NSU counter of company 1, branch 2 for one table. The QVariant is invalid
    // when no counter row exists, and toLongLong then gives 0.
    QVariant Contador(const char *tabela)
    {
        return banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 2 "
                                          "and NUMERADOR = 'ULTIMO_NSU' and TABELA = '%1'")
                               .arg(QLatin1String(tabela)));
    }

    // Counts only lines starting exactly with "UPDATE GER_NUMERADOR", so counter reads do not
    // count. Clear comandos first to measure a single call.
    int Atualizacoes() const
    {
        return int(std::count_if(comandos.begin(), comandos.end(),
                                 [](const QString &c) { return c.startsWith(QLatin1String("UPDATE GER_NUMERADOR")); }));
    }

    static QTemporaryDir *pasta;
    static CertificadosTeste *ca;
    static QString certificado;
    std::unique_ptr<AutoridadeFake> autoridade;
    TSQLConnection *sql = nullptr;
    QStringList comandos;
};

QTemporaryDir *DistribuicaoDFeTest::pasta = nullptr;
CertificadosTeste *DistribuicaoDFeTest::ca = nullptr;
QString DistribuicaoDFeTest::certificado;

// Seeds NSUs 1 to 4: two full NF-e processes, a summary and an event summary.
TEST_F(DistribuicaoDFeTest, CallsUntil137StoreEveryDocumentOnceAndASecondRoundOnlyMovesNsus)
{
    const QString proc400 = Amostra(kProc400);
    const QString proc310 = Amostra(kProc310);
    const QString resumo = DocDFe(QStringLiteral("resNFe.xml"));
    Semeia(kNFeServico, {{1, QStringLiteral("procNFe_v4.00.xsd"), proc400},
                         {2, QStringLiteral("resNFe_v1.01.xsd"), resumo},
                         {3, QStringLiteral("procNFe_v3.10.xsd"), proc310},
                         {4, QStringLiteral("resEvento_v1.01.xsd"), DocDFe(QStringLiteral("resEvento.xml"))}});
    QString status, motivo;
    // The first call sends ultNSU 0, takes all four documents (138) and moves the counter to 4.
    ASSERT_TRUE(Baixa(false, status, motivo)) << S(motivo);
    EXPECT_EQ(S(status), "138") << S(motivo);
    EXPECT_EQ(S(UltimoNsuPedido()), "000000000000000");
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 4);
    // The second call starts at 4, finds nothing (137) and sends 000000000000004.
    ASSERT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(status), "137");
    EXPECT_EQ(S(UltimoNsuPedido()), "000000000000004");
    // There are three rows because the event summary at NSU 4 adds none. Only the two full
    // processes reach FAT_XMLNFE_RECEBIDO, each with its XML unchanged.
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 3);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 2);
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChave400).toString(), proc400);
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChave310).toString(), proc310);

    // Seeds the same three documents again at NSUs 7 to 9. The row counts stay at 3 and 2, the NSU
    // columns move to 7 and 8, and the counter goes to 9.
    Semeia(kNFeServico, {{7, QStringLiteral("procNFe_v4.00.xsd"), proc400},
                         {8, QStringLiteral("resNFe_v1.01.xsd"), resumo},
                         {9, QStringLiteral("procNFe_v3.10.xsd"), proc310}});
    ASSERT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(status), "138");
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 3);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 2);
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChave400).toLongLong(), 7);
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChaveResumo).toLongLong(), 8);
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 9);
}

TEST_F(DistribuicaoDFeTest, TheCTeDownloadHasItsOwnCounter)
{
    const QString cte = DocDFe(QStringLiteral("cteProc.xml"));
    Semeia(kCTeServico, {{1, QStringLiteral("procCTe_v3.00.xsd"), cte},
                         {2, QStringLiteral("procEventoCTe_v3.00.xsd"), DocDFe(QStringLiteral("resEvento.xml"))}});
    QString status, motivo;
    ASSERT_TRUE(Baixa(true, status, motivo));
    EXPECT_EQ(S(status), "138") << S(motivo);
    // CT-e keeps its own ULTIMO_NSU row under FAT_CTE_DOWNLOAD, and no FAT_NFE_DOWNLOAD counter
    // row is created at all.
    EXPECT_EQ(Contador("FAT_CTE_DOWNLOAD").toLongLong(), 2);
    EXPECT_FALSE(Contador("FAT_NFE_DOWNLOAD").isValid());
    ASSERT_TRUE(Baixa(true, status, motivo));
    EXPECT_EQ(S(status), "137");
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChaveCTe).toString(), cte);
    Semeia(kCTeServico, {{3, QStringLiteral("procCTe_v3.00.xsd"), cte}});
    ASSERT_TRUE(Baixa(true, status, motivo));
    // CT-e rows still go into FAT_NFE_DOWNLOAD. Reseeding the same CT-e at NSU 3 moves its single
    // row to NSU 3 instead of adding a second one.
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 1);
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChaveCTe).toLongLong(), 3);
    EXPECT_EQ(Contador("FAT_CTE_DOWNLOAD").toLongLong(), 3);
}

TEST_F(DistribuicaoDFeTest, ABatchHoldsAtMostFiftyDocumentsAndTheNextCallGoesOn)
{
    const QByteArray evento = DocDFe(QStringLiteral("resEvento.xml")).toUtf8();
    // Seeds sixty event summaries, more than one batch takes.
    for (qint64 nsu = 1; nsu <= 60; ++nsu)
        autoridade->SemeiaDistribuicao(kNFeServico, nsu, QStringLiteral("resEvento_v1.01.xsd"), evento);
    QString status, motivo;
    ASSERT_TRUE(Baixa(false, status, motivo));
    // The first call covers NSUs 1 to 50, the second 51 to 60 (138) and the third finds nothing.
    // None of these documents adds a row.
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 50);
    ASSERT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(status), "138");
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 60);
    ASSERT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(status), "137");
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
}

TEST_F(DistribuicaoDFeTest, NoDocumentImportsNothingAndLeavesTheCounter)
{
    // The status starts as "x" to show that the call overwrites it with 137.
    QString status = QStringLiteral("x"), motivo;
    EXPECT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(status), "137");
    EXPECT_EQ(S(motivo), "Nenhum documento localizado");
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 0);
    // Nothing arrived, so no UPDATE of GER_NUMERADOR appears in the trace.
    EXPECT_EQ(Atualizacoes(), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
}

TEST_F(DistribuicaoDFeTest, AFailingConnectorGivesItsStatusAndMovesNothing)
{
    // An HTTP 500 from the authority comes back as status 9000 while the call still returns true.
    autoridade->DefineModo(AutoridadeFake::Modo::Http500);
    Semeia(kNFeServico, {{1, QStringLiteral("resNFe_v1.01.xsd"), DocDFe(QStringLiteral("resNFe.xml"))}});
    QString status, motivo;
    EXPECT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(status), "9000");
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
}

TEST_F(DistribuicaoDFeTest, AnEqualOrLowerLastNsuNeverTouchesTheCounter)
{
    const QString resumo = DocDFe(QStringLiteral("resNFe.xml"));
    Semeia(kNFeServico, {{1, QStringLiteral("resNFe_v1.01.xsd"), resumo},
                         {5, QStringLiteral("resEvento_v1.01.xsd"), DocDFe(QStringLiteral("resEvento.xml"))}});
    QString status, motivo;
    // The batch of NSUs 1 and 5 moves the counter to 5 with exactly one UPDATE.
    ASSERT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 5);
    EXPECT_EQ(Atualizacoes(), 1);
    // From NSU 1 the batch ends at the stored 5: no UPDATE.
    comandos.clear();
    // Passing 1 makes the request start at 1 instead of the stored 5.
    ASSERT_TRUE(Baixa(false, status, motivo, 1));
    EXPECT_EQ(S(UltimoNsuPedido()), "000000000000001");
    EXPECT_EQ(S(status), "138");
    EXPECT_EQ(Atualizacoes(), 0);
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 5);
    // A batch that ends below the stored NSU never lowers it.
    banco.Executa(QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = 50 where TABELA = 'FAT_NFE_DOWNLOAD'"));
    ASSERT_TRUE(Baixa(false, status, motivo, 1));
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 50);
    EXPECT_EQ(Atualizacoes(), 0);
}

TEST_F(DistribuicaoDFeTest, ACorruptDocumentMidBatchKeepsEarlierRowsAndTheNextRunIsIdempotent)
{
    const QString resumo = DocDFe(QStringLiteral("resNFe.xml"));
    Semeia(kNFeServico, {{10, QStringLiteral("procNFe_v3.10.xsd"), Amostra(kProc310)}});
    // NSU 11 is seeded as a docZip that cannot be read, placed between two readable documents.
    autoridade->SemeiaDocZip(kNFeServico, 11, QStringLiteral("resNFe_v1.01.xsd"), QStringLiteral("H4sIAAAA@@@@"));
    Semeia(kNFeServico, {{12, QStringLiteral("resNFe_v1.01.xsd"), resumo}});
    QString status, motivo;
    // The exception leaves status 138 and a non-empty motivo. The row for NSU 10 is kept, but the
    // counter stays 0 because the batch never finished.
    EXPECT_THROW(Baixa(false, status, motivo), Exception);
    EXPECT_EQ(S(status), "138");
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 0);

    // Replacing NSU 11 with a readable event lets the rerun finish. NSU 10 is not stored twice, so
    // there are 2 rows (NSUs 10 and 12), and the counter reaches 12.
    autoridade->SemeiaDistribuicao(kNFeServico, 11, QStringLiteral("resEvento_v1.01.xsd"),
                                   DocDFe(QStringLiteral("resEvento.xml")).toUtf8());
    ASSERT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(status), "138");
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 2);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_XMLNFE_RECEBIDO")), 1);
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 12);
}

TEST_F(DistribuicaoDFeTest, AnNsuAbove32BitsMovesTheCounter)
{
    // This value is above 2147483647, the largest signed 32-bit number, so the request, the
    // counter and the NSU column all have to carry it without truncation.
    const qint64 grande = 3000000000LL;
    Semeia(kNFeServico, {{grande, QStringLiteral("resNFe_v1.01.xsd"), DocDFe(QStringLiteral("resNFe.xml"))}});
    QString status, motivo;
    ASSERT_TRUE(Baixa(false, status, motivo, 2147483647LL));
    EXPECT_EQ(S(UltimoNsuPedido()), "000002147483647");
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), grande);
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChaveResumo).toLongLong(), grande);
    // With nsu 0 the call now starts from the stored counter, sending 000003000000000, and finds
    // nothing.
    ASSERT_TRUE(Baixa(false, status, motivo));
    EXPECT_EQ(S(UltimoNsuPedido()), "000003000000000");
    EXPECT_EQ(S(status), "137");
}

TEST_F(DistribuicaoDFeTest, TheCTeTestFilesAreReadOnlyWhenASettingNamesThem)
{
    const QString cte = DocDFe(QStringLiteral("cteProc.xml"));
    const QString arquivo = banco.Pasta() + QStringLiteral("/XmlRetornoParaTeste.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString resposta = RespostaDFe(true, 0, {{30, QStringLiteral("procCTe_v3.00.xsd"), cte}});
    // Puts a newline between every pair of tags, so the file's layout differs from the authority's
    // own reply.
    resposta.replace(QStringLiteral("><"), QStringLiteral(">\n<"));
    f.write(resposta.toUtf8());
    f.close();

    QString status, motivo;
    // Before any setting names the file, the call goes to the authority, which has nothing seeded,
    // so it returns 137 after one request.
    ASSERT_TRUE(Baixa(true, status, motivo));
    EXPECT_EQ(S(status), "137");

    // The first slot names the response file and the second is left empty.
    DefineArquivosTesteCTe({arquivo, QString()});
    ASSERT_TRUE(Baixa(true, status, motivo));
    EXPECT_EQ(S(status), "TESTE");
    EXPECT_EQ(S(motivo), S(QStringLiteral("Leitura de arquivo para testes realizada a partir do [%1]").arg(arquivo)));
    // The request count is still one, so the response came from the file and the authority was not
    // called. The file's NSU 30 moves the CT-e counter to 30.
    EXPECT_EQ(autoridade->Pedidos().size(), 1);
    EXPECT_EQ(Contador("FAT_CTE_DOWNLOAD").toLongLong(), 30);
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChaveCTe).toString(), cte);
}

TEST_F(DistribuicaoDFeTest, TheCTeDocumentTestFileStandsForEveryCTeOfTheBatch)
{
    QString cte = DocDFe(QStringLiteral("cteProc.xml"));
    const QString arquivo = banco.Pasta() + QStringLiteral("/XmlCTEParaTeste.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cte.toUtf8());
    f.close();
    // The batch's own document is of another taker; the file's is the dealership's.
    QString outro = cte;
    outro.replace(QStringLiteral("<toma>3</toma>"), QStringLiteral("<toma>0</toma>"));
    Semeia(kCTeServico, {{1, QStringLiteral("procCTe_v3.00.xsd"), outro}});
    // Only the document-file slot is set, so the batch still comes from the authority but the
    // stored CT-e is taken from the file.
    DefineArquivosTesteCTe({QString(), arquivo});
    QString status, motivo;
    ASSERT_TRUE(Baixa(true, status, motivo));
    EXPECT_EQ(S(status), "138");
    // The stored XML is the file's toma 3 document, not the seeded toma 0 one.
    EXPECT_EQ(Recebido(QStringLiteral("XML_NOTA"), kChaveCTe).toString(), cte);
    // A setting that names no existing file is off.
    banco.Executa(QStringLiteral("delete from FAT_NFE_DOWNLOAD; delete from FAT_XMLNFE_RECEBIDO"));
    DefineArquivosTesteCTe({banco.Pasta() + QStringLiteral("/nao-existe.xml"), banco.Pasta() + QStringLiteral("/nao.xml")});
    ASSERT_TRUE(Baixa(true, status, motivo));
    EXPECT_EQ(S(status), "137");
    // With both settings off, the seeded toma 0 document at NSU 2 is downloaded (138) but leaves
    // no FAT_NFE_DOWNLOAD row.
    Semeia(kCTeServico, {{2, QStringLiteral("procCTe_v3.00.xsd"), outro}});
    ASSERT_TRUE(Baixa(true, status, motivo));
    EXPECT_EQ(S(status), "138");
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
}

// The counter is the pair's of the call, the rows the settings' pair; the request carries the settings' CNPJ, the
// filters the given one, and the branch's same-root option is read on each call.
TEST_F(DistribuicaoDFeTest, TheCallsPairOwnsTheCounterAndTheBranchItsSameRootOption)
{
    Semeia(kNFeServico, {{1, QStringLiteral("resNFe_v1.01.xsd"), DocDFe(QStringLiteral("resNFe.xml"))}});
    QString status, motivo;
    // Filtering by a CNPJ other than the settings' one stores nothing.
    ASSERT_TRUE(Baixa(false, status, motivo, 0, QStringLiteral("99888777000100")));
    EXPECT_TRUE(autoridade->Pedidos().last().dados.contains(QStringLiteral("<CNPJ>12345678000195</CNPJ>")));
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 0);
    qint64 nsu = 1;
    // Changes the same-root option between calls, and only "S" lets the document through. NSUs 2,
    // 3 and 4 each bring one new summary.
    for (const char *opcao : {"N", "", "S"}) {
        SCOPED_TRACE(opcao);
        MesmaRaiz(opcao);
        Semeia(kNFeServico, {{++nsu, QStringLiteral("resNFe_v1.01.xsd"), DocDFe(QStringLiteral("resNFe.xml"))}});
        ASSERT_TRUE(Baixa(false, status, motivo, 0, QStringLiteral("99888777000100")));
        EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), QByteArray(opcao) == "S" ? 1 : 0);
    }
    // Branch 5 has no counter yet, so its call starts from 0, reads the four documents and gets
    // its own counter of 4. Branch 2's counter is also 4, and its summary row now has NSU 4.
    ASSERT_TRUE(servidor->DistribuicaoDFe(1, 5, 0, nullptr, status, motivo, QString()));
    EXPECT_EQ(banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where REVENDA = 5")).toLongLong(), 4);
    EXPECT_EQ(Contador("FAT_NFE_DOWNLOAD").toLongLong(), 4);
    EXPECT_EQ(Download(QStringLiteral("NSU"), kChaveResumo).toLongLong(), 4);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD"), QStringLiteral("REVENDA = 5")), 0);
}

TEST_F(DistribuicaoDFeTest, TheClientForwardsToItsTwin)
{
    Semeia(kNFeServico, {{3, QStringLiteral("resNFe_v1.01.xsd"), DocDFe(QStringLiteral("resNFe.xml"))}});
    QString status, motivo;
    // These calls go through the client dmFuncoesGerais, whose signature has no nullptr argument.
    // The NF-e call finds NSU 3 (138) and the CT-e call finds nothing (137).
    EXPECT_TRUE(dmFuncoesGerais->DistribuicaoDFe(1, 2, 0, status, motivo, QString()));
    EXPECT_EQ(S(status), "138");
    EXPECT_TRUE(dmFuncoesGerais->DistribuicaoCTe(1, 2, 0, status, motivo, QString()));
    EXPECT_EQ(S(status), "137");
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NFE_DOWNLOAD")), 1);
}

} // namespace
