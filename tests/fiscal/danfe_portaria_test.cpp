/*
 * Tests check three jobs of the general-functions module: copying a DANFE PDF into a branch's
 * image folder under a name built from the customer's document, the note number and the series;
 * opening such a file with the system viewer; and deciding whether a vehicle proposal is released
 * at the gatehouse. The fixture points branch 2's image folder at a temporary folder written with
 * backslashes and writes a source PDF into a second temporary folder. It also replaces the
 * launcher with a lambda that only records each opening, and TearDown clears it again before the
 * base teardown.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "util/lancador.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

const QString kSemParametros = QStringLiteral("Parâmetros de visualização de imagens incorretos.");

// Customers: 10 a company, 11 a person, 12 without document rows. Images of company 1, branch 2 go to a folder
// named with Windows separators, the parts joined by "_".
class DanfePortariaTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // The path gets backslashes and a trailing backslash; the tests below still find files
        // under imagens, so that form is accepted.
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM) values "
            "(1, 2, 'Filial', '%1', '_');"
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (10, 'Empresa');"
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (11, 'Pessoa');"
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (12, 'Sem documento');"
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (10, 12345678000195);"
            "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (11, 1234567890);")
                          .arg(QString(imagens.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                               QLatin1Char('\\')));
        IniciaModulos();
        origem = origens.filePath(QStringLiteral("nota.pdf"));
        Escreve(origem, "DANFE novo");
        // Each opening is stored as "program arguments", so no viewer starts and the last viewer
        // test can compare the exact command.
        DefineLancador([this](const QString &programa, const QStringList &argumentos) {
            aberturas << programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' '));
        });
    }

    void TearDown() override
    {
        // The lambda captures this, so it is replaced before the fixture goes away.
        DefineLancador({});
        AmbienteFiscal::TearDown();
    }

    static void Escreve(const QString &arquivo, const QByteArray &conteudo)
    {
        QFile f(arquivo);
        // ASSERT here returns only from the helper; the test goes on with no file written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

    static QByteArray Le(const QString &arquivo)
    {
        QFile f(arquivo);
        // A missing file gives an empty array, so a content check fails instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir imagens, origens;
    QString origem;
    QStringList aberturas;
};

TEST_F(DanfePortariaTest, FileIsNamedAfterTheCustomersDocumentAndReplacesAnOlderOne)
{
    // Pattern document_number_series_Danfe.pdf, joined by the branch's "_" separator; an existing
    // file of that name is overwritten with the new content.
    const QString alvo = imagens.filePath(QStringLiteral("12345678000195_1234_1_Danfe.pdf"));
    Escreve(alvo, "DANFE antigo");
    EXPECT_TRUE(dmFuncoesGerais->GravaArquivoDanfe(origem, 10, QStringLiteral("1234"), QStringLiteral("1")));
    EXPECT_EQ(dmFuncoesGerais->sPbNomeArquivo, QStringLiteral("12345678000195_1234_1_Danfe.pdf"));
    EXPECT_EQ(Le(alvo), QByteArray("DANFE novo"));

    EXPECT_TRUE(dmFuncoesGerais->GravaArquivoDanfe(origem, 11, QStringLiteral("77"), QStringLiteral("2")));
    // Customer 11's CPF 1234567890 is left-padded with zeros to 14 digits, 00001234567890, and
    // kept in Cliente.
    EXPECT_EQ(dmFuncoesGerais->sPbNomeArquivo, QStringLiteral("00001234567890_77_2_Danfe.pdf"));
    EXPECT_EQ(dmFuncoesGerais->Cliente, QStringLiteral("00001234567890"));
    EXPECT_TRUE(QFile::exists(imagens.filePath(dmFuncoesGerais->sPbNomeArquivo)));
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST_F(DanfePortariaTest, RefusalsCopyNothing)
{
    // A first good copy makes the listing non-empty and leaves customer 10's document as the last
    // one looked up.
    ASSERT_TRUE(dmFuncoesGerais->GravaArquivoDanfe(origem, 10, QStringLiteral("1"), QStringLiteral("1")));
    const QStringList antes = QDir(imagens.path()).entryList(QDir::Files);
    const struct {
        const char *nome;
        int cliente;
        const char *nota;
        const char *serie;
        bool origemExiste;
    } casos[] = {
        {"customer without a row", 99, "1234", "1", true},
        {"customer without documents row", 12, "1234", "1", true},
        {"number with a separator", 10, "../1234", "1", true},
        {"series with a backslash", 10, "1234", "a\\b", true},
        {"series with dots", 10, "1234", "..", true},
        {"missing source", 10, "1234", "1", false},
    };
    // Each refusal must leave the folder listing unchanged and put no Danfe file in its parent;
    // the '../', backslash and '..' cases are the ones whose name would point outside the folder
    // if joined as given.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString fonte = c.origemExiste ? origem : origens.filePath(QStringLiteral("falta.pdf"));
        EXPECT_FALSE(dmFuncoesGerais->GravaArquivoDanfe(fonte, c.cliente, QString::fromLatin1(c.nota),
                                                        QString::fromLatin1(c.serie)));
        EXPECT_EQ(QDir(imagens.path()).entryList(QDir::Files), antes);
        EXPECT_TRUE(QDir(imagens.path() + QStringLiteral("/..")).entryList({QStringLiteral("*Danfe*")}).isEmpty());
    }
    // Without a row the customer's document stays the one looked up before: it is not used.
    EXPECT_EQ(dmFuncoesGerais->Cliente, QStringLiteral("12345678000195"));
}

TEST_F(DanfePortariaTest, EmptyImageFolderIsTold)
{
    // With no image folder, both the copy and the viewer answer false, and each shows the same
    // information dialog.
    banco.Executa(QStringLiteral("update GER_REVENDA set DIR_IMAGEM_NOTA_FISCAL = null"));
    EXPECT_FALSE(dmFuncoesGerais->GravaArquivoDanfe(origem, 10, QStringLiteral("1"), QStringLiteral("1")));
    EXPECT_FALSE(dmFuncoesGerais->VisualizaArquivoDanfe(QStringLiteral("a.pdf")));
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    for (const auto &r : dialogos.Registros()) {
        EXPECT_EQ(r.texto, kSemParametros);
        EXPECT_EQ(r.tipo, TMsgDlgType::mtInformation);
    }
}

TEST_F(DanfePortariaTest, ViewerOpensOnlyPlainNamesOfTheImageFolder)
{
    Escreve(imagens.filePath(QStringLiteral("x_Danfe.pdf")), "pdf");
    Escreve(origens.filePath(QStringLiteral("fora.pdf")), "pdf");
    banco.Executa(QStringLiteral("update GER_REVENDA set DIR_IMAGEM_NOTA_FISCAL = null"));
    // An empty file name answers true and shows no dialog, even with no folder set.
    EXPECT_TRUE(dmFuncoesGerais->VisualizaArquivoDanfe(QString()));
    EXPECT_TRUE(dialogos.Registros().empty());
    // Set with forward slashes this time, so both separator forms reach the same folder.
    banco.Executa(QStringLiteral("update GER_REVENDA set DIR_IMAGEM_NOTA_FISCAL = '%1'").arg(imagens.path()));

    EXPECT_TRUE(dmFuncoesGerais->VisualizaArquivoDanfe(QStringLiteral("x_Danfe.pdf")));
    EXPECT_FALSE(dmFuncoesGerais->VisualizaArquivoDanfe(QStringLiteral("nao_existe.pdf")));
    // A name that climbs into the sibling source folder is refused even though fora.pdf exists
    // there.
    EXPECT_FALSE(dmFuncoesGerais->VisualizaArquivoDanfe(QStringLiteral("../") + QDir(origens.path()).dirName() +
                                                        QStringLiteral("/fora.pdf")));
    // Only x_Danfe.pdf reached the launcher, as the system opener followed by its full path inside
    // the image folder.
    ASSERT_EQ(aberturas.size(), 1);
    EXPECT_EQ(aberturas[0], AbridorDoSistema() + QLatin1Char(' ') + imagens.path() + QStringLiteral("/x_Danfe.pdf"));
}

TEST_F(DanfePortariaTest, GatehouseRelease)
{
    // Proposal 100 has no note. 101's note has operation 9001 with gatehouse state 'N'. 102's note
    // has operation 9002 with state 'S' and a delivery schedule. 103 has no proposal row.
    banco.Executa(QStringLiteral(
        "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) values (1, 2, 100, 500);"
        "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) values (1, 2, 101, 501);"
        "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) values (1, 2, 102, 502);"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, FATOPERACAO) values (1, 2, 1, '1', 'V21', 1, 501, 9001);"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, FATOPERACAO) values (1, 2, 2, '1', 'V21', 1, 502, 9002);"
        "insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, SITUACAO) values (1, 2, 9001, 'N');"
        "insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, SITUACAO) values (1, 2, 9002, 'S');"
        "insert into VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, DTA_ENTREGA_PREVISTA) values (1, 2, 102, "
        "'2026-04-01 10:30:00');"));
    const struct {
        int proposta;
        bool liberada;
    } casos[] = {{100, true}, {101, false}, {102, true}, {103, false}};
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->PortariaLiberada(c.proposta, 1, 2), c.liberada) << c.proposta;
    TDateTime entrega = 0;
    // The overload with a TDateTime also returns proposal 102's scheduled delivery time.
    EXPECT_TRUE(dmFuncoesGerais->PortariaLiberada(102, 1, 2, entrega));
    EXPECT_EQ(FromDateTime(entrega), QDateTime(QDate(2026, 4, 1), QTime(10, 30)));
}

} // namespace
