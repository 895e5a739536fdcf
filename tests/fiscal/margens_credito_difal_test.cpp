/*
 * Tests fiscal lookups of the general-functions modules against the reference rows inserted in
 * SetUp: profit margin, FCP-ST rate, PIS/COFINS bases, presumed-credit benefit code and value, a
 * state's DIFAL switches, and a few small lookups. The table-driven tests vary customer, NCM,
 * presence or CFOP and check the returned value or the output references. Those outputs start at
 * -1, so an output a call leaves untouched can be told from one it sets to 0. One test checks that
 * the client-side module gives the same results as its server twin. A separate test checks the DLL
 * and BPL listing of a folder, and the last one checks a dataset's default after-cancel event.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Customers 10 (delivered in RJ, category 3), 11 (no delivery state, category 3); company 1, branch 2 in SP.
class MargensCreditoTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // One script seeds every table the lookups read, with its statements joined by semicolons
        // in a single Executa call.
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF, USAR_PER_ACRESCIMO_PARTILHA) values "
            "(1, 2, 'Filial', 'SP', 'S');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA, CATEGORIA) values "
            "(10, 'Rio', 'RJ', 'MG', 1, 3);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA) values (11, 'Sem UF', null, 3);"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('V21', 'S');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E10', 'E');"
            "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO_ORI, CODIGO_TRIBUTACAO, "
            "TIPO_TRANSACAO, UF, PCT_MARGEM_LUCRO_CFOP, COD_BENEF_CREDPRESUMIDO) values (1, 2, 3, 60, 60, 'V21', 'RJ', "
            "40, 'RJ-CP1');"
            "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO_ORI, CODIGO_TRIBUTACAO, "
            "TIPO_TRANSACAO, UF, PCT_MARGEM_LUCRO_CFOP, COD_BENEF_CREDPRESUMIDO) values (1, 2, 3, 60, 60, 'V21', 'SP', "
            "35, 'SP-CP1');"
            // Ranges of RJ: 8708 with an NCM margin and a parallel one, 4011 with margin 0, 8409 with a null one.
            "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
            "COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST, PCT_MARGEM_LUCRO_NCM, PCT_MARGEM_LUCRO_NCM_PARALELO, "
            "PCT_BASE_PIS, PCT_BASE_COFINS, PCT_PIS, PCT_COFINS, COD_BENEF_CREDPRESUMIDO) values (1, 2, 87080000, "
            "87089999, 'V21', 'RJ', 3, 60, 60, 50, 71.5, 80, 70, 1.65, 7.6, 'RJ-NCM');"
            "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
            "COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM, PCT_BASE_PIS, PCT_PIS) values (1, 2, 40110000, 40119999, "
            "'V21', 'RJ', 3, 60, 0, 60, null);"
            "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
            "COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 2, 84090000, 84099999, 'V21', 'RJ', 3, 60, null);"
            "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
            "COD_TRIBUTACAO_ORI, PCT_BASE_PIS, PCT_BASE_COFINS, PCT_PIS, PCT_COFINS) values (1, 2, 87080000, 87089999, "
            "'V21', 'SP', 3, 60, 100, 100, 2, 9);"
            "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_MARGEM_LUCRO_NCM) values "
            "('RJ', 0, '73181500', 62.3);"
            "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_MARGEM_LUCRO_NCM) values "
            "('RJ', 0, '73182200', 0);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) values (1, 2, 6403, 'RJ', "
            "2);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) values (1, 2, 6403, 'SP', "
            "1);"
            "insert into FAT_ALIQ_EFETIVA (CODFISCAL_OPERACAO, ALIQ_ICMS_EF) values (5102, 12);"
            "insert into FAT_ALIQ_EFETIVA (CODFISCAL_OPERACAO, ALIQ_ICMS_EF) values (5103, 0);"
            "insert into GER_ESTADO (UF, ICMSST_PELA_DIFAL, ICMSST_DIFAL_VEI_NOVO, FCP_COMPOE_ICMSST_DIFAL) values "
            "('RJ', 'S', 'S', 'N');"
            "insert into GER_ESTADO (UF, ICMSST_PELA_DIFAL, ICMSST_DIFAL_VEI_NOVO, FCP_COMPOE_ICMSST_DIFAL) values "
            "('MG', 'N', 'S', 'S');"
            "insert into CAC_CONTATO_LEAD (EMPRESA, REVENDA, CONTATO, LEAD) values (1, 2, 100, 1);"
            "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO) values (1, '9BWZZZ377VT004251', 'GOL');"
            "insert into VEI_MODELO (EMPRESA, MODELO, FAMILIA) values (1, 'GOL', 'HATCH');"
            "insert into VEI_FAMILIA (EMPRESA, FAMILIA, TIPO_FAMILIA) values (1, 'HATCH', 'AUT');"));
        // The modules are started after the reference rows exist, so all lookups below see this
        // seed.
        IniciaModulos();
    }
};

// BuscaPercMargemLucro starts from the CFOP reference margin of the customer's delivery state (40
// for RJ with customer 10). A positive NCM range margin replaces it, and the parallel margin does
// so when the part is not original. With no range, a positive margin from the state's NCM table is
// used. A margin of zero or null leaves the CFOP margin in place.
TEST_F(MargensCreditoTest, MarginFromCfopNcmRangeParallelAndNcmTable)
{
    // Each case holds a customer, an NCM, the original-part flag and the expected margin; an empty
    // NCM gives the CFOP margin alone.
    const struct {
        int cliente;
        const char *ncm, *original;
        double esperado;
    } casos[] = {
        {10, "", "S", 40},         // the CFOP margin alone
        {10, "87081000", "S", 50}, // a positive NCM margin wins
        {10, "87081000", "N", 71.5}, // a part that is not genuine: the parallel margin
        {10, "40111000", "N", 40}, // NCM margin 0 keeps the CFOP margin
        {10, "84091000", "S", 40}, // null NCM margin too
        {10, "73181500", "S", 62.3}, // no range: the NCM table of the state
        {10, "73182200", "S", 40}, // the NCM table with 0 keeps it
        {11, "", "S", 35},         // no delivery state: the state given
        {99, "87081000", "S", 0},  // unknown customer: no CFOP margin and an empty state
    };
    // The state passed is always SP, so only customer 11, who has no delivery state, shows SP's
    // margin of 35; the trailing message names the failing case.
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(dmFuncoesGerais->BuscaPercMargemLucro(1, 2, c.cliente, 60, QStringLiteral("V21"),
                                                               QStringLiteral("SP"), QString::fromLatin1(c.ncm),
                                                               QString::fromLatin1(c.original)),
                         c.esperado)
            << c.cliente << "/" << c.ncm << "/" << c.original;
}

// The rate comes from FAT_CFOP_UF for the customer's delivery state, which gives 2 for customer 10
// in RJ. Customer 11 falls back to the SP passed in, which gives 1. An unknown customer, or a CFOP
// with no row, gives 0.
TEST_F(MargensCreditoTest, FcpStRateOfTheBuyersState)
{
    EXPECT_DOUBLE_EQ(dmFuncoesGeraisServer->RetornaAliqFCPST(1, 2, 6403, 10, QStringLiteral("SP")), 2);
    EXPECT_DOUBLE_EQ(dmFuncoesGeraisServer->RetornaAliqFCPST(1, 2, 6403, 11, QStringLiteral("SP")), 1);
    EXPECT_DOUBLE_EQ(dmFuncoesGeraisServer->RetornaAliqFCPST(1, 2, 6403, 99, QStringLiteral("SP")), 0);
    EXPECT_DOUBLE_EQ(dmFuncoesGeraisServer->RetornaAliqFCPST(1, 2, 5405, 10, QStringLiteral("SP")), 0);
}

// The four outputs come from the NCM range of the chosen state. With partilha on for the branch,
// presence 0 or 1 uses the state passed in (SP), while presence 2 uses the customer's delivery
// state (RJ).
TEST_F(MargensCreditoTest, PisCofinsBasesByPresenceAndPartilha)
{
    const struct {
        int cliente, presenca;
        const char *transacao, *ncm;
        double basePis, baseCofins, pis, cofins;
    } casos[] = {
        {10, 1, "V21", "87081000", 100, 100, 2, 9},   // in person with partilha: the state given (SP)
        {10, 0, "V21", "87081000", 100, 100, 2, 9},   // presence 0 on an exit too
        {10, 2, "V21", "87081000", 80, 70, 1.65, 7.6}, // presence 2 keeps the customer's state (RJ)
        {10, 2, "V21", "40111000", 60, 0, -1, -1},    // null values leave their outputs (the bases were set to 0)
        {10, 2, "V21", "99999999", 0, 0, -1, -1},     // no range: bases 0, rates untouched
        {99, 2, "V21", "87081000", -1, -1, -1, -1},   // unknown customer: all four untouched
    };
    for (const auto &c : casos) {
        // Reset to -1 for every case, so a value left untouched shows up as -1 rather than as the
        // previous case's result.
        double basePis = -1, baseCofins = -1, pis = -1, cofins = -1;
        // Worked case: RJ's range for 40111000 has PIS base 60, no COFINS base and a null PIS
        // rate, so the bases come back as 60 and 0 and the two rates keep -1.
        dmFuncoesGeraisServer->RetornaBasePisCofinsRefNCM(1, 2, QStringLiteral("SP"), QString::fromLatin1(c.transacao),
                                                          c.cliente, 60, QStringLiteral("P"), QString(),
                                                          QString::fromLatin1(c.ncm), c.presenca, basePis, baseCofins,
                                                          pis, cofins);
        EXPECT_DOUBLE_EQ(basePis, c.basePis) << c.cliente << "/" << c.presenca << "/" << c.ncm;
        EXPECT_DOUBLE_EQ(baseCofins, c.baseCofins) << c.cliente << "/" << c.presenca << "/" << c.ncm;
        EXPECT_DOUBLE_EQ(pis, c.pis) << c.cliente << "/" << c.presenca << "/" << c.ncm;
        EXPECT_DOUBLE_EQ(cofins, c.cofins) << c.cliente << "/" << c.presenca << "/" << c.ncm;
    }
}

// Each case calls the client module and the server twin with the same arguments and compares every
// output, including the unknown customer, whose outputs stay -1 on both sides.
TEST_F(MargensCreditoTest, ClientForwardersAnswerAsTheTwin)
{
    const struct {
        int cfop, cliente, presenca;
        const char *ncm;
    } casos[] = {{6403, 10, 2, "87081000"}, {6403, 11, 1, "87081000"}, {5405, 10, 2, "40111000"},
                 {6403, 99, 2, "99999999"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.cfop) + "/" + std::to_string(c.cliente) + "/" + c.ncm);
        EXPECT_DOUBLE_EQ(dmFuncoesGerais->RetornaAliqFCPST(1, 2, c.cfop, c.cliente, QStringLiteral("SP")),
                         dmFuncoesGeraisServer->RetornaAliqFCPST(1, 2, c.cfop, c.cliente, QStringLiteral("SP")));
        // Both arrays start at -1, so outputs that neither side writes still compare equal.
        double cliente[4] = {-1, -1, -1, -1}, twin[4] = {-1, -1, -1, -1};
        dmFuncoesGerais->RetornaBasePisCofinsRefNCM(1, 2, QStringLiteral("SP"), QStringLiteral("V21"), c.cliente, 60,
                                                    QStringLiteral("P"), QString(), QString::fromLatin1(c.ncm),
                                                    c.presenca, cliente[0], cliente[1], cliente[2], cliente[3]);
        dmFuncoesGeraisServer->RetornaBasePisCofinsRefNCM(1, 2, QStringLiteral("SP"), QStringLiteral("V21"),
                                                          c.cliente, 60, QStringLiteral("P"), QString(),
                                                          QString::fromLatin1(c.ncm), c.presenca, twin[0], twin[1],
                                                          twin[2], twin[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(cliente[i], twin[i]) << i;
    }
    // Pins one known value, 2 for RJ, so the comparisons above cannot pass with both modules
    // giving the same wrong answer.
    EXPECT_DOUBLE_EQ(dmFuncoesGerais->RetornaAliqFCPST(1, 2, 6403, 10, QStringLiteral("SP")), 2);
}

// The benefit code comes from the CFOP reference of the chosen state, and from the NCM range when
// an NCM is given; the state is chosen by presence as in the PIS/COFINS test.
TEST_F(MargensCreditoTest, PresumedCreditBenefitCodeAndValue)
{
    // Presence 1 keeps the state passed in even though the customer is delivered in RJ.
    EXPECT_EQ(dmGeral->RetornaCodBenefCredPresumido(1, 2, 10, 60, QStringLiteral("V21"), QStringLiteral("SP"),
                                                    QString(), 1),
              QStringLiteral("SP-CP1"));
    EXPECT_EQ(dmGeral->RetornaCodBenefCredPresumido(1, 2, 10, 60, QStringLiteral("V21"), QStringLiteral("SP"),
                                                    QString(), 2),
              QStringLiteral("RJ-CP1"));
    EXPECT_EQ(dmGeral->RetornaCodBenefCredPresumido(1, 2, 10, 60, QStringLiteral("V21"), QStringLiteral("SP"),
                                                    QStringLiteral("87081000"), 2),
              QStringLiteral("RJ-NCM"));
    // An NCM without a range clears what the tax-code reference gave.
    EXPECT_TRUE(dmGeral->RetornaCodBenefCredPresumido(1, 2, 10, 60, QStringLiteral("V21"), QStringLiteral("SP"),
                                                      QStringLiteral("11111111"), 2)
                    .isEmpty());

    double aliquota = -1, credito = -1;
    // Worked case: CFOP 5102 has an effective rate of 12, and a credit of 60 is consistent with
    // 180 - 1000 x 12%. A tax of 0 gives 0 for both outputs.
    dmGeral->CalculaValorCredPresumido(1000, 18, 180, 5102, aliquota, credito);
    EXPECT_DOUBLE_EQ(aliquota, 12);
    EXPECT_DOUBLE_EQ(credito, 60);
    dmGeral->CalculaValorCredPresumido(1000, 18, 0, 5102, aliquota, credito);
    EXPECT_DOUBLE_EQ(aliquota, 0);
    EXPECT_DOUBLE_EQ(credito, 0);
    // Reset so the next case shows that the call writes zeros rather than leaving the outputs
    // alone.
    aliquota = credito = -1;
    // CFOP 5103 has an effective rate of 0, which also zeroes the credit.
    dmGeral->CalculaValorCredPresumido(1000, 18, 180, 5103, aliquota, credito);
    EXPECT_DOUBLE_EQ(aliquota, 0);
    EXPECT_DOUBLE_EQ(credito, 0);
}

// Three switches are read from GER_ESTADO for each state. MG has the new-vehicle flag but not ST
// by DIFAL, and the new-vehicle check is still false, so it needs both flags. A state with no row
// gives false for all three.
TEST_F(MargensCreditoTest, DifalSwitchesOfTheCustomersState)
{
    const struct {
        const char *uf;
        bool difal, veiculoNovo, fcp;
    } casos[] = {
        {"RJ", true, true, false},
        {"MG", false, false, true}, // the new-vehicle switch alone does not count
        {"XX", false, false, false},
    };
    for (const auto &c : casos) {
        const QString uf = QString::fromLatin1(c.uf);
        EXPECT_EQ(dmFuncoesGerais->RetornaICMSSTPelaDIFAL(uf), c.difal) << c.uf;
        EXPECT_EQ(dmFuncoesGerais->CalculaStVeiculoNovoPorDIFAL(uf), c.veiculoNovo) << c.uf;
        EXPECT_EQ(dmFuncoesGerais->RetornaFCPCompoeICMSSTDIFAL(uf), c.fcp) << c.uf;
    }
}

// A chassis is traced through OFI_FICHA_SEGUIMENTO, VEI_MODELO and VEI_FAMILIA to the family type
// AUT.
TEST_F(MargensCreditoTest, LeadsFamilyTypeAndAppraisalHandOver)
{
    EXPECT_TRUE(dmFuncoesGerais->ExisteContatoLead(1, 2, 100));
    EXPECT_FALSE(dmFuncoesGerais->ExisteContatoLead(1, 2, 101));
    EXPECT_EQ(dmFuncoesGerais->BuscaTipoFamilia(QStringLiteral("9BWZZZ377VT004251")), QStringLiteral("AUT"));
    // Input made of quotes must find nothing rather than match a row.
    EXPECT_TRUE(dmFuncoesGerais->BuscaTipoFamilia(QStringLiteral("' or ''='")).isEmpty());

    // Clears the calls recorded for the VXFuncoesGerais01 library, so only the next update is
    // counted.
    LimpaRegistrosFuncoesGerais01();
    dmFuncoesGerais->AtualizaVMotors(55, 9001, QStringLiteral("{\"placa\":\"ABC1D23\"}"));
    const auto atualizacoes = AtualizacoesVMotorsDLL();
    ASSERT_EQ(atualizacoes.size(), 1);
    EXPECT_EQ(atualizacoes[0].Avaliacao, 55);
    EXPECT_EQ(atualizacoes[0].IdVMotors, 9001);
    EXPECT_EQ(atualizacoes[0].Json, QStringLiteral("{\"placa\":\"ABC1D23\"}"));
    // With the library marked as refused, the same update is expected to throw Exception.
    DefineRecusaBiblioteca(QStringLiteral("VXFuncoesGerais01"), true);
    EXPECT_THROW(dmFuncoesGerais->AtualizaVMotors(56, 1, QStringLiteral("{}")), Exception);
}

} // namespace

namespace {

// ListaDLL returns a header line naming the folder, then one name|timestamp line for each .dll or
// .bpl file, whatever its case. The .EXE and the dot-prefixed file are left out, and a missing
// folder gives the header alone.
TEST(ListaBibliotecas, ListsDllAndBplFilesOfTheFolderOnly)
{
    QTemporaryDir pasta;
    // Files are created empty; opening one for writing is enough to create it.
    for (const char *nome : {"A.DLL", "B.bpl", "C.EXE", ".oculta.dll"}) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList linhas = TdmGeralServer::ListaDLL(pasta.path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("DLL pasta Client ") + pasta.path());
    // Only the name parts are compared, after sorting, so the test does not depend on listing
    // order.
    QStringList nomes{linhas[1].section(QLatin1Char('|'), 0, 0), linhas[2].section(QLatin1Char('|'), 0, 0)};
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("A.DLL"), QStringLiteral("B.bpl")}));
    // The timestamp is expected in UTC as dd/MM/yyyy HH:mm:ss; the midnight alternative keeps the
    // check from failing when the file time carries no time of day.
    const QDateTime utc = QFileInfo(pasta.filePath(QStringLiteral("A.DLL"))).lastModified().toUTC();
    EXPECT_TRUE(linhas.contains(QStringLiteral("A.DLL|") + utc.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))) ||
                utc.time() == QTime(0, 0));
    EXPECT_EQ(TdmGeralServer::ListaDLL(pasta.filePath(QStringLiteral("nao-existe"))),
              QStringLiteral("DLL pasta Client ") + pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\n'));
}

} // namespace

namespace {

// The twin's default after-cancel event drops the pending changes of a client dataset.
TEST_F(MargensCreditoTest, DefaultCancelEventDropsPendingChanges)
{
    TClientDataSet ds;
    ds.DefineCampos({{QStringLiteral("NOME"), TFieldType::ftString, 20}});
    ds.CreateDataSet();
    // Change logging must be on for ChangeCount to count the appended row.
    ds.SetLogChanges(true);
    ds.Append();
    ds.Fields(0)->SetAsString(QStringLiteral("novo"));
    ds.Post();
    ASSERT_GT(ds.ChangeCount(), 0);
    // Cancels the pending append, so both the change count and the record count drop to zero.
    dmGeralServer->cdsPadraoAfterCacel(ds);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
    dmGeralServer->cdsPadraoAfterCacel(ds); // nothing pending: nothing happens
    EXPECT_EQ(ds.RecordCount(), 0);
}

} // namespace
