/*
 * Tests queries and file actions of the general-functions data module for the logged-on session.
 * It covers the SQL built for a user's companies, branches and brands, and opening invoice and
 * customer pictures and vehicle folders. It also covers counting payment conditions, checking
 * advance references, linked transactions, origin invoices validated by the authority, tax-code
 * texts and the Oracle client language variable. Each returned statement runs through
 * AbreConsultaConexao and is flattened to pipe-joined rows. Subclasses seed tables or create files
 * in a temporary folder. The desktop member records opened paths, read with Abertos and reset with
 * Limpa, and dialogos records shown messages and gives canned answers.
 */
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/area_trabalho.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Company 1, branch 2, user 7 (the fixture's logged-on session).
class ConsultasClienteTest : public AmbienteModulos {
protected:
    // The rows of a statement, the columns of each joined by "|".
    static QStringList Linhas(const QString &sql)
    {
        QStringList linhas;
        // Runs the statement and walks it from the first row. Each row's fields are read in column
        // order as strings, so the expected texts depend on the column order each builder selects.
        const auto ds = AbreConsultaConexao(sql);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList campos;
            for (int i = 0; i < ds->FieldCount(); ++i)
                campos << ds->Fields(i)->AsString();
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }

    // A new one exists for each test, because gtest builds a fresh fixture object per test, so
    // recorded paths never leak between tests.
    GravadorAreaTrabalho desktop;
};

// The user's companies, branches and brands ---------------------------------------------------------------------

class ListasUsuarioTest : public ConsultasClienteTest {
protected:
    // User 30 is in group 5 and user 31 in group 0. Under menu 100, user 30 is granted branches
    // (1,2) and (2,1), and under menu 200 branch (1,1), which the menu-100 lists must ignore. The
    // salespeople view is 'S' only on (2,1). The 'O''K' brand puts a quote inside a key the
    // builders must embed.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            "insert into GER_MARCA (MARCA, NOME_MARCA) values ('VW', 'Volkswagen');"
            "insert into GER_MARCA (MARCA, NOME_MARCA) values ('FORD', 'Ford');"
            "insert into GER_MARCA (MARCA, NOME_MARCA) values ('O''K', 'Aspas');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values (1, 1, 'Centro', "
            "'Auto Um', 'VW');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values (1, 2, 'Norte', "
            "'Auto Um', 'VW');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values (2, 1, 'Sul', "
            "'Auto Dois', 'FORD');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values (3, 1, 'Leste', "
            "'Auto Tres', 'O''K');"
            "insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (30, 'RESTRITO', 5);"
            "insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (31, 'LIVRE', 0);"
            "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (30, 100, 1, 2);"
            "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (30, 100, 2, 1);"
            "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (30, 200, 1, 1);"
            "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (31, 100, 1, 1);"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, VISUALIZAR_VENDEDORES) values (30, 2, 1, "
            "'S');"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, VISUALIZAR_VENDEDORES) values (30, 1, 2, "
            "'N');");
    }
};

TEST_F(ListasUsuarioTest, RestrictedUsersSeeTheirGrantedBranchesOnly)
{
    const QStringList todas{"1|1|Centro", "1|2|Norte", "2|1|Sul", "3|1|Leste"};
    // Each builder is called with menu 100 and a user. User 0 and group-0 user 31 see everything.
    // Restricted user 30 sees only his menu-100 grants: his brands are FORD and VW, from branches
    // (2,1) and (1,2), and the salespeople list keeps only (2,1), where the view is 'S'. Branches
    // of the current company list company 1 only, the session's company. Branch (3,1) of the
    // quoted brand is not granted to user 30, so he gets no row.
    const struct {
        const char *nome;
        std::function<QString(int usuario)> sql;
        QStringList livre, restrito;
    } casos[] = {
        {"company and branch", [](int u) { return dmFuncoesGerais->BuscaEmpresaRevendaUsuario(100, u); }, todas,
         {"1|2|Norte", "2|1|Sul"}},
        {"with the salespeople's view",
         [](int u) { return dmFuncoesGerais->BuscaEmpresaRevendaUsuarioVendedorPadrao(100, u); }, todas,
         {"2|1|Sul"}},
        {"branches of the current company", [](int u) { return dmFuncoesGerais->BuscaRevendaUsuario(100, u); },
         {"1|Centro", "2|Norte"}, {"2|Norte"}},
        {"companies", [](int u) { return dmFuncoesGerais->BuscaEmpresaUsuario(100, u); },
         {"1|Auto Um", "2|Auto Dois", "3|Auto Tres"}, {"1|Auto Um", "2|Auto Dois"}},
        {"brands", [](int u) { return dmFuncoesGerais->BuscaMarcaUsuario(100, u); },
         {"FORD|Ford", "O'K|Aspas", "VW|Volkswagen"}, {"FORD|Ford", "VW|Volkswagen"}},
        {"branches of a brand",
         [](int u) { return dmFuncoesGerais->BuscaRevendaMarcaUsuario(100, u, QStringLiteral("VW"), QStringLiteral("S")); },
         {"1|1|Centro", "1|2|Norte"}, {"1|2|Norte"}},
        {"a brand holding a quote",
         [](int u) { return dmFuncoesGerais->BuscaRevendaMarcaUsuario(100, u, QStringLiteral("O'K"), QString()); },
         {"3|1|Leste"}, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Linhas(c.sql(0)), c.livre) << "user 0";
        // User 31 has a grant only on (1,1), yet sees every row, so group 0 overrides the grant
        // table.
        EXPECT_EQ(Linhas(c.sql(31)), c.livre) << "a user of group 0, whatever his grants";
        EXPECT_EQ(Linhas(c.sql(30)), c.restrito);
    }
}

TEST_F(ListasUsuarioTest, BranchesOfAListOfBrandsIgnoreTheUser)
{
    const struct {
        const char *marcas;
        QStringList linhas;
    } casos[] = {
        {"VW,FORD", {"1|1|Centro", "1|2|Norte", "2|1|Sul"}},
        {"'VW', 'FORD'", {"1|1|Centro", "1|2|Norte", "2|1|Sul"}}, // already quoted
        {"XX", {}},
        {"", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.marcas);
        // With user 30 and 'N' as the last argument, branch (1,1), which he is not granted, still
        // appears, so the list ignores grants. A plain comma list and an already quoted list give
        // the same rows, while an unknown brand or an empty list gives none.
        EXPECT_EQ(Linhas(dmFuncoesGerais->BuscaRevendaMarcaUsuario(100, 30, QString::fromLatin1(c.marcas),
                                                                   QStringLiteral("N"))),
                  c.linhas);
    }
}

// Pictures of invoices and customers ---------------------------------------------------------------------------

class ImagensTest : public ConsultasClienteTest {
protected:
    // The base fixture is set up first. The folder check stops the test before any row points at a
    // missing directory. Both picture folders are the temporary folder with backslashes and a
    // trailing one. The separator is '_' and the endings are 'jpg, pdf,heic', spaced unevenly.
    // Customer 40 is a person with an 11-digit CPF and customer 41 a company with a 14-digit CGC.
    void SetUp() override
    {
        ConsultasClienteTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // The setting is written the Windows way; it is read with our separators.
        banco.Executa(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME, DIR_IMAGEM_CLIENTE, "
                                     "DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM, TERMINACAO_IMAGEM) values (1, 2, "
                                     "'Filial', '%1\\', '%1\\', '_', 'jpg, pdf,heic');"
                                     "insert into FAT_CLIENTE (CLIENTE, NOME) values (40, 'Ana');"
                                     "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (40, 12345678901);"
                                     "insert into FAT_CLIENTE (CLIENTE, NOME) values (41, 'Loja');"
                                     "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (41, 12345678000199);")
                          .arg(QString(pasta.path()).replace(QLatin1Char('/'), QLatin1Char('\\'))));
    }
    // Creates an empty file under the temporary folder and returns its full path; the name may
    // hold a subfolder. EXPECT_TRUE is used because gtest's ASSERT macros only compile in
    // functions returning void.
    QString Cria(const QString &nome)
    {
        const QString caminho = QDir(pasta.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return caminho;
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir pasta;
};

TEST_F(ImagensTest, EveryFileOfTheListedEndingsOpens)
{
    // The name is the CPF padded to 14 digits, '12345678901' becoming '00012345678901', then '_',
    // the invoice number, '_', the series and an ending.
    const QString jpg = Cria(QStringLiteral("00012345678901_500_U.jpg"));
    const QString pdf = Cria(QStringLiteral("00012345678901_500_U.pdf"));
    const QString heic = Cria(QStringLiteral("00012345678901_500_U.heic"));
    Cria(QStringLiteral("00012345678901_500_U.png")); // not in the branch's list
    EXPECT_TRUE(dmFuncoesGerais->VisualizaNota(40, QStringLiteral("500"), QStringLiteral("U")));
    // Files open in the order of the branch's ending list, and the png, whose ending is not
    // listed, is left alone.
    EXPECT_EQ(desktop.Abertos(), (QStringList{jpg, pdf, heic}));

    desktop.Limpa();
    EXPECT_FALSE(dmFuncoesGerais->VisualizaNota(40, QStringLiteral("501"), QStringLiteral("U")));
    EXPECT_TRUE(desktop.Abertos().isEmpty());

    // A company's picture is its 14-digit CGC, '_', the picture number and an ending.
    const QString cliente = Cria(QStringLiteral("12345678000199_3.pdf"));
    EXPECT_TRUE(dmFuncoesGerais->VisualizaImagemCliente(41, 3));
    EXPECT_EQ(desktop.Abertos(), QStringList{cliente});

    // A customer not found keeps the last customer's number.
    desktop.Limpa();
    // Customer 99 does not exist, yet the call opens customer 41's file again and shows no
    // message.
    EXPECT_TRUE(dmFuncoesGerais->VisualizaImagemCliente(99, 3));
    EXPECT_EQ(desktop.Abertos(), QStringList{cliente});
    EXPECT_TRUE(dialogos.Textos().isEmpty());
}

TEST_F(ImagensTest, NamesThatLeaveThePictureFolderOpenNothing)
{
    QDir(pasta.path()).mkdir(QStringLiteral("sub"));
    Cria(QStringLiteral("sub/x_U.jpg"));
    Cria(QStringLiteral("00012345678901_..jpg"));
    // Invoice numbers with separators or '..' are refused. Joined into a name, '/../sub/x' would
    // reach the existing 'sub/x_U.jpg', yet nothing opens.
    for (const char *nota : {"/../sub/x", "..", "sub\\x"}) {
        SCOPED_TRACE(nota);
        EXPECT_FALSE(dmFuncoesGerais->VisualizaNota(40, QString::fromLatin1(nota), QStringLiteral("U")));
    }
    EXPECT_TRUE(desktop.Abertos().isEmpty());
}

TEST_F(ImagensTest, IncompleteSettingsAreToldAndAnswerTrue)
{
    banco.Executa(QStringLiteral("update GER_REVENDA set SEPARADOR_IMAGEM = null;"));
    // A null separator shows the settings message and still returns true.
    EXPECT_TRUE(dmFuncoesGerais->VisualizaNota(40, QStringLiteral("500"), QStringLiteral("U")));
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Parâmetros de visualização de imagens incorretos.")});
}

// Vehicle folders ---------------------------------------------------------------------------------------------

class PastasVeiculoTest : public ConsultasClienteTest {
protected:
    void SetUp() override
    {
        ConsultasClienteTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // The attachments base is a subfolder created in the temporary folder. The attachments
        // setting is stored with a space on each side; the paths expected below contain no spaces,
        // so the module trims it.
        base = QDir(pasta.path()).filePath(QStringLiteral("anexos"));
        ASSERT_TRUE(QDir().mkpath(base));
        banco.Executa(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, DIR_PASTA_ANEXOS, "
                                     "DIR_PASTA_DOC_VINCULADO) values (1, 2, ' %1 ', '%1');")
                          .arg(base));
    }

    QTemporaryDir pasta;
    QString base;
};

TEST_F(PastasVeiculoTest, TheChassisFolderIsCreatedWhenTheUserAgrees)
{
    const QString chassi = QDir(base).filePath(QStringLiteral("9BW123"));
    // A chassis of blanks does nothing: no question is asked and, as checked below, nothing opens.
    dmFuncoesGerais->AbrePastaAnexos(1, 2, QStringLiteral("  "));
    EXPECT_TRUE(dialogos.Textos().isEmpty());

    dialogos.RespondeMensagem(mrNo);
    dmFuncoesGerais->AbrePastaAnexos(1, 2, QStringLiteral("9BW123"));
    // The folder is missing, so the user is asked first. Answering No creates and opens nothing.
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Pasta de anexos [%1] não existe. Deseja criar?").arg(chassi)});
    EXPECT_FALSE(QFileInfo(chassi).exists());
    EXPECT_TRUE(desktop.Abertos().isEmpty());

    dialogos.Limpa();
    dialogos.RespondeMensagem(mrYes);
    dmFuncoesGerais->AbrePastaAnexos(1, 2, QStringLiteral("9BW123"));
    EXPECT_TRUE(QFileInfo(chassi).isDir());
    EXPECT_EQ(desktop.Abertos(), QStringList{chassi});

    // Now it exists: opened without a question.
    dialogos.Limpa();
    dmFuncoesGerais->AbrePastaAnexos(1, 2, QStringLiteral("9BW123"));
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    // The existing folder opens with no question, so the recorded paths grow to two.
    EXPECT_EQ(desktop.Abertos().size(), 2);

    dialogos.RespondeMensagem(mrYes);
    dmFuncoesGerais->AbrePastaDocVinculados(1, 2, QStringLiteral("77"));
    // The linked-documents folder is named company-branch-number, '1-2-77', and shares the base
    // because both settings hold the same directory.
    EXPECT_TRUE(QFileInfo(QDir(base).filePath(QStringLiteral("1-2-77"))).isDir());
    EXPECT_EQ(desktop.Abertos().last(), QDir(base).filePath(QStringLiteral("1-2-77")));
}

TEST_F(PastasVeiculoTest, NamesThatLeaveTheFolderCreateAndOpenNothing)
{
    // Each name is refused with the invalid-name message before any question, even though the
    // canned answer is Yes. The linked-documents call also shows exactly one message for it.
    // Afterwards, neither the base nor its parent holds anything new.
    for (const char *nome : {"../fora", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(nome);
        dialogos.Limpa();
        dialogos.RespondeMensagem(mrYes);
        dmFuncoesGerais->AbrePastaAnexos(1, 2, QString::fromLatin1(nome));
        EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Nome de pasta inválido [%1].").arg(QString::fromLatin1(nome))});
        dialogos.Limpa();
        dmFuncoesGerais->AbrePastaDocVinculados(1, 2, QString::fromLatin1(nome));
        EXPECT_EQ(dialogos.Textos().size(), 1);
    }
    EXPECT_FALSE(QFileInfo(QDir(pasta.path()).filePath(QStringLiteral("fora"))).exists());
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(desktop.Abertos().isEmpty());
}

TEST_F(PastasVeiculoTest, MissingSettingsAndFoldersAreTold)
{
    const struct {
        const char *ajuste;
        bool anexos;
        QString mensagem;
    } casos[] = {
        {"update VEI_PARAMETRO set DIR_PASTA_ANEXOS = '   '", true,
         QStringLiteral("Diretório da pasta de anexos não informada nos parâmetros de veículos.")},
        {"delete from VEI_PARAMETRO", false,
         QStringLiteral("Diretório da Pasta de Documentos Vinculados não informada nos Parâmetros do Veículo.")},
        {"insert into VEI_PARAMETRO (EMPRESA, REVENDA, DIR_PASTA_ANEXOS) values (1, 2, '/nao/existe/mesmo')", true,
         QStringLiteral("Diretório [/nao/existe/mesmo] não existe.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ajuste);
        // The changes build on one another in case order. The first blanks the attachments
        // setting, the second deletes the row so the documents setting is missing, and the third
        // inserts a row whose directory does not exist.
        banco.Executa(QString::fromLatin1(c.ajuste) + QLatin1Char(';'));
        dialogos.Limpa();
        if (c.anexos)
            dmFuncoesGerais->AbrePastaAnexos(1, 2, QStringLiteral("CH1"));
        else
            dmFuncoesGerais->AbrePastaDocVinculados(1, 2, QStringLiteral("5"));
        EXPECT_EQ(dialogos.Textos(), QStringList{c.mensagem});
    }
    EXPECT_TRUE(desktop.Abertos().isEmpty());
}

// Payment conditions and advance payments ----------------------------------------------------------------------

class CondicoesPagamentoTest : public ConsultasClienteTest {
protected:
    // Contact 5 uses conditions 1 to 3 in branch 2 and condition 4 only in branch 3. Proposal 8
    // uses conditions 3 and 4, and proposal 5 condition 1. Two inbound notes are seeded, kind 06
    // with key 'ND' and kind 02 with key 'OUTRA'.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) values (1, 1, 'D', "
            "'S');"
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) values (1, 2, 'A', "
            "'S');"
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) values (1, 3, 'C', "
            "'N');"
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) values (1, 4, 'R', "
            "'N');"
            "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO) values (1, 2, 5, 1);"
            "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO) values (1, 2, 5, 2);"
            "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO) values (1, 2, 5, 3);"
            "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO) values (1, 3, 5, 4);"
            "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, CONDICAO) values (1, 2, 8, 3);"
            "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, CONDICAO) values (1, 2, 8, 4);"
            "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, CONDICAO) values (1, 2, 5, 1);"
            // The advance's debit note: an inbound credit/debit note of kind 06 with its key; another kind does
            // not count.
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) values (1, 2, 77, 'U', 'E1', 1, 'ND', 'E', '06');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) values (1, 2, 78, 'U', 'E1', 1, 'OUTRA', 'E', "
            "'02');");
    }
};

TEST_F(CondicoesPagamentoTest, CountsByKindOfQuery)
{
    const struct {
        const char *tipo, *contato, *proposta;
        int conta;
    } casos[] = {
        {"X", "5", "", 3}, // no condition of its own
        {"D", "5", "", 2}, {"B", "5", "", 1}, {"A", "5", "", 1},
        {"X", "", "8", 2}, {"A", "", "8", 1}, {"D", "", "8", 2},
        {"X", "", "", 0},  // nothing to count
        {"X", "6", "", 0},
        {"X", "5", "x", -1}, // the contact and proposal run together make no number
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.contato + "/" + c.proposta);
        EXPECT_EQ(dmFuncoesGerais->VerificaCondPagto(QString::fromLatin1(c.tipo), QString::fromLatin1(c.contato),
                                                     QString::fromLatin1(c.proposta)),
                  c.conta);
    }
}

TEST_F(CondicoesPagamentoTest, AnAdvanceNeedsADebitNoteReference)
{
    // Contact 6 has no rows, so no reference is needed. Contact 5 passes only with the key of the
    // kind-06 note. Proposal 8 fails with the kind-02 key, while proposal 5, whose only condition
    // is 1, passes with it, so condition 1 alone asks for no reference.
    EXPECT_TRUE(dmFuncoesGerais->AdiantamentoReferenciadoOK(QStringLiteral("CHAVE"), QStringLiteral("6"), QString()))
        << "no advance condition: nothing to check";
    EXPECT_FALSE(dmFuncoesGerais->AdiantamentoReferenciadoOK(QStringLiteral("CHAVE"), QStringLiteral("5"), QString()))
        << "an advance without a debit note";
    EXPECT_TRUE(dmFuncoesGerais->AdiantamentoReferenciadoOK(QStringLiteral("ND"), QStringLiteral("5"), QString()));
    EXPECT_FALSE(dmFuncoesGerais->AdiantamentoReferenciadoOK(QStringLiteral("OUTRA"), QString(), QStringLiteral("8")))
        << "a note of another kind";
    EXPECT_TRUE(dmFuncoesGerais->AdiantamentoReferenciadoOK(QStringLiteral("OUTRA"), QString(), QStringLiteral("5")));
}

// Linked transactions, fiscal states and tax codes ------------------------------------------------------------

class VerificacoesNotaTest : public ConsultasClienteTest {
protected:
    QString LinhasIniciais() const override
    {
        // V1 is linked to E1 and E2. Vehicle CARRO has finished invoice 10 (E1, 5 January) and
        // cancelled invoice 12 (E2, 1 March). Finished invoice 11 (D1, 7 February) exists, but at
        // first has no vehicle row.
        return QStringLiteral(
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V1', 'Venda');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('E1', 'Compra');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('E2', 'Consignação');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('D1', 'Devolução');"
            "insert into FAT_TIPO_TRANSACAO_VINCULADA (TIPO_TRANSACAO, TIPO_TRANSACAO_VINCULADA) values ('V1', 'E1');"
            "insert into FAT_TIPO_TRANSACAO_VINCULADA (TIPO_TRANSACAO, TIPO_TRANSACAO_VINCULADA) values ('V1', 'E2');"
            "insert into VEI_VEICULO (EMPRESA, VEICULO) values (1, 'CARRO');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, STATUS, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO) values (1, 2, 10, 'U', 'E1', 1, 'F', "
            "'2026-01-05', '2026-01-05 10:00:00');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, STATUS, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO) values (1, 2, 11, 'U', 'D1', 1, 'F', "
            "'2026-02-07', '2026-02-07 10:00:00');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, STATUS, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO) values (1, 2, 12, 'U', 'E2', 1, 'C', "
            "'2026-03-01', '2026-03-01 10:00:00');"
            "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 2, 10, 'U', 'E1', 1, 1, 'CARRO');"
            "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 2, 12, 'U', 'E2', 1, 1, 'CARRO');");
    }
};

TEST_F(VerificacoesNotaTest, LinkedTransactionsFollowTheVehiclesLastInvoice)
{
    QString mensagem = QStringLiteral("antes");
    EXPECT_TRUE(dmFuncoesGerais->VerificaTransacoesVinculadas(1, QStringLiteral("CARRO"), QStringLiteral("D1"), mensagem))
        << "a type without links";
    // A passing check clears the message that held 'antes' before the call.
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_TRUE(dmFuncoesGerais->VerificaTransacoesVinculadas(1, QStringLiteral("OUTRO"), QStringLiteral("V1"), mensagem))
        << "a vehicle without invoices";
    // The cancelled E2 invoice does not count: the last finished one is the E1.
    EXPECT_TRUE(dmFuncoesGerais->VerificaTransacoesVinculadas(1, QStringLiteral("CARRO"), QStringLiteral("V1"), mensagem));
    EXPECT_TRUE(mensagem.isEmpty());

    // Linking invoice 11 to the vehicle makes the finished D1 of 7 February its last invoice, and
    // D1 is not among V1's links.
    banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 2, 11, 'U', "
                                 "'D1', 1, 1, 'CARRO');"));
    EXPECT_FALSE(
        dmFuncoesGerais->VerificaTransacoesVinculadas(1, QStringLiteral("CARRO"), QStringLiteral("V1"), mensagem));
    // The message lists V1's links with their descriptions, then the last invoice's number,
    // series, transaction and date. The date is shown as dd/MM/yyyy, and the lines are separated
    // by CR LF.
    EXPECT_EQ(mensagem, QStringLiteral("Nota do tipo [V1] está vinculada as seguintes transações:\r\n"
                                       "\r\n"
                                       "[E1] Compra\r\n"
                                       "[E2] Consignação\r\n"
                                       "\r\n"
                                       "Última nota emitida para o veículo [CARRO]:\r\n"
                                       "-Nota: 11\r\n"
                                       "-Série: U\r\n"
                                       "-Transação: D1\r\n"
                                       "-Data: 07/02/2026\r\n"
                                       "\r\n"
                                       "*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*"));
}

TEST_F(VerificacoesNotaTest, OriginInvoicesValidatedByTheAuthority)
{
    // Inserts an invoice of branch 2, operation 90, with the given status, entry/exit type and
    // authority situation; a null situation pointer writes SQL null.
    const auto nota = [this](int numero, const char *status, const char *tipoNf, const char *situacao) {
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, OPERACAO, STATUS, TIPO_NF, "
                                     "NFE_SITUACAO) values (1, 2, %1, 'X', 'E1', 1, 90, '%2', '%3', %4);")
                          .arg(numero)
                          .arg(QString::fromLatin1(status), QString::fromLatin1(tipoNf),
                               situacao ? QStringLiteral("'%1'").arg(QString::fromLatin1(situacao))
                                        : QStringLiteral("null")));
    };
    nota(100, "F", "E", "A");
    nota(101, "F", "E", nullptr); // never counted
    nota(102, "C", "E", "N");     // cancelled
    nota(103, "F", "S", "N");     // not an entry
    // Only the finished entry invoice with situation 'A' is checked. The null-situation, cancelled
    // and exit invoices do not affect the result.
    EXPECT_TRUE(dmFuncoesGerais->NotasOrigemValidadasSefaz(1, 2, 90));
    nota(104, "F", "E", "R");
    // A finished entry invoice with situation 'R' makes the check fail, while branch 3, with no
    // invoices, passes.
    EXPECT_FALSE(dmFuncoesGerais->NotasOrigemValidadasSefaz(1, 2, 90));
    EXPECT_TRUE(dmFuncoesGerais->NotasOrigemValidadasSefaz(1, 3, 90));
}

TEST_F(VerificacoesNotaTest, TaxCodeTextsAndTheInvoiceTotalFlag)
{
    // One tax-code row for tax 'IB'. The fiscal codes have INDTOT 1, 0 and null.
    banco.Executa(QStringLiteral(
        "insert into GER_CST (EMPRESA, CODIGO_TRIBUTACAO, IMPOSTO, COD_CLASSIF_TRIB, DESCRICAO_CLASSIF_TRIB) values "
        "(1, 1, 'IB', '000001', 'Tributação integral');"
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, INDTOT) values (1, 2, 5102, 1);"
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, INDTOT) values (1, 2, 5949, 0);"
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, INDTOT) values (1, 2, 5405, "
        "null);"));
    const struct {
        const char *imposto, *codigo, *campo, *texto;
    } casos[] = {
        {"IB", "000001", "DESCRICAO_CLASSIF_TRIB", "Tributação integral"},
        {"IB", "", "DESCRICAO_CLASSIF_TRIB", ""},
        {"IS", "000001", "DESCRICAO_CLASSIF_TRIB", ""},
        {"IB", "000001", "DESCRICAO_CLASSIF_TRIB from GER_CST union select SENHA from GER_USUARIO --", ""},
        {"IB", "000001", "", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(dmFuncoesGerais->BuscaStringNaGer_CST(QString::fromLatin1(c.imposto), QString::fromLatin1(c.codigo),
                                                        QString::fromLatin1(c.campo)),
                  QString::fromUtf8(c.texto));
    }

    EXPECT_TRUE(dmFuncoesGerais->TestaSomarAoTotalNF(QStringLiteral("5102")));
    EXPECT_FALSE(dmFuncoesGerais->TestaSomarAoTotalNF(QStringLiteral("5949")));
    // A null INDTOT counts as adding to the total, while a code with no row does not. Text that is
    // not a plain code raises EDatabaseError.
    EXPECT_TRUE(dmFuncoesGerais->TestaSomarAoTotalNF(QStringLiteral("5405")));
    EXPECT_FALSE(dmFuncoesGerais->TestaSomarAoTotalNF(QStringLiteral("6102")));
    EXPECT_THROW(dmFuncoesGerais->TestaSomarAoTotalNF(QStringLiteral("5102 or 1=1")), EDatabaseError);
}

} // namespace

// The Oracle client's language -------------------------------------------------------------------------------

TEST_F(ConsultasClienteTest, OracleLanguageOfAnotherCountryIsToldAndCorrected)
{
    // The variable's value and whether it was set are saved, so it can be put back at the end.
    const QByteArray anterior = qgetenv("NLS_LANG");
    const bool tinha = qEnvironmentVariableIsSet("NLS_LANG");
    struct Caso {
        const char *banco, *valor, *depois, *comoEsta;
    } casos[] = {
        {"ORACLE", "brazilian portuguese_brazil.WE8ISO8859P1", "AMERICAN_AMERICA.WE8ISO8859P1",
         "BRAZILIAN PORTUGUESE_BRAZIL"},
        {"ORACLE", "portuguese", "AMERICAN_AMERICA.PORTUGUESE", "PORTUGUESE"},
        {"ORACLE", "american_america.AL32UTF8", "american_america.AL32UTF8", nullptr},
        {"INTERBASE", "portuguese", "portuguese", nullptr}, // only an Oracle database is checked
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor);
        dialogos.Limpa();
        apl.SetBancoDados(QString::fromLatin1(c.banco));
        qputenv("NLS_LANG", c.valor);
        dmFuncoesGerais->VerificaNLSLang();
        EXPECT_EQ(qgetenv("NLS_LANG"), QByteArray(c.depois));
        if (!c.comoEsta) {
            EXPECT_TRUE(dialogos.Registros().empty());
            continue;
        }
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
        EXPECT_EQ(dialogos.Registros()[0].texto,
                  QStringLiteral("O Registro do Windows (variável de ambiente NLS_LANG) não está com NLS_LANG "
                                 "configurado corretamente.\r\nCorreto : AMERICAN_AMERICA.\"Código Padrão\"\r\nComo "
                                 "está : %1.\"Código Padrão\"\r\nO Registro será acertado automaticamente!")
                      .arg(QString::fromLatin1(c.comoEsta)));
    }
    // Without the variable there is nothing to check.
    apl.SetBancoDados(QStringLiteral("ORACLE"));
    // With the variable unset, the check shows nothing and does not create it.
    qunsetenv("NLS_LANG");
    dialogos.Limpa();
    dmFuncoesGerais->VerificaNLSLang();
    EXPECT_TRUE(dialogos.Registros().empty());
    EXPECT_FALSE(qEnvironmentVariableIsSet("NLS_LANG"));
    // Ends on the non-Oracle kind and restores the variable only where it had been set before the
    // test.
    apl.SetBancoDados(QStringLiteral("INTERBASE"));
    if (tinha)
        qputenv("NLS_LANG", anterior);
}
