/*
 * Exercises business look-ups of the general-functions and general data modules against a test
 * database that each test seeds with SQL text. The areas covered are odometer checks, sharing of
 * saved grid queries, CMC-7 splitting, vehicle ownership and maintenance contracts, invoice
 * origin, reopening of service orders, duplicate supplier invoices, two parameter switches and the
 * negative value of an account. Tests insert rows through banco.Executa, set brand, user or
 * processing date through apl, and call the module method, mostly over a table of cases looped
 * with SCOPED_TRACE naming the failing row. Dialogs go to the scripted dialogos recorder, and
 * server warnings go to a callback that collects their text.
 */
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "tests/data/apoio_dados.h"

#include <QLineEdit>
#include <QSqlQuery>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Base fixture for the file: the module environment with brand VW as the default for every
// brand-dependent check below. Cases that need another brand set it themselves right before the
// call.
class ConsultasNegocioTest : public AmbienteModulos {
protected:
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        apl.SetMarca(QStringLiteral("VW"));
    }
};

// Odometer plausibility --------------------------------------------------------------------------------------

class KmValidaTest : public ConsultasNegocioTest {
protected:
    // Seeds chassis CH1 with O.S. 1 at 50000 km on 2024-03-01, O.S. 2 at 60000 km on 2024-05-01,
    // and O.S. 3 in situation 7 at 99999 km. Every reading below is measured against O.S. 2 (turn
    // count 0, 60000 km), which is why the warnings name O.S. [2] KM [0][60000].
    void SetUp() override
    {
        ConsultasNegocioTest::SetUp();
        banco.Executa(QStringLiteral(
            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 100, 'CH1');"
            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 101, 'CH1');"
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, DTA_EMISSAO, NRO_VIRADA, KILOMETRAGEM) values (1, 2, 1, 100, 1, '2024-03-01 10:00:00', 0, 50000);"
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, DTA_EMISSAO, NRO_VIRADA, KILOMETRAGEM) values (1, 2, 2, 101, 1, '2024-05-01 09:00:00', 0, 60000);"
            // Cancelled orders never count.
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, DTA_EMISSAO, NRO_VIRADA, KILOMETRAGEM) values (1, 2, 3, 101, 7, '2024-04-01 09:00:00', 0, 99999);"));
    }

    // Calls the server check with a callback that appends the text of every message it receives to
    // avisos and answers with an empty object. This lets a test assert both the boolean result and
    // the exact warnings.
    bool Valida(const char *chassi, int km, int virada, const char *data, QStringList &avisos)
    {
        TMessageCallback cb([&avisos](const IJsonObject &arg) {
            avisos << arg->AsString();
            return IJsonObject();
        });
        return dmFuncoesGeraisServer->KmValida(conexao->SQLConnection, QString::fromLatin1(chassi), km, &cb, virada,
                                               QString::fromLatin1(data));
    }
};

// With brand VW an equal reading passes and a lower one fails with the 'inferior' warning. With
// MBB the stricter 'inferior/igual' warning fires on an equal reading, so 60000 fails while 60001
// passes.
TEST_F(KmValidaTest, ReadingAgainstTheLastOrderOfTheChassis)
{
    const QString normal = QStringLiteral(
        "mtWarning#$#Quilometragem do veículo inferior a quilometragem da O.S. anterior. Revenda [2] O.S. [2] KM [0][60000]");
    const QString estrito = QStringLiteral(
        "mtWarning#$#Quilometragem do veículo inferior/igual a quilometragem anterior. Revenda [2] O.S. [2] KM [0][60000]");
    // Fields are brand, chassis, reading, turn count, date text, expected result and expected
    // warning (null when none). An empty chassis fails with no warning, and SEMOS has no orders
    // and passes at 0 km. For CH1, 59999 with turn 0 is below 60000 and warns, while 100 with turn
    // 1 passes because the turn count is above the stored 0. Turn -1 passes at 60000, yet turn -2
    // fails even at 70000.
    const struct {
        const char *marca, *chassi;
        int km, virada;
        const char *data;
        bool valida;
        const QString *aviso;
    } casos[] = {
        {"VW", "", 100, 0, "", false, nullptr},
        {"VW", "SEMOS", 0, 0, "", true, nullptr},
        {"VW", "SEMOS", 0, -1, "", true, nullptr},
        {"VW", "CH1", 60000, -1, "", true, nullptr},
        {"VW", "CH1", 59999, 0, "", false, &normal},
        {"VW", "CH1", 100, 1, "", true, nullptr}, // the odometer turned
        {"VW", "CH1", 70000, -2, "", false, &normal},
        {"MBB", "CH1", 60000, -1, "", false, &estrito},
        {"MBB", "CH1", 60000, -1, "02/05/2024", false, &estrito},
        {"MBB", "CH1", 60000, -1, "01/05/2024 15:00:00", true, nullptr},
        {"MBB", "CH1", 60001, -1, "", true, nullptr},
    };
    // For MBB the date column decides the equal reading: no date and 02/05/2024 both fail, while
    // 01/05/2024 15:00:00, the day O.S. 2 was emitted, passes.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " " + c.chassi + " " + std::to_string(c.km));
        // Set per case, so each row runs under the brand it names rather than the fixture's VW.
        apl.SetMarca(QString::fromLatin1(c.marca));
        // A fresh list per case keeps warnings of one row from leaking into the next.
        QStringList avisos;
        EXPECT_EQ(Valida(c.chassi, c.km, c.virada, c.data, avisos), c.valida);
        // Exactly one warning for a failing case that names one, none otherwise, compared on the
        // full text including its mtWarning#$# prefix.
        EXPECT_EQ(avisos, c.aviso ? QStringList{*c.aviso} : QStringList());
    }
}

TEST_F(KmValidaTest, ClientForwarder)
{
    // The client-side wrapper takes no callback; with brand VW the equal reading 60000 on CH1 is
    // accepted, as in the server table.
    EXPECT_TRUE(dmFuncoesGerais->KmValida(conexao->SQLConnection, QStringLiteral("CH1"), 60000, -1, QString()));
}

// Sharing a saved grid query ---------------------------------------------------------------------------------

TEST_F(ConsultasNegocioTest, PlublicaConsultaCxGridCopiesToMarkedUsersInOneTransaction)
{
    // Sets up users ANA (20) and BIA (21) and two saved queries of form frmX: CONTADOR 3 owned by
    // user 7 and CONTADOR 4 owned by BIA. Each call below publishes query 3 to the logins whose
    // flag is true.
    banco.Executa(QStringLiteral(
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (20, 'ANA', 'Ana');"
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (21, 'BIA', 'Bia');"
        "insert into GER_DEFAULT (EMPRESA, REVENDA, USUARIO, FORMULARIO, CONTADOR, CONFIGURACAO, TITULO) values (1, 2, 7, 'frmX', 3, 'cfg', 'Minha');"
        "insert into GER_DEFAULT (EMPRESA, REVENDA, USUARIO, FORMULARIO, CONTADOR, CONFIGURACAO, TITULO) values (1, 2, 21, 'frmX', 4, 'dela', 'Dela');"));
    const int antes = banco.Conta(QStringLiteral("GER_DEFAULT"));
    // A login whose flag is false receives nothing, so the row count is unchanged.
    EXPECT_TRUE(dmFuncoesGerais->PlublicaConsultaCxGrid({{QStringLiteral("ANA"), false}}, QStringLiteral("frmX"), 3));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), antes);

    // Rolled back as a whole when one login is unknown.
    EXPECT_FALSE(dmFuncoesGerais->PlublicaConsultaCxGrid(
        {{QStringLiteral("ANA"), true}, {QStringLiteral("NINGUEM"), true}}, QStringLiteral("frmX"), 3));
    // NINGUEM has no GER_USUARIO row, so the copy already made for ANA is undone. The count
    // returns to its earlier value and no transaction stays open.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), antes);
    EXPECT_FALSE(dmConexao->EmTransacao());

    // CARLOS is unknown but unmarked, so it is skipped rather than failing the call; two rows are
    // added, one for ANA and one for BIA.
    EXPECT_TRUE(dmFuncoesGerais->PlublicaConsultaCxGrid(
        {{QStringLiteral("ANA"), true}, {QStringLiteral("CARLOS"), false}, {QStringLiteral("BIA"), true}},
        QStringLiteral("frmX"), 3));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), antes + 2);
    // Each copy keeps the company, branch, form, title and configuration of query 3 and takes the
    // user's next counter for frmX. ANA has none yet, so she gets 1; BIA already holds 4, so she
    // gets 5.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT"),
                          QStringLiteral("USUARIO = 20 and CONTADOR = 1 and EMPRESA = 1 and REVENDA = 2 and "
                                         "FORMULARIO = 'frmX' and TITULO = 'Minha' and CONFIGURACAO = 'cfg'")),
              1);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT"),
                          QStringLiteral("USUARIO = 21 and CONTADOR = 5 and TITULO = 'Minha'")),
              1);
}

// Cheque CMC-7 -----------------------------------------------------------------------------------------------

TEST_F(ConsultasNegocioTest, RetornaCMC7DivididoByTheBanksLayout)
{
    // Only bank 1 has a layout row, which gives its account 6 digits.
    banco.Executa(QStringLiteral("insert into GER_CONFIGURACAO_CMC7 (NRO_BANCO, NRO_DIGITOS_CONTA) values (1, 6);"));
    // Positions: bank 2-4, agency 5-8, cheque 14-19, account ending at 32.
    const auto linha = [](const QString &codigoBanco) {
        // Builds a 34-character line: '<', the three-character bank code, agency 2345, the digits
        // 99999, cheque 000123, the digits 9999999, account 654321 and ':<'.
        QString l = QStringLiteral("<") + codigoBanco + QStringLiteral("2345") + QStringLiteral("99999") +
                    QStringLiteral("000123") + QStringLiteral("9999999") + QStringLiteral("654321") +
                    QStringLiteral(":<");
        return l;
    };
    // Bank 001 splits into 1, 2345, 123 and account 654321. Bank 002 has no layout row, so the
    // call still succeeds but leaves the account empty. A non-digit bank code or a line cut short
    // fails.
    const struct {
        QString cmc7;
        bool ok;
        int banco, agencia, cheque;
        const char *conta;
    } casos[] = {
        {linha(QStringLiteral("001")), true, 1, 2345, 123, "654321"},
        {linha(QStringLiteral("002")), true, 2, 2345, 123, ""},
        {linha(QStringLiteral("0A1")), false, 0, 0, 0, ""},
        {QStringLiteral("<001"), false, 0, 0, 0, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cmc7.toStdString());
        // The outputs start at 9 and 'x' so the test can see that a failed split resets them to 0
        // and empty instead of leaving them as they were.
        int b = 9, a = 9, n = 9;
        QString conta = QStringLiteral("x");
        EXPECT_EQ(dmFuncoesGerais->RetornaCMC7Dividido(c.cmc7, b, a, n, conta), c.ok);
        EXPECT_EQ(b, c.banco);
        EXPECT_EQ(a, c.agencia);
        EXPECT_EQ(n, c.cheque);
        EXPECT_EQ(conta.toStdString(), c.conta);
    }
}

// Vehicle ownership and contracts ----------------------------------------------------------------------------

TEST_F(ConsultasNegocioTest, OwnershipFromTheLastBilledMovementUpToTheDate)
{
    // COM is an entry type (E) and VEN an exit type (S). V9 was bought from supplier 40 on
    // 2024-01-10, sold to buyer 41 on 2024-03-10, and appears on a further VEN invoice of
    // 2024-03-11 with STATUS C.
    banco.Executa(QStringLiteral(
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VEN', 'S', 'S');"
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('COM', 'E', 'S');"
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (40, 'Fornecedor', 'J');"
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (41, 'Comprador', 'F');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA) values (1, 2, 10, '1', 'COM', 1, 'F', 200, 40, '2024-01-10');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA) values (1, 2, 11, '1', 'VEN', 1, 'F', 300, 41, '2024-03-10');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA) values (1, 2, 12, '1', 'VEN', 1, 'C', 400, 41, '2024-03-11');"
        "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 2, 10, '1', 'COM', 1, 1, 'V9');"
        "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 2, 11, '1', 'VEN', 1, 1, 'V9');"
        "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 2, 12, '1', 'VEN', 1, 1, 'V9');"));
    // The code follows the last movement up to the limit date. Before any movement it gives '0'
    // with client 0 and empty type, after the purchase '2' with supplier 40 and J, and after the
    // sale '1' with buyer 41 and F.
    const struct {
        QDate limite;
        const char *codigo;
        int cliente;
        const char *fisJur;
    } casos[] = {{QDate(2024, 2, 1), "2", 40, "J"}, {QDate(2024, 4, 1), "1", 41, "F"}, {QDate(2024, 1, 1), "0", 0, ""}};
    for (const auto &c : casos) {
        // The sentinels show that client and person type are overwritten even when no movement is
        // found.
        int cliente = -1;
        QString fisJur = QStringLiteral("x");
        EXPECT_EQ(dmFuncoesGerais
                      ->RetornaCodPropriedadeVeiculoInventario(1, 2, QStringLiteral("V9"), ToDateTime(c.limite),
                                                               cliente, fisJur)
                      .toStdString(),
                  c.codigo);
        EXPECT_EQ(cliente, c.cliente);
        EXPECT_EQ(fisJur.toStdString(), c.fisJur);
    }
}

TEST_F(ConsultasNegocioTest, ContractsValidAtTheProcessingDate)
{
    // Contract validity below is judged at this processing date.
    apl.SetDataProcessamento(ToDateTime(QDate(2024, 6, 15)));
    // For CH1, contract 10 ends on the date itself, 11 ended in 2023, 12 starts on the date with
    // no end and 13 starts later. Contract 14 belongs to CH2.
    banco.Executa(QStringLiteral(
        "insert into OFI_CONTRATO_MANUTENCAO (EMPRESA, REVENDA, CONTRATO, DTA_INICIAL, DTA_FINAL) values (1, 2, 10, '2024-01-01', '2024-06-15');"
        "insert into OFI_CONTRATO_MANUTENCAO (EMPRESA, REVENDA, CONTRATO, DTA_INICIAL, DTA_FINAL) values (1, 2, 11, '2023-01-01', '2023-12-31');"
        "insert into OFI_CONTRATO_MANUTENCAO (EMPRESA, REVENDA, CONTRATO, DTA_INICIAL, DTA_FINAL) values (1, 2, 12, '2024-06-15', null);"
        "insert into OFI_CONTRATO_MANUTENCAO (EMPRESA, REVENDA, CONTRATO, DTA_INICIAL, DTA_FINAL) values (1, 2, 13, '2024-07-01', null);"
        "insert into OFI_CONTRATO_MANUTENCAO (EMPRESA, REVENDA, CONTRATO, DTA_INICIAL, DTA_FINAL) values (1, 2, 14, '2024-01-01', null);"
        "insert into OFI_CONTRATO_CHASSI (EMPRESA, REVENDA, CONTRATO, CHASSI) values (1, 2, 10, 'CH1');"
        "insert into OFI_CONTRATO_CHASSI (EMPRESA, REVENDA, CONTRATO, CHASSI) values (1, 2, 11, 'CH1');"
        "insert into OFI_CONTRATO_CHASSI (EMPRESA, REVENDA, CONTRATO, CHASSI) values (1, 2, 12, 'CH1');"
        "insert into OFI_CONTRATO_CHASSI (EMPRESA, REVENDA, CONTRATO, CHASSI) values (1, 2, 13, 'CH1');"
        "insert into OFI_CONTRATO_CHASSI (EMPRESA, REVENDA, CONTRATO, CHASSI) values (1, 2, 14, 'CH2');"));
    // Both bounds are inclusive and a null end stays open, so contracts 10 and 12 qualify and come
    // back as '10, 12'.
    EXPECT_EQ(dmFuncoesGerais->RetornaContratosManutencao(QStringLiteral("CH1")), QStringLiteral("10, 12"));
    // A chassis with no contract gives an empty string; so does a value carrying quotes and an
    // always-true clause, which matches no chassis.
    EXPECT_EQ(dmFuncoesGerais->RetornaContratosManutencao(QStringLiteral("CH3")), QString());
    EXPECT_EQ(dmFuncoesGerais->RetornaContratosManutencao(QStringLiteral("CH1' or '1'='1")), QString());
}

// Origin of an invoice ---------------------------------------------------------------------------------------

TEST_F(ConsultasNegocioTest, BuscaOrigemOfAnInvoice)
{
    // Key columns of invoice 500, series '1', VEN counter 1 at company 1, branch 2, substituted
    // for %1 in the case rows.
    const QString chave = QStringLiteral("1, 2, 500, '1', 'VEN', 1");
    // Without a contact row the result is P. An MBB repurchase of item 7 gives A only under brand
    // MBB, a CUMPAS item gives A only when the header's PROCESSO_CUMMINS is 'C', and a
    // free-discount line gives L. For contact origin E, vehicles alone give V, vehicles plus parts
    // give P and nothing gives E. Origin O gives S with a service line and O without; VD passes
    // through, while X and empty fall back to P.
    const struct {
        const char *nome, *marca, *linhas, *origem;
    } casos[] = {
        {"sem contato", "VW", "", "P"},
        {"recompra MBB", "MBB",
         "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE) values (%1, 1, 7);"
         "insert into MBB_RECOMPRA (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ITEM_ESTOQUE) values (%1, 7);",
         "A"},
        {"recompra de outra marca", "VW",
         "insert into MBB_RECOMPRA (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ITEM_ESTOQUE) values (%1, 7);"
         "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE) values (%1, 1, 7);",
         "P"},
        {"CUMPAS", "CUMI",
         "update FAT_MOVIMENTO_CAPA set PROCESSO_CUMMINS = 'C';"
         "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE) values (%1, 1, 7);"
         "insert into CUM_CUMPAS_PEDIDO_ITENS (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ITEM_ESTOQUE) values (%1, 7);",
         "A"},
        {"PartNet sem CUMPAS", "CUMI",
         "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE) values (%1, 1, 7);"
         "insert into CUM_CUMPAS_PEDIDO_ITENS (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ITEM_ESTOQUE) values (%1, 7);",
         "P"},
        {"desconto livre", "VW",
         "insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM) values (%1, 1);",
         "L"},
        {"E so veiculos", "VW",
         "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, 'E');"
         "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM) values (%1, 1);",
         "V"},
        {"E com pecas", "VW",
         "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, 'E');"
         "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM) values (%1, 1);"
         "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE) values (%1, 1, 7);",
         "P"},
        {"E vazia", "VW", "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, 'E');", "E"},
        {"O com servico", "VW",
         "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, 'O');"
         "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM) values (%1, 1);",
         "S"},
        {"O sem servico", "VW", "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, 'O');", "O"},
        {"VD", "VW", "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, 'VD');", "VD"},
        {"X", "VW", "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, 'X');", "P"},
        {"vazia", "VW", "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 2, 900, '');", "P"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from only the header of invoice 500 with contact 900 and STATUS F, so
        // rows of earlier cases cannot sway the result.
        banco.Executa(QStringLiteral(
            "delete from FAT_MOVIMENTO_CAPA; delete from FAT_MOVIMENTO_ITEM; delete from FAT_MOVIMENTO_VEICULO;"
            "delete from FAT_MOVIMENTO_SERVICO; delete from FAT_MOVIMENTO_DESC_LIVRE; delete from CAC_CONTATO;"
            "delete from MBB_RECOMPRA; delete from CUM_CUMPAS_PEDIDO_ITENS;"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, STATUS) values (1, 2, 500, '1', 'VEN', 1, 900, 'F');"));
        const QString linhas = QString::fromUtf8(c.linhas);
        // arg is applied only when the text holds %1; contact-only rows carry no key and run as
        // written.
        if (!linhas.isEmpty())
            banco.Executa(linhas.contains(QLatin1String("%1")) ? linhas.arg(chave) : linhas);
        // Set per case because the repurchase and CUMPAS rules depend on the brand.
        apl.SetMarca(QString::fromLatin1(c.marca));
        EXPECT_EQ(dmFuncoesGerais->BuscaOrigem(1, 2, 500, 1, QStringLiteral("1"), QStringLiteral("VEN")).toStdString(),
                  c.origem);
    }
    // Reuses the header left by the last case, which has no PROCESSO_CUMMINS value; setting it to
    // 'C' turns the check true.
    EXPECT_FALSE(dmFuncoesGeraisServer->VerificaSeNotaCumpas(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("500")));
    banco.Executa(QStringLiteral("update FAT_MOVIMENTO_CAPA set PROCESSO_CUMMINS = 'C'"));
    EXPECT_TRUE(dmFuncoesGeraisServer->VerificaSeNotaCumpas(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("500")));
}

// Reopening of service orders --------------------------------------------------------------------------------

TEST_F(ConsultasNegocioTest, DeveReabrirOSByTheLatestServiceInvoice)
{
    // The per-request closing hook answers true for every call in this test.
    dmFuncoesGeraisServer->EncerraOSPorSolicitacao = [] { return true; };
    // Header template with %1 as number, %2 status, %3 FATOPERACAO, %4 TIPO_OS and %5 processing
    // date. All rows share contact 700, TIPO_NF_OS NFS and requests '1,2'. The calls ask about
    // operation 55, which is invoice 1.
    const QString nota = QStringLiteral(
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, STATUS, CONTATO, FATOPERACAO, TIPO_OS, TIPO_NF_OS, SOLICITACOES_OS, DTA_PROCESSAMENTO) values (1, 2, "
        "%1, '1', 'OFI', 1, '%2', 700, %3, '%4', 'NFS', '1,2', '%5');");
    // A service line of type G for invoice %1 with contact 700.
    const QString servico = QStringLiteral(
        "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, CONTATO, TIPO_OS) values (1, 2, %1, '1', 'OFI', 1, 1, 700, 'G');");
    // No invoice, an empty TIPO_OS, or an order with SERVICO_GARANTIA 0 gives false. With
    // SERVICO_GARANTIA 9 and no service lines the answer is true but carries no type or contact.
    // When both invoices have lines, the latest processing date decides: cancelled invoice 2
    // (2024-02-01) after invoice 1 (2024-01-01) gives true with G and 700. Invoice 1 dated
    // 2024-03-01, after the cancelled one, gives false.
    const struct {
        const char *nome;
        QString linhas;
        bool resultado;
        const char *tipoOS;
        int contato;
    } casos[] = {
        {"sem nota", QString(), false, "", 0},
        {"sem tipo", nota.arg(1).arg(QStringLiteral("F")).arg(55).arg(QString()).arg(QStringLiteral("2024-01-01")), false, "", 0},
        {"sem ordem de garantia",
         nota.arg(1).arg(QStringLiteral("F")).arg(55).arg(QStringLiteral("G")).arg(QStringLiteral("2024-01-01")) +
             QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_GARANTIA) values (1, 2, 1, 700, 0);"),
         false, "", 0},
        {"sem nota de servico",
         nota.arg(1).arg(QStringLiteral("F")).arg(55).arg(QStringLiteral("G")).arg(QStringLiteral("2024-01-01")) +
             QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_GARANTIA) values (1, 2, 1, 700, 9);"),
         true, "", 0},
        {"ultima cancelada",
         nota.arg(1).arg(QStringLiteral("F")).arg(55).arg(QStringLiteral("G")).arg(QStringLiteral("2024-01-01")) +
             nota.arg(2).arg(QStringLiteral("C")).arg(56).arg(QStringLiteral("G")).arg(QStringLiteral("2024-02-01")) +
             servico.arg(1) + servico.arg(2) +
             QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_GARANTIA) values (1, 2, 1, 700, 9);"),
         true, "G", 700},
        {"ultima emitida",
         nota.arg(1).arg(QStringLiteral("F")).arg(55).arg(QStringLiteral("G")).arg(QStringLiteral("2024-03-01")) +
             nota.arg(2).arg(QStringLiteral("C")).arg(56).arg(QStringLiteral("G")).arg(QStringLiteral("2024-02-01")) +
             servico.arg(1) + servico.arg(2) +
             QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_GARANTIA) values (1, 2, 1, 700, 9);"),
         false, "", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from empty invoice, service-line and order tables.
        banco.Executa(QStringLiteral("delete from FAT_MOVIMENTO_CAPA; delete from FAT_MOVIMENTO_SERVICO; delete from OFI_ORDEM_SERVICO;"));
        if (!c.linhas.isEmpty())
            banco.Executa(c.linhas);
        // The sentinels show that outputs are cleared when no type is returned.
        QString tipoOS = QStringLiteral("x"), tipoNF = QStringLiteral("x"), solicitacoes = QStringLiteral("x");
        int contato = -1;
        EXPECT_EQ(dmFuncoesGerais->DeveReabrirOS(55, tipoOS, tipoNF, contato, solicitacoes), c.resultado);
        EXPECT_EQ(tipoOS.toStdString(), c.tipoOS);
        // TIPO_NF_OS comes back as NFS exactly when a type is returned, and empty otherwise.
        EXPECT_EQ(tipoNF, *c.tipoOS ? QStringLiteral("NFS") : QString());
        EXPECT_EQ(contato, c.contato);
    }
    // Per-request closing hands the requests over even when no service invoice exists.
    QString tipoOS, tipoNF, solicitacoes;
    int contato = 0;
    // The rows of the last case remain. With its service lines removed and both invoices marked F,
    // the call still answers true, returns no type and passes on the invoice's request list.
    banco.Executa(QStringLiteral("delete from FAT_MOVIMENTO_SERVICO; update FAT_MOVIMENTO_CAPA set STATUS = 'F'"));
    EXPECT_TRUE(dmFuncoesGerais->DeveReabrirOS(55, tipoOS, tipoNF, contato, solicitacoes));
    EXPECT_EQ(solicitacoes, QStringLiteral("1,2"));
    EXPECT_TRUE(tipoOS.isEmpty());
}

// Invoice checks and switches --------------------------------------------------------------------------------

// Supplier 50 and customer 51 share a CNPJ; 51 issued the entry invoice 777/1 at company 1, branch 3 (and the sale
// 778/1); 52 and 53 are of other kinds.
class NotaMesmoFornecedorTest : public ConsultasNegocioTest {
protected:
    void SetUp() override
    {
        ConsultasNegocioTest::SetUp();
        // COM is marked as entry and VEN as exit, which sets invoice 777 apart from sale 778 in
        // the checks below.
        banco.Executa(QStringLiteral(
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('COM', 'E');"
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('VEN', 'S');"
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (50, 'Matriz', 'J');"
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (51, 'Mesmo CNPJ', 'J');"
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (52, 'Pessoa', 'F');"
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (53, 'Outro', 'X');"
        "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (50, '11222333000144');"
        "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (51, '11222333000144');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, STATUS, CLIENTE) values (1, 3, 777, '1', 'COM', 1, 'F', 51);"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, STATUS, CLIENTE) values (1, 3, 778, '1', 'VEN', 1, 'F', 51);"));
    }
};

TEST_F(NotaMesmoFornecedorTest, SameNumberFromASupplierOfTheSameRegistration)
{
    // Only 777 series 1 asked for supplier 50 is found, through the CNPJ it shares with 51.
    // Another series, the sale 778, suppliers 52 and 53, and values with quotes or extra clauses
    // all give false. Non-numeric supplier 'x' gives false without throwing.
    const struct {
        const char *numero, *serie, *fornecedor;
        bool existe;
    } casos[] = {
        {"777", "1", "50", true},  {"777", "2", "50", false},        {"778", "1", "50", false},
        {"777", "1", "52", false}, {"777", "1", "53", false},        {"777 or 1=1", "1", "50", false},
        {"777", "1' or '1'='1", "50", false}, {"777", "1", "x", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.numero) + "/" + c.serie + "/" + c.fornecedor);
        QString numero, serie, fornecedor, empRev;
        EXPECT_EQ(dmGeralServer->ExisteNFMesmaNumeracaoSerieFornecedor(QString::fromLatin1(c.numero),
                                                                       QString::fromLatin1(c.serie),
                                                                       QString::fromLatin1(c.fornecedor), numero,
                                                                       serie, fornecedor, empRev),
                  c.existe);
        // A match names the stored invoice, its issuing client 51 rather than the supplier asked
        // for, and company and branch as '1.3'.
        if (c.existe) {
            EXPECT_EQ(numero, QStringLiteral("777"));
            EXPECT_EQ(serie, QStringLiteral("1"));
            EXPECT_EQ(fornecedor, QStringLiteral("51"));
            EXPECT_EQ(empRev, QStringLiteral("1.3"));
        }
    }
}

TEST_F(NotaMesmoFornecedorTest, UserWithFunction456IsAskedAndTheOthersAreWarned)
{
    // Text shown on a match; %1 becomes '. Prosseguir?' for a confirmation and nothing for a
    // warning.
    const QString texto = QStringLiteral(
        "Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\nNota Fiscal [777 - 1]\r\nFornecedor  "
        "[51]\r\nEmpresa/Revenda [1.3] %1\r\n\r\nNão será possível cadastrar a nova nota\r\nO usuário deve possuir a "
        "função 456 para incluir uma nova nota com a mesma numeração.");
    // User 8 holds function 456; user 7 holds only 455, which does not count.
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (8, 456);"
                                 "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 455);"));
    // User 8 answering Yes proceeds, so the call returns false. With no scripted answer the
    // default No makes it return true. User 7 gets a warning and true. For invoice 779 nothing
    // matches, no dialog appears and the result is false; a null suffix marks that case.
    const struct {
        const char *caso;
        int usuario;
        const char *numero;
        int resposta; // scripted answer; mrNone for none
        bool existe;
        TMsgDlgType tipo;
        const char *complemento;
    } casos[] = {
        {"function 456, goes on", 8, "777", mrYes, false, TMsgDlgType::mtConfirmation, ". Prosseguir?"},
        {"function 456, No is the default", 8, "777", mrNone, true, TMsgDlgType::mtConfirmation, ". Prosseguir?"},
        {"without the function", 7, "777", mrNone, true, TMsgDlgType::mtWarning, ""},
        {"no such invoice, function 456", 8, "779", mrNone, false, TMsgDlgType::mtCustom, nullptr},
        {"no such invoice, without the function", 7, "779", mrNone, false, TMsgDlgType::mtCustom, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Discards what earlier cases recorded so each case sees only its own dialog.
        dialogos.Limpa();
        apl.SetUsuario(c.usuario);
        // Only cases that name an answer script one; the others leave the recorder's default in
        // place.
        if (c.resposta != mrNone)
            dialogos.RespondeMensagem(c.resposta);
        QString numero, serie, fornecedor;
        EXPECT_EQ(dmGeral->ExisteNFMesmaNumeracaoSerieFornecedor(QString::fromLatin1(c.numero), QStringLiteral("1"),
                                                                 QStringLiteral("50"), numero, serie, fornecedor),
                  c.existe);
        if (!c.complemento) {
            EXPECT_TRUE(dialogos.Registros().empty());
            continue;
        }
        // The outputs are filled on a match even when the user proceeds and the call returns
        // false.
        EXPECT_EQ(numero + QLatin1Char('/') + serie + QLatin1Char('/') + fornecedor, QStringLiteral("777/1/51"));
        // ASSERT stops the case so that element 0 is never read from an empty list.
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].tipo, c.tipo);
        EXPECT_EQ(dialogos.Registros()[0].texto, texto.arg(QString::fromLatin1(c.complemento)));
    }
}

TEST_F(ConsultasNegocioTest, PresenceIndicatorAndWorkshopAppSwitch)
{
    // Contact 1 has indicator 1 and contact 2 a null one; branch 2 has integration 'S' and branch
    // 3 'N'.
    banco.Executa(QStringLiteral(
        "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, INDICADOR_PRESENCA) values (1, 2, 1, 1);"
        "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, INDICADOR_PRESENCA) values (1, 2, 2, null);"
        "insert into SIM_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO) values (1, 2, 'S');"
        "insert into SIM_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO) values (1, 3, 'N');"));
    // A null indicator and a missing contact both count as absent. A missing parameter row, as for
    // branch 4, counts as off like 'N'.
    EXPECT_TRUE(dmGeral->ExisteIndicadorPresenca(1, 2, 1));
    EXPECT_FALSE(dmGeral->ExisteIndicadorPresenca(1, 2, 2));
    EXPECT_FALSE(dmGeral->ExisteIndicadorPresenca(1, 2, 3));
    EXPECT_TRUE(dmFuncoesGerais->UsaIntegracaoSimova(1, 2));
    EXPECT_FALSE(dmFuncoesGerais->UsaIntegracaoSimova(1, 3));
    EXPECT_FALSE(dmFuncoesGerais->UsaIntegracaoSimova(1, 4));
}

TEST_F(ConsultasNegocioTest, WorkshopAppSwitchWithoutItsTableIsOff)
{
    // With the parameter table dropped, the switch reads false instead of throwing.
    banco.Executa(QStringLiteral("drop table SIM_PARAMETRO"));
    EXPECT_FALSE(dmFuncoesGerais->UsaIntegracaoSimova(1, 2));
}

// Negative value of an account -----------------------------------------------------------------------------

TEST_F(ConsultasNegocioTest, ValorContaNegativaFromEachSourceInTurn)
{
    // Builds a one-row dataset holding account 1.1 with the given value; the unique_ptr keeps it
    // alive for the test.
    const auto contas = [](double valor) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->DefineCampos({{QStringLiteral("CODIGO"), TFieldType::ftString, 20}, {QStringLiteral("VALOR"), TFieldType::ftFloat}});
        ds->CreateDataSet();
        ds->Append();
        ds->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("1.1"));
        ds->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(valor);
        ds->Post();
        return ds;
    };
    QLineEdit edicao;
    // Puts the text into the edit, then asks for the account's value from the given source object,
    // dataset and second dataset.
    const auto valor = [&](QObject *origem, const char *texto, TDataSet *dts, const char *conta, TDataSet *cds) {
        edicao.setText(QString::fromLatin1(texto));
        return dmFuncoesGerais->SnapOn_ObtemValorContaNegativa(origem, dts, QString::fromLatin1(conta), cds);
    };
    const auto trinta = contas(30), menosVinte = contas(-20);
    QObject outro;
    // The edit text alone turns 150 into -150 and keeps -20 as -20. A dataset row for the account
    // overrides the text (30 becomes -30), and the second dataset overrides the first (-20 wins
    // over 30). A source that is not an edit, an account missing from the dataset, or no source at
    // all gives 0.
    EXPECT_DOUBLE_EQ(valor(&edicao, "150", nullptr, "1.1", nullptr), -150);
    EXPECT_DOUBLE_EQ(valor(&edicao, "-20", nullptr, "1.1", nullptr), -20);
    EXPECT_DOUBLE_EQ(valor(&edicao, "0", nullptr, "1.1", nullptr), 0);
    EXPECT_DOUBLE_EQ(valor(&edicao, "abc", trinta.get(), "1.1", nullptr), 0); // any error gives 0
    EXPECT_DOUBLE_EQ(valor(&outro, "150", nullptr, "1.1", nullptr), 0);
    EXPECT_DOUBLE_EQ(valor(&edicao, "150", trinta.get(), "1.1", nullptr), -30);
    EXPECT_DOUBLE_EQ(valor(&edicao, "150", trinta.get(), "9.9", nullptr), 0);
    EXPECT_DOUBLE_EQ(valor(nullptr, "", trinta.get(), "1.1", menosVinte.get()), -20);
    EXPECT_DOUBLE_EQ(valor(nullptr, "", nullptr, "1.1", nullptr), 0);
}

} // namespace
