// ide: destination, environment with the test-environment CNPJ root, contingency per layout, NFC-e dates.

#include "apoio_escritor.h"
#include "platform/core/programa.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Fixture for tests that need a known "now". SetUp installs a clock callable that returns
// 2024-05-06 15:42:07, and every dhCont expectation taken from the clock comes from it. TearDown
// hands DefineRelogio an empty callable, so the fixed time does not stay installed for later
// tests.
class RelogioFixo : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineRelogio([] { return QDateTime(QDate(2024, 5, 6), QTime(15, 42, 7)); });
    }
    void TearDown() override { DefineRelogio({}); }
};

} // namespace

// With idDest 0 the writer derives the value from the states: the same state gives 1, different
// states give 2. A destination of "EX" gives 3 only when the last item's CFOP starts with 7; an
// "EX" note whose last CFOP is 5101 or 1101 still gets 1, and an "EX" note with no items falls
// back to 3. An explicit 3 is kept even from SP to SP, and -1 is derived like 0 (SP to RJ gives
// 2).
TEST(IdeEscritor, DestinationFromTheStatesAndTheLastItemCfop)
{
    struct Caso {
        int idDest;
        const char *ufEmit;
        const char *ufDest;
        const char *cfopUltimo; // nullptr: no items
        const char *esperado;
    };
    const Caso casos[] = {
        {0, "SP", "SP", "5933", "1"}, {0, "SP", "RJ", "6933", "2"}, {0, "SP", "EX", "7101", "3"},
        {0, "SP", "EX", "5101", "1"}, {0, "SP", "EX", "1101", "1"}, {0, "SP", "EX", nullptr, "3"},
        {3, "SP", "SP", "5933", "3"}, {-1, "SP", "RJ", "6933", "2"},
    };
    // Every case runs under both 3.10 and 4.00, and both layouts must give the same idDest.
    for (TVersao v : {TVersao::tv310, TVersao::tv400}) {
        for (const Caso &c : casos) {
            auto nota = NotaServico(v);
            nota->Identificacao()->SetidDest(c.idDest);
            nota->Emitente()->enderEmit()->SetUF(QString::fromLatin1(c.ufEmit));
            nota->Destinatario()->enderDest()->SetUF(QString::fromLatin1(c.ufDest));
            // Add appends, so this item becomes the last one and its CFOP is the one the
            // derivation reads. It carries the same service list code as the item the note already
            // has.
            if (c.cfopUltimo) {
                TProduto *outro = nota->Produtos()->Add();
                outro->SetCFOP(QString::fromLatin1(c.cfopUltimo));
                outro->Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
            } else {
                // Clear also removes the item NotaServico created, so the nullptr case has no CFOP
                // at all.
                nota->Produtos()->Clear();
            }
            const Resultado r = Escreve(*nota);
            ASSERT_TRUE(r.ok) << r.erro.toStdString();
            EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/idDest")), QString::fromLatin1(c.esperado))
                << c.ufDest << " " << (c.cfopUltimo ? c.cfopUltimo : "-");
        }
    }
    // Layout 2.00 writes no idDest, whatever the states are.
    auto nota = NotaServico(TVersao::tv200);
    EXPECT_FALSE(Existe(Escreve(*nota).xml, QStringLiteral("infNFe/ide/idDest")));
}

// In 4.00 a production note written with the root "11222333", passed as Escreve's third argument,
// is forced to tpAmb 2. A different root or an empty one leaves 1, 3.10 and 2.00 ignore the root,
// and homologation always gives 2.
TEST(IdeEscritor, EnvironmentWithTheTestCnpjRootOnlyIn400)
{
    struct Caso {
        TVersao versao;
        TTipoAmbiente ambiente;
        const char *raiz;
        const char *esperado;
    };
    const Caso casos[] = {
        {TVersao::tv400, TTipoAmbiente::taProducao, "", "1"},
        {TVersao::tv400, TTipoAmbiente::taProducao, "11222333", "2"},
        {TVersao::tv400, TTipoAmbiente::taProducao, "99999999", "1"},
        {TVersao::tv400, TTipoAmbiente::taHomologacao, "", "2"},
        {TVersao::tv310, TTipoAmbiente::taProducao, "11222333", "1"},
        {TVersao::tv310, TTipoAmbiente::taHomologacao, "", "2"},
        {TVersao::tv200, TTipoAmbiente::taProducao, "11222333", "1"},
        {TVersao::tv200, TTipoAmbiente::taHomologacao, "", "2"},
    };
    for (const Caso &c : casos) {
        auto nota = NotaServico(c.versao);
        nota->Identificacao()->SettpAmb(c.ambiente);
        // The second argument stays empty; only the root varies between cases.
        const Resultado r = Escreve(*nota, QString(), QString::fromLatin1(c.raiz));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/tpAmb")), QString::fromLatin1(c.esperado)) << c.raiz;
    }
    // An empty root never forces the test environment, not even for an issuer without CNPJ.
    auto nota = NotaServico(TVersao::tv400);
    nota->Emitente()->SetCNPJ(QString());
    nota->SetChaveDeAcesso(QString(44, u'1'));
    EXPECT_EQ(Valor(Escreve(*nota).xml, QStringLiteral("infNFe/ide/tpAmb")), QStringLiteral("1"));
}

// In 4.00 and 3.10 any contingency writes dhCont from the fixed clock with a -03:00 offset, plus
// the fixed justification, even when the model has its own values; the OFF case with "motivo"
// still expects fixa. In 2.00 dhCont has no offset, and the model's dhCont is used when non-zero
// and its xJust when non-empty. Layout 2.00 writes only tpEmis 3 for SCAN and expects no tpEmis
// value for the NFC-e contingency. A normal emission writes neither tag, even with model values.
TEST_F(RelogioFixo, ContingencyTimeAndJustificationPerLayout)
{
    // Expected justification text; it must match the writer's wording character for character.
    const QString fixa = QStringLiteral("Contingencia em funcao de problemas tecnico de internet");
    struct Caso {
        TVersao versao;
        TFormaEmissao forma;
        // A dhCont of 0 means the model has no contingency time.
        TDateTime dhCont;
        const char *xJust;
        const char *tpEmis;
        const char *dhContEsperado; // nullptr: absent
        QString xJustEsperado;      // empty: absent
    };
    // 2024-05-01 08:00 differs from the clock, so the 2.00 cases show whether the model's time or
    // the clock's time was written.
    const TDateTime modelo = DataHoraTeste(2024, 5, 1, 8, 0);
    const Caso casos[] = {
        {TVersao::tv400, TFormaEmissao::feNormal, 0, "", "1", nullptr, {}},
        {TVersao::tv400, TFormaEmissao::feContingenciaOFF, modelo, "motivo", "2", "2024-05-06T15:42:07-03:00", fixa},
        {TVersao::tv400, TFormaEmissao::feContingenciaNFCE, 0, "", "9", "2024-05-06T15:42:07-03:00", fixa},
        {TVersao::tv400, TFormaEmissao::feSVCRS, 0, "", "7", "2024-05-06T15:42:07-03:00", fixa},
        {TVersao::tv310, TFormaEmissao::feContingenciaSCAN, 0, "", "3", "2024-05-06T15:42:07-03:00", fixa},
        {TVersao::tv310, TFormaEmissao::feContingenciaNFCE, 0, "", "9", "2024-05-06T15:42:07-03:00", fixa},
        {TVersao::tv200, TFormaEmissao::feContingenciaNFCE, 0, "", "<ausente>", nullptr, {}},
        {TVersao::tv200, TFormaEmissao::feContingenciaOFF, 0, "", "2", "2024-05-06T15:42:07", fixa},
        {TVersao::tv200, TFormaEmissao::feContingenciaOFF, modelo, "MOTIVO DO MODELO", "2", "2024-05-01T08:00:00",
         QStringLiteral("MOTIVO DO MODELO")},
        {TVersao::tv200, TFormaEmissao::feContingenciaOFF, modelo, "", "2", "2024-05-01T08:00:00", fixa},
        {TVersao::tv200, TFormaEmissao::feSVCAN, 0, "", "6", "2024-05-06T15:42:07", fixa},
        {TVersao::tv200, TFormaEmissao::feContingenciaSCAN, 0, "", "3", nullptr, {}},
        {TVersao::tv200, TFormaEmissao::feNormal, modelo, "x", "1", nullptr, {}},
    };
    for (const Caso &c : casos) {
        auto nota = NotaServico(c.versao);
        nota->Identificacao()->SettpEmis(c.forma);
        nota->Identificacao()->SetdhCont(c.dhCont);
        nota->Identificacao()->SetxJust(QString::fromLatin1(c.xJust));
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        // Label made of the two enum values as integers, used only in failure messages.
        const QString nome = QStringLiteral("%1/%2").arg(static_cast<int>(c.versao)).arg(static_cast<int>(c.forma));
        EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/tpEmis")), QString::fromLatin1(c.tpEmis)) << nome.toStdString();
        EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/dhCont")),
                  c.dhContEsperado ? QString::fromLatin1(c.dhContEsperado) : kAusente)
            << nome.toStdString();
        EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/xJust")),
                  c.xJustEsperado.isEmpty() ? kAusente : c.xJustEsperado)
            << nome.toStdString();
        // Besides the values, xJust must directly follow dhCont, so the order of the two tags is
        // checked whenever dhCont is written.
        if (c.dhContEsperado) {
            EXPECT_TRUE(r.xml.contains(QStringLiteral("</dhCont><xJust>"))) << nome.toStdString();
        }
    }
}

// One 4.00 note is written twice: first as NotaServico builds it, then with modNF 65, so only the
// model differs between the writes. With SetTimeZone(0), dhSaiEnt at 09:00 carries "+00:00", the
// 11-digit producer document lands in refNFP/CPF, and tpImp is 1. As NFC-e the same note drops
// dhSaiEnt and prints with tpImp 4.
TEST(IdeEscritor, NfceDatesPrintingAndReferencedDocuments)
{
    auto nota = NotaServico(TVersao::tv400);
    nota->Identificacao()->SetdhSaiEnt(DataHoraTeste(2024, 5, 7, 9, 0));
    nota->SetTimeZone(0);
    TNFref *ref = nota->Identificacao()->NFref()->Add();
    ref->RefNFP()->SetcUF(35);
    ref->RefNFP()->SetCNPJCPF(QStringLiteral("12345678909"));
    ref->RefNFP()->SetIE(QStringLiteral("ISENTO"));
    ref->RefNFP()->Setmodelo(QStringLiteral("04"));
    Resultado r = Escreve(*nota);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/dhSaiEnt")), QStringLiteral("2024-05-07T09:00:00+00:00"));
    EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/tpImp")), QStringLiteral("1"));
    EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/NFref/refNFP/CPF")), QStringLiteral("12345678909"));
    nota->Identificacao()->SetmodNF(QStringLiteral("65"));
    r = Escreve(*nota);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(Existe(r.xml, QStringLiteral("infNFe/ide/dhSaiEnt")));
    EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/tpImp")), QStringLiteral("4"));
}

// Only 4.00 writes these tags. dPrevEntrega appears for a return note (finNFe 4) whose freight is
// paid by the issuer, but not without freight or for a complementary note. indPres 9 yields
// indIntermed 0 although none was set, while an indIntermed of 1 with the default presence, or an
// empty indPres, yields none. gCompraGov needs both the public-body flag and tpEnteGov, and
// pRedutor 12.5 is written as "12.50". A credit note with reform tags writes finNFe 5 and
// tpNFCredito but no tpNFDebito.
TEST(IdeEscritor, DeliveryForecastIntermediaryAndGovernmentPurchaseIn400)
{
    const QString &A = kAusente;
    // Factory, so each case gets its own callable with the finality and the freight mode captured
    // by value.
    auto previsao = [](TFinalidade fin, TModalidadeFrete frete) {
        return [fin, frete](TNotaFiscalEletronica &n) {
            n.Identificacao()->SetdtPrevEntrega(DataHoraTeste(2024, 5, 20));
            n.Identificacao()->SetfinNFe(fin);
            n.Frete()->SetmodFrete(frete);
        };
    };
    const QList<CasoEscrita> casos = {
        {"previsao devolucao", TVersao::tv400, previsao(TFinalidade::fnDevolucaoRetorno, TModalidadeFrete::pcEmitente),
         {{"dPrevEntrega", "2024-05-20"}, {"finNFe", "4"}}},
        {"previsao sem frete", TVersao::tv400, previsao(TFinalidade::fnNormal, TModalidadeFrete::pcSemFrete), {{"dPrevEntrega", A}}},
        {"previsao complementar", TVersao::tv400, previsao(TFinalidade::fnComplementar, TModalidadeFrete::pcTerceito),
         {{"dPrevEntrega", A}}},
        {"intermediador", TVersao::tv400, [](auto &n) { n.Identificacao()->SetindPres(QStringLiteral("9")); },
         {{"indIntermed", "0"}}},
        {"presencial", TVersao::tv400, [](auto &n) { n.Identificacao()->SetindIntermed(1); }, {{"indIntermed", A}}},
        {"sem presenca", TVersao::tv400, [](auto &n) { n.Identificacao()->SetindPres(QString()); }, {{"indIntermed", A}}},
        {"compra governamental", TVersao::tv400,
         [](auto &n) {
             n.SetEhOrgaoPublico(true);
             n.Identificacao()->gCompraGov()->SettpEnteGov(1);
             n.Identificacao()->gCompraGov()->SetpRedutor(12.5);
             n.Identificacao()->gCompraGov()->SettpOperGov(2);
             n.Identificacao()->gPagAntecipado()->SetrefNFe(QString(44, u'3'));
         },
         {{"gCompraGov/tpEnteGov", "1"}, {"gCompraGov/pRedutor", "12.50"}, {"gCompraGov/tpOperGov", "2"},
          {"gPagAntecipado/refNFe", QString(44, u'3')}}},
        {"orgao sem ente", TVersao::tv400, [](auto &n) { n.SetEhOrgaoPublico(true); }, {{"gCompraGov", A}}},
        {"credito e debito", TVersao::tv400,
         [](auto &n) {
             n.SetGeraTagsReforma(true);
             n.Identificacao()->SetfinNFe(TFinalidade::fnCredito);
             n.Identificacao()->SettpNFCredito(QStringLiteral("01"));
         },
         {{"finNFe", "5"}, {"tpNFCredito", "01"}, {"tpNFDebito", A}}},
    };
    // The prefix is joined with each relative path, so "finNFe" is checked at infNFe/ide/finNFe.
    ConfereCasos(casos, QStringLiteral("infNFe/ide/"));
    // The older layouts have none of these and no finNFe for the values they lack.
    auto nota = NotaServico(TVersao::tv310);
    nota->Identificacao()->SetfinNFe(TFinalidade::fnCredito);
    nota->Identificacao()->SetindPres(QStringLiteral("9"));
    const Resultado r = Escreve(*nota);
    EXPECT_FALSE(Existe(r.xml, "infNFe/ide/finNFe"));
    EXPECT_FALSE(Existe(r.xml, "infNFe/ide/indIntermed"));
    // indPag, by contrast, is still written in 3.10, with 0 for this note.
    EXPECT_EQ(Valor(r.xml, "infNFe/ide/indPag"), QStringLiteral("0"));
}
