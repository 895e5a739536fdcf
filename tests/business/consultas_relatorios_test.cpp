/*
 * Checks report look-ups of the reports module that fill or build client datasets: tax burden per
 * part, vehicle and service, vehicle stock, cheque and title returns, payments with their extra
 * values, extras of issued payment titles, contact history and salesperson user codes. A fixture
 * seeds receivables, vehicles, tax rates, services and contacts. Helpers build a receivables list
 * shaped as the report screens pass it, append titles and read one field of one title back. Most
 * look-ups update that list in place; BuscaLancamentosEfetuados hands back a new dataset that the
 * test then owns.
 */
#include "data/dm_relatorios_kestor.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;

namespace {

// The row of a receivables list as the report screens send it to the per-title look-ups.
std::unique_ptr<TClientDataSet> ListaTitulos()
{
    // Key and text columns come first, then thirteen float columns that the look-ups fill.
    auto cds = std::make_unique<TClientDataSet>();
    QVector<TFieldDef> defs = {{QStringLiteral("REVENDA"), TFieldType::ftInteger, 0},
                               {QStringLiteral("TITULO"), TFieldType::ftInteger, 0},
                               {QStringLiteral("DUPLICATA"), TFieldType::ftString, 10},
                               {QStringLiteral("CLIENTE"), TFieldType::ftInteger, 0},
                               {QStringLiteral("TIPO"), TFieldType::ftString, 2},
                               {QStringLiteral("STATUS"), TFieldType::ftString, 2},
                               {QStringLiteral("ENVIADO"), TFieldType::ftInteger, 0},
                               {QStringLiteral("OPERACAO"), TFieldType::ftInteger, 0}};
    for (const char *f : {"VAL_DESCONTO", "VAL_JUROS_MORA", "DEVOLUCAO_CH", "DEVOLUCAO", "PAGAMENTO", "VAL_PAGO",
                          "MULTA", "DESCONTO", "ACRESCIMO", "FLOOR_PLAN", "HOLD_BACK", "CONTRIBUICAO", "BONUS"})
        defs.append({QString::fromLatin1(f), TFieldType::ftFloat, 0});
    cds->DefineCampos(defs);
    cds->CreateDataSet();
    return cds;
}

// Appends a title of branch 2, customer 50, with VAL_DESCONTO 3, late interest 4.5 and PAGAMENTO
// -1. The -1 shows whether a look-up overwrote the payment; enviado and operacao default to 0.
void Titulo(TClientDataSet &cds, int titulo, const QString &duplicata, const QString &tipo, const QString &status,
            int enviado = 0, int operacao = 0)
{
    cds.Append();
    cds.FieldByName(QStringLiteral("REVENDA"))->SetValue(2);
    cds.FieldByName(QStringLiteral("TITULO"))->SetValue(titulo);
    cds.FieldByName(QStringLiteral("DUPLICATA"))->SetValue(duplicata);
    cds.FieldByName(QStringLiteral("CLIENTE"))->SetValue(50);
    cds.FieldByName(QStringLiteral("TIPO"))->SetValue(tipo);
    cds.FieldByName(QStringLiteral("STATUS"))->SetValue(status);
    cds.FieldByName(QStringLiteral("ENVIADO"))->SetValue(enviado);
    cds.FieldByName(QStringLiteral("OPERACAO"))->SetValue(operacao);
    cds.FieldByName(QStringLiteral("VAL_DESCONTO"))->SetValue(3.0);
    cds.FieldByName(QStringLiteral("VAL_JUROS_MORA"))->SetValue(4.5);
    cds.FieldByName(QStringLiteral("PAGAMENTO"))->SetValue(-1.0);
    cds.Post();
}

// Moves to the title and returns one field as a float. A failed Locate is reported with the title
// number, and the read then comes from whatever row is current.
double Valor(TClientDataSet &cds, int titulo, const char *campo)
{
    EXPECT_TRUE(cds.Locate(QStringLiteral("TITULO"), {titulo})) << titulo;
    return cds.FieldByName(QString::fromLatin1(campo))->AsFloat();
}

class OutrasConsultas : public teste::AmbienteModulos {
protected:
    // Title 100 (CH) has cheque returns 40 and 15, title 101 has 7, and a company 9 copy of title
    // 100 has 1000 that must never count. Title 200, duplicate A'1, has returns 30 and 12. Title
    // 100 pays 100 with surcharge 5, fine 2, discount 1, bonus 10, floor plan 20, hold back 30 and
    // contribution 40. Title 300 pays 200 with bonus 8, and title 400 pays 999. V1 came on the
    // operation 77 entry invoice with extras 11 to 14.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            // Titles of customer 50 at company 1, branch 2, and a look-alike of company 9.
            "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, DEVOLUCAO, "
            "VAL_DEVOLUCAO, DTA_DEVOLUCAO) values (1, 2, 100, '01', 50, 'CH', 1, 40, '2024-03-10');"
            "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, DEVOLUCAO, "
            "VAL_DEVOLUCAO, DTA_DEVOLUCAO) values (1, 2, 100, '01', 50, 'CH', 2, 15, '2024-05-01');"
            "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, DEVOLUCAO, "
            "VAL_DEVOLUCAO, DTA_DEVOLUCAO) values (1, 2, 101, '01', 50, 'CH', 1, 7, '2024-03-10');"
            "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, DEVOLUCAO, "
            "VAL_DEVOLUCAO, DTA_DEVOLUCAO) values (9, 2, 100, '01', 50, 'CH', 1, 1000, '2024-03-10');"
            "insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, DEVOLUCAO, VAL_DEVOLUCAO, "
            "DTA_DEVOLUCAO) values (1, 2, 200, 'A''1', 50, 'DP', 1, 30, '2024-03-10');"
            "insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, DEVOLUCAO, VAL_DEVOLUCAO, "
            "DTA_DEVOLUCAO) values (1, 2, 200, 'A''1', 50, 'DP', 2, 12, '2024-06-10');"
            "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAMENTO, "
            "VAL_PAGAMENTO, VAL_ACRESCIMO, VAL_MULTA, VAL_DESCONTO, VAL_BONUS, VAL_FLOOR_PLAN, VAL_HOLD_BACK, "
            "VAL_CONTRIBUICAO, DTA_PAGAMENTO) values (1, 2, 100, '01', 50, 'CH', 1, 100, 5, 2, 1, 10, 20, 30, 40, "
            "'2024-03-10');"
            "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAMENTO, "
            "VAL_PAGAMENTO, VAL_ACRESCIMO, VAL_MULTA, VAL_DESCONTO, VAL_BONUS, DTA_PAGAMENTO) values (1, 2, 300, "
            "'01', 50, 'DP', 1, 200, 0, 0, 0, 8, '2024-03-11');"
            "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAMENTO, "
            "VAL_PAGAMENTO, VAL_ACRESCIMO, VAL_MULTA, VAL_DESCONTO, DTA_PAGAMENTO) values (1, 2, 400, '01', 50, 'CP', "
            "1, 999, 0, 0, 0, '2024-03-11');"
            // The vehicle bought by the inbound invoice of operation 77.
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, OPERACAO) values (1, 2, 5000, '1', 'E21', 1, 77);"
            "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, SITUACAO, POSICAO_FISCAL, PCT_PIS_IMPORTA, "
            "EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, "
            "TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA, VAL_FLOOR_PLAN, VAL_HOLDBACK, VAL_CONTRIBUICAO, VAL_BONUS) "
            "values (1, 'V1', '9BWZZZ377VT004251', 'M1', 1, '87032310', 1.5, 1, 2, 5000, '1', 'E21', 1, 11, 12, 13, "
            "14);"
            "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, SITUACAO, POSICAO_FISCAL) values (1, 'V2', "
            "'9BWZZZ377VT004252', 'M1', 5, '87032310');"
            "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, PRECO_PUBLICO) values (1, 'M1', 'Onix', 80000);"
            // Tax burden: one part with a price, one without, a vehicle table and a service table.
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, POSICAO_FISCAL, "
            "PRECO_PUBLICO_ATUAL, PCT_PIS_IMPORTA) values (1, 1, 'P-1', 'Pastilha', '87089990', 100, 0);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, POSICAO_FISCAL, "
            "PRECO_PUBLICO_ATUAL) values (1, 2, 'P-2', 'Sem preço', '87089990', 0);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, POSICAO_FISCAL, "
            "PRECO_PUBLICO_ATUAL) values (9, 1, 'X-1', 'Outra empresa', '87089990', 50);"
            "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_ALIQ_NACIONAL, PCT_ALIQ_IMPORTA, "
            "PCT_ALIQ_ESTADUAL, PCT_ALIQ_MUNICIPAL) values ('SP', 0, '87089990', 10, 20, 5, 0);"
            "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_ALIQ_NACIONAL, PCT_ALIQ_IMPORTA, "
            "PCT_ALIQ_ESTADUAL, PCT_ALIQ_MUNICIPAL) values ('SP', 0, '87032310', 13.45, 0, 18, 0);"
            "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_ALIQ_NACIONAL, PCT_ALIQ_IMPORTA, "
            "PCT_ALIQ_ESTADUAL, PCT_ALIQ_MUNICIPAL) values ('SP', 1, '10101110', 15, 0, 0, 2);"
            "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, CATEGORIA_SERVICO, VAL_SERVICO_UNITARIO) values "
            "(1, 10, 20, 3, 0);"
            "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, CATEGORIA_SERVICO, VAL_SERVICO_UNITARIO) values "
            "(1, 11, 21, 3, 150);"
            "insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA) values (1, 20, 'Revisão');"
            "insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA) values (1, 21, 'Alinhamento');"
            "insert into OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, COD_NBS) values (1, 3, 101011100);"
            "insert into OFI_PARAMETRO (EMPRESA, REVENDA, POLITICA_PADRAO) values (1, 2, 'P1');"
            "insert into OFI_POLITICA_PRECO (EMPRESA, REVENDA, POLITICA_PRECO, PRC_PUBLICO) values (1, 2, 'P1', 90);"
            "insert into OFI_POLITICA_PRECO (EMPRESA, REVENDA, POLITICA_PRECO, PRC_PUBLICO) values (1, 2, 'P2', 9);"
            // Contact history of title 100 and salespeople.
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, TITULO, DUPLICATA, TIPO_DUPLICATA) values "
            "(1, 2, 600, 50, 100, '01', 'CH');"
            "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DES_PROVIDENCIA) values (1, 2, 600, "
            "1, 'Ligou');"
            "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DES_PROVIDENCIA) values (1, 2, 600, "
            "2, 'Prometeu pagar');"
            "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 2, 1, 5);"
            "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 2, 2, 9);"
            "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 3, 1, 77);");
    }

    void SetUp() override
    {
        AmbienteModulos::SetUp();
        // Keeps the module pointer for the tests; the ASSERT stops a test when the module does not
        // exist.
        rel = dmRelatoriosKestor;
        ASSERT_NE(rel, nullptr);
    }

    TdmRelatoriosKestor *rel = nullptr;
};

struct LinhaImposto {
    int sequencia;
    QString descricao;
    double preco, nacional, importa, estadual, municipal;
    QString importado;
};

// Loads the packet and indexes it on SEQUENCIA so the returned list runs in sequence order.
QList<LinhaImposto> Impostos(const TPacoteDados &pacote)
{
    TClientDataSet cds;
    cds.SetData(pacote);
    cds.SetIndexFieldNames(QStringLiteral("SEQUENCIA"));
    QList<LinhaImposto> linhas;
    const auto f = [&cds](const char *c) { return cds.FieldByName(QString::fromLatin1(c)); };
    for (cds.First(); !cds.Eof(); cds.Next())
        linhas.append({f("SEQUENCIA")->AsInteger(), f("DESCRICAO")->AsString(), f("PRECO_PUBLICO")->AsFloat(),
                       f("VAL_IMPOSTO_NACIONAL")->AsFloat(), f("VAL_IMPOSTO_IMPORTA")->AsFloat(),
                       f("VAL_IMPOSTO_ESTADUAL")->AsFloat(), f("VAL_IMPOSTO_MUNICIPAL")->AsFloat(),
                       f("EH_PROD_IMPORTADO")->AsString()});
    return linhas;
}

TEST_F(OutrasConsultas, TaxBurdenIsNumberedAcrossPartsVehiclesAndServices)
{
    // Starts non-empty to show that a successful call clears it.
    QString erro = QStringLiteral("anterior");
    const QList<LinhaImposto> todas = Impostos(rel->ValImpostoIBPT(QString(), QStringLiteral("SP"), 3, erro));
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    // There are five rows: part P-1 only, since P-2 has no price and X-1 belongs to company 9,
    // plus both vehicles and both services.
    ASSERT_EQ(todas.size(), 5);
    // Parts come first, then vehicles, then services; within a kind the database's order holds.
    struct Esperado {
        const char *descricao;
        int primeira, ultima;
        double preco, nacional, importa, estadual, municipal;
    } esperados[] = {
        {"Pastilha", 1, 1, 100, 10, 20, 5, 0},
        {"Onix", 2, 3, 80000, 10760, 0, 14400, 0},  // two vehicles of the same model
        {"Revisão", 4, 5, 90, 13.5, 0, 0, 1.8},     // no unit value: the default price policy's price
        {"Alinhamento", 4, 5, 150, 22.5, 0, 0, 3},
    };
    QList<int> sequencias;
    for (const LinhaImposto &l : todas) {
        sequencias << l.sequencia;
        const Esperado *e = nullptr;
        for (const Esperado &x : esperados)
            if (l.descricao == QString::fromUtf8(x.descricao))
                e = &x;
        ASSERT_NE(e, nullptr) << l.descricao.toStdString();
        EXPECT_GE(l.sequencia, e->primeira) << e->descricao;
        EXPECT_LE(l.sequencia, e->ultima) << e->descricao;
        EXPECT_DOUBLE_EQ(l.preco, e->preco) << e->descricao;
        EXPECT_NEAR(l.nacional, e->nacional, 1e-9) << e->descricao;
        EXPECT_NEAR(l.importa, e->importa, 1e-9) << e->descricao;
        EXPECT_NEAR(l.estadual, e->estadual, 1e-9) << e->descricao;
        EXPECT_NEAR(l.municipal, e->municipal, 1e-9) << e->descricao;
    }
    std::sort(sequencias.begin(), sequencias.end());
    // Sequences run from 1 to 5 with no gap or repeat across the three kinds.
    EXPECT_EQ(sequencias, QList<int>({1, 2, 3, 4, 5}));
    QStringList importados;
    for (const LinhaImposto &l : todas)
        importados << l.importado;
    // Only V1 has an import PIS rate, so exactly one row is flagged S.
    EXPECT_EQ(importados.count(QStringLiteral("S")), 1); // the vehicle with an import PIS rate

    // Vehicles only, numbered from 1, filtered by situation.
    const QList<LinhaImposto> veiculos = Impostos(rel->ValImpostoIBPT(QStringLiteral("1"), QStringLiteral("SP"), 1, erro));
    ASSERT_EQ(veiculos.size(), 1);
    EXPECT_EQ(veiculos[0].sequencia, 1);
    EXPECT_EQ(veiculos[0].importado, QStringLiteral("S"));
    // Kind 2 returns two rows, and a state with no rate rows returns none.
    EXPECT_EQ(Impostos(rel->ValImpostoIBPT(QString(), QStringLiteral("SP"), 2, erro)).size(), 2);
    EXPECT_TRUE(Impostos(rel->ValImpostoIBPT(QString(), QStringLiteral("RJ"), 3, erro)).isEmpty());
}

TEST_F(OutrasConsultas, TaxBurdenRefusesASituationListThatIsNotALiteralList)
{
    // Each malformed list gives an empty result and an erro that starts with the invalid-list
    // text.
    for (const char *lista : {"1) or (1=1", "'A'B'", "1,,2", "SITUACAO"}) {
        QString erro;
        EXPECT_TRUE(Impostos(rel->ValImpostoIBPT(QString::fromLatin1(lista), QStringLiteral("SP"), 1, erro)).isEmpty());
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Lista de situações do veículo inválida"))) << erro.toStdString();
    }
    QString erro;
    // '1, 5' selects both vehicles, situations 1 and 5, with no error.
    EXPECT_EQ(Impostos(rel->ValImpostoIBPT(QStringLiteral("1, 5"), QStringLiteral("SP"), 1, erro)).size(), 2);
    EXPECT_TRUE(erro.isEmpty());
    // A quoted code with a doubled quote passes the list check and simply matches nothing.
    EXPECT_TRUE(Impostos(rel->ValImpostoIBPT(QStringLiteral("'O''K'"), QStringLiteral("SP"), 1, erro)).isEmpty());
    EXPECT_FALSE(erro.contains(QStringLiteral("inválida"))); // a well-formed code list reaches the database
}

TEST_F(OutrasConsultas, VehicleStockKeepsTheFirstRowOfAVehicleAndReportsErrors)
{
    // Each vehicle comes twice: as itself with ORDEM 1 and as REPETIDO with ORDEM 2. Ordering on
    // ORDEM puts every real row before its copy, and only the first row of a vehicle is kept, so 2
    // rows remain.
    const QString comando = QStringLiteral(
        "select EMPRESA, 2 REVENDA, CHASSI, VEICULO, MODELO, 1 ORDEM from VEI_VEICULO union all select EMPRESA, 2, "
        "CHASSI, 'REPETIDO', MODELO, 2 from VEI_VEICULO order by 6, 3");
    QString erro;
    TClientDataSet cds;
    cds.SetData(rel->EstoqueGerencialVei(comando, QString(), erro));
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    ASSERT_EQ(cds.RecordCount(), 2);
    for (cds.First(); !cds.Eof(); cds.Next())
        EXPECT_NE(cds.FieldByName(QStringLiteral("VEICULO"))->AsString(), QStringLiteral("REPETIDO"));
    // Without a second argument there is no TABELA_RETORNO column. PLACA is present although the
    // query does not select it, and it is null.
    EXPECT_EQ(cds.FindField(QStringLiteral("TABELA_RETORNO")), nullptr);
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("PLACA"))->IsNull());

    // Passing 'BANCO' adds the TABELA_RETORNO column.
    cds.SetData(rel->EstoqueGerencialVei(comando, QStringLiteral("BANCO"), erro));
    EXPECT_NE(cds.FindField(QStringLiteral("TABELA_RETORNO")), nullptr);

    // A failing query fills erro and yields an empty result instead of throwing.
    cds.SetData(rel->EstoqueGerencialVei(QStringLiteral("select * from TABELA_QUE_NAO_EXISTE"), QString(), erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(cds.RecordCount(), 0);
}

TEST_F(OutrasConsultas, ReturnsOfChequesAndTitlesFollowTheDateRange)
{
    // March keeps the 2024-03-10 returns: 40, 7 and 30. An impossible end date such as 31/02 drops
    // the range, as empty dates do, so everything counts: 55, 7 and 42. April to June keeps 15,
    // nothing for 101, and 12. The company 9 return of 1000 never enters.
    struct Caso {
        const char *inicio;
        const char *fim;
        double cheque100, cheque101, devolucao200;
    } casos[] = {
        {"01/03/2024", "31/03/2024", 40, 7, 30},
        {"01/03/2024", "31/02/2024", 55, 7, 42}, // one invalid date: no range at all
        {"", "", 55, 7, 42},
        {"01/04/2024", "30/06/2024", 15, 0, 12},
    };
    for (const Caso &c : casos) {
        // A fresh list per case, since the look-ups write into it.
        auto lista = ListaTitulos();
        Titulo(*lista, 100, QStringLiteral("01"), QStringLiteral("CH"), QStringLiteral("LP"));
        Titulo(*lista, 101, QStringLiteral("01"), QStringLiteral("CH"), QStringLiteral("AB"));
        // The duplicate holds a quote and must still match the stored A'1.
        Titulo(*lista, 200, QStringLiteral("A'1"), QStringLiteral("DP"), QStringLiteral("AB"));
        // Cheque returns are gathered first; the returns look-up then recomputes DEVOLUCAO from
        // FIN_DEVOLUCAO.
        rel->BuscaDevolucoesCheques(*lista, QString::fromLatin1(c.inicio), QString::fromLatin1(c.fim));
        rel->BuscaDevolucoesEfetuados(*lista, QString::fromLatin1(c.inicio), QString::fromLatin1(c.fim));
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "DEVOLUCAO_CH"), c.cheque100) << c.fim;
        EXPECT_DOUBLE_EQ(Valor(*lista, 101, "DEVOLUCAO_CH"), c.cheque101) << c.fim;
        EXPECT_DOUBLE_EQ(Valor(*lista, 200, "DEVOLUCAO"), c.devolucao200) << c.fim;
        // Returns of title 100 come from the returned cheques, then are summed again from FIN_DEVOLUCAO (none).
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "DEVOLUCAO"), 0) << c.fim;
        // The look-ups only write values and never add or remove rows.
        EXPECT_EQ(lista->RecordCount(), 3);
    }
    auto lista = ListaTitulos();
    Titulo(*lista, 100, QStringLiteral("01"), QStringLiteral("CH"), QStringLiteral("LP"));
    rel->BuscaDevolucoesCheques(*lista, QString(), QString());
    EXPECT_DOUBLE_EQ(Valor(*lista, 100, "DEVOLUCAO"), 55); // a paid cheque counts its returns as returned
}

TEST_F(OutrasConsultas, PaymentsWithBonusAndChequeReturns)
{
    // Title 100 starts at 100 + 5 + 2 - 1 = 106. With bonus it is 106 - 10 = 96, and with floor
    // plan, hold back and contribution 106 + 20 + 30 + 40 = 196. Title 300 is 200, or 200 - 8 =
    // 192 with bonus, and has no floor plan values.
    struct Caso {
        bool bonus, floorPlan, holdBack, contribuicao;
        double pagamento100, pagamento300;
    } casos[] = {
        // payment + surcharge + fine - discount, less the cheque's own returns (55) for title 100
        {false, false, false, false, 106 - 55, 200},
        {true, false, false, false, 96 - 55, 192},
        {false, true, true, true, 196 - 55, 200},
    };
    for (const Caso &c : casos) {
        // Released to a raw pointer because the call can replace it; the guard created afterwards
        // owns whichever pointer remains.
        TClientDataSet *lista = ListaTitulos().release();
        Titulo(*lista, 100, QStringLiteral("01"), QStringLiteral("CH"), QStringLiteral("AB"));
        Titulo(*lista, 300, QStringLiteral("01"), QStringLiteral("DP"), QStringLiteral("AB"));
        Titulo(*lista, 400, QStringLiteral("01"), QStringLiteral("CP"), QStringLiteral("EM"), 1);
        // Must run first: the 55 taken off title 100 comes from these cheque returns.
        rel->BuscaDevolucoesCheques(*lista, QString(), QString());
        TClientDataSet *antes = lista;
        rel->BuscaLancamentosEfetuados(lista, c.bonus, c.floorPlan, c.holdBack, c.contribuicao, QString(), QString());
        std::unique_ptr<TClientDataSet> guarda(lista);
        // The call hands back a different dataset in lista.
        EXPECT_NE(lista, antes);
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "PAGAMENTO"), c.pagamento100);
        EXPECT_DOUBLE_EQ(Valor(*lista, 300, "PAGAMENTO"), c.pagamento300);
        // VAL_PAGO holds the bare payment 100, and DESCONTO takes the payment's discount 1.
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "VAL_PAGO"), 100);
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "BONUS"), 10);
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "FLOOR_PLAN"), 20);
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "ACRESCIMO"), 5);
        EXPECT_DOUBLE_EQ(Valor(*lista, 100, "DESCONTO"), 1);
        // An issued payment title already sent keeps its values.
        EXPECT_DOUBLE_EQ(Valor(*lista, 400, "PAGAMENTO"), -1);
        EXPECT_DOUBLE_EQ(Valor(*lista, 400, "VAL_PAGO"), 0);
    }
}

TEST_F(OutrasConsultas, PaymentsKeepTheCallersListWhenALookUpFails)
{
    // A list lacking TITULO and the value columns makes the look-up throw.
    auto *lista = new TClientDataSet;
    lista->DefineCampos({{QStringLiteral("REVENDA"), TFieldType::ftInteger, 0},
                         {QStringLiteral("TIPO"), TFieldType::ftString, 2},
                         {QStringLiteral("STATUS"), TFieldType::ftString, 2},
                         {QStringLiteral("ENVIADO"), TFieldType::ftInteger, 0}});
    lista->CreateDataSet();
    lista->Append();
    lista->Fields(0)->SetValue(2);
    lista->Fields(1)->SetValue(QStringLiteral("DP"));
    lista->Post();
    TClientDataSet *antes = lista;
    EXPECT_ANY_THROW(rel->BuscaLancamentosEfetuados(lista, true, false, false, false, QString(), QString()));
    // Created after the throw so that it owns whatever lista points to.
    std::unique_ptr<TClientDataSet> guarda(lista);
    // On failure the caller keeps the same dataset with its row and values intact.
    EXPECT_EQ(lista, antes);
    EXPECT_EQ(lista->RecordCount(), 1);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("DP"));
}

TEST_F(OutrasConsultas, ExtrasOfIssuedPaymentTitlesComeFromTheVehicle)
{
    // Only title 400, issued (EM) and of operation 77, matches V1 and takes floor plan 11, hold
    // back 12, contribution 13 and bonus 14. Its DESCONTO becomes VAL_DESCONTO 3 plus bonus 14 =
    // 17, and ACRESCIMO its late interest 4.5. Open title 401 and title 402 of operation 78, which
    // has no vehicle, stay at 0.
    auto lista = ListaTitulos();
    Titulo(*lista, 400, QStringLiteral("01"), QStringLiteral("CP"), QStringLiteral("EM"), 0, 77);
    Titulo(*lista, 401, QStringLiteral("01"), QStringLiteral("CP"), QStringLiteral("AB"), 0, 77);
    Titulo(*lista, 402, QStringLiteral("01"), QStringLiteral("CP"), QStringLiteral("EM"), 0, 78);
    rel->BuscaValoresAdicionais(*lista);
    EXPECT_DOUBLE_EQ(Valor(*lista, 400, "FLOOR_PLAN"), 11);
    EXPECT_DOUBLE_EQ(Valor(*lista, 400, "HOLD_BACK"), 12);
    EXPECT_DOUBLE_EQ(Valor(*lista, 400, "CONTRIBUICAO"), 13);
    EXPECT_DOUBLE_EQ(Valor(*lista, 400, "BONUS"), 14);
    EXPECT_DOUBLE_EQ(Valor(*lista, 400, "DESCONTO"), 3 + 14);
    EXPECT_DOUBLE_EQ(Valor(*lista, 400, "ACRESCIMO"), 4.5);
    for (int titulo : {401, 402}) {
        EXPECT_DOUBLE_EQ(Valor(*lista, titulo, "FLOOR_PLAN"), 0) << titulo;
        EXPECT_DOUBLE_EQ(Valor(*lista, titulo, "DESCONTO"), 0) << titulo;
    }
}

TEST_F(OutrasConsultas, HistoryListsEveryProvidenceOfTheTitlesContacts)
{
    auto lista = ListaTitulos();
    Titulo(*lista, 100, QStringLiteral("01"), QStringLiteral("CH"), QStringLiteral("AB"));
    Titulo(*lista, 101, QStringLiteral("01"), QStringLiteral("CH"), QStringLiteral("AB"));
    // The caller defines the history dataset with these columns, and the look-up appends one row
    // per providence.
    TClientDataSet historico;
    historico.DefineCampos({{QStringLiteral("EMPRESA"), TFieldType::ftInteger, 0},
                            {QStringLiteral("REVENDA"), TFieldType::ftInteger, 0},
                            {QStringLiteral("TITULO"), TFieldType::ftInteger, 0},
                            {QStringLiteral("DUPLICATA"), TFieldType::ftString, 10},
                            {QStringLiteral("TIPO_DUPLICATA"), TFieldType::ftString, 2},
                            {QStringLiteral("CLIENTE"), TFieldType::ftInteger, 0},
                            {QStringLiteral("CONTATO"), TFieldType::ftInteger, 0},
                            {QStringLiteral("DES_PROVIDENCIA"), TFieldType::ftString, 400}});
    historico.CreateDataSet();
    // Only title 100 has contact 600, so its two providences give two rows, each carrying company
    // 1, title 100, type CH and contact 600. The title list itself is unchanged.
    rel->BuscaHistoricoTitulos(*lista, historico);
    EXPECT_EQ(lista->RecordCount(), 2);
    ASSERT_EQ(historico.RecordCount(), 2);
    QStringList providencias;
    for (historico.First(); !historico.Eof(); historico.Next()) {
        providencias << historico.FieldByName(QStringLiteral("DES_PROVIDENCIA"))->AsString();
        EXPECT_EQ(historico.FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 1);
        EXPECT_EQ(historico.FieldByName(QStringLiteral("TITULO"))->AsInteger(), 100);
        EXPECT_EQ(historico.FieldByName(QStringLiteral("TIPO_DUPLICATA"))->AsString(), QStringLiteral("CH"));
        EXPECT_EQ(historico.FieldByName(QStringLiteral("CONTATO"))->AsInteger(), 600);
    }
    providencias.sort();
    EXPECT_EQ(providencias, QStringList({"Ligou", "Prometeu pagar"}));
}

TEST_F(OutrasConsultas, SalespeopleGiveTheirUserCodes)
{
    // Codes are comma-separated and trimmed, and each maps to its salesperson's user at the given
    // company and branch. Results are joined with ', ', and an unknown code gives empty text.
    EXPECT_EQ(rel->BuscarVendedor(QStringLiteral("1,2"), 1, 2), QStringLiteral("5, 9"));
    EXPECT_EQ(rel->BuscarVendedor(QStringLiteral(" 2 "), 1, 2), QStringLiteral("9"));
    EXPECT_EQ(rel->BuscarVendedor(QStringLiteral("1"), 1, 3), QStringLiteral("77"));
    EXPECT_EQ(rel->BuscarVendedor(QStringLiteral("8"), 1, 2), QString());
    // Empty text, clauses, quotes or a semicolon fail integer conversion and raise EConvertError.
    for (const char *codigo : {"", "1) or (1=1", "'1'", "1;2"})
        EXPECT_THROW(rel->BuscarVendedor(QString::fromLatin1(codigo), 1, 2), EConvertError) << codigo;
}

} // namespace
