/*
 * Tests two routines on a fixture database. GravaFatMovimentoItemReferencia links a sold invoice
 * line to a two-taxation entry of the part. VerificaAtendemintosBalcaoPendentes gives back the
 * quantity of pending counter sales at cashier closing. VinculoEntradasTest seeds the entries of
 * part 55, turns two-taxation on and wraps the link call around one fixed sale key.
 * BalcaoPendenteTest adds five counter sales on top of that. It then checks which sales are given
 * back and deleted, that a bad cashier or date literal is refused, and that a failure on one sale
 * is logged and shown without stopping the others.
 */
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral_server.h"
#include "fiscal/bitributacao_classes.h"
#include "platform/db/client_dataset.h"
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Part 55 has two usable entry lines: invoice 100 (oldest, balance 3) and invoice 101 (balance 10); invoice 99 is
// still pending ('P') and never counts.
class VinculoEntradasTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        // The base environment is set up first, because the inserts below go into its database.
        AmbienteFiscal::SetUp();
        // Each row that follows the shared prefix is keyed by company 1, branch 2, series 'U',
        // transaction 'E01' and counter 1. Only the invoice, the line order, the balance, the date
        // and the status change from row to row.
        const QString entrada = QStringLiteral(
            "insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE, ORDEM_ITEM_NF, QTDE_SALDO, DATA_HORA_ENTRADA_SAIDA, "
            "OPERACAO_ENTRADA_SAIDA, STATUS) values ");
        // Invoice 99 has the earliest date, yet its status is 'P'. The lookup tests therefore show
        // that the status filter applies before the oldest-first order, and that 100 (January
        // 2026) comes before 101 (February 2026).
        banco.Executa(
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 55, "
                           "'P55');") +
            entrada + QStringLiteral("(1, 2, 100, 'U', 'E01', 1, 55, 4, 3, '2026-01-01 10:00', 'E', 'F');") +
            entrada + QStringLiteral("(1, 2, 101, 'U', 'E01', 1, 55, 1, 10, '2026-02-01 10:00', 'E', 'F');") +
            entrada + QStringLiteral("(1, 2, 99, 'U', 'E01', 1, 55, 1, 10, '2025-01-01 10:00', 'E', 'P');"));
        // Two-taxation is switched on, and its log is written into this test database's own
        // folder, so runs never share a log file.
        IniciaModulos();
        apl.SetBitributacao(true);
        dmGeralServer->sPvArquivoLogBitributacao = banco.Pasta() + QStringLiteral("/bitributacao.txt");
    }

    // Reads the balance by invoice number alone, which is enough because each seeded invoice
    // number occurs on one row only.
    double Saldo(int nota)
    {
        return banco
            .Valor(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = %1")
                       .arg(nota))
            .toDouble();
    }

    // The sale key that every link row must carry. The count in LinkTakesWhatTheOldestEntryHolds
    // matches on exactly these six values.
    static TNFRequest_bitributacao Venda()
    {
        TNFRequest_bitributacao r;
        r.Empresa = 1;
        r.Revenda = 2;
        r.NumeroNotaFiscal = 5000;
        r.SerieNotaFiscal = QStringLiteral("1");
        r.TipoTransacao = QStringLiteral("V21");
        r.Contador = 9;
        return r;
    }

    // The fifth argument is always null here. Leaving the option and the statement empty lets the
    // routine choose the entry itself.
    double Vincula(int item, int ordem, double quantidade, const QString &opcao = QString(),
                   const QString &comando = QString())
    {
        return dmFuncoesGerais->GravaFatMovimentoItemReferencia(Venda(), item, ordem, quantidade, nullptr, comando,
                                                                opcao);
    }
};

// Only invoices 100 and 101 come back, and 100 comes first. Every row starts with
// QuantidadeUtilizada 0, and part 77 has no entry at all.
TEST_F(VinculoEntradasTest, UsableEntriesOfThePartOldestFirst)
{
    auto entradas = dmFuncoesGerais->BuscaQtdDisponivel_PecPecaDuasTributacoes(1, 2, 55);
    ASSERT_EQ(entradas->RecordCount(), 2);
    entradas->First();
    EXPECT_EQ(entradas->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsInteger(), 100);
    EXPECT_EQ(entradas->FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->AsString(), QStringLiteral("P55"));
    EXPECT_EQ(entradas->FieldByName(QStringLiteral("QuantidadeUtilizada"))->AsFloat(), 0);
    EXPECT_TRUE(dmFuncoesGerais->BuscaQtdDisponivel_PecPecaDuasTributacoes(1, 2, 77)->IsEmpty());
}

TEST_F(VinculoEntradasTest, LinkTakesWhatTheOldestEntryHolds)
{
    // The call asks for 5, but entry 100 holds only 3, so it returns 3. One call links a single
    // entry and does not go on to 101 for the rest.
    EXPECT_EQ(Vincula(55, 4, 5), 3);
    EXPECT_EQ(Saldo(100), 0);
    EXPECT_EQ(Saldo(101), 10);
    // The link copies the entry's key, with REF_ORDEM 4 being the entry's ORDEM_ITEM_NF, and
    // stores the part 55 as REF_ITEM_NF.
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA"),
                          QStringLiteral("EMPRESA = 1 and REVENDA = 2 and NUMERO_NOTA_FISCAL = 5000 and "
                                         "SERIE_NOTA_FISCAL = '1' and TIPO_TRANSACAO = 'V21' and CONTADOR = 9 and "
                                         "ORDEM = 4 and REF_EMPRESA = 1 and REF_REVENDA = 2 and REF_NUMERO_NOTA_FISCAL "
                                         "= 100 and REF_SERIE_NOTA_FISCAL = 'U' and REF_TIPO_TRANSACAO = 'E01' and "
                                         "REF_CONTADOR = 1 and REF_ORDEM = 4 and REF_ITEM_NF = 55")),
              1);
}

TEST_F(VinculoEntradasTest, OptionEWritesTheLinkAndKeepsTheBalance)
{
    // With option "E" the link row is written and the returned quantity is 2, but entry 100 keeps
    // its balance of 3.
    EXPECT_EQ(Vincula(55, 1, 2, QStringLiteral("E")), 2);
    EXPECT_EQ(Saldo(100), 3);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA")), 1);
}

TEST_F(VinculoEntradasTest, PartWithoutEntrySignals100000AndLinksNothing)
{
    // For a part with no usable entry the call returns 100000 rather than a quantity, and no link
    // row is written.
    EXPECT_EQ(Vincula(77, 1, 2), 100000);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA")), 0);
}

TEST_F(VinculoEntradasTest, CallersStatementGivesTheEntryAndTheWholeQuantity)
{
    // The caller's statement picks invoice 101 directly, which skips the oldest entry.
    const QString comando = QStringLiteral(
        "select EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM_NF from "
        "PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = 101");
    // Entry 101 gives the whole 4 requested, so its balance goes from 10 to 6.
    EXPECT_EQ(Vincula(55, 2, 4, QString(), comando), 4);
    EXPECT_EQ(Saldo(101), 6);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA"), QStringLiteral("REF_NUMERO_NOTA_FISCAL = 101")),
              1);
}

TEST_F(VinculoEntradasTest, RefusedLinkTakesNoBalance)
{
    // The first link takes 1 from entry 100, so its balance goes from 3 to 2.
    EXPECT_EQ(Vincula(55, 1, 1), 1);
    EXPECT_EQ(Saldo(100), 2);
    // The same sold line linked again to the same entry breaks the link's key.
    EXPECT_THROW(Vincula(55, 1, 1), EDatabaseError);
    EXPECT_EQ(Saldo(100), 2);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA")), 1);
    EXPECT_FALSE(dmConexao->EmTransacao());
}

// Counter sales of cashier 3 on 10/03/2026: contact 500 (2 units of invoice 101) and contact 504 (1 unit of invoice
// 100) never reached the cashier. Contact 501 is of cashier 4, 502 of another day, 503 reached the cashier ('S').
class BalcaoPendenteTest : public VinculoEntradasTest {
protected:
    void SetUp() override
    {
        VinculoEntradasTest::SetUp();
        // Only contacts 500 and 504 match cashier 3, the day 10/03/2026 and situation 'N'. Each of
        // the other three sales misses exactly one of those conditions.
        const struct {
            int contato, caixa;
            const char *data, *situacao;
            int nota, ordem;
            double quantidade;
        } vendas[] = {{500, 3, "2026-03-10 09:00", "N", 101, 1, 2},  {501, 4, "2026-03-10 09:00", "N", 101, 1, 1},
                      {502, 3, "2026-03-11 09:00", "N", 101, 1, 1},  {503, 3, "2026-03-10 10:00", "S", 101, 1, 1},
                      {504, 3, "2026-03-10 17:30", "N", 100, 4, 1}};
        // Each sale gets a contact that carries the date, a cashier row, and a counter row that
        // points back to its entry by invoice and line order.
        for (const auto &v : vendas)
            banco.Executa(
                QStringLiteral(
                    "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) values (1, 2, %1, '%2');"
                    "insert into FAT_FRENTE_CAIXA (EMPRESA, REVENDA, CONTATO, CAIXA) values (1, 2, %1, %3);"
                    "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, QUANTIDADE, SITUACAO, "
                    "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, "
                    "TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E) values (1, 2, %1, 55, %4, '%5', 1, 2, %6, 'U', "
                    "'E01', 1, %7)")
                    .arg(v.contato)
                    .arg(QLatin1String(v.data))
                    .arg(v.caixa)
                    .arg(v.quantidade)
                    .arg(QLatin1String(v.situacao))
                    .arg(v.nota)
                    .arg(v.ordem));
    }

    int Balcao() { return banco.Conta(QStringLiteral("PEC_PECA_BALCAO")); }
    // Counts error-log rows from the cashier closing whose message starts with the given text.
    int ErrosCaixa(const char *inicio)
    {
        return banco.Conta(QStringLiteral("GER_LOG_ERRO"),
                           QStringLiteral("FORMULARIO = 'Encerramento do Caixa' and MENSAGEM starting with '%1'")
                               .arg(QLatin1String(inicio)));
    }
};

TEST_F(BalcaoPendenteTest, CashierLiteralsAreReadAsValues)
{
    const struct {
        const char *caixa, *data;
    } formas[] = {{"3", "CAST('2026-03-10' AS DATE)"},
                  {"'3'", "'10/03/2026'"},
                  {" 3 ", "TO_DATE('10/03/2026','DD/MM/YYYY')"},
                  {"3", "CONVERT(DATETIME, '20260310', 112)"}};
    for (const auto &f : formas) {
        SCOPED_TRACE(f.data);
        // The balances are reset to 10 and 3 on every pass, because the pass before gave the
        // quantities back.
        banco.Executa(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 10 where NUMERO_NOTA_FISCAL = "
                                     "101;"
                                     "update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 3 where NUMERO_NOTA_FISCAL = "
                                     "100"));
        // The two matching counter rows are restored when the pass before deleted them, so each
        // literal form meets the same data.
        if (banco.Conta(QStringLiteral("PEC_PECA_BALCAO"), QStringLiteral("ATENDE_BALCAO = 500")) == 0)
            banco.Executa(QStringLiteral(
                "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, QUANTIDADE, SITUACAO, "
                "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, "
                "TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E) values (1, 2, 500, 55, 2, 'N', 1, 2, 101, 'U', 'E01', "
                "1, 1);"
                "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, QUANTIDADE, SITUACAO, "
                "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, "
                "TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E) values (1, 2, 504, 55, 1, 'N', 1, 2, 100, 'U', 'E01', "
                "1, 4)"));
        dmFuncoesGerais->VerificaAtendemintosBalcaoPendentes(QLatin1String(f.caixa), QLatin1String(f.data));
        // Entry 101 gets 10 + 2 = 12 and entry 100 gets 3 + 1 = 4. The five counter rows drop to
        // 3, since 500 and 504 are deleted.
        EXPECT_EQ(Saldo(101), 12);
        EXPECT_EQ(Saldo(100), 4);
        EXPECT_EQ(Balcao(), 3);
        EXPECT_EQ(banco.Conta(QStringLiteral("PEC_PECA_BALCAO"), QStringLiteral("ATENDE_BALCAO in (500, 504)")), 0);
    }
}

TEST_F(BalcaoPendenteTest, RunningTwiceNeverGivesTwice)
{
    // The second run finds 500 and 504 already gone, so the balances stay at 12 and 4 and no
    // dialog is raised.
    dmFuncoesGerais->VerificaAtendemintosBalcaoPendentes(QStringLiteral("3"), QStringLiteral("'2026-03-10'"));
    dmFuncoesGerais->VerificaAtendemintosBalcaoPendentes(QStringLiteral("3"), QStringLiteral("'2026-03-10'"));
    EXPECT_EQ(Saldo(101), 12);
    EXPECT_EQ(Saldo(100), 4);
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST_F(BalcaoPendenteTest, LiteralsThatAreNoValuesAreRefusedBeforeAnyChange)
{
    const struct {
        const char *caixa, *data;
    } ruins[] = {{"3 or 1=1", "'2026-03-10'"}, {"", "'2026-03-10'"}, {"3", "'31/02/2026'"},
                 {"3", "ontem"}};
    for (const auto &r : ruins) {
        SCOPED_TRACE(std::string(r.caixa) + " / " + r.data);
        EXPECT_THROW(dmFuncoesGerais->VerificaAtendemintosBalcaoPendentes(QLatin1String(r.caixa),
                                                                           QLatin1String(r.data)),
                     EConvertError);
    }
    EXPECT_EQ(Balcao(), 5);
    EXPECT_EQ(Saldo(101), 10);
}

TEST_F(BalcaoPendenteTest, FailingDeleteKeepsTheBalanceAndTheLoopGoesOn)
{
    // Something else still refers to contact 500's counter sale, so it cannot go.
    banco.Executa(QStringLiteral(
        "create table TESTE_REF_BALCAO (EMPRESA integer not null, REVENDA integer not null, ATENDE_BALCAO integer not "
        "null, foreign key (EMPRESA, REVENDA, ATENDE_BALCAO) references PEC_PECA_BALCAO (EMPRESA, REVENDA, "
        "ATENDE_BALCAO));"
        "insert into TESTE_REF_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO) values (1, 2, 500)"));
    // The referencing row blocks the delete of sale 500. Its give-back is undone together with the
    // failed delete, so 101 stays at 10. Sale 504 is still handled, and 100 goes to 4.
    dmFuncoesGerais->VerificaAtendemintosBalcaoPendentes(QStringLiteral("3"), QStringLiteral("'2026-03-10'"));
    EXPECT_EQ(Saldo(101), 10);
    EXPECT_EQ(banco.Conta(QStringLiteral("PEC_PECA_BALCAO"), QStringLiteral("ATENDE_BALCAO = 500")), 1);
    EXPECT_EQ(Saldo(100), 4);
    EXPECT_EQ(banco.Conta(QStringLiteral("PEC_PECA_BALCAO"), QStringLiteral("ATENDE_BALCAO = 504")), 0);
    // The failure is logged once under the delete message, never under the update message, and it
    // raises one dialog titled 'Aviso de Erro'.
    EXPECT_EQ(ErrosCaixa("Erro deletar os Atendimentos de Balc"), 1);
    EXPECT_EQ(ErrosCaixa("Erro ao atualizar"), 0);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Aviso de Erro"));
    EXPECT_FALSE(dmConexao->EmTransacao());
}

TEST_F(BalcaoPendenteTest, FailingGiveBackIsReportedAndKeepsTheRow)
{
    // The check lets entry 100 rise to 4 but refuses entry 101 going from 10 + 2 = 12.
    banco.Executa(QStringLiteral("alter table PEC_PECA_DUAS_TRIBUTACOES add constraint CK_TESTE_SALDO check "
                                 "(QTDE_SALDO < 11)"));
    dmFuncoesGerais->VerificaAtendemintosBalcaoPendentes(QStringLiteral("3"), QStringLiteral("'2026-03-10'"));
    EXPECT_EQ(Saldo(101), 10);
    EXPECT_EQ(banco.Conta(QStringLiteral("PEC_PECA_BALCAO"), QStringLiteral("ATENDE_BALCAO = 500")), 1);
    EXPECT_EQ(Saldo(100), 4);
    EXPECT_EQ(ErrosCaixa("Erro ao atualizar a quantidade de saldo da tabela PEC_PECA_DUAS_TRIBUTACOES"), 1);
    // The logged statement carries the quantity written with two decimals, as 'QTDE_SALDO + 2.00'.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO"),
                          QStringLiteral("FORMULARIO = 'Encerramento do Caixa' and SQL containing 'QTDE_SALDO + 2.00'")),
              1);
}

} // namespace
