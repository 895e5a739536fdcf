/*
 * Checks the general client's stock and pricing operations against a seeded database. These are
 * discount codes from Desconto_Individual, Ford loyalty cost for single items and for a data
 * packet, picking-list printer choice by storage location, stock movement, and closing-date
 * writes. It also covers returning a service-order part and turning requested parts into
 * service-order parts. EstoqueDescontosTest fills company 1 and branch 2 with parameters, discount
 * groups, parts, branch stock, a segment and customers, starts the modules, and gives the user an
 * 8 % limit. PecaPendenteTest adds the request and parts of contact 300 on top of that.
 */
#include "fiscal/bitributacao_metodos.h"
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDateTime>
#include <cmath>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Company 1, branch 2. Parts: 500 (public 100, group of 5 %, unit cost 10), 501 (group maximum 0.005, cost 1),
// 502/503/504 (price rules "D", "N", "A"), 505 (public 10.00, unit cost 10.00), Ford parts 600 and 601, 602 of
// another brand. The user may give 8 %.
class EstoqueDescontosTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF) values (1, 2, 'Filial', 'SP');"
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, CONSISTE_DESC_LOTE) values (1, 2, 'N');"
            "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA, PCT_DESCONTO, "
            "PCT_DESC_MONOFASICAS) values (1, 'G5', 5, 0, 0);"
            "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 'G0', 0.005);"
            "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS) values "
            "(1, 'GF', 10, 20);"
            "insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_MAXIMO) values (1, 1, 2);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, GRUPO_DESCONTO, LOTE_ECONOMICO) "
            "values (1, 500, 100, 'G5', 1);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, GRUPO_DESCONTO) values "
            "(1, 501, 10, 'G0');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, GRUPO_DESCONTO, "
            "ACRESCIMO_DESCONTO) values (1, 502, 100, 'G5', 'D');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, GRUPO_DESCONTO, "
            "ACRESCIMO_DESCONTO) values (1, 503, 100, 'G5', 'N');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, GRUPO_DESCONTO, "
            "ACRESCIMO_DESCONTO) values (1, 504, 100, 'G5', 'A');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, GRUPO_DESCONTO) values "
            "(1, 505, 10, 'G5');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_A_VISTA, MARCA, ALIQUOTA_IPI, BASE_PIS, "
            "BASE_COFINS, GRUPO_DESCONTO) values (1, 600, 100, 'FORD', 5, 0, 0, 'GF');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_A_VISTA, MARCA, ALIQUOTA_IPI, BASE_PIS, "
            "BASE_COFINS, GRUPO_DESCONTO) values (1, 601, 100, 'FORD', 5, 100, 100, 'GF');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_A_VISTA, MARCA, GRUPO_DESCONTO) values "
            "(1, 602, 100, 'VW', 'GF');"
            "insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, "
            "OPC_CALC_REPOS) values (1, 2, 10, 0.9, 0.8, 'S');"
            "insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, "
            "OPC_CALC_REPOS) values (1, 3, 0, 0.9, 0.8, 'B');"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
            "QTD_DISPONIVEL_BALCAO, LOCACAO_ZONA, LOCACAO_RUA, LOCACAO_ESTANTE, LOCACAO_PRATELEIRA, LOCACAO_NUMERO) "
            "values (1, 2, 500, 100, 1000, 7, 'B', 3, 2, 'C', 5);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) values "
            "(1, 2, 501, 10, 10);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) values "
            "(1, 2, 505, 10, 100);"
            "insert into FAT_SEGMENTO (SEGMENTO, PCTO_DESC_PERMITIDO) values (1, 2);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, PCT_DESCONTO) values (10, 'Com desconto', 2);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, PCT_DESCONTO, SEGMENTO_PADRAO) values (11, 'Segmento', 0, 1);"));
        IniciaModulos();
        // This user limit becomes the ceiling when a part's group maximum is ignored, as in the
        // 501 cases with 7 % and 9 %.
        apl.SetPct_Usuario(8);
    }
};

TEST_F(EstoqueDescontosTest, DiscountCodes)
{
    // Each row is one full Desconto_Individual call and the code it must return. The comment on
    // each row gives the rule that produces that code.
    const struct {
        int item;
        double pct, valor;
        bool permissao;
        int cliente, politica;
        const char *origem;
        int esperado;
    } casos[] = {
        {0, 1, 0, false, 0, 0, "", 4},      // no part
        {500, 3, 0, false, 0, 0, "", 0},    // accepted
        {500, 10, 0, false, 0, 0, "", 1},   // above the group's 5 %
        {501, 7, 0, false, 0, 0, "", 0},    // a group maximum of 0.005 does not count...
        {501, 9, 0, false, 0, 0, "", 2},    // ...so the user's 8 % decides
        {505, 0.1, 0, false, 0, 0, "", 3},  // 9.99 against a unit cost of 10.00
        {500, 150, 0, false, 0, 0, "", 4},  // above 100 %
        {500, 150, 0, true, 0, 0, "", 0},   // with the permission check and no price rule
        {503, 0, 0, true, 0, 0, "", 5},     // no change of price
        {502, 0, 120, true, 0, 0, "", 6},   // discounts only, net above the public price
        {502, 0, 120, true, 0, 1, "", 0},   // with a policy the reference is the given value
        {504, 3, 0, true, 0, 0, "", 7},     // increases only, net below the public price
        {500, 3, 0, true, 10, 0, "", 8},    // above the customer's 2 %
        {500, 3, 0, false, 10, 0, "", 0},   // the customer's limit needs the permission check
        {500, 3, 0, false, 11, 0, "P", 9},  // above the segment's 2 % on a parts contact
        {500, 3, 0, false, 11, 0, "V", 0},
        {500, 3, 0, true, 10, 0, "P", 8},   // 8 stays
    };
    // Streaming the inputs after each check names the failing row in the test output.
    for (const auto &c : casos)
        EXPECT_EQ(dmGeral->Desconto_Individual(c.item, c.pct, c.valor, c.permissao, c.cliente, c.politica,
                                               QString::fromLatin1(c.origem)),
                  c.esperado)
            << c.item << " " << c.pct << " " << c.valor << " " << c.permissao << " " << c.cliente;
    // The short overload has no value and no policy; with 10 % on part 500 it gives the same code
    // 1 as the full call.
    EXPECT_EQ(dmGeral->Desconto_Individual(500, 10, false, 0, QString()), 1);
}

TEST_F(EstoqueDescontosTest, EconomicLotMaximumWhenLotControlIsOn)
{
    // Turning lot checking on makes part 500 use economic lot 1's maximum of 2 %, so 3 % is
    // rejected with code 1.
    banco.Executa(QStringLiteral("update PEC_PARAMETRO set CONSISTE_DESC_LOTE = 'S';"));
    EXPECT_EQ(dmGeral->Desconto_Individual(500, 3, 0, false, 0, 0, QString()), 1);   // lot allows 2 %
    EXPECT_EQ(dmGeral->Desconto_Individual(505, 0.1, 0, false, 0, 0, QString()), 0); // no unit cost under lots
    EXPECT_EQ(dmGeral->Desconto_Individual(505, 6, 0, false, 0, 0, QString()), 1);   // no lot: the group's 5 %
}

TEST_F(EstoqueDescontosTest, FordLoyaltyCost)
{
    // Part 600 has PIS and COFINS bases of 0 and takes the group's 20 %, giving 80; part 601 has
    // bases of 100 and takes 10 %, giving 90. Each is then multiplied by the SP factor 0.8 (option
    // 'S') and by 0.9 for the 10 % loyalty, and divided by 1.05 for the 5 % IPI.
    const double monofasica = 80 * 0.8 * 0.9 / 1.05; // cash price less 20 %, SP adjustment, loyalty, IPI out
    const double comum = 90 * 0.8 * 0.9 / 1.05;
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 2, 600, 0, false), monofasica, 1e-9);
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 2, 601, 0, false), comum, 1e-9);
    // The extra 10 takes a further 10 % off the result.
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 2, 601, 10, false), comum * 0.9, 1e-9);
    // Part 602 is of another brand, so no cost is computed.
    EXPECT_DOUBLE_EQ(dmGeral->CalculaCustoFidelidade(1, 2, 602, 0, false), 0);
    // Branch 3 has option 'B' and 0 % loyalty, so only the BA factor 0.9 and the IPI divisor
    // apply.
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 3, 600, 0, false), 80 * 0.9 / 1.05, 1e-9); // "B": BA adjustment
    EXPECT_DOUBLE_EQ(dmGeral->CalculaCustoFidelidade(1, 4, 600, 0, false), 0); // no Ford parameters: all zero

    // Bulk mode reads once per company and branch.
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 2, 600, 0, true), monofasica, 1e-9);
    banco.Executa(QStringLiteral("update FOR_PARAMETRO set PERC_FIDELIDADE = 0;"));
    // With bulk mode on, branch 2's parameters are still the ones read before the update, so the
    // old 10 % loyalty is kept.
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 2, 600, 0, true), monofasica, 1e-9);
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 3, 600, 0, true), 80 * 0.9 / 1.05, 1e-9);
    // Asking for branch 3 in between forces a reread, so branch 2 now sees the loyalty of 0 and
    // only 0.8 and the IPI divisor remain.
    EXPECT_NEAR(dmGeral->CalculaCustoFidelidade(1, 2, 600, 0, true), 80 * 0.8 / 1.05, 1e-9);
}

TEST_F(EstoqueDescontosTest, LoyaltyCostColumnsOfADataset)
{
    TClientDataSet ds;
    QVector<TFieldDef> campos{{QStringLiteral("ITEM_ESTOQUE"), TFieldType::ftInteger, 0}};
    // The dataset has the item column plus eleven float columns: the five cost columns, the price
    // columns and the five discount percentages.
    for (const char *c : {"VAL_UNITARIO", "CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO",
                          "DESCONTO_1", "DESCONTO_2", "DESCONTO_3", "DESCONTO_4", "DESCONTO_5"})
        campos.append({QString::fromLatin1(c), TFieldType::ftFloat, 0});
    ds.DefineCampos(campos);
    ds.CreateDataSet();
    for (int item : {600, 602}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->SetAsInteger(item);
        // -1 is a value the computation must overwrite, so a stale value cannot pass.
        ds.FieldByName(QStringLiteral("VAL_UNITARIO"))->SetAsFloat(-1);
        for (int i = 1; i <= 5; ++i)
            ds.FieldByName(QStringLiteral("DESCONTO_%1").arg(i))->SetAsFloat(i * 10);
        ds.Post();
    }
    // The computation works on the packed data, so the result is loaded into a fresh dataset to
    // read it.
    TPacoteDados pacote = ds.Data();
    apl.SetMarca(QStringLiteral("FORD"));
    dmGeral->CalculaCustoFidelidadeDataset(pacote);
    TClientDataSet resultado;
    resultado.SetData(pacote);
    resultado.First();
    const double base = 80 * 0.8 * 0.9 / 1.05;
    // Expected values are rounded to cents, e.g. base ≈ 54.857 becomes 54.86.
    const auto centavos = [](double v) { return std::round(v * 100) / 100; };
    EXPECT_DOUBLE_EQ(resultado.FieldByName(QStringLiteral("VAL_UNITARIO"))->AsFloat(), centavos(base));
    const char *colunas[] = {"CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(resultado.FieldByName(QString::fromLatin1(colunas[i]))->AsFloat(),
                         centavos(base * (1 - (i + 1) * 0.1)))
            << colunas[i];
    resultado.Next();
    // The VW row gets zeros in both the unit value and the derived columns.
    EXPECT_DOUBLE_EQ(resultado.FieldByName(QStringLiteral("VAL_UNITARIO"))->AsFloat(), 0); // another brand
    EXPECT_DOUBLE_EQ(resultado.FieldByName(QStringLiteral("LUCRO"))->AsFloat(), 0);
}

TEST_F(EstoqueDescontosTest, PickingListPrinterByLocation)
{
    // Part 500 sits at zone B, street 3, shelf unit 2, shelf C, number 5. Configurations 1 and 2
    // both contain it; configuration 3's street range 4–9 leaves it out.
    banco.Executa(QStringLiteral(
        "insert into PEC_CONFIG_IMP (EMPRESA, REVENDA, CONFIGURACAO, IMPRESSORA, ZONA_INI, ZONA_FIM, PRATELEIRA_INI, "
        "PRATELEIRA_FIM, RUA_INI, RUA_FIM, NUMERO_INI, NUMERO_FIM, ESTANTE_INI, ESTANTE_FIM) values "
        "(1, 2, 1, 11, 'A', 'C', 'A', 'D', 1, 5, 1, 9, 1, 3);"
        "insert into PEC_CONFIG_IMP (EMPRESA, REVENDA, CONFIGURACAO, IMPRESSORA, ZONA_INI, ZONA_FIM, PRATELEIRA_INI, "
        "PRATELEIRA_FIM, RUA_INI, RUA_FIM, NUMERO_INI, NUMERO_FIM, ESTANTE_INI, ESTANTE_FIM) values "
        "(1, 2, 2, 12, 'B', 'B', 'C', 'C', 3, 3, 5, 5, 2, 2);"
        "insert into PEC_CONFIG_IMP (EMPRESA, REVENDA, CONFIGURACAO, IMPRESSORA, ZONA_INI, ZONA_FIM, PRATELEIRA_INI, "
        "PRATELEIRA_FIM, RUA_INI, RUA_FIM, NUMERO_INI, NUMERO_FIM, ESTANTE_INI, ESTANTE_FIM) values "
        "(1, 2, 3, 13, 'B', 'B', 'C', 'C', 4, 9, 5, 5, 2, 2);"));
    const struct {
        int impressoraUsuario, item, esperado;
    } casos[] = {
        {-1, 500, 12}, // the later matching range wins
        {11, 500, 11}, // unless a matching range is the user's printer
        {-1, 999, -1}, // no location: the user's printer
        {4, 501, 4},   // a location that no range holds
    };
    // The user's printer is state held by apl, so each case sets it before asking.
    for (const auto &c : casos) {
        apl.SetImpressoraUsuarioRomaneio(c.impressoraUsuario);
        EXPECT_EQ(dmGeral->ImpressoraRomaneio(c.item), c.esperado) << c.impressoraUsuario << "/" << c.item;
    }
}

TEST_F(EstoqueDescontosTest, StockMovementThroughThePartsLibrary)
{
    // A delta of 0 only reads the counter stock of 7; the next call's -2 leaves 5, which the final
    // query finds stored.
    EXPECT_DOUBLE_EQ(dmGeral->MovimentaItem(1, 2, 500, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0), 7);
    EXPECT_DOUBLE_EQ(dmGeral->MovimentaItem(1, 2, 500, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), -2), 5);
    // The workshop quoted quantity was never seeded, so it reads as 0.
    EXPECT_DOUBLE_EQ(dmGeral->MovimentaItem(1, 2, 500, QStringLiteral("ORCADA"), QStringLiteral("OFICINA"), 0), 0);
    // A part without branch stock answers -1.
    EXPECT_DOUBLE_EQ(dmGeral->MovimentaItem(1, 2, 999, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0), -1);
    // A column name with extra text answers -1, and the stored counter stock stays at 5.
    EXPECT_DOUBLE_EQ(
        dmGeral->MovimentaItem(1, 2, 500, QStringLiteral("DISPONIVEL = 0, VAL_ESTOQUE"), QStringLiteral("BALCAO"), 1),
        -1);
    EXPECT_EQ(banco.Valor(QStringLiteral("select QTD_DISPONIVEL_BALCAO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 500"))
                  .toDouble(),
              5);
}

TEST_F(EstoqueDescontosTest, ClosingEntryDateSurvivesTheTextRoundTrip)
{
    const QDateTime quando(QDate(2025, 2, 28), QTime(14, 30, 15));
    // The closing date must be stored with its seconds intact; false clears it to null, and an
    // unknown part gives false.
    EXPECT_TRUE(dmGeral->LancaEncerramentoItem(1, 2, 500, ToDateTime(quando), true));
    EXPECT_EQ(banco.Valor(QStringLiteral("select DTA_ENCERRAMENTO_MOVTO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 500"))
                  .toDateTime(),
              quando);
    EXPECT_TRUE(dmGeral->LancaEncerramentoItem(1, 2, 500, ToDateTime(quando), false));
    EXPECT_TRUE(banco.Valor(QStringLiteral("select DTA_ENCERRAMENTO_MOVTO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 500"))
                    .isNull());
    EXPECT_FALSE(dmGeral->LancaEncerramentoItem(1, 2, 999, ToDateTime(quando), true));
}

TEST_F(EstoqueDescontosTest, ServiceOrderPartGivenBackOnlyUnderDualTaxation)
{
    apl.SetBitributacao(false);
    // Without dual taxation the call still answers true; with it and no reference there is nothing
    // to add, and it is also true.
    EXPECT_TRUE(dmGeral->DevolveItemOS(1, 2, 300, 1, 1, 2));
    apl.SetBitributacao(true);
    EXPECT_TRUE(dmGeral->DevolveItemOS(1, 2, 300, 1, 1, 2)); // no reference: nothing to add
    // The dual-taxation client reaches the same operation.
    EXPECT_TRUE(TBitributacaoMetodos().DevolveItemOS(1, 2, 300, 1, 1, 2));
}

// Requested parts of contact 300: entry 1 (part 500, kit 0, 1.5 units) and entry 2 (part 999 without branch stock).
class PecaPendenteTest : public EstoqueDescontosTest {
protected:
    // Entry 1 has kit 0, a percent discount and no INDTOT; entry 2 has part 999, which has no
    // branch stock.
    void SetUp() override
    {
        EstoqueDescontosTest::SetUp();
        banco.Executa(QStringLiteral(
            "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO) values "
            "(1, 2, 300, 1, 'MEC');"
            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 2, 300, 8);"
            "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
            "ITEM_ESTOQUE, KIT, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_DESCONTO) values "
            "(1, 2, 300, 1, 1, 500, 0, 1.5, 2.5, 5, 50, 'P');"
            "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
            "ITEM_ESTOQUE, KIT, QUANTIDADE, VAL_UNITARIO, INDTOT) values (1, 2, 300, 1, 2, 999, 3, 1, 10, 0);"));
    }
};

TEST_F(PecaPendenteTest, RequestedPartBecomesAServiceOrderPartAndBooksTheWorkshopStock)
{
    // ASSERT stops the test here, because every later read needs the new row.
    ASSERT_TRUE(dmGeral->GravaPecaPendenteOS(1, 2, 300, 1, 1, 4000));
    ASSERT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS")), 1);
    const auto campo = [this](const char *c) {
        return banco.Valor(QStringLiteral("select %1 from OFI_PECA_OS where NRO_LANCAMENTO_SOL = 1").arg(c));
    };
    // The request's kit 0 is stored as null on the service-order part.
    EXPECT_TRUE(campo("KIT").isNull());
    EXPECT_EQ(campo("QUANTIDADE").toDouble(), 1.5);
    EXPECT_EQ(campo("VAL_UNITARIO").toDouble(), 50);
    EXPECT_EQ(campo("NRO_OS").toInt(), 4000);
    EXPECT_EQ(campo("VENDEDOR").toInt(), 8);
    EXPECT_EQ(campo("TIPO_SERVICO").toString().trimmed(), QStringLiteral("MEC"));
    // INDTOT is absent on the request but is written as 1.
    EXPECT_EQ(campo("INDTOT").toInt(), 1);
    EXPECT_EQ(campo("SITUACAO").toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(campo("NRO_LANCAMENTO").toInt(), 1);
    // The 1.5 requested units are booked as the workshop's quoted stock of part 500.
    EXPECT_EQ(banco.Valor(QStringLiteral("select QTD_ORCADA_OFICINA from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 500"))
                  .toDouble(),
              1.5);
}

TEST_F(PecaPendenteTest, FailedMovementLeavesNoRowAndAMissingRequestAnswersFalse)
{
    // Entry 2's stock movement fails, so nothing is written; entry 9 does not exist, which also
    // gives false.
    EXPECT_FALSE(dmGeral->GravaPecaPendenteOS(1, 2, 300, 1, 2, 4000));
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS")), 0);
    EXPECT_FALSE(dmGeral->GravaPecaPendenteOS(1, 2, 300, 1, 9, 4000));
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS")), 0);
    // The connection is usable afterwards: the next part goes in.
    EXPECT_TRUE(dmGeral->GravaPecaPendenteOS(1, 2, 300, 1, 1, 4000));
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS")), 1);
}

} // namespace
