/*
 * Integration tests that seed tables through the fixture's banco, call one dmFuncoesGerais query
 * and check either the rows it writes or the value it returns. The lead-queue test runs the
 * queueing twice and compares FOR_FORD_FACIL row by row, so a duplicated row shows up as an extra
 * entry. The menu, supplier-source and economic-lot tests are table driven and check return
 * values; the supplier-source test also checks the dialogs captured in dialogos.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/integrations/apoio_crm.h"

using namespace ombrexa;

namespace {

// Empty subclass that only gives these tests their suite name while reusing the CRM database
// fixture.
class ConsultasCRM : public teste::AmbienteCRM {};

// Thirteen table-driven contacts plus contact 14 with two providences are seeded. After two runs
// of the search, FOR_FORD_FACIL must hold exactly one row per queued contact or providence, in
// contact order.
TEST_F(ConsultasCRM, LeadContactsOfTheVehicleDepartmentAreQueuedOnce)
{
    // Department 3 sells vehicles, 4 is the workshop; the processing date is 10/03/2026, so contacts from the 9th
    // count.
    banco.Executa(QString::fromUtf8(
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 2, 3, 'V');"
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 2, 4, 'O');"));
    // One seeded contact with its optional proposal and interest; tipo is the TIPO_REMESSA the
    // queued row must carry.
    struct Caso {
        int contato;
        const char *data;
        int departamento;
        const char *origem;
        const char *descricao;
        const char *situacaoProposta; // nullptr: no proposal
        // An empty pedido writes PEDIDO_FORD as SQL null; otherwise the text is quoted.
        const char *pedido;
        bool interesse;
        const char *tipo; // nullptr: not queued
    };
    // Contact 13 dated 08/03 23:59 falls before the 9th and contact 12 belongs to the workshop
    // department, so neither is queued. Contacts 9 and 10 share origin E but differ in
    // description: 9 gives RB and 10 is not queued.
    const Caso casos[] = {
        {1, "2026-03-09 08:00:00", 3, "V", "", "2", "", false, "AP"},
        {2, "2026-03-10 08:00:00", 3, "V", "", "5", "", true, "AP"},
        {3, "2026-03-10 08:00:00", 3, "V", "", "7", "", false, nullptr},
        {4, "2026-03-10 08:00:00", 3, "V", "", "9", "PF-1", false, "NF"},
        {5, "2026-03-10 08:00:00", 3, "V", "", "8", "", false, nullptr},
        {6, "2026-03-10 08:00:00", 3, "V", "", "8", "PF-2", false, "CA"},
        {7, "2026-03-10 08:00:00", 3, "V", "", "3", "PF-3", true, nullptr},
        {8, "2026-03-10 08:00:00", 3, "E", "", nullptr, "", true, "FL"},
        {9, "2026-03-10 08:00:00", 3, "E", "RECEBIMENTO VEICULO", nullptr, "", false, "RB"},
        {10, "2026-03-10 08:00:00", 3, "E", "D'ÁVILA", nullptr, "", false, nullptr},
        {11, "2026-03-10 08:00:00", 3, "V", "", nullptr, "", false, "FL"},
        {12, "2026-03-10 08:00:00", 4, "V", "", nullptr, "", true, nullptr},
        {13, "2026-03-08 23:59:00", 3, "V", "", nullptr, "", true, nullptr},
    };
    // Quotes in the description are doubled so a text like D'ÁVILA stays one SQL literal.
    for (const Caso &c : casos) {
        banco.Executa(QString::fromUtf8("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, DEPARTAMENTO, "
                                        "ORIGEM, DES_CONTATO) values (1, 2, %1, '%2', %3, '%4', '%5');")
                          .arg(c.contato)
                          .arg(QLatin1String(c.data))
                          .arg(c.departamento)
                          .arg(QLatin1String(c.origem))
                          .arg(QString::fromUtf8(c.descricao).replace(QLatin1Char('\''), QStringLiteral("''"))));
        // The proposal number is 100 plus the contact and the vehicle is 'V' plus the contact.
        // Contact 2, for example, gets proposal 102 and vehicle V2, which the last check reads
        // back.
        if (c.situacaoProposta)
            banco.Executa(QStringLiteral("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO, "
                                         "SITUACAO, PEDIDO_FORD) values (1, 2, %1, %2, 'V%2', '%3', %4);")
                              .arg(100 + c.contato)
                              .arg(c.contato)
                              .arg(QLatin1String(c.situacaoProposta))
                              .arg(*c.pedido ? QStringLiteral("'%1'").arg(QLatin1String(c.pedido))
                                             : QStringLiteral("null")));
        // Every interest uses code 7, the value expected in contact 2's queued row.
        if (c.interesse)
            banco.Executa(QStringLiteral("insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE) values (1, 2, "
                                         "%1, 7);")
                              .arg(c.contato));
    }
    // An old contact whose providence is recent counts, once per providence.
    banco.Executa(QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, DEPARTAMENTO, ORIGEM) values (1, 2, 14, "
        "'2026-01-01 08:00:00', 3, 'V');"
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA) values (1, 2, 14, 1, "
        "'2026-03-09 12:00:00');"
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA) values (1, 2, 14, 2, "
        "'2026-03-10 12:00:00');"));

    // Called twice so the test proves that a second run queues nothing already queued.
    dmFuncoesGerais->PesquisaContatosFordFacil();
    dmFuncoesGerais->PesquisaContatosFordFacil();

    // Rows read as CONTATO/PROVIDENCIA/TIPO_REMESSA. Table contacts are queued with providence 0;
    // contact 14 gets one row per providence, 1 and 2.
    QStringList esperado;
    for (const Caso &c : casos)
        if (c.tipo)
            esperado << QStringLiteral("%1/0/%2").arg(c.contato).arg(QLatin1String(c.tipo));
    esperado << QStringLiteral("14/1/FL") << QStringLiteral("14/2/FL");
    QStringList obtido;
    // Each row is fetched by its position in the ordered result, so both the order and the count
    // of rows are compared.
    for (int i = 1; i <= banco.Conta(QStringLiteral("FOR_FORD_FACIL")); ++i)
        obtido << banco.Valor(QStringLiteral("select CONTATO || '/' || PROVIDENCIA || '/' || TIPO_REMESSA from "
                                             "FOR_FORD_FACIL order by CONTATO, PROVIDENCIA rows %1 to %1")
                                  .arg(i))
                      .toString();
    EXPECT_EQ(obtido, esperado);
    // Contact 2's row must carry interest 7, proposal 102, vehicle V2 and SITUACAO 0.
    EXPECT_EQ(banco.Valor(QStringLiteral("select INTERESSE || '|' || PROPOSTA || '|' || VEICULO || '|' || SITUACAO "
                                         "from FOR_FORD_FACIL where CONTATO = 2"))
                  .toString(),
              QStringLiteral("7|102|V2|0"));
}

TEST_F(ConsultasCRM, MenuRights)
{
    // User 0 and user 8 are both in group 0. User 8 has menu 100 granted on revenda 2 and menu 101
    // on revenda 3.
    banco.Executa(QStringLiteral(
        "insert into GER_USUARIO (USUARIO, GRUPO) values (0, 0);"
        "insert into GER_USUARIO (USUARIO, GRUPO) values (8, 0);"
        "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (8, 100, 1, 2);"
        "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (8, 101, 1, 3);"));
    // User 0 in group 0 gets menu 555, which has no grant row at all; user 8 in the same group
    // does not.
    EXPECT_TRUE(dmFuncoesGerais->BuscaMenuLiberado(555, 0)) << "the system user of group 0";
    EXPECT_TRUE(dmFuncoesGerais->BuscaMenuLiberado(100, 8));
    // The grant for menu 101 belongs to revenda 3, so it is refused here while menu 100 on revenda
    // 2 is allowed.
    EXPECT_FALSE(dmFuncoesGerais->BuscaMenuLiberado(101, 8)) << "another branch";
    EXPECT_FALSE(dmFuncoesGerais->BuscaMenuLiberado(555, 8));
    // Once user 0 leaves group 0, the grant without a menu row is gone.
    banco.Executa(QStringLiteral("update GER_USUARIO set GRUPO = 3 where USUARIO = 0;"));
    EXPECT_FALSE(dmFuncoesGerais->BuscaMenuLiberado(555, 0));
}

TEST_F(ConsultasCRM, SupplierSourceColumn)
{
    // Source 12 names supplier 900; the quote in D'ÁVILA is doubled inside the literal.
    banco.Executa(QString::fromUtf8("insert into FAT_FONTE (FONTE, DES_FONTE, FORNECEDOR) values (12, 'D''ÁVILA "
                                    "PEÇAS', 900);"));
    // mostra decides whether a failure may open the dialog; erro says whether Erro 2369 is
    // expected.
    struct Caso {
        double fonte;
        const char *atributo;
        bool mostra;
        const char *valor;
        bool erro;
    };
    // A lowercase column name works, and 12.9 still finds source 12. A missing source such as 13
    // gives an empty string with no dialog. Anything that is not a plain column name gives an
    // empty result and the error: an unknown name, a trailing clause, a subselect or an empty
    // text. With mostra false the same failure stays silent.
    const Caso casos[] = {
        {12, "des_fonte", true, "D'ÁVILA PEÇAS", false},
        {12.9, "FORNECEDOR", true, "900", false},
        {13, "DES_FONTE", true, "", false},
        {12, "COLUNA_QUE_NAO_HA", true, "", true},
        {12, "COLUNA_QUE_NAO_HA", false, "", false},
        {12, "DES_FONTE FROM FAT_FONTE --", true, "", true},
        {12, "(select first 1 SENHA from GER_USUARIO)", true, "", true},
        {12, "", true, "", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.atributo);
        // Clears the captured dialogs so each case sees only its own messages.
        dialogos.Limpa();
        EXPECT_EQ(dmFuncoesGerais->BuscaAtributoFonteFornecedora(c.fonte, QString::fromUtf8(c.atributo), c.mostra),
                  QString::fromUtf8(c.valor));
        if (c.erro)
            EXPECT_EQ(dialogos.Textos(),
                      QStringList{QStringLiteral("[Erro 2369] Não foi possível obter o campo [%1] da fonte fornecedora "
                                                 "[12].")
                                      .arg(QString::fromUtf8(c.atributo))});
        else
            EXPECT_TRUE(dialogos.Textos().isEmpty());
    }
}

TEST_F(ConsultasCRM, EconomicLotDiscountByLevel)
{
    // Company 2's lot 3 has DESCONTO_1 9, so the expected 1.5 for item 800 at level 1 shows the
    // lot is looked up within company 1. Item 801 has no lot.
    banco.Executa(QStringLiteral(
        "insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_1, DESCONTO_2, DESCONTO_3, DESCONTO_4, "
        "DESCONTO_5) values (1, 3, 1.5, 2.5, 3.5, 4.5, 5.5);"
        "insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_1) values (2, 3, 9);"
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, LOTE_ECONOMICO) values (1, 800, 3);"
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (1, 801);"));
    struct Caso {
        int item;
        int nivel;
        double desconto;
    };
    // Levels 1 to 5 read DESCONTO_1 to DESCONTO_5. Levels 0 and 6, an item without a lot (801) and
    // a missing item (802) all give 0.
    const Caso casos[] = {{800, 1, 1.5}, {800, 3, 3.5}, {800, 5, 5.5}, {800, 6, 0},
                          {800, 0, 0},   {801, 1, 0},   {802, 1, 0}};
    for (const Caso &c : casos)
        EXPECT_DOUBLE_EQ(dmFuncoesGerais->DescontoLoteEconomico(c.item, c.nivel), c.desconto)
            << c.item << " level " << c.nivel;
}

} // namespace
