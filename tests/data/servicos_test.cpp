/*
 * Tests general service helpers in two groups. Pure string rules run without a database. The
 * ServicosModulos fixture, seeded with only the version row, covers menu-permission filtering,
 * dual-taxation balance updates and their log, the program version check, closing datasets by
 * name, raw report queries and the rights check for another branch's financial entries. Results
 * are read back from banco, from the log file, or from dialogos.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/dm_relatorios_kestor.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <QFile>

using namespace ombrexa;

TEST(ServicosGerais, SQLEmpresaRevenda)
{
    // Each case takes a list of company.branch items and an output option.
    struct Caso {
        const char *lista;
        int opcao;
        const char *esperado;
    } casos[] = {
        {"1.2,3.4", 0, "(EMPRESA = 1 and REVENDA = 2) or (EMPRESA = 3 and REVENDA = 4)"},
        {"1.2,3.4", 1, "EMPRESA in (1,3)"},
        {"1.2,3.4", 2, "1,3"},
        {"", 0, ""},
        {"7", 0, "(EMPRESA =  and REVENDA = 7)"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TdmFuncoesGeraisServer::SQLEmpresaRevenda(QString::fromLatin1(c.lista), QStringLiteral("EMPRESA"),
                                                            QStringLiteral("REVENDA"), c.opcao, QStringLiteral(",")),
                  QString::fromLatin1(c.esperado))
            << c.lista << " " << c.opcao;
}

TEST(ServicosGerais, SmallRulesOfTheBusinessModule)
{
    // The category comes from the first character and is case-sensitive: 'A1' reads as 'A', while
    // 'a', 'X' and an empty code all give the generic "Item".
    const std::pair<const char *, const char *> categorias[] = {
        {"A1", "Acessórios"}, {"C", "Combustíveis"}, {"L", "Lubrificantes"}, {"O", "Outros"}, {"P", "Peças"},
        {"S", "Serviços"},    {"V", "Veículos"},     {"X", "Item"},          {"", "Item"},    {"a", "Item"}};
    for (const auto &[codigo, descricao] : categorias)
        EXPECT_EQ(TdmFuncoesGerais::PegaDescricaoCategoria(QString::fromLatin1(codigo)), QString::fromUtf8(descricao));
    // CSTs 50, 56 and 66 map to "03" and 70 maps to "13"; any other CST, including non-numeric
    // text, gives an empty string.
    const std::pair<const char *, const char *> csts[] = {{"56", "03"}, {"57", ""}, {"70", "13"}, {"50", "03"},
                                                          {"66", "03"}, {"67", ""}, {"01", ""},   {"xx", ""}};
    for (const auto &[cst, natureza] : csts)
        EXPECT_EQ(TdmFuncoesGerais::RetornaNatBCCreditoPISCOFINSPorRegra(QString::fromLatin1(cst)),
                  QString::fromLatin1(natureza))
            << cst;
    // Strips the surrounding quotes and turns the literal \r\n escapes into real CR LF.
    EXPECT_EQ(TdmGeralServer::TrataRetornoVornDMS(QStringLiteral("\"linha1\\r\\nlinha2\"")),
              QStringLiteral("linha1\r\nlinha2"));
    // Text with only an opening quote is returned unchanged.
    EXPECT_EQ(TdmGeralServer::TrataRetornoVornDMS(QStringLiteral("\"só no início")), QStringLiteral("\"só no início"));
    EXPECT_EQ(TdmGeralServer::TrataRetornoVornDMS(QString()), QString());
}

class ServicosModulos : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(ServicosModulos, VerificaEmpresaRevendaKeepsWhatTheUserMaySee)
{
    // The user's group and menu rights; the login's schema may already hold them.
    banco.Executa(QStringLiteral(
        "SET TERM ^ ;"
        "EXECUTE BLOCK AS BEGIN "
        "IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'GER_USUARIO' AND "
        "TRIM(RDB$FIELD_NAME) = 'GRUPO')) THEN EXECUTE STATEMENT 'ALTER TABLE GER_USUARIO ADD GRUPO INTEGER'; "
        "IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GER_USUARIO_MENU')) THEN "
        "EXECUTE STATEMENT 'CREATE TABLE GER_USUARIO_MENU (EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, "
        "USUARIO INTEGER NOT NULL, MENU INTEGER NOT NULL)'; END^"
        "SET TERM ; ^"));
    banco.Executa(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU) values (1, 1, 5, 900);"
                                 "insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU) values (3, 1, 5, 900);"
                                 "insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU) values (1, 2, 5, 901);"));
    banco.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (5, 'GRP', 2);"
                                 "insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (6, 'SEM', 0);"));
    // Without matching rights, the input list is returned exactly, separators and spaces included.
    TdmFuncoesGerais &f = *dmFuncoesGerais;
    // User 0 keeps the whole list.
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1, 2, 3"), QStringLiteral("E"), 900, 0),
              QStringLiteral("1, 2, 3"));
    // User 6 belongs to group 0, so the list is kept.
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1, 2, 3"), QStringLiteral("E"), 900, 6),
              QStringLiteral("1, 2, 3"));
    // User 5 in group 2 has menu 900 only in companies 1 and 3, so company 2 is dropped.
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1, 2, 3"), QStringLiteral("E"), 900, 5), QStringLiteral("1, 3"));
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1,,3"), QStringLiteral("E"), 900, 5), QStringLiteral("1"));
    // In 'ER' mode the items are company.branch pairs; only 1.2 holds menu 901.
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1.1,1.2"), QStringLiteral("ER"), 901, 5), QStringLiteral("1.2"));
    // In 'R' mode the items are branch numbers: branch 2 holds menu 901.
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1, 2"), QStringLiteral("R"), 901, 5), QStringLiteral("2"));
    // A menu with no grants leaves nothing.
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1, 2"), QStringLiteral("E"), 999, 5), QString());
    // Input containing quotes matches no company and yields an empty list.
    EXPECT_EQ(f.VerificaEmpresaRevenda(QStringLiteral("1' or '1'='1"), QStringLiteral("E"), 900, 5), QString());
}

TEST_F(ServicosModulos, DualTaxationBalances)
{
    const QString log = banco.Pasta() + QStringLiteral("/bitributacao.txt");
    // The log path lives in the test database's folder so the test can read it back.
    dmGeralServer->sPvArquivoLogBitributacao = log;
    banco.Executa(QStringLiteral("insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE, ORDEM_ITEM_NF, QTDE_SALDO) "
                                 "values (1, 2, 100, 'U', 'E01', 1, 55, 1, 10);"));
    // With dual taxation off, the call changes nothing.
    dmGeralServer->SomaQuantidadePecPecaDuasTributacoes(1, 2, 100, QStringLiteral("U"), QStringLiteral("E01"), 1, 55,
                                                        1, 2.5);
    EXPECT_FALSE(QFile::exists(log)); // dual taxation off: nothing at all
    EXPECT_DOUBLE_EQ(banco.Valor(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES")).toDouble(), 10);
    // Turning dual taxation on makes both the update and the log happen.
    apl.SetBitributacao(true);
    dmGeralServer->SomaQuantidadePecPecaDuasTributacoes(1, 2, 100, QStringLiteral("U"), QStringLiteral("E01"), 1, 55,
                                                        1, 2.5);
    dmGeralServer->SubtraiQuantidadePecPecaDuasTributacoes(1, 2, 100, QStringLiteral("U"), QStringLiteral("E01"), 1,
                                                           55, 1, 1.004);
    // The quantity is written into the SQL with two decimals, so 1.004 subtracts 1.00: 10 + 2.50 -
    // 1.00 = 11.5.
    EXPECT_DOUBLE_EQ(banco.Valor(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES")).toDouble(), 11.5);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("SQL TdmGeralServer.SomaQuantidadePecPecaDuasTributacoes  update "
                                              "PEC_PECA_DUAS_TRIBUTACOES    set QTDE_SALDO = QTDE_SALDO + 2.50 where")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("QTDE_SALDO = QTDE_SALDO - 1.00 where")));
    EXPECT_TRUE(texto.contains(QStringLiteral("SERIE_NOTA_FISCAL = 'U' and TIPO_TRANSACAO = 'E01'")));
}

TEST_F(ServicosModulos, ProgramVersionCheck)
{
    // A well-formed build stamp and program name pass.
    EXPECT_NO_THROW(dmFuncoesGerais->VerificaVersao(QStringLiteral("28/03/2026 - 04:16"), QStringLiteral("Meu.exe")));
    // Text that cannot be read as a stamp raises Exception.
    EXPECT_THROW(dmFuncoesGerais->VerificaVersao(QStringLiteral("versão?")), Exception);
    // With the library set to refuse, the raised message carries TEST_DATA.
    DefineRecusaBiblioteca(QStringLiteral("VerificaVersao"), true);
    try {
        dmFuncoesGerais->VerificaVersao(QStringLiteral("28/03/2026 - 04:16"));
        ADD_FAILURE() << "the refusal must raise";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TEST_DATA"))) << e.what();
    }
}

TEST_F(ServicosModulos, CloseByNameAndReportQueries)
{
    // A name that is not one of the module's datasets raises; sdsAux is accepted.
    EXPECT_THROW(dmFuncoesGeraisServer->FechaSds(QStringLiteral("cdsFordFacil")), Exception);
    EXPECT_NO_THROW(dmFuncoesGeraisServer->FechaSds(QStringLiteral("sdsAux")));
    banco.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (4, 'Quatro');"));
    // The query's rows come back as a data packet; only company 4 was inserted, so there is one
    // row, with NOME at index 1.
    const TPacoteDados pacote =
        dmRelatoriosKestor->RetornaDataOleVariant(QStringLiteral("select EMPRESA, NOME from GER_EMPRESA"));
    ASSERT_EQ(pacote.linhas.size(), 1);
    EXPECT_EQ(pacote.linhas[0][1].toString(), QStringLiteral("Quatro"));
    EXPECT_FALSE(dmFuncoesGerais->UtilizaSalesForceFord());
    // EmpresaA and RevendaA start at -1, one as a number and one as text.
    EXPECT_EQ(dmFuncoesGerais->EmpresaA, -1);
    EXPECT_EQ(dmFuncoesGerais->RevendaA, QStringLiteral("-1"));
}

TEST_F(ServicosModulos, FinancialEntriesOfAnotherBranchNeedTheMenuThere)
{
    // Grants menu 5210 to user 7 in branch 1.3 only, and the application group is set to 2.
    banco.Executa(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU) values (1, 3, 7, 5210)"));
    apl.SetGrupoUsu(2);
    TdmFuncoesGerais &f = *dmFuncoesGerais;
    // The helper asks for menu rights in branch 1.x for a fixed title, installment and labels. It
    // returns whether access is granted.
    const auto pede = [&](int menu, int revenda) {
        return f.PermissaoMenuLancamentos(menu, 1, revenda, 123456789012LL, QStringLiteral("2/3"),
                                          QStringLiteral("título a pagar"), QStringLiteral("Contas a Pagar"),
                                          QStringLiteral("fornecedor"));
    };
    // The right exists: nothing is shown.
    EXPECT_TRUE(pede(5210, 3));
    EXPECT_TRUE(dialogos.Registros().empty());
    // The same menu in another branch, and another menu in that branch, are refused with the warning.
    EXPECT_FALSE(pede(5210, 2));
    EXPECT_FALSE(pede(5211, 3));
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
    EXPECT_EQ(dialogos.Registros()[0].texto,
              QStringLiteral("Para consultar o título a pagar [123456789012-2/3] da revenda 1.2 é necessário ter "
                             "permissão no menu Financeiro > Lançamentos > Contas a Pagar na revenda do fornecedor."));
    // Group 0 sees every branch.
    apl.SetGrupoUsu(0);
    // Group 0 is granted without a matching grant row.
    EXPECT_TRUE(pede(5211, 2));
}
