/*
 * Tests check tax lookups of the general data modules against a small seeded database. They cover
 * CFOP and tax code by NCM range or tax-code reference, CST and substitution of a code, IPI of an
 * item, ICMS and FCP-ST rates, PIS/COFINS rates, ISSQN rounding, the NFe schema folder, the ICMS
 * split of an item value, and a contact's presence and final-consumer indicators.
 * CodigosTributacaoTest seeds one SP branch with customers, ranges and reference rows.
 * PresencaConsumidorTest adds departments, contact forms and contacts on top. Most calls pass
 * company 1 and branch 2, so the seeded rows are the ones found.
 */
#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/closed/biblioteca_fechada.h"
#include "platform/core/exception.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDir>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Company 1, branch 2 (the settings' own) in SP; customers 10 (delivered in RJ, category 3), 11 (no delivery state,
// category 3), 12 (natural person of category 5, a final consumer).
class CodigosTributacaoTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // For V21 the RJ range 87080000-87089999 gives destination code 61, CFOP 6403 and benefit
        // RJ850001, and the SP range 40110000-40119999 carries only PIS/COFINS rates. The code-60
        // references give CFOP 6102 with destination 62 for RJ and 5102 for SP. The company 3,
        // branch 4 CFOP row serves the ICMS lookup of another branch.
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF, USAR_PER_ACRESCIMO_PARTILHA) values "
            "(1, 2, 'Filial', 'SP', 'N');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA) values (10, 'Rio', 'RJ', 3);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA) values (11, 'Sem UF', '', 3);"
            "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
            "COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST, CODFISCAL_OPERACAO, COD_BENEFICIO_FISCAL, PCT_PIS, PCT_COFINS, "
            "PCT_BASE_PIS, PCT_BASE_COFINS) values (1, 2, 87080000, 87089999, 'V21', 'RJ', 3, 60, 61, 6403, 'RJ850001', "
            "1.65, 7.6, 100, 90);"
            "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
            "COD_TRIBUTACAO_ORI, PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS) values (1, 2, 40110000, 40119999, "
            "'V21', 'SP', 3, 60, 2.1, 9.65, 50, 40);"
            "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO_ORI, TIPO_TRANSACAO, UF, "
            "CODFISCAL_OPERACAO, CODIGO_TRIBUTACAO_DEST) values (1, 2, 3, 60, 'V21', 'RJ', 6102, 62);"
            "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO_ORI, TIPO_TRANSACAO, UF, "
            "CODFISCAL_OPERACAO) values (1, 2, 3, 60, 'V21', 'SP', 5102);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, SUBSTITUICAO, BASE_ICM, "
            "OPERACAO_FISCAL, BCRED_ISEN_OUT) values (1, 60, '060', 'S', 100, '1', 'I');"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, SUBSTITUICAO, BASE_ICM, "
            "OPERACAO_FISCAL, BCRED_ISEN_OUT) values (1, 20, '020', 'N', 60, '1', 'O');"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 40, '2');"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 90, '3');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 500, 'S');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 501, 'N');"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values "
            "(1, 2, 5102, 18);"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values "
            "(3, 4, 5102, 12);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) values "
            "(1, 2, 5405, 'RJ', 2);"));
        // Modules start after every row is in place.
        IniciaModulos();
    }
};

TEST_F(CodigosTributacaoTest, CfopComesFromTheNcmRangeThenTheTaxCodeReferenceElseMinusOne)
{
    // Customer 10 is delivered in RJ, so the given SP is replaced: NCM 87081000 lies in the RJ
    // range, giving 6403, and an NCM outside every range, or none, falls to the code-60 RJ
    // reference, giving 6102. Customer 11 keeps SP and gets 5102. An out-of-town state of SP also
    // gives 5102. Code 99 has neither a range nor a reference and gives -1.
    const struct {
        int cliente;
        const char *uf, *foraMunicipio, *ncm;
        int tributacao, esperado;
    } casos[] = {
        {10, "SP", "", "87081000", 60, 6403}, // range of the delivery state
        {10, "SP", "", "99999999", 60, 6102}, // no range holds the NCM: the tax-code reference
        {10, "SP", "", "", 60, 6102},
        {11, "SP", "", "", 60, 5102},         // no delivery state: the state given
        {10, "SP", "SP", "", 60, 5102},       // the out-of-town state replaces the destination
        {10, "SP", "", "", 99, -1},           // no reference at all
    };
    // Item type "P" and the two trailing zeros are the same in every case.
    for (const auto &c : casos)
        EXPECT_EQ(dmGeral->RetornaCFO(1, 2, QString::fromLatin1(c.uf), QStringLiteral("V21"), c.cliente,
                                      c.tributacao, QStringLiteral("P"), QString::fromLatin1(c.foraMunicipio),
                                      QString::fromLatin1(c.ncm), 0, 0),
                  c.esperado)
            << c.cliente << "/" << c.ncm << "/" << c.tributacao;
}

TEST_F(CodigosTributacaoTest, TaxCodeOfTheOperationCarriesItsBenefitCodeOrKeepsTheGivenCode)
{
    // The benefit is an in-out argument starting at "anterior".
    QString beneficio = QStringLiteral("anterior");
    // Customer 10 with NCM 87081000 hits the RJ range: destination code 61, and the benefit
    // becomes the range's RJ850001.
    EXPECT_EQ(dmGeral->RetornaCodTributacao(1, 2, QStringLiteral("V21"), 60, beneficio, 10, QStringLiteral("87081000"),
                                            0),
              61);
    EXPECT_EQ(beneficio, QStringLiteral("RJ850001"));
    // With no NCM, the code-60 RJ reference answers 62; that reference row has no benefit, so the
    // benefit is cleared.
    EXPECT_EQ(dmGeral->RetornaCodTributacao(1, 2, QStringLiteral("V21"), 60, beneficio, 10, QString(), 0), 62);
    EXPECT_TRUE(beneficio.isEmpty());
    // Overload without a benefit; code 77 has no range or reference row, so the given code comes
    // back unchanged.
    EXPECT_EQ(dmGeral->RetornaCodTributacao(1, 2, QStringLiteral("V21"), 77, 10, QString(), 0), 77);
}

TEST_F(CodigosTributacaoTest, RefusedGeneralLibraryAnswersNoCfopAndTheGivenCode)
{
    // With the general library refused, RetornaCFO answers -1 for a case that otherwise gives
    // 6102, and RetornaCodTributacao hands back the code passed in.
    DefineRecusaBiblioteca(QStringLiteral("VXGeral01"), true);
    EXPECT_EQ(dmGeral->RetornaCFO(1, 2, QStringLiteral("SP"), QStringLiteral("V21"), 10, 60, QStringLiteral("P"),
                                  QString(), QString(), 0, 0),
              -1);
    EXPECT_EQ(dmGeral->RetornaCodTributacao(1, 2, QStringLiteral("V21"), 60, 10, QString(), 0), 60);
}

TEST_F(CodigosTributacaoTest, CstSubstitutionIpiAndRatesOfTheirRows)
{
    // CST and substitution come from the GER_CODIGO_TRIBUTACAO row for company 1 and code 60; code
    // 61 has no row, so its CST is empty.
    EXPECT_EQ(dmGeral->RetornaCodigoCST(1, 60), QStringLiteral("060"));
    EXPECT_EQ(dmGeral->RetornaSubstituicao(1, 60), QStringLiteral("S"));
    EXPECT_TRUE(dmGeral->RetornaCodigoCST(1, 61).isEmpty());
    // IPI applies only when the item's IPI_VENDA is 'S'; 'N' and a missing item both answer false.
    EXPECT_TRUE(dmGeral->ItemTributaIPI(1, 500));
    EXPECT_FALSE(dmGeral->ItemTributaIPI(1, 501));
    EXPECT_FALSE(dmGeral->ItemTributaIPI(1, 999));
    // The rate comes from the CFOP row of the given company and branch; CFOP 6102 has no row and
    // gives 0.
    EXPECT_DOUBLE_EQ(dmGeral->BuscaAliquotaICMS(5102, 1, 2), 18);
    EXPECT_DOUBLE_EQ(dmGeral->BuscaAliquotaICMS(5102, -1, -1), 18); // the settings' company and branch
    EXPECT_DOUBLE_EQ(dmGeral->BuscaAliquotaICMS(5102, 3, 4), 12);
    EXPECT_DOUBLE_EQ(dmGeral->BuscaAliquotaICMS(6102, 1, 2), 0);
    // The FCP-ST rate is keyed by CFOP and state; MG has no row and gives 0.
    EXPECT_DOUBLE_EQ(dmGeralServer->BuscaAliquotaFCPSTARecolher(1, 2, 5405, QStringLiteral("RJ")), 2);
    EXPECT_DOUBLE_EQ(dmGeralServer->BuscaAliquotaFCPSTARecolher(1, 2, 5405, QStringLiteral("MG")), 0);
}

TEST_F(CodigosTributacaoTest, PisCofinsRatesOfTheNcmRange)
{
    // Customer 10 with NCM 87085000 finds the RJ range: 1.65, 7.6, 100, 90.
    const struct {
        int cliente;
        const char *uf, *tipoItem, *ncm;
        double pis, cofins, basePis, baseCofins;
    } casos[] = {
        {10, "SP", "P", "87085000", 1.65, 7.6, 100, 90}, // delivery state RJ
        {11, "SP", "P", "40111000", 2.1, 9.65, 50, 40},  // empty delivery state: the state given
        {10, "SP", "P", "40111000", 0, 0, 0, 0},         // no range for RJ: all four become 0
        {10, "SP", "S", "87085000", -1, -1, -1, -1},     // services take no NCM rate
        {99, "SP", "P", "87085000", -1, -1, -1, -1},     // no customer: untouched
        {10, "SP", "P", "", -1, -1, -1, -1},             // no NCM: untouched
    };
    for (const auto &c : casos) {
        // Starting at -1 tells an untouched output apart from the 0 written when no range matches
        // the delivery state.
        double pis = -1, cofins = -1, basePis = -1, baseCofins = -1;
        dmGeral->RetornaPctPisPctCofins(1, 2, QString::fromLatin1(c.uf), QStringLiteral("V21"), c.cliente, 60,
                                        QString::fromLatin1(c.tipoItem), QString(), QString::fromLatin1(c.ncm), pis,
                                        cofins, basePis, baseCofins);
        EXPECT_DOUBLE_EQ(pis, c.pis) << c.cliente << "/" << c.ncm;
        EXPECT_DOUBLE_EQ(cofins, c.cofins) << c.cliente << "/" << c.ncm;
        EXPECT_DOUBLE_EQ(basePis, c.basePis) << c.cliente << "/" << c.ncm;
        EXPECT_DOUBLE_EQ(baseCofins, c.baseCofins) << c.cliente << "/" << c.ncm;
    }
}

TEST_F(CodigosTributacaoTest, NcmThatIsNoNumberIsRefusedWithItsText)
{
    double a = 0, b = 0, c = 0, d = 0;
    // The NCM is not a number, so the call raises EConvertError whose message quotes the NCM;
    // returning normally fails the test.
    try {
        dmGeral->RetornaPctPisPctCofins(1, 2, QStringLiteral("SP"), QStringLiteral("V21"), 10, 60, QStringLiteral("P"),
                                        QString(), QStringLiteral("8708' or 1=1"), a, b, c, d);
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("NCM [8708' or 1=1] inválido."));
    }
}

TEST_F(CodigosTributacaoTest, IssqnIsRoundedByTheBranchRule)
{
    // The third argument is the rate in percent, for example 10.50 × 5 % = 0.525. Rule N drops
    // everything past the second decimal in all three rows. S and C differ only at 0.525, where S
    // gives 0.53 and C gives 0.52.
    const struct {
        double base;
        const char *regra;
        double esperado;
    } casos[] = {
        {10.50, "S", 0.53}, {10.50, "C", 0.52}, {10.50, "N", 0.52}, // 0.525
        {10.70, "S", 0.54}, {10.70, "C", 0.54}, {10.70, "N", 0.53}, // 0.535
        {10.35, "S", 0.52}, {10.35, "C", 0.52}, {10.35, "N", 0.51}, // 0.5175
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(dmGeral->ArredondamentoISSQN(QString::fromLatin1(c.regra), c.base, 5), c.esperado)
            << c.base << " " << c.regra;
}

TEST_F(CodigosTributacaoTest, SchemaFolderCountsOnlyForBranchesThatIssueNfe)
{
    // The temporary folder exists, and '/nao/existe' does not.
    QTemporaryDir pasta;
    banco.Executa(QStringLiteral("update GER_REVENDA set USA_NFE = 'N', PATH_SCHEMA_NFE = '/nao/existe' where "
                                 "EMPRESA = 1 and REVENDA = 2;"));
    // With USA_NFE 'N' the check passes even though the path is missing; once it is 'S', the
    // folder must exist.
    EXPECT_TRUE(dmGeral->AchouSchemaNfe());
    banco.Executa(QStringLiteral("update GER_REVENDA set USA_NFE = 'S' where EMPRESA = 1 and REVENDA = 2;"));
    EXPECT_FALSE(dmGeral->AchouSchemaNfe());
    banco.Executa(QStringLiteral("update GER_REVENDA set PATH_SCHEMA_NFE = '%1' where EMPRESA = 1 and REVENDA = 2;")
                      .arg(pasta.path()));
    EXPECT_TRUE(dmGeral->AchouSchemaNfe());
}

TEST_F(CodigosTributacaoTest, IcmsSplitOfAnItemValue)
{
    double isento = -1, outros = -1, base = -1, reduzido = -1;
    // The outputs carry over between calls, so each check reads what the latest call wrote.
    bool st = false;
    // Tax code 20: 60 % base, reduced base on, remainder to "others".
    EXPECT_DOUBLE_EQ(
        dmGeralServer->CalculaICMSFSEE(QStringLiteral("S"), QStringLiteral("S"), 100, 18, 20, isento, outros, base,
                                       reduzido, st),
        10.80);
    // 100 × 60 % × 18 % = 10.80, while base still reports the full 100.
    EXPECT_DOUBLE_EQ(base, 100);
    EXPECT_DOUBLE_EQ(outros, 0);
    EXPECT_DOUBLE_EQ(isento, 0);
    EXPECT_FALSE(st);
    // Code 60 has a full base and substitution 'S': the whole 18 % is due and the substitution
    // flag comes back true.
    EXPECT_DOUBLE_EQ(dmGeralServer->CalculaICMSFSEE(QStringLiteral("S"), QStringLiteral("N"), 100, 18, 60, isento,
                                                    outros, base, reduzido, st),
                     18);
    EXPECT_TRUE(st);
    EXPECT_DOUBLE_EQ(base, 100);
    // Operation "2": everything exempt; "3": everything "others"; unknown code: nothing.
    EXPECT_DOUBLE_EQ(dmGeralServer->CalculaICMSFSEE(QStringLiteral("S"), QStringLiteral("N"), 100, 18, 40, isento,
                                                    outros, base, reduzido, st),
                     0);
    EXPECT_DOUBLE_EQ(isento, 100);
    EXPECT_DOUBLE_EQ(outros, 0);
    dmGeralServer->CalculaICMSFSEE(QStringLiteral("S"), QStringLiteral("N"), 100, 18, 90, isento, outros, base,
                                   reduzido, st);
    EXPECT_DOUBLE_EQ(outros, 100);
    EXPECT_DOUBLE_EQ(isento, 0);
    // Code 12345 has no row, so the call returns 0 and resets "others" from the previous call's
    // 100 to 0.
    EXPECT_DOUBLE_EQ(dmGeralServer->CalculaICMSFSEE(QStringLiteral("S"), QStringLiteral("N"), 100, 18, 12345, isento,
                                                    outros, base, reduzido, st),
                     0);
    EXPECT_DOUBLE_EQ(outros, 0);
}

// Contacts 100 (workshop department, customer 10 of RJ) and 101 (parts, customer 12: a natural person in the
// Manaus zone whose category is a final consumer); the workshop's contact form says presence 4, the parts' 1.
class PresencaConsumidorTest : public CodigosTributacaoTest {
protected:
    void SetUp() override
    {
        CodigosTributacaoTest::SetUp();
        // Department 5 is identified 'O' and department 6 'P'. The parts parameters use contact
        // form 1 (presence '1') and the workshop parameters use form 2 (presence '4'). Contact
        // 100's additional data row has null indicators; contact 101's row stores presence 2 and
        // consumer 'N'.
        banco.Executa(QStringLiteral(
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO) values "
            "(1, 2, 5, 'Oficina', 'O');"
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO) values "
            "(1, 2, 6, 'Balcão', 'P');"
            "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (3, 'N');"
            "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (5, 'S');"
            "update FAT_CLIENTE set FISJUR = 'J' where CLIENTE = 10;"
            "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA, FISJUR, EH_ZONA_FRANCA_MANAUS) values "
            "(12, 'Pessoa', 'AM', 5, 'F', 'S');"
            "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, '1');"
            "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 2, '4');"
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 2, 1);"
            "insert into OFI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 2, 2);"
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DEPARTAMENTO, FORMA_CONTATO) values "
            "(1, 2, 100, 10, 5, 1);"
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DEPARTAMENTO, FORMA_CONTATO) values "
            "(1, 2, 101, 12, 6, 1);"
            "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, INDICADOR_PRESENCA, CONSUMIDOR_FINAL) values "
            "(1, 2, 100, null, null);"
            "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, INDICADOR_PRESENCA, CONSUMIDOR_FINAL) values "
            "(1, 2, 101, 2, 'N');"));
    }

    // Starting values -7 and "?" show an output the call did not write.
    struct Resposta {
        int presenca = -7;
        QString consumidor = QStringLiteral("?");
        bool manaus = false;
    };
    // Company 1, branch 2, with SP passed as the state.
    Resposta Pergunta(int contato)
    {
        Resposta r;
        dmGeral->RetornaIndPresEConsFinal(1, 2, contato, r.presenca, r.consumidor, QStringLiteral("SP"), r.manaus);
        return r;
    }
};

TEST_F(PresencaConsumidorTest, WorkshopContactTakesTheWorkshopContactForm)
{
    // Contact 100 is in the workshop department, so presence comes from the workshop parameters'
    // form 2, giving 4, not from its own form 1.
    const Resposta r = Pergunta(100);
    EXPECT_EQ(r.presenca, 4);
    EXPECT_EQ(r.consumidor, QStringLiteral("N")); // the category's
    EXPECT_FALSE(r.manaus);
}

TEST_F(PresencaConsumidorTest, StoredIndicatorWinsAndANaturalPersonOfAFinalConsumerCategoryIsOne)
{
    // Presence 2 comes from the stored row. The stored consumer 'N' gives way to 'S' because
    // customer 12 is a natural person ('F') whose category 5 is a final consumer. The Manaus flag
    // follows the customer's EH_ZONA_FRANCA_MANAUS.
    const Resposta r = Pergunta(101);
    EXPECT_EQ(r.presenca, 2);
    EXPECT_EQ(r.consumidor, QStringLiteral("S"));
    EXPECT_TRUE(r.manaus);
}

TEST_F(PresencaConsumidorTest, PartilhaGivesThreeForADeliveryInAnotherState)
{
    // With the branch's partilha setting on, a delivery in RJ, not SP, answers 3 and sets the
    // server module's flag; after the delivery moves to SP, the answer is 1.
    banco.Executa(QStringLiteral("update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = 'S' where EMPRESA = 1 and "
                                 "REVENDA = 2;"));
    EXPECT_EQ(Pergunta(100).presenca, 3);
    EXPECT_TRUE(dmGeralServer->bPvUsarPctAcrescPartilha);
    banco.Executa(QStringLiteral("update FAT_CLIENTE set UF_ENTREGA = 'SP' where CLIENTE = 10;"));
    EXPECT_EQ(Pergunta(100).presenca, 1);
}

TEST_F(PresencaConsumidorTest, WithoutAdditionalDataTheContactFormAnswersAndNoContactLeavesAllAsItWas)
{
    banco.Executa(QStringLiteral("delete from FAT_DADO_ADICIONAL;"));
    // Without the row, the workshop form that gave 4 in the first test no longer applies, and
    // contact 100 answers 1.
    EXPECT_EQ(Pergunta(100).presenca, 1); // the contact's own form
    // Contact 0 returns without writing either output.
    const Resposta nenhum = Pergunta(0);
    EXPECT_EQ(nenhum.presenca, -7);
    EXPECT_EQ(nenhum.consumidor, QStringLiteral("?"));
    const Resposta semLinha = Pergunta(555); // no contact row: the department defaults to parts
    EXPECT_EQ(semLinha.presenca, 1);
}

} // namespace
