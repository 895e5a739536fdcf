// Totals, transport, billing and payment.

#include "apoio_escritor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Expected value meaning the path must not appear in the output.
const QString &A = kAusente;

using Caso = CasoEscrita;

void ConfereCasos(const QList<Caso> &casos)
{
    // Every path in these cases is relative to infNFe.
    teste::ConfereCasos(casos, QStringLiteral("infNFe/"));
}

// Interstate sale to a final consumer with the given indIEDest and a total FCP of 10; "FCP
// interno" resets idDest to 1 afterwards.
void Interestadual(TNotaFiscalEletronica &n, const char *indIEDest)
{
    n.Identificacao()->SetidDest(2);
    n.Identificacao()->SetindFinal(QStringLiteral("1"));
    n.Destinatario()->SetindIEDest(QString::fromLatin1(indIEDest));
    n.TotalICMS()->SetvFCP(10);
}

void DoisItensIPI(TNotaFiscalEletronica &n, double vIPIdo50)
{
    n.Produtos()->Items(0)->Imposto()->IPI()->SetCST(QStringLiteral("99"));
    TProduto *p = n.Produtos()->Add();
    p->Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
    p->Imposto()->IPI()->SetCST(QStringLiteral("50"));
    p->Imposto()->IPI()->SetvIPI(vIPIdo50);
    n.TotalICMS()->SetvIPI(30);
}

} // namespace

TEST(FechamentoEscritor, TotalsFcpAndIpiRules)
{
    // Each case names a layout, a change to the base note and the expected path values; vServ 0
    // drops ISSQNtot, and a vICMSUFDest of 0.0008 is omitted while 0.002 is written as "0.00".
    ConfereCasos({
        {"zeros", TVersao::tv400, [](auto &n) { n.TotalISSQN()->SetvServ(0); },
         {{"total/ICMSTot/vBC", "0.00"}, {"total/ICMSTot/vFCPUFDest", A}, {"total/ICMSTot/vICMSUFDest", A},
          {"total/ICMSTot/vFCP", "0.00"}, {"total/ICMSTot/vIPIDevol", "0.00"}, {"total/ICMSTot/vNF", "100.00"},
          {"total/ISSQNtot", A}, {"total/retTrib", A}}},
        {"UF destino minimo", TVersao::tv400, [](auto &n) { n.TotalICMS()->SetvICMSUFDest(0.0008); },
         {{"total/ICMSTot/vICMSUFDest", A}}},
        {"UF destino", TVersao::tv400, [](auto &n) { n.TotalICMS()->SetvICMSUFDest(0.002); },
         {{"total/ICMSTot/vICMSUFDest", "0.00"}}},
        {"FCP interestadual nao contribuinte", TVersao::tv400,
         [](auto &n) {
             // For a non-contributor in another state the FCP goes to vFCPUFDest and vFCP is
             // written as 0.00; with a contributor vFCPUFDest is absent.
             Interestadual(n, "9");
             n.TotalICMS()->SetvFCPUFDest(10);
         },
         {{"total/ICMSTot/vFCPUFDest", "10.00"}, {"total/ICMSTot/vFCP", "0.00"}}},
        {"FCP interno", TVersao::tv400,
         [](auto &n) {
             Interestadual(n, "9");
             n.Identificacao()->SetidDest(1);
             n.TotalICMS()->SetvFCPUFDest(10);
         },
         {{"total/ICMSTot/vFCPUFDest", "0.00"}, {"total/ICMSTot/vFCP", "10.00"}}},
        {"FCP contribuinte", TVersao::tv400, [](auto &n) { Interestadual(n, "1"); },
         {{"total/ICMSTot/vFCPUFDest", A}, {"total/ICMSTot/vFCP", "10.00"}}},
        {"FCP 3.10", TVersao::tv310,
         [](auto &n) {
             // Layout 3.10 writes vFCPUFDest but has no vFCP element.
             Interestadual(n, "9");
             n.TotalICMS()->SetvFCPUFDest(10);
         },
         {{"total/ICMSTot/vFCPUFDest", "10.00"}, {"total/ICMSTot/vFCP", A}}},
        {"IPI 99 sem valor no outro 4.00", TVersao::tv400, [](auto &n) { DoisItensIPI(n, 0); },
         {{"total/ICMSTot/vIPI", "0.00"}}},
        {"IPI 99 com valor no outro 4.00", TVersao::tv400, [](auto &n) { DoisItensIPI(n, 5); },
         {{"total/ICMSTot/vIPI", "30.00"}}},
        {"IPI 99 com valor no outro 3.10", TVersao::tv310, [](auto &n) { DoisItensIPI(n, 5); },
         {{"total/ICMSTot/vIPI", "0.00"}}},
        {"IPI 99 com valor no outro 2.00", TVersao::tv200, [](auto &n) { DoisItensIPI(n, 5); },
         {{"total/ICMSTot/vIPI", "0.00"}}},
        {"IPI sem 99", TVersao::tv200, [](auto &n) { n.TotalICMS()->SetvIPI(30); }, {{"total/ICMSTot/vIPI", "30.00"}}},
        {"servicos sem valor", TVersao::tv400,
         [](auto &n) {
             // A zero vServ omits ISSQNtot even though vISS is set.
             n.TotalISSQN()->SetvServ(0);
             n.TotalISSQN()->SetvISS(50);
         },
         {{"total/ISSQNtot", A}}},
        {"servicos", TVersao::tv400,
         [](auto &n) {
             n.TotalISSQN()->SetvDeducao(5);
             n.TotalISSQN()->SetvISSRet(2);
             // dCompet set to 2020 still comes out as 2024-05-06, and 2.00 writes neither dCompet
             // nor vDeducao.
             n.TotalISSQN()->SetdCompet(DataHoraTeste(2020, 1, 1));
         },
         {{"total/ISSQNtot/vServ", "100.00"}, {"total/ISSQNtot/dCompet", "2024-05-06"},
          {"total/ISSQNtot/vDeducao", "5.00"}, {"total/ISSQNtot/vISSRet", "2.00"}}},
        {"servicos 2.00", TVersao::tv200, [](auto &n) { n.TotalISSQN()->SetvDeducao(5); },
         {{"total/ISSQNtot/vServ", "100.00"}, {"total/ISSQNtot/dCompet", A}, {"total/ISSQNtot/vDeducao", A}}},
        {"retencao", TVersao::tv310, [](auto &n) { n.TotalRetencaoTributos()->SetvIRRF(15); },
         {{"total/retTrib/vIRRF", "15.00"}, {"total/retTrib/vRetPIS", A}}},
        {"reforma", TVersao::tv400,
         [](auto &n) {
             n.SetGeraTagsReforma(true);
             n.SetDeveGerarTotaisCBSIBS(true);
             n.SetDeveGerarTotaisEstCred(true);
             // With the reform tags on, a vNFTot of 0.001 is still written as "0.00" and gIBS is
             // omitted.
             n.TotalIBSCBSTot()->SetvNFTot(0.001);
         },
         {{"total/IBSCBSTot/vBCIBSCBS", "0.00"}, {"total/IBSCBSTot/gIBS", A},
          {"total/IBSCBSTot/gEstornoCred/vCBSEstCred", "0.00"}, {"total/vNFTot", "0.00"}}},
        {"reforma desligada", TVersao::tv400,
         [](auto &n) {
             // Without SetGeraTagsReforma, none of the reform total groups is written, even with
             // their total flags on.
             n.SetDeveGerarTotaisCBSIBS(true);
             n.SetDeveGerarTotaisIS(true);
             n.TotalIBSCBSTot()->SetvNFTot(10);
         },
         {{"total/IBSCBSTot", A}, {"total/ISTot", A}, {"total/vNFTot", A}}},
    });
}

TEST(FechamentoEscritor, FreightModeCarrierAndVolumes)
{
    // Returns a change that sets only modFrete; pcTerceito is written as "2" in 4.00 and 2.00 but
    // "9" in 3.10.
    auto frete = [](TModalidadeFrete m) { return [m](TNotaFiscalEletronica &n) { n.Frete()->SetmodFrete(m); }; };
    ConfereCasos({
        {"terceiros 4.00", TVersao::tv400, frete(TModalidadeFrete::pcTerceito), {{"transp/modFrete", "2"}}},
        {"terceiros 3.10", TVersao::tv310, frete(TModalidadeFrete::pcTerceito), {{"transp/modFrete", "9"}}},
        {"terceiros 2.00", TVersao::tv200, frete(TModalidadeFrete::pcTerceito), {{"transp/modFrete", "2"}}},
        {"destinatario 3.10", TVersao::tv310, frete(TModalidadeFrete::pcDestinatario), {{"transp/modFrete", "1"}}},
        {"sem frete 2.00 com transportador", TVersao::tv200,
         [](auto &n) {
             // In 2.00 with no mode set, modFrete is written as "9" and carrier and volumes are
             // dropped, even though both are filled.
             n.Frete()->SetxNome(QStringLiteral("TRANSPORTADORA"));
             n.Frete()->SetqVol(3);
         },
         {{"transp/modFrete", "9"}, {"transp/transporta", A}, {"transp/vol", A}}},
        {"nfce", TVersao::tv310,
         [](auto &n) {
             // A 3.10 NFC-e writes modFrete "9" and omits the carrier, even with the issuer mode
             // set.
             n.Identificacao()->SetmodNF(QStringLiteral("65"));
             n.Frete()->SetmodFrete(TModalidadeFrete::pcEmitente);
             n.Frete()->SetxNome(QStringLiteral("TRANSPORTADORA"));
         },
         {{"transp/modFrete", "9"}, {"transp/transporta", A}}},
        {"transportador outros", TVersao::tv400,
         [](auto &n) {
             // With tpOutros neither CNPJ nor CPF is written, and "&" in xNome is written as "e".
             n.Frete()->SetTipoPessoa(TTipoPessoa::tpOutros);
             n.Frete()->SetCNPFCPF(QStringLiteral("44555666000199"));
             n.Frete()->SetxNome(QStringLiteral("TRANSPORTADORA & CIA"));
         },
         {{"transp/transporta/CNPJ", A}, {"transp/transporta/CPF", A},
          {"transp/transporta/xNome", "TRANSPORTADORA e CIA"}}},
        {"retencao minima", TVersao::tv400, [](auto &n) { n.Frete()->SetvServ(0.0005); }, {{"transp/retTransp", A}}},
        {"retencao", TVersao::tv400,
         [](auto &n) {
             // A negative vServ is kept as "-5.00" and cMunFG is zero-padded to seven digits; a
             // vServ of 0.0005 omits retTransp.
             n.Frete()->SetvServ(-5);
             n.Frete()->SetcMunFG(123);
         },
         {{"transp/retTransp/vServ", "-5.00"}, {"transp/retTransp/cMunFG", "0000123"}}},
        {"placa em branco", TVersao::tv400, [](auto &n) { n.Frete()->Setplaca(QStringLiteral("  ")); },
         {{"transp/veicTransp", A}}},
        {"volume", TVersao::tv400,
         [](auto &n) {
             n.Frete()->SetmodFrete(TModalidadeFrete::pcEmitente);
             // pesoB is rounded to three decimals (12.3456 becomes 12.346), and the zero qVol is
             // left out.
             n.Frete()->SetpesoB(12.3456);
         },
         {{"transp/vol/pesoB", "12.346"}, {"transp/vol/qVol", A}}},
        {"quantidade", TVersao::tv400,
         [](auto &n) {
             n.Frete()->SetmodFrete(TModalidadeFrete::pcEmitente);
             n.Frete()->SetqVol(3);
         },
         {{"transp/vol/qVol", "3"}}},
    });
}

TEST(FechamentoEscritor, PaymentsChangeAndInstalments)
{
    // Replaces all payments with a single one of the given tPag and value.
    auto pagamento = [](int tPag, double valor) {
        return [tPag, valor](TNotaFiscalEletronica &n) {
            n.Pag()->Clear();
            TTPag *p = n.Pag()->Add();
            p->SettPag(tPag);
            p->SetvPag(valor);
        };
    };
    // Pays 100 with tPag 15 and adds one instalment per value, all due on the same date.
    auto parcelas = [pagamento](QList<double> valores) {
        return [pagamento, valores](TNotaFiscalEletronica &n) {
            pagamento(15, 100)(n);
            for (double v : valores) {
                TTitulo *t = n.Titulos()->Add();
                t->SetvDup(v);
                t->SetdVenc(DataHoraTeste(2024, 6, 6));
            }
        };
    };
    // Against a total of 100, paying 100.50 trims vPag to 100 with no vTroco, while 102 gives a
    // vTroco of 2; instalments of 33.33 × 3 give 99.99 in fat, with the third written as 33.34.
    ConfereCasos({
        {"troco abaixo de um", TVersao::tv400, pagamento(1, 100.50),
         {{"pag/detPag/vPag", "100.00"}, {"pag/vTroco", A}}},
        {"troco", TVersao::tv400, pagamento(1, 102), {{"pag/detPag/vPag", "102.00"}, {"pag/vTroco", "2.00"}}},
        {"parcelas arredondadas", TVersao::tv400, parcelas({33.33, 33.33, 33.33}),
         {{"cobr/fat/nFat", "4321"}, {"cobr/fat/vOrig", "99.99"}, {"cobr/fat/vDesc", "0.00"},
          {"cobr/fat/vLiq", "99.99"}, {"cobr/dup[3]/vDup", "33.34"}, {"cobr/dup[3]/nDup", "003"},
          {"cobr/dup/dVenc", "2024-06-06"}}},
        {"parcelas longe do total", TVersao::tv400, parcelas({50, 49.80}), {{"cobr/dup[2]/vDup", "49.80"}}},
        {"parcela zero", TVersao::tv400, parcelas({50, 0, 50}),
         {{"cobr/dup[2]/nDup", "002"}, {"cobr/dup[2]/vDup", "50.00"}, {"cobr/dup[3]", A}}},
        {"a vista com parcelas", TVersao::tv400,
         [parcelas](auto &n) {
             // Switching the payment to tPag 1 drops cobr entirely.
             parcelas({50, 50})(n);
             n.Pag()->Items(0)->SettPag(1);
         },
         {{"cobr", A}}},
        {"devolucao", TVersao::tv400,
         [parcelas](auto &n) {
             // A return writes tPag 90 with vPag "0", keeps fat with vOrig 100.00 and drops the
             // instalments.
             parcelas({50, 50})(n);
             n.Identificacao()->SetfinNFe(TFinalidade::fnDevolucaoRetorno);
         },
         {{"pag/detPag/tPag", "90"}, {"pag/detPag/vPag", "0"}, {"cobr/fat/vOrig", "100.00"}, {"cobr/dup", A}}},
        {"sem pagamento", TVersao::tv400, [](auto &n) { n.Pag()->Clear(); },
         {{"pag/detPag/tPag", "90"}, {"pag/detPag/vPag", "0"}}},
        {"xPag em producao", TVersao::tv400,
         [pagamento](auto &n) {
             pagamento(99, 100)(n);
             n.Pag()->Items(0)->SetxPag(QStringLiteral("PERMUTA"));
             // With filling turned off, xPag is omitted even though the payment has one.
             n.SetPreencherXPag(false);
         },
         {{"pag/detPag/xPag", A}, {"pag/detPag/tPag", "99"}}},
        {"cartao sem vigencia", TVersao::tv400,
         [pagamento](auto &n) {
             pagamento(1, 100)(n);
             // A short card CNPJ is zero-padded to 14 digits, and tpIntegra is written as "1"
             // without being set.
             n.Pag()->Items(0)->card()->SetCNPJ(QStringLiteral("123"));
         },
         {{"pag/detPag/card/tpIntegra", "1"}, {"pag/detPag/card/CNPJ", "00000000000123"}}},
        {"3.10 modelo 55", TVersao::tv310, pagamento(1, 100), {{"pag", A}}},
        {"3.10 nfce", TVersao::tv310,
         [pagamento](auto &n) {
             // A 3.10 NFC-e writes tPag, vPag and card directly under pag, with two-digit codes
             // and no tpIntegra.
             pagamento(3, 100)(n);
             n.Identificacao()->SetmodNF(QStringLiteral("65"));
             n.Pag()->Items(0)->card()->SetCNPJ(QStringLiteral("44555666000199"));
             n.Pag()->Items(0)->card()->SettBand(1);
         },
         {{"pag/tPag", "03"}, {"pag/vPag", "100.00"}, {"pag/card/tBand", "01"}, {"pag/card/tpIntegra", A}}},
        {"2.00 parcelas do modelo", TVersao::tv200,
         [parcelas](auto &n) {
             parcelas({33.33, 33.33, 33.33})(n);
             // 2.00 keeps nDup as given and the instalment values unchanged (no 33.34), and writes
             // neither fat nor pag.
             n.Titulos()->Items(0)->SetnDup(QStringLiteral("A1"));
         },
         {{"cobr/dup[1]/nDup", "A1"}, {"cobr/dup[3]/vDup", "33.33"}, {"cobr/fat", A}, {"pag", A}}},
    });
}

// Writing changes the note itself: vTroco, vPag and the instalment values are left as written.
TEST(FechamentoEscritor, Layout400StoresTheBalancedMoneyInTheNote)
{
    auto nota = NotaServico(TVersao::tv400);
    nota->Pag()->Items(0)->SetvPag(102);
    ASSERT_TRUE(Escreve(*nota).ok);
    // Paying 102 against a total of 100 stores a vTroco of 2.
    EXPECT_DOUBLE_EQ(nota->vTroco(), 2);
    nota->Pag()->Items(0)->SetvPag(100.5);
    ASSERT_TRUE(Escreve(*nota).ok);
    // Paying 100.5 leaves no change, and the payment itself is trimmed to 100.
    EXPECT_DOUBLE_EQ(nota->vTroco(), 0);
    EXPECT_DOUBLE_EQ(nota->Pag()->Items(0)->vPag(), 100);
    nota->Pag()->Items(0)->SettPag(15);
    for (double v : {33.33, 33.33, 33.33})
        nota->Titulos()->Add()->SetvDup(v);
    ASSERT_TRUE(Escreve(*nota).ok);
    // After the write the third instalment holds 33.34; EXPECT_NEAR allows for floating point.
    EXPECT_NEAR(nota->Titulos()->Items(2)->vDup(), 33.34, 1e-9);
}

TEST(FechamentoEscritor, CardsUnderTheNT2023Rules)
{
    auto cartao = [](int tPag, const char *cnpj, int tpIntegra, const char *cAut, int tBand) {
        return [=](TNotaFiscalEletronica &n) {
            // Each case sets the NT2023_004 flag; CNPJPag "123" comes out zero-padded to 14
            // digits.
            n.SetVigencia_NT2023_004(true);
            TTPag *p = n.Pag()->Items(0);
            p->SettPag(tPag);
            p->SetdPag(DataHoraTeste(2024, 5, 6));
            p->SetCNPJPag(QStringLiteral("123"));
            p->SetUFPag(QStringLiteral("SP"));
            p->card()->SetCNPJ(QString::fromLatin1(cnpj));
            p->card()->SettpIntegra(tpIntegra);
            p->card()->SetcAut(QString::fromLatin1(cAut));
            p->card()->SettBand(tBand);
            p->card()->SetCNPJReceb(QStringLiteral("44555666000199"));
            p->card()->SetidTermPag(QStringLiteral("T1"));
        };
    };
    // tpIntegra 2 with an empty cAut drops the card CNPJ; tBand 0 is omitted; tPag 17 with no CNPJ
    // omits card; tPag 1 omits both card and CNPJPag.
    ConfereCasos({
        {"credito integrado", TVersao::tv400, cartao(3, "11222333000181", 1, "AUT1", 2),
         {{"pag/detPag/dPag", "2024-05-06"}, {"pag/detPag/CNPJPag", "00000000000123"}, {"pag/detPag/UFPag", "SP"},
          {"pag/detPag/card/tpIntegra", "1"}, {"pag/detPag/card/CNPJ", "11222333000181"},
          {"pag/detPag/card/tBand", "02"}, {"pag/detPag/card/cAut", "AUT1"},
          {"pag/detPag/card/CNPJReceb", "44555666000199"}, {"pag/detPag/card/idTermPag", "T1"}}},
        {"debito sem autorizacao", TVersao::tv400, cartao(4, "11222333000181", 2, "", 2),
         {{"pag/detPag/card/tpIntegra", "2"}, {"pag/detPag/card/CNPJ", A}, {"pag/detPag/card/tBand", "02"}}},
        {"pix integrado", TVersao::tv400, cartao(17, "11222333000181", 1, "E2E", 0),
         {{"pag/detPag/card/CNPJ", "11222333000181"}, {"pag/detPag/card/tBand", A},
          {"pag/detPag/card/cAut", "E2E"}}},
        {"pix sem integracao", TVersao::tv400, cartao(17, "", 1, "E2E", 0), {{"pag/detPag/card", A}}},
        {"dinheiro", TVersao::tv400, cartao(1, "11222333000181", 1, "A", 1),
         {{"pag/detPag/card", A}, {"pag/detPag/CNPJPag", A}}},
    });
}
