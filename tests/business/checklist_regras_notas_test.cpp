/*
 * Tests the general-functions data module's rules on notes. These cover the nine-digit invoice
 * number, a validity period worked out from two moments or from a given unit and quantity, and the
 * inspection checklist report of a service order. They also check whether an access key names an
 * advance-payment debit note. ChecklistTest supplies seed rows through LinhasIniciais: service
 * types, order parts and a service, and five kits with their checklist items. It then reads back
 * the report dataset that GravaCheckListInspecao fills.
 */
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QDateTime>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

TEST(RegrasNotas, InvoiceNumberKeepsItsLastNineDigitsFromTenOn)
{
    // Each pair is an input and its expected result. Up to nine digits pass unchanged and the
    // empty text stays empty. Longer numbers keep their last nine, so '12345678901' loses its
    // leading '12', and zeros inside the kept part remain, as in '000123456'.
    const struct {
        const char *numero, *esperado;
    } casos[] = {{"", ""}, {"123456789", "123456789"}, {"0000123456", "000123456"}, {"12345678901", "345678901"}};
    for (const auto &c : casos)
        EXPECT_EQ(TdmFuncoesGerais::DefineNumeroNota(QLatin1String(c.numero)), QLatin1String(c.esperado)) << c.numero;
}

// Parses a minute-precision text such as '2026-01-10 08:00' into the module's TDateTime, so the
// cases below can be written as readable strings.
TDateTime Momento(const char *texto)
{
    return ToDateTime(QDateTime::fromString(QLatin1String(texto), QStringLiteral("yyyy-MM-dd HH:mm")));
}

TEST(RegrasNotas, ValidityPeriodFromTwoDates)
{
    // Each row holds a start, an end, and the expected unit, quantity and computed end. A partial
    // last unit is dropped. 08:00 to 20:30 gives 12 hours ending at 20:00, and 10 January to 24
    // February gives one month ending 10 February. 31 January to 1 April gives two months ending
    // 31 March.
    const struct {
        const char *inclusao, *exclusao, *unidade, *quantidade, *fim;
    } casos[] = {
        {"2026-01-10 08:00", "2026-01-11 08:00", "D", "1", "2026-01-11 08:00"},
        {"2026-01-10 08:00", "2026-01-10 20:00", "H", "12", "2026-01-10 20:00"},
        {"2026-01-10 08:00", "2026-01-10 20:30", "H", "12", "2026-01-10 20:00"},
        {"2026-01-10 08:00", "2026-02-24 08:00", "M", "1", "2026-02-10 08:00"},
        {"2026-01-10 08:00", "2026-01-20 08:00", "D", "10", "2026-01-20 08:00"},
        {"2026-01-31 08:00", "2026-04-01 08:00", "M", "2", "2026-03-31 08:00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.inclusao) + " - " + c.exclusao);
        QString unidade, quantidade;
        // Starts at zero so the compared end can only come from what CalculaTempo writes.
        TDateTime fim = 0;
        // With the flag true, unidade and quantidade are outputs derived from the two moments,
        // along with fim.
        TdmFuncoesGerais::CalculaTempo(Momento(c.inclusao), Momento(c.exclusao), true, unidade, quantidade, fim);
        EXPECT_EQ(unidade, QLatin1String(c.unidade));
        EXPECT_EQ(quantidade, QLatin1String(c.quantidade));
        EXPECT_EQ(FromDateTime(fim).toString(QStringLiteral("yyyy-MM-dd HH:mm")), QLatin1String(c.fim));
    }
}

TEST(RegrasNotas, ValidityPeriodGivenKeepsUnitAndQuantity)
{
    QString unidade = QStringLiteral("H"), quantidade = QStringLiteral("3");
    TDateTime fim = 0;
    // With the flag false, the given 'H' and '3' drive the result: 08:00 plus three hours is
    // 11:00, and the far exclusion moment does not cap it. The unit comes back unchanged.
    TdmFuncoesGerais::CalculaTempo(Momento("2026-01-10 08:00"), Momento("2027-01-01 00:00"), false, unidade,
                                   quantidade, fim);
    EXPECT_EQ(FromDateTime(fim).toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2026-01-10 11:00"));
    EXPECT_EQ(unidade, QStringLiteral("H"));

    unidade = QStringLiteral("A");
    fim = 42;
    // Unit 'A' with a zero exclusion leaves fim untouched, so the sentinel 42 survives the call.
    TdmFuncoesGerais::CalculaTempo(Momento("2026-01-10 08:00"), 0, false, unidade, quantidade, fim);
    EXPECT_EQ(fim, 42);

    unidade = QStringLiteral("D");
    quantidade = QStringLiteral("1,5");
    // A quantity that is not a whole number, such as '1,5', makes the call throw EConvertError
    // instead of producing an end.
    EXPECT_THROW(TdmFuncoesGerais::CalculaTempo(Momento("2026-01-10 08:00"), 0, false, unidade, quantidade, fim),
                 EConvertError);
}

// Fixture for the checklist report of order 70. Linhas flattens the report so each case compares a
// list of strings.
class ChecklistTest : public AmbienteModulos {
protected:
    // Order 70 of branch 2: a part of kit 1 on an external service ('E'), a part of kit 2 on a warranty service
    // ('G'), a service of kit 3 on an 'X' type, a part of kit 4 on a customer-paid warranty ('C').
    QString LinhasIniciais() const override
    {
        // Order 71 also gets a kit 5 part on the 'EXT' type. The expected lines never show kit 5,
        // which proves the report keeps to the order asked for.
        QString s = QStringLiteral(
            "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'EXT', 'E');"
            "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'GAR', 'G');"
            "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'XX', 'X');"
            "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'CLI', 'C');"
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, KIT, "
            "TIPO_SERVICO) values (1, 2, 9, 70, 1, 1, 1, 'EXT');"
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, KIT, "
            "TIPO_SERVICO) values (1, 2, 9, 70, 1, 2, 2, 'GAR');"
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, KIT, "
            "TIPO_SERVICO) values (1, 2, 9, 70, 1, 3, 4, 'CLI');"
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, KIT, "
            "TIPO_SERVICO) values (1, 2, 9, 71, 1, 4, 5, 'EXT');"
            "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, KIT, TIPO_SERVICO) values "
            "(1, 2, 9, 70, 1, 3, 'XX');");
        // Kit k gets version 'vk' and a checklist item k of TIPO k-1, linked at ORDEM 1. Kits 1 to
        // 4 thus carry types 0 to 3, which the expected lines show as the internal, external,
        // raised-vehicle and on-the-ground inspection names.
        for (int kit = 1; kit <= 5; ++kit)
            s += QStringLiteral("insert into PEC_KIT (EMPRESA, KIT, DES_KIT, VERSAO_CHECKLIST) values (1, %1, 'Kit %1', "
                                "'v%1');"
                                "insert into PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) values (1, %1, "
                                "'Item %1', '%2');"
                                "insert into PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) values (1, %1, %1, 1);")
                     .arg(kit)
                     .arg(kit - 1);
        // A second item of kit 3, of a type without a name.
        return s + QStringLiteral(
                       "insert into PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) values (1, 9, 'Outro', "
                       "'7');"
                       "insert into PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) values (1, 3, 9, 2);");
    }

    // One line per report row, in the dataset's order: kit, item description, type name, checklist
    // version and order number joined by spaces. An empty type name leaves a double space, as in
    // the expected 'Outro' line.
    QStringList Linhas()
    {
        TClientDataSet &rel = *dmFuncoesGerais->Cds(QStringLiteral("cdsRelCheckListInspecao"));
        QStringList linhas;
        for (rel.First(); !rel.Eof(); rel.Next())
            linhas << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(rel.FieldByName(QStringLiteral("KIT"))->AsString(),
                               rel.FieldByName(QStringLiteral("DES_CHECKLIST"))->AsString(),
                               rel.FieldByName(QStringLiteral("DES_TIPO"))->AsString(),
                               rel.FieldByName(QStringLiteral("VERSAO_CHECKLIST"))->AsString(),
                               rel.FieldByName(QStringLiteral("NRO_OS"))->AsString());
        return linhas;
    }
};

// Kit 5 never appears in any case, and kit 4, on the 'C' type, appears only for brand SCA. With
// both flags 'N', only kit 3 remains: it is a service on the 'X' type, with both its items. Each
// call replaces the report, so later cases do not see earlier rows.
TEST_F(ChecklistTest, KitsOfTheOrderByTheTypesToPrint)
{
    const QString k1 = QStringLiteral("1 Item 1 INSPEÇÃO INTERNA v1 70");
    const QString k2 = QStringLiteral("2 Item 2 INSPEÇÃO EXTERNA v2 70");
    const QString k3a = QStringLiteral("3 Item 3 VEÍCULO ELEVADO v3 70");
    const QString k3b = QStringLiteral("3 Outro  v3 70");
    const QString k4 = QStringLiteral("4 Item 4 VEÍCULO NO SOLO v4 70");
    const struct {
        const char *marca, *externa, *garantia;
        QStringList linhas;
    } casos[] = {
        {"VW", "S", "S", {k1, k2, k3a, k3b}},
        {"SCA", "S", "S", {k1, k2, k3a, k3b, k4}},
        {"SCA", "N", "N", {k3a, k3b}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.marca) + c.externa + c.garantia);
        apl.SetMarca(QLatin1String(c.marca));
        EXPECT_TRUE(dmFuncoesGerais->GravaCheckListInspecao(70, QLatin1String(c.externa), QStringLiteral("N"),
                                                            QLatin1String(c.garantia), QStringLiteral("N")));
        EXPECT_EQ(Linhas(), c.linhas);
    }
}

// A successful run for order 70 followed by a run for order 999, which has no kits, returns false
// and leaves the report empty. The second call therefore clears the rows of the first.
TEST_F(ChecklistTest, OrderWithoutKitsEmptiesTheReport)
{
    ASSERT_TRUE(dmFuncoesGerais->GravaCheckListInspecao(70, QString(), QString(), QString(), QString()));
    EXPECT_FALSE(dmFuncoesGerais->GravaCheckListInspecao(999, QString(), QString(), QString(), QString()));
    EXPECT_TRUE(Linhas().isEmpty());
}

TEST_F(ChecklistTest, AdvancePaymentDebitNoteByKey)
{
    // Three debit/credit notes of branch 2. 'K06' is of kind 06, 'K01' of kind 01, and the third
    // has a key holding a single quote, written doubled in SQL.
    banco.Executa(QStringLiteral(
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) values (1, 2, 1, '1', 'E1', 1, 'K06', 'E', '06');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) values (1, 2, 2, '1', 'E1', 1, 'K01', 'E', '01');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) values (1, 2, 3, '1', 'E1', 1, 'K''06', 'E', '06')"));
    const struct {
        int revenda;
        const char *chave;
        bool nd;
    } casos[] = {{2, "K06", true}, {2, "K01", false}, {3, "K06", false}, {2, "", false}, {2, "K'06", true}};
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->EhNDAntecipacaoPagto(1, c.revenda, QLatin1String(c.chave)), c.nd) << c.chave;
}

} // namespace
