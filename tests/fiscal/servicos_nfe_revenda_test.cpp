/*
 * Tests the branch-keyed NF-e routines of the server module. They cover which authorizer code a
 * branch's normal state reports, which cancellation and event addresses its contingency state
 * gives for the current environment, how reply XML files are written to disk, and that the
 * routines raise once the fiscal rules are removed. SetUp seeds three branches and four webservice
 * rows before the modules start, so every test reads the same tables. LinhasLogErro counts
 * GER_LOG_ERRO rows, so a test can check that a failed write is logged instead of thrown.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class ServicosNfeRevendaTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // Branch 1 points at a state with TIPO_AUTORIZADO 'SV' and at a contingency row with both
        // address pairs. Branch 2 points at 'SR' and at a contingency row with event addresses
        // only. Branch 3 names 'XX', which has no webservice row at all.
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NFE_UF_NORMAL, NFE_UF_CONTINGENCIA) "
            "values (1, 1, 'Matriz', 'SP', 'SVC-AN');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NFE_UF_NORMAL, NFE_UF_CONTINGENCIA) "
            "values (1, 2, 'Filial', 'MG', 'SVC-RS');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NFE_UF_NORMAL, NFE_UF_CONTINGENCIA) "
            "values (1, 3, 'Sem UF', 'XX', 'XX');"
            "insert into GER_NFE_WEBSERVICE (WS_UF, PRO_NFECANCELAMENTO, HOM_NFECANCELAMENTO, PRO_NFEEVENTO, "
            "HOM_NFEEVENTO, TIPO_AUTORIZADO) values ('SP', 'https://sp/can', 'https://hom.sp/can', "
            "'https://sp/eve', 'https://hom.sp/eve', 'SV');"
            "insert into GER_NFE_WEBSERVICE (WS_UF, TIPO_AUTORIZADO) values ('MG', 'SR');"
            "insert into GER_NFE_WEBSERVICE (WS_UF, PRO_NFECANCELAMENTO, HOM_NFECANCELAMENTO, PRO_NFEEVENTO, "
            "HOM_NFEEVENTO) values ('SVC-AN', 'https://an/can', 'https://hom.an/can', 'https://an/eve', "
            "'https://hom.an/eve');"
            "insert into GER_NFE_WEBSERVICE (WS_UF, PRO_NFEEVENTO, HOM_NFEEVENTO) values ('SVC-RS', "
            "'https://rs/eve', 'https://hom.rs/eve');"));
        // The modules are started only after all seed rows are inserted.
        IniciaModulos();
    }

    int LinhasLogErro()
    {
        return banco.Conta(QStringLiteral("GER_LOG_ERRO"));
    }
};

TEST_F(ServicosNfeRevendaTest, VirtualAuthorizerOfTheNormalStateAnswers90)
{
    const struct {
        int revenda;
        const char *esperado;
    } casos[] = {{1, "90"}, {2, ""}, {3, ""}, {9, ""}};
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGeraisServer->TipoAutorizadorNFe(1, c.revenda).toStdString(), c.esperado) << c.revenda;
}

TEST_F(ServicosNfeRevendaTest, EventAddressesComeFromTheContingencyStateOfTheEnvironment)
{
    const struct {
        int revenda;
        int ambiente;
        const char *cancelamento;
        const char *evento;
    } casos[] = {
        {1, 1, "https://an/can", "https://an/eve"},
        {1, 2, "https://hom.an/can", "https://hom.an/eve"},
        {2, 1, "", "https://rs/eve"},
        {3, 1, "", ""},
    };
    // Environment 1 expects the PRO_ columns and environment 2 the HOM_ columns of the contingency
    // state, never the normal state's addresses.
    for (const auto &c : casos) {
        apl.SetNfeAmbiente(c.ambiente);
        // Presetting "anterior" shows that a missing address overwrites the old value with an
        // empty string instead of leaving it in place.
        apl.SetWsNfeCancelamento(QStringLiteral("anterior"));
        apl.SetWsNfeEvento(QStringLiteral("anterior"));
        dmFuncoesGeraisServer->BuscaUrlsEventoNFe(1, c.revenda);
        EXPECT_EQ(apl.WsNfeCancelamento().toStdString(), c.cancelamento) << c.revenda << "/" << c.ambiente;
        EXPECT_EQ(apl.WsNfeEvento().toStdString(), c.evento) << c.revenda << "/" << c.ambiente;
    }
}

TEST_F(ServicosNfeRevendaTest, ReplyFileIsWrittenInTheEncodingItDeclaresAndReplacesAnOlderOne)
{
    QTemporaryDir tmp;
    const QString pasta = tmp.path() + QStringLiteral("/emitidas/2026");
    const QString chave = QStringLiteral("35261212345678000199550010000012341000012345");
    const QString utf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEvento><xMotivo>Evento "
                                        "registrado e vinculado a NF-e – ação</xMotivo></retEvento>");
    // The first write of "velho" lets the second call prove that an existing file of the same name
    // is replaced, and that the nested folder under the temporary path is created.
    dmFuncoesGeraisServer->GravaArquivoXML(pasta, chave, QStringLiteral("velho"), QStringLiteral("can"));
    dmFuncoesGeraisServer->GravaArquivoXML(pasta, chave, utf8, QStringLiteral("can"));
    // The file name is the given name, a dash, the suffix and ".xml", inside the given folder.
    QFile f(pasta + QLatin1Char('/') + chave + QStringLiteral("-can.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A text declaring UTF-8 is expected byte for byte as its UTF-8 encoding, including the
    // non-ASCII characters.
    EXPECT_EQ(f.readAll(), utf8.toUtf8());
    f.close();

    const QString latino =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><retEvento><xMotivo>ação</xMotivo></retEvento>");
    dmFuncoesGeraisServer->GravaArquivoXML(pasta, chave + QStringLiteral("01"), latino, QStringLiteral("cce"));
    QFile g(pasta + QLatin1Char('/') + chave + QStringLiteral("01-cce.xml"));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // A text declaring ISO-8859-1 is expected in the bytes CodificaCp1252 produces for it.
    EXPECT_EQ(g.readAll(), CodificaCp1252(latino));
    // Only the two target files may remain in the folder after both writes.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 2) << "no temporary file is left behind";
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(ServicosNfeRevendaTest, ReplyThatCannotBeWrittenNeverRaisesAndLeavesAnErrorRow)
{
    QTemporaryDir tmp;
    // A file where the folder should be: the folder cannot be made.
    const QString bloqueio = tmp.path() + QStringLiteral("/ocupado");
    QFile ocupado(bloqueio);
    ASSERT_TRUE(ocupado.open(QIODevice::WriteOnly));
    ocupado.close();
    const QString chave = QStringLiteral("35261212345678000199550010000012341000012345");

    const struct {
        QString pasta;
        QString nome;
        QString sufixo;
    } casos[] = {
        {bloqueio + QStringLiteral("/sub"), chave, QStringLiteral("eve")},
        {tmp.path(), QStringLiteral("../fora"), QStringLiteral("eve")},
        {tmp.path(), chave, QStringLiteral("x/../../y")},
        {QString(), chave, QStringLiteral("eve")},
    };
    // Each case adds exactly one error row: the first is a folder under a plain file, then a name
    // and a suffix that climb out with "..", then an empty folder.
    int linhas = 0;
    for (const auto &c : casos) {
        EXPECT_NO_THROW(dmFuncoesGeraisServer->GravaArquivoXML(c.pasta, c.nome, QStringLiteral("<a/>"), c.sufixo))
            << c.nome.toStdString();
        EXPECT_EQ(LinhasLogErro(), ++linhas) << c.nome.toStdString();
    }
    // The "../fora" name must not place a file beside the temporary folder.
    EXPECT_FALSE(QFile::exists(QDir(tmp.path()).filePath(QStringLiteral("../fora-eve.xml"))));
    // The log row for the blocked folder must carry both the key and the blocking path, so the
    // failure can be traced.
    const QString mensagem = banco.Valor(QStringLiteral("select first 1 MENSAGEM from GER_LOG_ERRO where MENSAGEM containing '/ocupado/sub'")).toString();
    EXPECT_TRUE(mensagem.contains(chave)) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(bloqueio)) << mensagem.toStdString();
}

TEST_F(ServicosNfeRevendaTest, OperationsRaiseWhenNoRulesAreInstalled)
{
    // With the rules removed, the call raises with this exact message. Reinstalling the default
    // rules brings back branch 1's "90".
    RemoveRegrasFiscais();
    try {
        dmFuncoesGeraisServer->TipoAutorizadorNFe(1, 1);
        ADD_FAILURE() << "expected a raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Regras fiscais não instaladas."));
    }
    InstalaRegrasFiscaisPadrao();
    EXPECT_EQ(dmFuncoesGeraisServer->TipoAutorizadorNFe(1, 1), QStringLiteral("90"));
}

} // namespace
