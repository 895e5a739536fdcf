/*
 * Exercises the dual-taxation workshop flow on a seeded database. Part 55 has entry lines for
 * invoices 100 and 101, plus invoice 99, which is dated earliest but has status P and is never
 * drawn on here; the order part of order 70 asks for 5. Sending an invoice maps its transaction
 * type to a kind of sale. Linking an order or budget line draws on an entry balance and records
 * the link, and returns and removal give quantity back. DevolucaoOficinaTest replays table-driven
 * return cases, and a subclass repeats the no-record cases on a database without the
 * QTDE_UTILIZADA column.
 */
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "fiscal/bitributacao_oficina.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "tests/fiscal/apoio_reforma.h"

#include <algorithm>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Route on which the fake API answers invoice sends; its recorded calls are read back to inspect
// each body.
const QString kRotaNota = QStringLiteral("/Pecas/PecPecaDuasTributacoes/GravaNotaPecPecaDuasTributacoes");

// Part 55 has two open entry lines: invoice 100 (oldest, balance 3) and invoice 101 (balance 10).
class BitributacaoOficinaTest : public AmbienteReforma {
protected:
    void SetUp() override
    {
        AmbienteReforma::SetUp();
        // Shared column list; each of the three entry lines appends its own values after it.
        const QString entrada = QStringLiteral(
            "insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE, ORDEM_ITEM_NF, QTDE_SALDO, DATA_HORA_ENTRADA_SAIDA, "
            "OPERACAO_ENTRADA_SAIDA, STATUS, NFE_CHAVE_ACESSO, CODFISCAL_OPERACAO) values ");
        banco.Executa(
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 55, "
                           "'P55');") +
            entrada + QStringLiteral("(1, 2, 100, 'U', 'E01', 1, 55, 1, 3, '2026-01-01 10:00', 'E', 'F', 'K100', 1102);") +
            entrada + QStringLiteral("(1, 2, 101, 'U', 'E01', 1, 55, 1, 10, '2026-02-01 10:00', 'E', 'F', 'K101', 1102);") +
            entrada + QStringLiteral("(1, 2, 99, 'U', 'E01', 1, 55, 1, 10, '2025-01-01 10:00', 'E', 'P', 'K99', 1102);") +
            QStringLiteral(
                "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                "ITEM_ESTOQUE, QUANTIDADE) values (1, 2, 7, 70, 1, 1, 55, 5);"
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) values ('A01', "
                "'A', 'S');"
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) values ('O01', "
                "'V', 'S');"
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) values ('P01', "
                "'V', 'N');"));
        // The modules start only after seeding; then dual taxation is switched on and its log is
        // placed in the temporary folder, where the tests read it.
        IniciaModulos();
        apl.SetBitributacao(true);
        log = pasta.filePath(QStringLiteral("bitributacao.txt"));
        dmGeralServer->sPvArquivoLogBitributacao = log;
    }

    // Balance of the entry line for an invoice number; every seeded entry line belongs to part 55.
    double Saldo(int nota)
    {
        return banco
            .Valor(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = %1")
                       .arg(nota))
            .toDouble();
    }

    // Company 1, branch 2 and contact 7 match the seeded order part and the requested parts; the
    // tests use "O" for the order and "B" for the budget.
    static TNFRequest_Bitrib_Oficina Pedido(const char *tipo, int documento, int solicitacao, int lancamento)
    {
        TNFRequest_Bitrib_Oficina r;
        r.Empresa = 1;
        r.Revenda = 2;
        r.Contato = 7;
        r.NroDocumento = documento;
        r.NroSolicitacao = solicitacao;
        r.NroLancamento = lancamento;
        r.TipoAtendimento = QLatin1String(tipo);
        return r;
    }

    QString log;
};

TEST_F(BitributacaoOficinaTest, InvoiceIsSentWithItsKindOfSale)
{
    api.Sucesso(kRotaNota, "{\"Codigo\":0,\"Mensagem\":\"\"}");
    // ZZZ has no transaction-type row and becomes P; A01 (subtype A) becomes A; O01 (subtype V,
    // workshop S) becomes O; P01 (subtype V, workshop N) becomes P.
    const struct {
        const char *tipo, *atendimento;
    } casos[] = {{"ZZZ", "P"}, {"A01", "A"}, {"O01", "O"}, {"P01", "P"}};
    for (const auto &c : casos) {
        dmFuncoesGerais->ChamaGravaNotaPecPecaDuasTributacoes(1, 2, 1234, QStringLiteral("1"), QLatin1String(c.tipo),
                                                              3);
        // Only the latest call to the route is parsed, so each case checks its own body.
        const IJsonObject corpo =
            TJsonObject::ParseString(QString::fromUtf8(api.ChamadasDe(kRotaNota).back().Corpo), true);
        ASSERT_TRUE(corpo);
        EXPECT_EQ(corpo->GetS(QStringLiteral("TipoAtendimento")), QLatin1String(c.atendimento)) << c.tipo;
        EXPECT_EQ(corpo->GetI(QStringLiteral("Contador")), 3);
    }
    // A Codigo of 0 raises no dialog, and the log records the start with the invoice, series, type
    // and counter.
    EXPECT_TRUE(TextosDialogos().isEmpty());
    EXPECT_TRUE(Linhas(log).join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Inicio Inserção BiTributação - Nota : 1234 Série: 1 Tipo Transação : ZZZ "
                                             "Contador: 3")));

    // A non-zero Codigo shows one dialog naming the log file and the reply's Mensagem.
    api.Sucesso(kRotaNota, "{\"Codigo\":4,\"Mensagem\":\"nota sem itens\"}");
    dmFuncoesGerais->ChamaGravaNotaPecPecaDuasTributacoes(1, 2, 1234, QStringLiteral("1"), QStringLiteral("P01"), 3);
    EXPECT_EQ(TextosDialogos(),
              QStringList{QStringLiteral("Ocorreu algum erro na inclusão da tabela da BiTributação!\r\nVeja detalhes no "
                                         "arquivo de log: ") +
                          log + QStringLiteral(" - \r\nnota sem itens")});
}

TEST_F(BitributacaoOficinaTest, ServiceOrderPartTakesTheOldestBalanceOnce)
{
    // NroLancamento goes in as 0 and comes back as 1, the seeded part's NRO_LANCAMENTO.
    TNFRequest_Bitrib_Oficina pedido = Pedido("O", 70, 1, 0);
    ChamaGravaOSPecPecaDuasTributacoes(*dmFuncoesGerais, pedido);
    EXPECT_EQ(pedido.NroLancamento, 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB"),
                          QStringLiteral("NUMERO_NOTA_FISCAL_E = 100 and NFE_CHAVE_ACESSO_E = 'K100' and "
                                         "CODFISCAL_OPERACAO_E = 1102 and NRO_LANCAMENTO = 1")),
              1);
    // The order asks for 5, but invoice 100, the oldest open line, holds 3. All 3 are taken and
    // invoice 101 stays at 10, so the draw stops at one entry line, as the logged quantity 3
    // shows.
    EXPECT_DOUBLE_EQ(Saldo(100), 0);
    EXPECT_DOUBLE_EQ(Saldo(101), 10);
    EXPECT_TRUE(Linhas(log).last().endsWith(QStringLiteral(" : QUANTIDADE POR NF ENTRADA 3")));
    // The link exists: nothing is taken again and the whole requested quantity is answered.
    EXPECT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, 5), 5);
    EXPECT_DOUBLE_EQ(Saldo(101), 10);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 1);
}

TEST_F(BitributacaoOficinaTest, FailedLinkTakesNothing)
{
    // The check makes inserting the link fail, so the call answers 0, no link row is kept and
    // invoice 100 keeps its 3.
    banco.Executa(QStringLiteral("alter table OFI_PECA_OS_MAISTRIB add constraint CK_TESTE_LIGACAO check (CONTADOR_E "
                                 "< 0);"));
    TNFRequest_Bitrib_Oficina pedido = Pedido("O", 70, 1, 1);
    EXPECT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, 2), 0);
    EXPECT_DOUBLE_EQ(Saldo(100), 3);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 0);

    // Inside the caller's transaction only this work is undone; the caller's own stays for it to commit.
    ASSERT_TRUE(dmConexao->IniciaTransacao());
    ASSERT_TRUE(dmConexao->ExecutaDML(QStringLiteral("update OFI_PECA_OS set QUANTIDADE = 6"), false));
    EXPECT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, 2), 0);
    EXPECT_TRUE(dmConexao->EmTransacao());
    ASSERT_TRUE(dmConexao->ComitaTransacao());
    EXPECT_DOUBLE_EQ(banco.Valor(QStringLiteral("select QUANTIDADE from OFI_PECA_OS")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(Saldo(100), 3);
}

TEST_F(BitributacaoOficinaTest, BudgetPartsWalkTheEntryLinesWithoutTouchingBalances)
{
    banco.Executa(QStringLiteral(
        "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, SITUACAO) values (1, 2, 7, 3, 1, 55, 2, 1);"
        "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, SITUACAO) values (1, 2, 7, 3, 2, 55, 4, 1);"));
    TNFRequest_Bitrib_Oficina pedido = Pedido("B", 40, 3, 0);
    ChamaGravaOSPecPecaDuasTributacoes(*dmFuncoesGerais, pedido);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_ORCAMENTO_MAISTRIB"),
                          QStringLiteral("NRO_LANCAMENTO = 1 and NUMERO_NOTA_FISCAL_E = 100")),
              1);
    // The same line again: already linked, the requested quantity.
    EXPECT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, 2), 2);
    pedido.NroLancamento = 2;
    EXPECT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, 4), 4);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_ORCAMENTO_MAISTRIB"),
                          QStringLiteral("NRO_LANCAMENTO = 2 and NUMERO_NOTA_FISCAL_E = 101")),
              1);
    pedido.NroLancamento = 3;
    EXPECT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, 4), 0);
    EXPECT_TRUE(Linhas(log).last().endsWith(QStringLiteral(" : QUANTIDADE POR NF ENTRADA 0")));
    EXPECT_DOUBLE_EQ(Saldo(100), 3);
    EXPECT_DOUBLE_EQ(Saldo(101), 10);
    // The budget check finds the link for document 40 and not for document 41.
    EXPECT_TRUE(dmFuncoesGerais->VerificaSeJaTemLancamentoNoOrcamento(40, 1, 55, 1, 2, 7, 3));
    EXPECT_FALSE(dmFuncoesGerais->VerificaSeJaTemLancamentoNoOrcamento(41, 1, 55, 1, 2, 7, 3));
}

TEST_F(BitributacaoOficinaTest, RemovedServiceOrderPartGivesItsQuantityBackOnce)
{
    TNFRequest_Bitrib_Oficina pedido = Pedido("O", 70, 1, 1);
    // Asking for 5 takes invoice 100's 3.
    ASSERT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, 5), 3);
    ASSERT_DOUBLE_EQ(Saldo(100), 0);

    // With dual taxation off, removal succeeds but gives nothing back and leaves the link row in
    // place.
    apl.SetBitributacao(false);
    EXPECT_TRUE(dmGeral->ExclusaoItemOS(1, 2, 7, 1, 0));
    EXPECT_DOUBLE_EQ(Saldo(100), 0);
    apl.SetBitributacao(true);

    // A deletion that fails leaves the balance as it was.
    banco.Executa(QStringLiteral(
        "create table TESTE_VINCULO (EMPRESA integer, REVENDA integer, NRO_OS integer, NRO_LANCAMENTO integer, CONTATO "
        "integer, NRO_SOLICITACAO integer, constraint FK_TESTE_VINCULO foreign key (EMPRESA, REVENDA, NRO_OS, "
        "NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO) references OFI_PECA_OS_MAISTRIB (EMPRESA, REVENDA, NRO_OS, "
        "NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO));"
        "insert into TESTE_VINCULO values (1, 2, 70, 1, 7, 1);"));
    EXPECT_FALSE(dmGeral->ExclusaoItemOS(1, 2, 7, 1, 0));
    EXPECT_DOUBLE_EQ(Saldo(100), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 1);

    // The link took 3 of the 5 requested: 3 go back, not the part's 5.
    banco.Executa(QStringLiteral("delete from TESTE_VINCULO;"));
    // Removal gives back the 3 the link took, not the part's 5, and deletes the link.
    EXPECT_TRUE(dmGeral->ExclusaoItemOS(1, 2, 7, 1, 0));
    EXPECT_DOUBLE_EQ(Saldo(100), 3);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 0);
    // A retry finds nothing left to give back.
    EXPECT_TRUE(dmGeral->ExclusaoItemOS(1, 2, 7, 1, 0));
    EXPECT_DOUBLE_EQ(Saldo(100), 3);
}

// A service-order part linked, returned and perhaps removed, as the workshop does it: each return is recorded on
// the part (QTD_DEVOLVIDA) beside the dual-taxation give-back.
struct CasoDevolucao {
    const char *nome;
    double pedida;            // the part's quantity on the order, all of it asked of the link
    QList<double> devolucoes; // the returns, in order
    bool removida;            // the part is removed after the returns
    bool semRegistro;         // the link row keeps no record of what it took, as rows written before the column
    double saldo;             // the balance of the entry line at the end
};

// Entry line 100 starts each case with a balance of 3.
const CasoDevolucao kCasosDevolucao[] = {
    {"took 3 of 5, all returned", 5, {5}, false, false, 3},
    {"took 3 of 5, 2 returned, then removed", 5, {2}, true, false, 3},
    {"took 3 of 5, returned one by one, then removed", 5, {1, 1, 1, 1, 1}, true, false, 3},
    {"took 3 of 5, removed", 5, {}, true, false, 3},
    {"took all 2 asked, 1 returned, then removed", 2, {1}, true, false, 3},
    {"took all 2 asked, both returned", 2, {2}, false, false, 3},
    {"took all 2 asked, 1 returned", 2, {1}, false, false, 2},
    // Without the record, returns give back what they are asked and the removal what is left on the order.
    {"no record, took 3 of 5, 2 returned, then removed", 5, {2}, true, true, 2 + 3},
    {"no record, took 3 of 5, all returned", 5, {5}, false, true, 5},
};

// Percorre resets the link table, invoice 100's balance to 3, and the order part's quantity and
// returned count. It then links, asking for the whole quantity and expecting at most 3, applies
// the case's returns and removal, and reports the balance.
class DevolucaoOficinaTest : public BitributacaoOficinaTest {
protected:
    double Percorre(const CasoDevolucao &c)
    {
        banco.Executa(QStringLiteral("delete from OFI_PECA_OS_MAISTRIB;"
                                     "update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 3 where NUMERO_NOTA_FISCAL = "
                                     "100;update OFI_PECA_OS set QUANTIDADE = %1, QTD_DEVOLVIDA = null;")
                          .arg(c.pedida));
        TNFRequest_Bitrib_Oficina pedido = Pedido("O", 70, 1, 1);
        // For example, asking for 5 takes 3 and asking for 2 takes 2.
        EXPECT_DOUBLE_EQ(GravaOficinaMaisTrib(*dmFuncoesGerais, pedido, 55, c.pedida), std::min(c.pedida, 3.0));
        EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 1);
        // Nulling QTDE_UTILIZADA makes the row look like one written before the column existed;
        // ComRegistro skips this where the column was dropped.
        if (c.semRegistro && ComRegistro())
            banco.Executa(QStringLiteral("update OFI_PECA_OS_MAISTRIB set QTDE_UTILIZADA = null;"));
        for (double q : c.devolucoes) {
            EXPECT_TRUE(dmGeral->DevolveItemOS(1, 2, 7, 1, 1, q));
            // Each return is added to QTD_DEVOLVIDA only after DevolveItemOS, so each call sees
            // only the earlier returns.
            banco.Executa(
                QStringLiteral("update OFI_PECA_OS set QTD_DEVOLVIDA = coalesce(QTD_DEVOLVIDA, 0) + %1;").arg(q));
        }
        // Without the record, 5 asked: the link takes 3 (balance 0), a return of 2 gives 2 back
        // (balance 2), and removal gives back the 5 − 2 = 3 still on the order, ending at 5. With
        // the record, the same steps end at 3.
        if (c.removida) {
            EXPECT_TRUE(dmGeral->ExclusaoItemOS(1, 2, 7, 1, 0));
            EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 0);
        }
        return Saldo(100);
    }

    // Asks the database catalogue whether the link table has QTDE_UTILIZADA.
    bool ComRegistro()
    {
        return banco.Conta(QStringLiteral("RDB$RELATION_FIELDS"),
                           QStringLiteral("RDB$RELATION_NAME = 'OFI_PECA_OS_MAISTRIB' and RDB$FIELD_NAME = "
                                          "'QTDE_UTILIZADA'")) == 1;
    }
};

TEST_F(DevolucaoOficinaTest, ReturnsAndRemovalGiveBackAtMostWhatTheLinkTook)
{
    for (const auto &c : kCasosDevolucao)
        EXPECT_DOUBLE_EQ(Percorre(c), c.saldo) << c.nome;
    // No case ever draws on invoice 101.
    EXPECT_DOUBLE_EQ(Saldo(101), 10);
}

// A database made before the link kept what it took: the program links, returns and removes without naming the
// column, every link behaving as one that keeps no record, and asks the catalogue once.
class DevolucaoOficinaBancoAnteriorTest : public DevolucaoOficinaTest {
protected:
    void SetUp() override
    {
        DevolucaoOficinaTest::SetUp();
        // Dropping the column gives the older layout; the fixture stops if the column is still
        // there.
        banco.Executa(QStringLiteral("alter table OFI_PECA_OS_MAISTRIB drop QTDE_UTILIZADA;"));
        ASSERT_FALSE(ComRegistro());
    }
};

TEST_F(DevolucaoOficinaBancoAnteriorTest, LinksReturnsAndRemovalWorkAsForRowsWithoutRecord)
{
    // Collects the commands naming RDB$RELATION_FIELDS from here on. Only the no-record cases run,
    // since the others need the column, and a single collected command across both cases means the
    // column check is made once.
    ComandosEnviados catalogo(QStringLiteral("RDB$RELATION_FIELDS"));
    for (const auto &c : kCasosDevolucao) {
        if (!c.semRegistro)
            continue;
        EXPECT_DOUBLE_EQ(Percorre(c), c.saldo) << c.nome;
    }
    EXPECT_EQ(catalogo.lista.size(), 1);
}

} // namespace
