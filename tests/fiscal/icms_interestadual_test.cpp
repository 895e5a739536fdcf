/*
 * Checks the interstate ICMS difference computed by VeSeCalcICMSOperInter. The setup has a branch
 * in SP that gives the destination 100 % of the split, per-state CFOP rates for MG, BA and SP, and
 * a 50 % deferral on CFOP 6108. Forma rewrites one state's calculation-form letter, and Calcula
 * gathers one call's out parameters into a zero-filled Diferencial, so each field shows only what
 * the call set. The tests cover each form letter, the split by return year, the mailing rule, the
 * caller's FCP base, a branch in RJ, delivery locations and an unknown customer.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Holds the out parameters of VeSeCalcICMSOperInter in the order they are passed. Every member
// starts at zero, or empty for uf, so the reset test can see that nothing was set.
struct Diferencial {
    QString uf;
    bool calcula = false;
    double partilha = 0, aliqDestino = 0, aliqInter = 0, aliqFCP = 0, remetente = 0, destino = 0, fcp = 0,
           baseDestino = 0, baseFCP = 0, pctDiferido = 0, fcpDiferido = 0, fcpEfetivo = 0, icmsNormal = 0;
};

class IcmsInterestadualTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, UF, PCT_PARTILHA_ICMS_INTER) values (1, 2, 'SP', 100);"
            "insert into GER_ESTADO (UF) values ('SP');"
            "insert into GER_ESTADO (UF) values ('MG');"
            "insert into GER_ESTADO (UF) values ('RJ');"
            // 20: natural person without registration in MG; 21: the same living in the branch's state by the
            // mailing rule; 22: a registered company in RJ; 30: a delivery location.
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values "
            "(20, 'F', 1, 'MG', 'PR');"
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values "
            "(21, 'F', 3, 'MG', 'PR');"
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, INDICADOR_IE, ENDERECO_MALA, UF_ENTREGA) values "
            "(22, 'J', 1, 1, 'RJ');"
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, INSCRICAO_ESTADUAL) values (22, '123456');"
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, ENDERECO_MALA, UF_ENTREGA) values (30, 'F', 1, 'BA');"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
            "ALIQ_ICMS_UF_ENVOLVI, ALIQ_ICMS_COMB_POBRE, PCT_BASE) values (1, 2, 6108, 'MG', 18, 12, 2, 0);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
            "ALIQ_ICMS_UF_ENVOLVI, ALIQ_ICMS_COMB_POBRE, PCT_BASE) values (1, 2, 6108, 'BA', 20.5, 7, 0, 0);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
            "ALIQ_ICMS_UF_ENVOLVI, ALIQ_ICMS_COMB_POBRE, PCT_BASE) values (1, 2, 5102, 'SP', 18, 18, 2, 0);"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQ_DIFERIMENTO_ICMS) values "
            "(1, 2, 6108, 50);"));
        apl.SetUFRevenda(QStringLiteral("SP"));
        IniciaModulos();
    }

    // A null QString writes SQL null and any other value is written quoted, so an empty but
    // non-null string stores '' rather than null.
    void Forma(const QString &uf, const QString &forma)
    {
        banco.Executa(QStringLiteral("update GER_ESTADO set FORMA_CALC_IMPOSTOS_NT2015_03 = %1 where UF = '%2';")
                          .arg(forma.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + forma + QLatin1Char('\''),
                               uf));
    }

    // baseFCP is passed in and may be replaced by the call, as the FCP-base test shows. Contact
    // defaults to 1 and value to 1000, and the item type is always P.
    Diferencial Calcula(int cliente, const QString &cfop, int contato = 1, double baseFCP = 0, double valor = 1000)
    {
        Diferencial d;
        d.baseFCP = baseFCP;
        dmFuncoesGerais->VeSeCalcICMSOperInter(QString::number(cliente), cfop, QStringLiteral("P"), contato, valor, 0,
                                               d.uf, d.calcula, d.partilha, d.aliqDestino, d.aliqInter, d.aliqFCP,
                                               d.remetente, d.destino, d.fcp, d.baseDestino, d.baseFCP,
                                               d.pctDiferido, d.fcpDiferido, d.fcpEfetivo, d.icmsNormal);
        return d;
    }
};

TEST_F(IcmsInterestadualTest, EachCalculationFormAgainstHandComputedValues)
{
    // Form F gives 18 % of 1000 = 180 less 12 % = 120, which is 60, and FCP 2 % = 20, half of it
    // deferred. Forms D, U, P and B gross the base up to 1000 / 0.82 = 1219.51, and FCP is 2 % of
    // that = 24.39. Form M grosses up by 18 + 2 %: 1000 / 0.80 = 1250. Form N grosses up 1000 -
    // 120 = 880: 880 / 0.82 = 1073.17.
    const struct {
        const char *forma;
        double baseDestino, destino, fcp, fcpDiferido;
    } casos[] = {
        // V = 1000, destination 18 %, interstate 12 %, FCP 2 % with half of it deferred, split 100 %.
        {"F", 1000, 60, 20, 10},           // 180 - 120
        {"D", 1219.51, 83.15, 24.39, 12.2}, // 219.51 - R(12 % of 1136.36)
        {"U", 1219.51, 73.17, 24.39, 12.2}, // 219.51 - 146.34
        {"S", 1000, 60, 20, 10},           // destination 180 less origin 120
        {"M", 1250, 75, 25, 12.5},         // 250 - 150 less the FCP 25
        {"B", 1219.51, 73.17, 24.39, 12.2}, // 6 % of 1219.51
        {"N", 1073.17, 73.17, 21.46, 10.73}, // 193.17 - 120 on 880 grossed up
    };
    // Forms S and P calculate only for a final consumer who is not present.
    banco.Executa(QStringLiteral("insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL, "
                                 "INDICADOR_PRESENCA) values (1, 2, 1, 'P', 'S', 2);"));
    // Each pass rewrites MG's form and calls the same module again. The sender's share is 0 in
    // every form because the split is 100 %.
    for (const auto &c : casos) {
        Forma(QStringLiteral("MG"), QString::fromLatin1(c.forma));
        const Diferencial d = Calcula(20, QStringLiteral("6108"));
        SCOPED_TRACE(c.forma);
        EXPECT_TRUE(d.calcula);
        EXPECT_EQ(d.uf, QStringLiteral("MG"));
        EXPECT_DOUBLE_EQ(d.partilha, 100);
        EXPECT_DOUBLE_EQ(d.aliqDestino, 18);
        EXPECT_DOUBLE_EQ(d.aliqInter, 12);
        EXPECT_NEAR(d.baseDestino, c.baseDestino, 1e-6);
        EXPECT_NEAR(d.destino, c.destino, 1e-6);
        EXPECT_NEAR(d.remetente, 0, 1e-6);
        EXPECT_NEAR(d.fcp, c.fcp, 1e-6);
        EXPECT_NEAR(d.pctDiferido, 50, 1e-6);
        EXPECT_NEAR(d.fcpDiferido, c.fcpDiferido, 1e-6);
        // In each form the effective FCP is the FCP less its deferred part.
        EXPECT_NEAR(d.fcpEfetivo, c.fcp - c.fcpDiferido, 1e-6);
    }

    // Form P also returns the normal interstate ICMS, 12 % of 1219.51 = 146.34. It leaves that
    // value and the form letter in public module fields.
    Forma(QStringLiteral("MG"), QStringLiteral("P"));
    const Diferencial p = Calcula(20, QStringLiteral("6108"));
    EXPECT_TRUE(p.calcula);
    EXPECT_NEAR(p.baseDestino, 1219.51, 1e-6);
    EXPECT_NEAR(p.icmsNormal, 146.34, 1e-6);
    EXPECT_NEAR(p.destino, 73.17, 1e-6);
    EXPECT_NEAR(p.remetente, 0, 1e-6);
    EXPECT_NEAR(p.fcp, 24.39, 1e-6);
    EXPECT_NEAR(dmFuncoesGerais->dPvValICMSInterUFEnv, 146.34, 1e-6);
    EXPECT_EQ(dmFuncoesGerais->sPvFormaCalcImpostosNT201503, QStringLiteral("P"));

    // An unknown letter computes nothing.
    Forma(QStringLiteral("MG"), QStringLiteral("X"));
    const Diferencial x = Calcula(20, QStringLiteral("6108"));
    // The flag stays true even though every amount is zero.
    EXPECT_TRUE(x.calcula);
    EXPECT_DOUBLE_EQ(x.destino + x.remetente + x.fcp + x.baseDestino + x.aliqDestino, 0);
}

TEST_F(IcmsInterestadualTest, EmptyFormEverywhereBehavesAsF)
{
    // With no form set for MG, the results match form F: base 1000, difference 60, FCP 20.
    const Diferencial d = Calcula(20, QStringLiteral("6108"));
    EXPECT_TRUE(d.calcula);
    EXPECT_NEAR(d.baseDestino, 1000, 1e-6);
    EXPECT_NEAR(d.destino, 60, 1e-6);
    EXPECT_NEAR(d.fcp, 20, 1e-6);
}

TEST_F(IcmsInterestadualTest, SplitOfAReturnedInvoiceYear)
{
    const struct {
        int ano;
        double partilha, destino, remetente;
    } casos[] = {{0, 100, 60, 0}, {2016, 40, 24, 36}, {2017, 60, 36, 24}, {2018, 80, 48, 12}, {2021, 100, 60, 0}};
    for (const auto &c : casos) {
        dmFuncoesGerais->iPvAnoDevolucao = c.ano;
        const Diferencial d = Calcula(20, QStringLiteral("6108"));
        EXPECT_DOUBLE_EQ(d.partilha, c.partilha) << c.ano;
        EXPECT_NEAR(d.destino, c.destino, 1e-6) << c.ano;
        EXPECT_NEAR(d.remetente, c.remetente, 1e-6) << c.ano;
    }
    // iPvAnoDevolucao is module state that later calls read, so it is set back to 0.
    dmFuncoesGerais->iPvAnoDevolucao = 0;
}

TEST_F(IcmsInterestadualTest, CustomerOfMailingRuleThreeIsInTheBranchState)
{
    // A non-contributor final consumer at the counter (presence 1) in the branch's own state.
    banco.Executa(QStringLiteral("insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL, "
                                 "INDICADOR_PRESENCA) values (1, 2, 5, 'P', 'S', 1);"));
    // Customer 21's mailing rule 3 puts the sale in SP despite MG delivery and PR billing. For
    // contact 5 at the counter, forms F and D still set the flag while S and P do not.
    const struct {
        const char *forma;
        bool calcula;
    } casos[] = {{"F", true}, {"D", true}, {"S", false}, {"P", false}};
    for (const auto &c : casos) {
        Forma(QStringLiteral("SP"), QString::fromLatin1(c.forma));
        const Diferencial d = Calcula(21, QStringLiteral("6108"), 5);
        EXPECT_EQ(d.uf, QStringLiteral("SP")) << c.forma;
        EXPECT_EQ(d.calcula, c.calcula) << c.forma;
        // No rates of CFOP 6108 for SP: nothing to share.
        EXPECT_DOUBLE_EQ(d.destino + d.remetente + d.fcp + d.aliqDestino, 0) << c.forma;
    }
}

TEST_F(IcmsInterestadualTest, CallersFcpBaseSurvivesOnlyInTheBranchState)
{
    // In the branch's state, with CFOP 5102, the caller's base of 500 is kept and FCP is 2 % of it
    // = 10. In MG the base becomes the 1000 value and FCP is 20.
    const Diferencial mesmo = Calcula(21, QStringLiteral("5102"), 1, 500);
    EXPECT_DOUBLE_EQ(mesmo.baseFCP, 500);
    EXPECT_NEAR(mesmo.fcp, 10, 1e-6);
    const Diferencial outro = Calcula(20, QStringLiteral("6108"), 1, 500);
    EXPECT_DOUBLE_EQ(outro.baseFCP, 1000);
    EXPECT_NEAR(outro.fcp, 20, 1e-6);
}

TEST_F(IcmsInterestadualTest, BranchInRioAlwaysCalculatesForRioCustomers)
{
    // The GER_REVENDA row and the application's branch state are changed together, and both are
    // set back to SP afterwards.
    banco.Executa(QStringLiteral("update GER_REVENDA set UF = 'RJ' where EMPRESA = 1 and REVENDA = 2;"));
    apl.SetUFRevenda(QStringLiteral("RJ"));
    // With the branch in RJ, registered company 22 in RJ is calculated under forms F, S and P
    // alike.
    for (const char *forma : {"F", "S", "P"}) {
        Forma(QStringLiteral("RJ"), QString::fromLatin1(forma));
        const Diferencial d = Calcula(22, QStringLiteral("5102"));
        EXPECT_TRUE(d.calcula) << forma;
        EXPECT_EQ(d.uf, QStringLiteral("RJ")) << forma;
    }
    // The same registered company is no case for the difference from a branch elsewhere.
    banco.Executa(QStringLiteral("update GER_REVENDA set UF = 'SP' where EMPRESA = 1 and REVENDA = 2;"));
    apl.SetUFRevenda(QStringLiteral("SP"));
    const Diferencial d = Calcula(22, QStringLiteral("6108"));
    EXPECT_FALSE(d.calcula);
    EXPECT_EQ(d.uf, QStringLiteral("RJ"));
}

TEST_F(IcmsInterestadualTest, DeliveryLocationOfTheBranchMovesTheSale)
{
    banco.Executa(QStringLiteral(
        "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, COD_LOCAL_ENTREGA, UF_ENTREGA, "
        "CONSUMIDOR_FINAL, INDICADOR_PRESENCA) values (1, 2, 80, 'P', 30, 'BA', 'S', 2);"
        // Contact 81 of this branch has no delivery location; the same number in another company does.
        "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, COD_LOCAL_ENTREGA, UF_ENTREGA, "
        "CONSUMIDOR_FINAL, INDICADOR_PRESENCA) values (9, 2, 81, 'P', 30, 'BA', 'S', 2);"));
    // Captures the commands sent for CAC_FORMA_CONTATO during the first call and hands them to
    // EsperaSemLimiteDeLinhas.
    ComandosEnviados formaContato(QStringLiteral("CAC_FORMA_CONTATO"));
    // Contact 80 has delivery location 30 in BA, so the sale moves from MG to BA and takes BA's
    // 20.5 % rate.
    const Diferencial entrega = Calcula(20, QStringLiteral("6108"), 80);
    EsperaSemLimiteDeLinhas(formaContato.lista);
    EXPECT_TRUE(entrega.calcula);
    EXPECT_EQ(entrega.uf, QStringLiteral("BA"));
    EXPECT_DOUBLE_EQ(entrega.aliqDestino, 20.5);

    // Contact 81's row belongs to company 9, so the lookup for company 1 and branch 2 finds none
    // and MG stays.
    const Diferencial outraEmpresa = Calcula(20, QStringLiteral("6108"), 81);
    EXPECT_EQ(outraEmpresa.uf, QStringLiteral("MG"));
    EXPECT_DOUBLE_EQ(outraEmpresa.aliqDestino, 18);

    // The XX starting values show that the call overwrites uf and ie. For location 30, a natural
    // person, ie comes back empty.
    QString uf = QStringLiteral("XX"), final, ie = QStringLiteral("XX"), presenca;
    dmFuncoesGerais->ConfereEnderecoEntrega(QStringLiteral("30"), QStringLiteral("P"), 80, uf, final, ie, presenca);
    EXPECT_EQ(uf, QStringLiteral("BA"));
    EXPECT_EQ(final, QStringLiteral("S"));
    EXPECT_EQ(ie, QString());
    EXPECT_EQ(presenca, QStringLiteral("2"));
    QString semLinha = QStringLiteral("mantido");
    // Location 999 has no row, so uf keeps the value passed in.
    dmFuncoesGerais->ConfereEnderecoEntrega(QStringLiteral("999"), QStringLiteral("P"), 80, semLinha, final, ie,
                                            presenca);
    EXPECT_EQ(semLinha, QStringLiteral("mantido"));
}

TEST_F(IcmsInterestadualTest, UnknownCustomerLeavesEverythingReset)
{
    // Customer 999 does not exist, so there is no state, no calculation and every amount is zero.
    const Diferencial d = Calcula(999, QStringLiteral("6108"));
    EXPECT_FALSE(d.calcula);
    EXPECT_TRUE(d.uf.isEmpty());
    EXPECT_DOUBLE_EQ(d.partilha + d.destino + d.fcp, 0);
}

} // namespace
