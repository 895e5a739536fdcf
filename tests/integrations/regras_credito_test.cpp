/*
 * Tests the customer credit rules, which return a numeric code. VerificaCreditoClienteA of
 * TdmIntegracaoVornDMSGeral is called directly, and dmGeral's VerificaCreditoCliente,
 * BuscaValoresNaoFaturados and ValorTitulosAbertoMensal are called after the general module
 * starts. Each case writes branch 1/1 rows from kBase plus its own SQL, built with helpers such as
 * Titulo and Pagamento, after deleting the tables involved, so no case sees another's rows. Case
 * tables let one loop check many inputs and name each failure by case, and an Exception raised by
 * a case becomes a failure so the remaining cases still run. Wherever a valid processing date is
 * given it is 15/06/2024, and all day counts below start from it.
 */
#include "data/cursor_espera.h"
#include "data/dm_geral.h"
#include "data/regras_credito.h"
#include "integrations/dm_integracao_vorn_dms_geral.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QString>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Branch 1/1 on 15/06/2024: a workshop attendance (100) and a counter one (200), a term condition (5) and a cash
// one (6), customer 50 (a person, limit 1000, situation "9", block "1", last seen on 01/06/2024), cheques and
// receivables counted, 10 days of tolerance for overdue titles in both departments.
const char *const kBase =
    "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO) values (1, 1, 10, 'Oficina', 'O');"
    "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO) values (1, 1, 20, 'Balcão', 'B');"
    "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO) values (1, 1, 100, 10);"
    "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO) values (1, 1, 200, 20);"
    "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO) values (1, 5, '30 dias', 'P');"
    "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO) values (1, 6, 'À vista', 'A');"
    "insert into FIN_PARAMETRO (EMPRESA, REVENDA, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER, "
    "DIAS_BLOQUEIO_CREDITO, DIAS_BLOQUEIO_CREDITO_BALCAO, DIAS_BLOQUEIO_CREDITO_OFICINA) values (1, 1, 'S', 'S', 10, 'S', 'S');"
    "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, LIMITE_CREDITO, SITUACAO_CREDITO, BLOQUEIO_CREDITO, "
    "DTA_ULTIMO_MOVIMENTO) values (50, 'Cliente', 'F', 1000, '9', '1', '2024-06-01');";

// Term payments of 200 on both attendances, counter 1.
const char *const kPrazo =
    "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR, CONTADOR) values (1, 1, 100, 5, 'P', 200, 1);"
    "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR, CONTADOR) values (1, 1, 200, 5, 'P', 200, 1);";

// The workshop passage rule, with 30 days for a person and 0 for a company. In the cases, a person
// whose last movement is 2024-01-01 (166 days before 15/06/2024, so over 30) gets code 9, while
// the base's 2024-06-01, 14 days back, passes. A company with 0 is not checked.
const char *const kPassagem =
    "insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_CLIENTE_SEM_CREDITO, BLOQUEAR_PF_SEM_PASSAGEM, "
    "BLOQUEAR_PJ_SEM_PASSAGEM) values (1, 1, 'S', 30, 0);";

// Builds one receivable ('R') title insert for branch 1/1 with duplicate '1'. The customer
// defaults to 50 and the operation to 0; the cases pass operation 77 only together with the
// invoice and contact rows that make the title a vehicle sale's.
QString Titulo(int titulo, const char *tipo, const char *status, const char *vencimento, double valor, int cliente = 50,
               int operacao = 0)
{
    return QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAR_RECEBER, "
                          "STATUS, DTA_VENCIMENTO, VAL_TITULO, OPERACAO) values (1, 1, %1, '1', %2, '%3', 'R', '%4', "
                          "'%5', %6, %7);")
        .arg(titulo)
        .arg(cliente)
        .arg(QLatin1String(tipo), QLatin1String(status), QLatin1String(vencimento))
        .arg(valor)
        .arg(operacao);
}

// The payment number reuses the title number and the customer is fixed at 50, so this builds at
// most one payment per title, and only for customer 50's titles.
QString Pagamento(int titulo, const char *tipo, int valor)
{
    return QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                          "PAGAMENTO, VAL_PAGAMENTO) values (1, 1, %1, '1', 50, '%2', %1, %3);")
        .arg(titulo)
        .arg(QLatin1String(tipo))
        .arg(valor);
}

// One credit-check input. nome labels the failure; dados is SQL run after kBase; contato picks the
// attendance (100 workshop, 200 counter); nroOS is 0 when there is no service order; status goes
// straight into the check; parcelas holds instalment lines of "days||value" with a comma decimal;
// esperado is the code expected back.
struct Caso {
    const char *nome;
    QString dados;
    int contato;
    int nroOS;
    int status;
    QString parcelas;
    int esperado;
};

// Calls the rules directly, without starting the general module.
class RegrasCreditoTest : public AmbienteDados {
protected:
    // A new TdmIntegracaoVornDMSGeral on each call, always with company 1, branch 1, customer 50,
    // the processing date "15/06/2024" as text and "INTERBASE"; only the case's contact, order,
    // status and instalments change.
    int Verifica(const Caso &c)
    {
        TdmIntegracaoVornDMSGeral dm;
        return dm.VerificaCreditoClienteA(conexao->SQLConnection, 1, 1, c.contato, 1, c.nroOS, 50, c.status,
                                          QStringLiteral("E"), QStringLiteral("15/06/2024"),
                                          QStringLiteral("INTERBASE"), c.parcelas);
    }

    // Each case on the base rows plus its own, the tables emptied before.
    void Confere(const std::vector<Caso> &casos)
    {
        // Every table any case writes to; clearing all of them before each case keeps one case's
        // titles, approvals or orders out of the next.
        static const char *const tabelas[] = {
            "GER_DEPARTAMENTO", "OFI_ATENDIMENTO", "FAT_CONDICAO_PAGAMENTO", "FIN_PARAMETRO", "FAT_CLIENTE",
            "FAT_GRUPO_CLIENTE", "OFI_FORMA_PAGAMENTO", "OFI_FORMA_PAGAMENTO_OS", "OFI_PARAMETRO", "OFI_ORDEM_SERVICO",
            "GER_APROVACAO", "FIN_TITULO", "FIN_TITULO_PAGAMENTO", "FIN_DEVOLUCAO", "FIN_DEVOLUCAO_CHEQUE",
            "CAC_CONTATO", "FAT_MOVIMENTO_CAPA"};
        for (const Caso &c : casos) {
            QString limpa;
            for (const char *t : tabelas)
                limpa += QStringLiteral("delete from %1;").arg(QLatin1String(t));
            // The deletes, the base rows and the case rows run as one script, so each case sees
            // exactly kBase plus its own rows.
            banco.Executa(limpa + QLatin1String(kBase) + c.dados);
            // Without this catch, an exception from one case would end the whole loop; here the
            // case name is recorded and the loop goes on.
            try {
                EXPECT_EQ(Verifica(c), c.esperado) << c.nome;
            } catch (const Exception &e) {
                ADD_FAILURE() << c.nome << ": " << e.what();
            }
        }
    }
};

// The customer's base block is '1' and its situation '9'; each case changes one of them and picks
// the status.
TEST_F(RegrasCreditoTest, BlockTextsSituationsAndApprovals)
{
    // Several rules answer only when the attendance has a payment under term condition 5, so the
    // cases add or leave out these rows on purpose.
    const QString prazo = QLatin1String(kPrazo);
    // Block '0' returns 0 even with a CD title. A null block leaves only the passage rule, giving
    // 9. Block '3' on the counter attendance without a term payment gives 11, and '5X' gives 13.
    // Block '2' with situation '1' gives 2, while situation '1' under block '1' gives 0. Situation
    // '0' gives 1 with a term payment but 0 when paying cash. Status 3 looks only at the contact's
    // highest-numbered approval; with contact 999 and order 7 it finds the approval through the
    // order's contact, 100.
    Confere({
        {"block 0: the rules are skipped, a CD title gives nothing",
         QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '0';") + Titulo(1, "CR", "CD", "2024-01-01", 5000) +
             prazo,
         100, 0, 1, {}, 0},
        {"empty block: only the passage rule answers",
         QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = null, DTA_ULTIMO_MOVIMENTO = '2024-01-01';") +
             QLatin1String(kPassagem) + Titulo(1, "CR", "CD", "2024-01-01", 5000) + prazo,
         100, 0, 1, {}, 9},
        {"block 3, no term payment, status 2, counter", QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '3';"),
         200, 0, 2, {}, 11},
        {"block 5 alone", QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '5X';"), 200, 0, 2, {}, 13},
        {"block 2, situation 1, term payment: the later rule wins",
         QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '2', SITUACAO_CREDITO = '1';") + prazo, 100, 0, 2,
         {}, 2},
        {"situation 1 with block 1 is not rule 2",
         QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = '1';") + prazo, 100, 0, 2, {}, 0},
        {"situation 0 with a term payment", QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = '0';") + prazo,
         100, 0, 2, {}, 1},
        {"situation 0 paying cash",
         QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = '0';"
                        "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR, "
                        "CONTADOR) values (1, 1, 100, 6, 'P', 200, 1);"),
         100, 0, 2, {}, 0},
        {"status 3, last approval granted: nothing else is looked at",
         QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = '0';") + prazo +
             QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, "
                            "1, 100, 'N');"
                            "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, "
                            "2, 100, 'S');"),
         100, 0, 3, {}, 0},
        {"status 3, last approval refused",
         QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = '0';") + prazo +
             QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, "
                            "1, 100, 'S');"
                            "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, "
                            "2, 100, 'N');"),
         100, 0, 3, {}, 1},
        {"status 3, approval of the service order's contact",
         QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = '0';"
                        "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 7, 100);"
                        "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, "
                        "ORIGEM, VALOR) values (1, 1, 7, 'E', 5, 'G', 100);"
                        "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, 1, "
                        "100, 'S');"),
         999, 7, 3, {}, 0},
    });
}

// Checked against the base limit of 1,000, with the attendance's term payment of 200 as the sale.
// Open 900 + 200 = 1,100 gives 3. A payment or a return of 300 leaves 600 + 200 = 800, giving 0. A
// 700 cheque with 200 returned counts 900 + 200 = 1,100, giving 3. A vehicle sale's title or a
// cancelled title leaves only the 200. Without a term payment, even 5,000 open gives 0.
TEST_F(RegrasCreditoTest, LimitAgainstTheOpenBalanceAndTheSale)
{
    // With both type switches off, CR no longer counts but DP does: 100 + 200 = 300 passes, and
    // 900 + 200 = 1,100 gives 3. With a service order, the order's own forms replace the
    // attendance's: 300 + 600 = 900 passes, and 300 + 800 gives 3. Group 0 falls back to the
    // customer's 1,000 despite the group's 99,999. Group 3 uses its 2,000 against both members'
    // titles: 900 + 950 + 200 = 2,050.
    const QString prazo = QLatin1String(kPrazo);
    // A vehicle sale: invoice of operation 77 of a contact born in vehicle sales.
    const QString veiculo = QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 1, 900, 50, 'V');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, OPERACAO, CLIENTE) values (1, 1, 1, '1', 'V21', 1, 900, 77, 50);");
    // In monthly mode, each instalment line dates its amount from 15/06/2024: 30 days falls in
    // July and 60 in August. With 600 plus 100 in each month, 700 stays under 1,000 and gives 0,
    // although 1,200 is open in total; 1,200 in August gives 3. A payment on August's title leaves
    // July at 1,100, still 3. A blank instalment text compares the whole 1,200, giving 3.
    Confere({
        {"open 900 plus the sale 200 is over 1000", prazo + Titulo(1, "CR", "EM", "2024-07-01", 900), 100, 0, 2, {}, 3},
        {"a payment brings it under", prazo + Titulo(1, "CR", "EM", "2024-07-01", 900) + Pagamento(1, "CR", 300), 100,
         0, 2, {}, 0},
        {"a return brings it under",
         prazo + Titulo(1, "CR", "EM", "2024-07-01", 900) +
             QStringLiteral("insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                            "DEVOLUCAO, VAL_DEVOLUCAO) values (1, 1, 1, '1', 50, 'CR', 1, 300);"),
         100, 0, 2, {}, 0},
        {"a returned cheque counts again",
         prazo + Titulo(1, "CH", "EM", "2024-07-01", 700) +
             QStringLiteral("insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                            "DEVOLUCAO, VAL_DEVOLUCAO) values (1, 1, 1, '1', 50, 'CH', 1, 200);"),
         100, 0, 2, {}, 3},
        {"a vehicle sale's title does not count", prazo + veiculo + Titulo(1, "CR", "EM", "2024-07-01", 900, 50, 77),
         100, 0, 2, {}, 0},
        {"cancelled titles do not count", prazo + Titulo(1, "CR", "CA", "2024-07-01", 900), 100, 0, 2, {}, 0},
        {"no term payment, no limit", Titulo(1, "CR", "EM", "2024-07-01", 5000), 100, 0, 2, {}, 0},
        {"no type switch: listed types do not count, others do",
         prazo + QStringLiteral("update FIN_PARAMETRO set CONS_LIMITECRED_CHEQUE = 'N', CONS_LIMITECRED_CTARECEBER = "
                                "'N';") +
             Titulo(1, "CR", "EM", "2024-07-01", 5000) + Titulo(2, "DP", "EM", "2024-07-01", 100),
         100, 0, 2, {}, 0},
        {"no type switch: an unlisted type over the limit",
         prazo + QStringLiteral("update FIN_PARAMETRO set CONS_LIMITECRED_CHEQUE = 'N', CONS_LIMITECRED_CTARECEBER = "
                                "'N';") +
             Titulo(2, "DP", "EM", "2024-07-01", 900),
         100, 0, 2, {}, 3},
        // The order's payment forms are the sale; the attendance's 500 is not added on top.
        {"service order: its own forms are the sale value",
         Titulo(1, "CR", "EM", "2024-07-01", 300) +
             QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, "
                            "ORIGEM, VALOR) values (1, 1, 7, 'E', 5, 'G', 600);"
                            "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR, "
                            "CONTADOR) values (1, 1, 100, 5, 'P', 500, 1);"),
         100, 7, 2, {}, 0},
        {"service order over the limit",
         Titulo(1, "CR", "EM", "2024-07-01", 300) +
             QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, "
                            "ORIGEM, VALOR) values (1, 1, 7, 'E', 5, 'G', 800);"),
         100, 7, 2, {}, 3},
        {"group switch with group 0: the customer's own limit",
         prazo + QStringLiteral("update FIN_PARAMETRO set UTILIZAR_LIMITE_GRUPO = 'S';"
                                "update FAT_CLIENTE set GRUPO_CLIENTE = 0;"
                                "insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, BLOQUEIO_CREDITO, LIMITE_CREDITO) values "
                                "(0, '1', 99999);") +
             Titulo(1, "CR", "EM", "2024-07-01", 900),
         100, 0, 2, {}, 3},
        {"group mode: the group's limit and every member's titles",
         prazo + QStringLiteral("update FIN_PARAMETRO set UTILIZAR_LIMITE_GRUPO = 'S';"
                                "update FAT_CLIENTE set GRUPO_CLIENTE = 3;"
                                "insert into FAT_CLIENTE (CLIENTE, NOME, GRUPO_CLIENTE) values (51, 'Irmã', 3);"
                                "insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, BLOQUEIO_CREDITO, LIMITE_CREDITO) values "
                                "(3, '1', 2000);") +
             Titulo(1, "CR", "EM", "2024-07-01", 900) + Titulo(2, "CR", "EM", "2024-07-01", 950, 51),
         100, 0, 2, {}, 3},
        {"monthly mode: each month under the limit although the total is over",
         prazo + QStringLiteral("update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S';") +
             Titulo(1, "CR", "EM", "2024-07-10", 600) + Titulo(2, "CR", "EM", "2024-08-10", 600),
         100, 0, 2, QStringLiteral("30||100,00\n60||100,00"), 0},
        {"monthly mode: the second month is over",
         prazo + QStringLiteral("update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S';") +
             Titulo(1, "CR", "EM", "2024-07-10", 600) + Titulo(2, "CR", "EM", "2024-08-10", 1200),
         100, 0, 2, QStringLiteral("30||100,00\n60||100,00"), 3},
        // A payment of August's title does not relieve July.
        {"monthly mode: payments count in their title's month",
         prazo + QStringLiteral("update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S';") +
             Titulo(1, "CR", "EM", "2024-07-10", 1100) + Titulo(2, "CR", "EM", "2024-08-10", 500) +
             Pagamento(2, "CR", 400),
         100, 0, 2, QStringLiteral("30||100,00"), 3},
        {"monthly mode without instalments compares the whole balance",
         prazo + QStringLiteral("update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S';") +
             Titulo(1, "CR", "EM", "2024-07-10", 600) + Titulo(2, "CR", "EM", "2024-08-10", 600),
         100, 0, 2, QStringLiteral("  \n"), 3},
    });
}

// The base allows 10 days for overdue titles in both departments.
TEST_F(RegrasCreditoTest, OverdueTitlesAndPassage)
{
    // Under status 2 the overdue rules answer only when there is a term payment; under status 1
    // they answer without one.
    const QString prazo = QLatin1String(kPrazo);
    // Due 2024-06-01 is 14 days overdue, more than 10, so 4; due 2024-06-10 is 5 days, so 0. With
    // no day limit there is no 4, yet under status 4 a CD title, even one due 2024-09-01, gives 8.
    // A limit of 0 lets a cheque one day overdue (2024-06-14) give 4 at the counter, unless the
    // counter switch is 'N'. For the passage rule a null last movement counts as long ago, the
    // counter department never gets 9, and 9 replaces an earlier code such as block '4'.
    Confere({
        {"overdue 14 days against 10", Titulo(1, "CR", "EM", "2024-06-01", 10), 100, 0, 1, {}, 4},
        {"overdue 5 days against 10", Titulo(1, "CR", "EM", "2024-06-10", 10), 100, 0, 1, {}, 0},
        {"status 2 without a term payment skips the overdue rules", Titulo(1, "CR", "EM", "2024-06-01", 10), 100, 0, 2,
         {}, 0},
        {"status 2 with a term payment", prazo + Titulo(1, "CR", "EM", "2024-06-01", 10), 100, 0, 2, {}, 4},
        {"no day limit: no 4, but CD still gives 8",
         QStringLiteral("update FIN_PARAMETRO set DIAS_BLOQUEIO_CREDITO = null;") +
             Titulo(1, "CR", "EM", "2024-01-01", 10) + Titulo(2, "CR", "CD", "2024-09-01", 10),
         100, 0, 4, {}, 8},
        {"day limit 0: any overdue title",
         QStringLiteral("update FIN_PARAMETRO set DIAS_BLOQUEIO_CREDITO = 0;") + Titulo(1, "CH", "PP", "2024-06-14", 10),
         200, 0, 1, {}, 4},
        {"counter switch off: no day limit at the counter",
         QStringLiteral("update FIN_PARAMETRO set DIAS_BLOQUEIO_CREDITO_BALCAO = 'N';") +
             Titulo(1, "CR", "EM", "2024-01-01", 10),
         200, 0, 1, {}, 0},
        {"4 wins over CD", Titulo(1, "CR", "CD", "2024-01-01", 10), 100, 0, 1, {}, 4},
        {"no last movement: day zero is long ago",
         QStringLiteral("update FAT_CLIENTE set DTA_ULTIMO_MOVIMENTO = null, BLOQUEIO_CREDITO = '0';") +
             QLatin1String(kPassagem),
         100, 0, 1, {}, 9},
        {"recent movement passes", QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '0';") +
                                       QLatin1String(kPassagem),
         100, 0, 1, {}, 0},
        {"counter department: the passage rule never applies",
         QStringLiteral("update FAT_CLIENTE set DTA_ULTIMO_MOVIMENTO = null, BLOQUEIO_CREDITO = '0';") +
             QLatin1String(kPassagem),
         200, 0, 1, {}, 0},
        {"company limit 0 does not apply to companies",
         QStringLiteral("update FAT_CLIENTE set DTA_ULTIMO_MOVIMENTO = null, FISJUR = 'J';") + QLatin1String(kPassagem),
         100, 0, 1, {}, 0},
        {"passage overwrites an earlier code",
         QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '4', DTA_ULTIMO_MOVIMENTO = '2024-01-01';"
                        "insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_SEM_ORCAMENTO, BLOQUEAR_PF_SEM_PASSAGEM) "
                        "values (1, 1, 'S', 30);"),
         100, 0, 2, {}, 9},
    });
}

TEST_F(RegrasCreditoTest, InstalmentsThatDoNotConvertRaise)
{
    // Monthly mode is on and a term payment exists, so the instalment text is actually parsed.
    banco.Executa(QLatin1String(kBase) + QLatin1String(kPrazo) +
                  QStringLiteral("update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S';"));
    // A non-numeric day count, a non-numeric value and a line without the "||" separator each
    // raise EConvertError; none is skipped.
    for (const char *parcelas : {"x||10,00", "30||dez", "30"}) {
        EXPECT_THROW(Verifica({"", {}, 100, 0, 2, QLatin1String(parcelas), 0}), EConvertError) << parcelas;
    }
}

TEST_F(RegrasCreditoTest, ProcessingDateThatIsNoDateRaises)
{
    banco.Executa(QLatin1String(kBase));
    TdmIntegracaoVornDMSGeral dm;
    // "31/02/2024" has the right shape but names no real day, and raises EConvertError.
    EXPECT_THROW(dm.VerificaCreditoClienteA(conexao->SQLConnection, 1, 1, 100, 1, 0, 50, 1, QStringLiteral("E"),
                                            QStringLiteral("31/02/2024"), QStringLiteral("INTERBASE"), {}),
                 EConvertError);
}

TEST_F(RegrasCreditoTest, GeneralModuleForwardsToTheInstalledRules)
{
    // A version row marked as updated is written so that Inicia succeeds; block '3' on counter
    // attendance 200 under status 2 is the case the direct tests answer with 11.
    banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');") +
                  QLatin1String(kBase) + QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '3';"));
    ASSERT_TRUE(Inicia().ok);
    // With nullptr installed, VerificaCreditoCliente has no rules to forward to and raises
    // Exception.
    InstalaRegrasCredito(nullptr);
    EXPECT_THROW(dmGeral->VerificaCreditoCliente(1, 1, 200, 1, 0, 50, 2, QStringLiteral("E"),
                                                 ToDateTime(QDate(2024, 6, 15)), QStringLiteral("INTERBASE"), {}),
                 Exception);
    // Once the default rules are installed, the same call returns 11, the same code as the direct
    // call.
    InstalaRegrasCreditoPadrao();
    EXPECT_EQ(dmGeral->VerificaCreditoCliente(1, 1, 200, 1, 0, 50, 2, QStringLiteral("E"),
                                              ToDateTime(QDate(2024, 6, 15)), QStringLiteral("INTERBASE"), {}),
              11);
}

} // namespace

namespace {

// Customer 50's open sales at branch 1/1 on 15/06/2024 (condition 7 blocks credit):
// - counter attendance 300 (open): forms 100, counter parts 120; counter 301 (situation 1): forms 10, parts 13;
// - workshop 400 with order 40 (external and revision lines active): solicitation 1 (type E, no quote) worth
//   2 x 50 - 10 + 30 = 120 and order forms of type E 200; solicitation 2 (type R) from quote 9 worth 25 and order
//   forms of type R 33;
// - workshop 500 without an order: quote 5 valid until 01/07/2024 with solicitations worth 40 and 60; forms 70.
const char *const kNaoFaturados =
    "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) values (1, 7, 'Faturado', 'P', 'S');"
    "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO) values (1, 1, 300, 50, 'P', 0);"
    "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO) values (1, 1, 301, 50, 'P', 1);"
    "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO) values (1, 1, 400, 50, 'O', 0);"
    "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO) values (1, 1, 500, 50, 'O', 0);"
    "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR) values (1, 1, 300, 7, 'P', 100);"
    "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR) values (1, 1, 301, 7, 'P', 10);"
    "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR) values (1, 1, 500, 7, 'P', 70);"
    "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, VAL_TOTAL) values (1, 1, 300, 120);"
    "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, VAL_TOTAL) values (1, 1, 301, 13);"
    "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_EXTERNO, SERVICO_REVISAO) values (1, 1, 40, 400, 1, 1);"
    "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, ORIGEM, VALOR) values (1, 1, 40, 'E', 7, 'P', 200);"
    "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, ORIGEM, VALOR) values (1, 1, 40, 'R', 7, 'P', 33);"
    "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) values (1, 1, 400, 1, 'E');"
    "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS, NRO_ORCAMENTO) values (1, 1, 400, 2, 'R', 9);"
    "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE) values (1, 1, 400, 9, '2024-01-01');"
    "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, VAL_UNITARIO, QUANTIDADE, VAL_DESCONTO) values (1, 1, 400, 1, 1, 50, 2, 10);"
    "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, VAL_UNITARIO, QUANTIDADE) values (1, 1, 400, 1, 1, 30, 1);"
    "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, VAL_UNITARIO, QUANTIDADE) values (1, 1, 400, 2, 1, 25, 1);"
    "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE) values (1, 1, 500, 5, '2024-07-01');"
    "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS, NRO_ORCAMENTO) values (1, 1, 500, 1, 'E', 5);"
    "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS, NRO_ORCAMENTO) values (1, 1, 500, 2, 'R', 5);"
    "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, VAL_UNITARIO, QUANTIDADE) values (1, 1, 500, 1, 1, 40, 1);"
    "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, VAL_UNITARIO, QUANTIDADE) values (1, 1, 500, 2, 1, 60, 1);";

// The general modules on branch 1/1 on 15/06/2024, with the credit rules installed.
class CreditoModulosTest : public AmbienteDados {
protected:
    // Branch, processing date and default rules are set, and the version row and kBase written,
    // before Inicia runs; if the ASSERT fails, the test body is skipped.
    void SetUp() override
    {
        AmbienteDados::SetUp();
        apl.SetRevenda(1);
        apl.SetDataProcessamento(ToDateTime(QDate(2024, 6, 15)));
        InstalaRegrasCreditoPadrao();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');") +
                      QLatin1String(kBase));
        ASSERT_TRUE(Inicia().ok);
    }

    // The statements over attendances the connection ran during f.
    int ConsultasAtendimento(const std::function<void()> &f)
    {
        // Counts through the connection's OnTrace hook: the previous handler is saved, a counting
        // one is set while f runs and is restored after f returns, and only traced lines naming
        // the attendance table under its alias OA are counted.
        int n = 0;
        auto anterior = conexao->SQLConnection->OnTrace;
        conexao->SQLConnection->OnTrace = [&n](const QString &linha) {
            if (linha.contains(QLatin1String("OFI_ATENDIMENTO OA")))
                ++n;
        };
        f();
        conexao->SQLConnection->OnTrace = anterior;
        return n;
    }
};

TEST_F(CreditoModulosTest, UnbilledValuesBySwitch)
{
    // The unbilled rows plus the auto-search integration switch, which only the FORD case depends
    // on.
    banco.Executa(QLatin1String(kNaoFaturados) + QStringLiteral("insert into FOR_PARAMETRO (EMPRESA, REVENDA, "
                                                                "INTEGRA_AUTO_BUSCA) values (1, 1, 'S');"));
    // Each case gives the four switches in the order SOMAR_VENDAS_BALCAO, SOMAR_VENDAS_OFICINA,
    // SOMAR_VENDAS_ORCAMENTOS, SOMAR_TODO_ATENDIMENTO (a nullptr is written as SQL null), then the
    // brand and the group, contact and considera arguments. Counter by forms is 100 + 10 = 110
    // over both counter attendances; by whole value only the open one's parts, 120, count.
    // Everything by forms is 110 + 200 + 103 = 413.
    const struct {
        const char *nome;
        const char *balcao, *oficina, *orcamentos, *todo;
        const char *marca;
        int grupo;
        int contato;
        bool considera;
        double esperado;
    } casos[] = {
        {"counter by forms, open and closing", "S", "N", "N", "N", "VW", 0, 0, false, 110},
        {"counter by whole value, open only", "S", "N", "N", "S", "VW", 0, 0, false, 120},
        {"null whole-value switch reads as N", "S", "N", "N", nullptr, "VW", 0, 0, false, 110},
        {"workshop by forms", "N", "S", "N", "N", "VW", 0, 0, false, 200},
        {"workshop by whole value", "N", "S", "N", "S", "VW", 0, 0, false, 120},
        {"quotes by forms", "N", "N", "S", "N", "VW", 0, 0, false, 70 + 33},
        {"quotes by whole value: both solicitations of the valid quote", "N", "N", "S", "S", "VW", 0, 0, false,
         40 + 60 + 25},
        {"everything by forms", "S", "S", "S", "N", "VW", 0, 0, false, 413},
        {"the attendance under check left out", "S", "N", "N", "N", "VW", 0, 300, false, 10},
        {"the attendance under check counted", "S", "N", "N", "N", "VW", 0, 300, true, 110},
        {"the group's customers", "S", "N", "N", "N", "VW", 3, 0, false, 110},
        {"another group", "S", "N", "N", "N", "VW", 4, 0, false, 0},
        {"FORD auto-search runs the counter sum with the switch off", "N", "N", "N", "N", "FORD", 0, 0, false, 110},
    };
    // Customer 50 joins group 3, so the group-3 case finds it through the group and group 4 finds
    // nobody.
    banco.Executa(QStringLiteral("update FAT_CLIENTE set GRUPO_CLIENTE = 3 where CLIENTE = 50;"));
    // Workshop by forms takes order 40's type E forms, 200, and by whole value solicitation 1's 2
    // × 50 − 10 + 30 = 120. Quotes take attendance 500's forms, 70, plus order 40's type R forms,
    // 33; by whole value they take the valid quote's 40 + 60 plus quote 9's solicitation of 25.
    // Passing contact 300 drops its 100 unless considera is true.
    for (const auto &c : casos) {
        // Quotes the switch value for SQL, or writes null for a nullptr.
        const auto texto = [](const char *v) { return v ? QStringLiteral("'%1'").arg(QLatin1String(v)) : QStringLiteral("null"); };
        banco.Executa(QStringLiteral("update FIN_PARAMETRO set SOMAR_VENDAS_BALCAO = %1, SOMAR_VENDAS_OFICINA = %2, "
                                     "SOMAR_VENDAS_ORCAMENTOS = %3, SOMAR_TODO_ATENDIMENTO = %4;")
                          .arg(texto(c.balcao), texto(c.oficina), texto(c.orcamentos), texto(c.todo)));
        // The brand is set for each case; only FORD, with the integration on, takes the
        // auto-search path.
        apl.SetMarca(QLatin1String(c.marca));
        EXPECT_DOUBLE_EQ(dmGeral->BuscaValoresNaoFaturados(50, c.grupo, c.contato, c.considera), c.esperado) << c.nome;
    }
}

TEST_F(CreditoModulosTest, UnbilledValuesWithEverySwitchOffRunNoQuery)
{
    // No switch update here: the FIN_PARAMETRO row is kBase's, where none of the SOMAR switches is
    // set.
    banco.Executa(QLatin1String(kNaoFaturados));
    apl.SetMarca(QStringLiteral("VW"));
    double total = -1;
    // With no switch on, the total is 0 and no attendance query is traced; turning on the counter
    // switch alone traces exactly one.
    EXPECT_EQ(ConsultasAtendimento([&] { total = dmGeral->BuscaValoresNaoFaturados(50, 0, 0, false); }), 0);
    EXPECT_EQ(total, 0);
    banco.Executa(QStringLiteral("update FIN_PARAMETRO set SOMAR_VENDAS_BALCAO = 'S';"));
    EXPECT_EQ(ConsultasAtendimento([&] { total = dmGeral->BuscaValoresNaoFaturados(50, 0, 0, false); }), 1);
}

TEST_F(CreditoModulosTest, FordAutoSearchCountsDealerCreditOrdersAndAttendancesWithoutOrder)
{
    banco.Executa(QLatin1String(kNaoFaturados) +
                  QStringLiteral("insert into FOR_PARAMETRO (EMPRESA, REVENDA, INTEGRA_AUTO_BUSCA) values (1, 1, 'S');"
                                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORDER_ID_AUTO_BUSCA) "
                                 "values (1, 1, 300, 50, 81);"
                                 "insert into FOR_AUTO_BUSCA_PEDIDO (EMPRESA, REVENDA, ORDER_ID, PAYMENT_CODE) values "
                                 "(1, 1, 81, 'CARD');"));
    // Attendance 300 is tied to auto-search order 81. A CARD order leaves 300 out, so only counter
    // attendance 301's 10 counts; DEALER_CREDIT brings it back to 110; with the integration off
    // and every switch unset the sum is 0.
    apl.SetMarca(QStringLiteral("FORD"));
    EXPECT_DOUBLE_EQ(dmGeral->BuscaValoresNaoFaturados(50, 0, 0, false), 10) << "a card order does not count";
    banco.Executa(QStringLiteral("update FOR_AUTO_BUSCA_PEDIDO set PAYMENT_CODE = 'DEALER_CREDIT';"));
    EXPECT_DOUBLE_EQ(dmGeral->BuscaValoresNaoFaturados(50, 0, 0, false), 110);
    banco.Executa(QStringLiteral("update FOR_PARAMETRO set INTEGRA_AUTO_BUSCA = 'N';"));
    EXPECT_DOUBLE_EQ(dmGeral->BuscaValoresNaoFaturados(50, 0, 0, false), 0);
}

TEST_F(CreditoModulosTest, MonthlyOpenTitles)
{
    // The dataset receives one row per month: MES as MMYYYY, VALOR the open amount and SALDO the
    // limit minus it.
    TClientDataSet meses;
    EXPECT_FALSE(dmGeral->ValorTitulosAbertoMensal(meses, 50, 0)) << "no open title";
    EXPECT_TRUE(meses.IsEmpty());

    banco.Executa(Titulo(1, "CR", "EM", "2024-07-10", 300));
    // 300 due in July leaves SALDO at 1,000 − 300 = 700.
    ASSERT_TRUE(dmGeral->ValorTitulosAbertoMensal(meses, 50, 0));
    ASSERT_EQ(meses.RecordCount(), 1);
    meses.First();
    EXPECT_EQ(meses.FieldByName(QStringLiteral("MES"))->AsString(), QStringLiteral("072024"));
    EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 300);
    EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("SALDO"))->AsFloat(), 700);

    // An older month that comes last, a partial payment, a vehicle sale's and a cheque title left out.
    banco.Executa(Titulo(2, "CR", "PP", "2024-07-20", 200) + Pagamento(2, "CR", 50) +
                  Titulo(3, "CR", "EM", "2024-05-02", 99.5) + Titulo(4, "CH", "EM", "2024-05-02", 1000) +
                  Titulo(5, "CR", "EM", "2024-05-03", 1000, 50, 77) +
                  QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 1, "
                                 "900, 50, 'V');"
                                 "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, OPERACAO, CLIENTE) values (1, "
                                 "1, 1, '1', 'V21', 1, 900, 77, 50);"));
    // July now holds 300 + (200 − 50) = 450. May holds only the 99.5 title, since the cheque and
    // the operation-77 vehicle title are left out, so its SALDO is 1,000 − 99.5 = 900.5. May's row
    // comes first although its titles were inserted later.
    ASSERT_TRUE(dmGeral->ValorTitulosAbertoMensal(meses, 50, 0));
    ASSERT_EQ(meses.RecordCount(), 2);
    meses.First();
    EXPECT_EQ(meses.FieldByName(QStringLiteral("MES"))->AsString(), QStringLiteral("052024"));
    EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 99.5);
    EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("SALDO"))->AsFloat(), 900.5);
    meses.Next();
    EXPECT_EQ(meses.FieldByName(QStringLiteral("MES"))->AsString(), QStringLiteral("072024"));
    EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 450);

    // Group 8 before anyone belongs to it returns false.
    EXPECT_FALSE(dmGeral->ValorTitulosAbertoMensal(meses, 0, 8)) << "a group without customers";
    banco.Executa(QStringLiteral("update FAT_CLIENTE set GRUPO_CLIENTE = 8;"
                                 "insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, LIMITE_CREDITO) values (8, 5000);"));
    // With customer 50 in group 8, the group's 5,000 limit replaces the customer's 1,000, so
    // July's SALDO is 5,000 − 450 = 4,550.
    ASSERT_TRUE(dmGeral->ValorTitulosAbertoMensal(meses, 0, 8));
    meses.Last();
    EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("SALDO"))->AsFloat(), 4550);
}

} // namespace

namespace {

TEST_F(CreditoModulosTest, FullCreditCheck)
{
    const QString prazo = QLatin1String(kPrazo);
    // A 500 title of operation 77, due 2024-05-01, plus the rows that make it a vehicle sale's,
    // used to show where that amount is counted in the overdue total.
    const QString veiculoVencido =
        Titulo(9, "CR", "EM", "2024-05-01", 500, 50, 77) +
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 1, 900, 50, 'V');"
                       "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                       "TIPO_TRANSACAO, CONTADOR, CONTATO, OPERACAO, CLIENTE) values (1, 1, 1, '1', 'V21', 1, 900, 77, "
                       "50);");
    const QString mensal = QStringLiteral("update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S';");
    // Two instalments of 100, one landing in July and one in August.
    const QString parcelas = QStringLiteral("30||100,00\n60||100,00");
    // prazo and vencido are the totals VerificaCreditoCliente writes back through its totPrazo and
    // totVencido arguments.
    const struct {
        const char *nome;
        QString dados;
        int status;
        QString parcelas;
        int esperado;
        double prazo, vencido;
    } casos[] = {
        {"block 0: never 14, the rule check answers", QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '0', "
                                                                     "DTA_ULTIMO_MOVIMENTO = '2024-01-01';") +
                                                          QLatin1String(kPassagem) + Titulo(1, "CR", "EM", "2024-07-01", 5000),
         3, {}, 9, 5000, 0},
        {"block 0 and nothing else", QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '0';") +
                                         Titulo(1, "CR", "EM", "2024-07-01", 5000),
         3, {}, 0, 5000, 0},
        {"over the limit with block 1, status 3: 14 without the rule check",
         prazo + Titulo(1, "CR", "EM", "2024-07-01", 1500) + Titulo(2, "CR", "EM", "2024-05-01", 100) + veiculoVencido,
         3, {}, 14, 1500, 100},
        {"status 4 and the rule check's 4: the vehicle share joins the overdue total",
         prazo + Titulo(1, "CR", "EM", "2024-07-01", 1500) + Titulo(2, "CR", "EM", "2024-05-01", 100) + veiculoVencido,
         4, {}, 4, 1500, 600},
        {"status 4 and another rule: 14", prazo + Titulo(1, "CR", "EM", "2024-07-01", 1500), 4, {}, 14, 1500, 0},
        {"under the limit: the rule check's code", QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = '0';") +
                                                       prazo + Titulo(1, "CR", "EM", "2024-07-01", 500),
         2, {}, 1, 500, 0},
        {"returns and vehicle sales come off", Titulo(1, "CR", "EM", "2024-07-01", 900) +
                                                   QStringLiteral("insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, "
                                                                  "DUPLICATA, CLIENTE, TIPO, DEVOLUCAO, VAL_DEVOLUCAO) "
                                                                  "values (1, 1, 1, '1', 50, 'CR', 1, 100);"),
         3, {}, 0, 800, 0},
        {"partial payment smaller than its title",
         Titulo(1, "CR", "PP", "2024-07-01", 100) + Pagamento(1, "CR", 30), 3, {}, 0, 70, 0},
        {"partial payment larger than its title adds the amount unreduced",
         Titulo(1, "CR", "PP", "2024-07-01", 100) + Pagamento(1, "CR", 150), 3, {}, 0, 100, 0},
        {"no type switch: every type but BC and CX",
         QStringLiteral("update FIN_PARAMETRO set CONS_LIMITECRED_CHEQUE = 'N', CONS_LIMITECRED_CTARECEBER = 'N';") +
             Titulo(1, "DP", "EM", "2024-07-01", 300) + Titulo(2, "BC", "EM", "2024-07-01", 5000) +
             Titulo(3, "CX", "EM", "2024-07-01", 5000),
         3, {}, 0, 300, 0},
        {"type switches: other types do not count", Titulo(1, "DP", "EM", "2024-07-01", 300) +
                                                         Titulo(2, "CF", "EM", "2024-07-01", 20),
         3, {}, 0, 20, 0},
        {"group switch with group 0: the customer's limit",
         QStringLiteral("update FIN_PARAMETRO set UTILIZAR_LIMITE_GRUPO = 'S';"
                        "update FAT_CLIENTE set GRUPO_CLIENTE = 0;"
                        "insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, BLOQUEIO_CREDITO, LIMITE_CREDITO) values (0, '1', 99999);") +
             Titulo(1, "CR", "EM", "2024-07-01", 1500),
         3, {}, 14, 1500, 0},
        {"monthly: the first month over the limit", mensal + Titulo(1, "CR", "EM", "2024-07-10", 1200) +
                                                         Titulo(2, "CR", "EM", "2024-08-10", 300),
         3, parcelas, 14, 1200, 0},
        {"monthly: none over, the last month", mensal + Titulo(1, "CR", "EM", "2024-07-10", 300) +
                                                   Titulo(2, "CR", "EM", "2024-08-10", 400),
         3, parcelas, 0, 400, 0},
        {"monthly with blank instalments compares from the processing date",
         mensal + Titulo(1, "CR", "EM", "2024-07-10", 300) + Titulo(2, "CR", "EM", "2024-08-10", 400), 3,
         QStringLiteral("\n"), 0, 700, 0},
        {"unbilled sales count against the limit",
         QLatin1String(kNaoFaturados) + QStringLiteral("update FIN_PARAMETRO set SOMAR_VENDAS_NAOREALIZADAS = 'S', "
                                                       "SOMAR_VENDAS_BALCAO = 'S', SOMAR_TODO_ATENDIMENTO = 'N';") +
             Titulo(1, "CR", "EM", "2024-07-01", 950),
         3, {}, 14, 1060, 0},
    };
    // Unlike Confere's list, this also clears the unbilled-sales tables that the last case fills
    // with kNaoFaturados.
    const QString restaura = QStringLiteral(
        "delete from FIN_TITULO; delete from FIN_TITULO_PAGAMENTO; delete from FIN_DEVOLUCAO; delete from "
        "OFI_FORMA_PAGAMENTO; delete from OFI_PARAMETRO; delete from CAC_CONTATO; delete from FAT_MOVIMENTO_CAPA; "
        "delete from FAT_GRUPO_CLIENTE; delete from OFI_ATENDIMENTO; delete from FAT_CONDICAO_PAGAMENTO; "
        "delete from PEC_PECA_BALCAO; delete from OFI_ORDEM_SERVICO; delete from OFI_FORMA_PAGAMENTO_OS; "
        "delete from OFI_SOLICITACAO; delete from OFI_PECA_SOLICITADA; delete from OFI_SERVICO_SOLICITADO; "
        "delete from OFI_ORCAMENTO; delete from FIN_PARAMETRO; delete from FAT_CLIENTE; delete from "
        "GER_DEPARTAMENTO;");
    // With 1,500 due 2024-07-01 and 100 due 2024-05-01, the totals split into 1,500 to term and
    // 100 overdue, and 1,500 over 1,000 gives 14 under status 3. Under status 4 the rule check's 4
    // wins and the vehicle title's 500 joins the overdue total, making 600. Under the limit, 500 +
    // 200 passes and the rule check's 1 comes back. Returns and partial payments reduce the
    // to-term total (900 − 100 = 800, 100 − 30 = 70), but a payment of 150 against 100 leaves 100.
    for (const auto &c : casos) {
        banco.Executa(restaura + QLatin1String(kBase) + c.dados);
        // The -1 starting values make a call that never writes the totals fail the checks after
        // the try.
        double totPrazo = -1, totVencido = -1;
        try {
            // Monthly cases report the month that decided: July's 1,200 is over the limit, giving
            // 14 and 1,200; with no month over, the last month's 400 is reported; blank
            // instalments total 300 + 400 = 700 from the processing date. The unbilled case adds
            // the counter's 110 to 950, giving 1,060 against 1,000 and 14.
            EXPECT_EQ(dmGeral->VerificaCreditoCliente(1, 1, 100, 1, 0, 50, c.status, QStringLiteral("E"),
                                                      apl.DataProcessamento(), QStringLiteral("INTERBASE"), totPrazo,
                                                      totVencido, c.parcelas, false),
                      c.esperado)
                << c.nome;
        } catch (const Exception &e) {
            ADD_FAILURE() << c.nome << ": " << e.what();
        }
        EXPECT_DOUBLE_EQ(totPrazo, c.prazo) << c.nome;
        EXPECT_DOUBLE_EQ(totVencido, c.vencido) << c.nome;
        // Whatever code the check returns, every wait cursor it opened must be closed by then.
        EXPECT_EQ(TCursorEspera::Ativos(), 0) << c.nome;
    }
}

TEST_F(CreditoModulosTest, TheHourglassComesBackWhenAnInstalmentDoesNotConvert)
{
    // Monthly mode makes the check parse "trinta||100,00", whose day count does not convert.
    banco.Executa(QStringLiteral("update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S';"));
    double totPrazo = 0, totVencido = 0;
    try {
        dmGeral->VerificaCreditoCliente(1, 1, 100, 1, 0, 50, 3, QStringLiteral("E"), apl.DataProcessamento(),
                                        QStringLiteral("INTERBASE"), totPrazo, totVencido,
                                        QStringLiteral("trinta||100,00"), false);
        ADD_FAILURE() << "expected a raise";
    } catch (const EConvertError &e) {
        // The conversion error's message names the text that failed to convert.
        EXPECT_TRUE(e.Message().contains(QLatin1String("trinta"))) << e.what();
    }
    // The wait cursor count is back to 0 even though the check ended in an exception.
    EXPECT_EQ(TCursorEspera::Ativos(), 0);
}

} // namespace
