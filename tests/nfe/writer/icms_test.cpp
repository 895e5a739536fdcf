// The item's ICMS group by regime and CST or CSOSN, the FCP decision, CST 60 with its fuel list, and ICMSUFDest.

#include "apoio_escritor.h"
#include "platform/core/programa.h"
#include "tests/support/valida_xsd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Expected value for elements the rows describe as left out; see its use in each table below.
const QString &A = kAusente;

// The service note turned into the sale of one part: no ISSQN, so the item takes the ICMS path.
void Mercadoria(TNotaFiscalEletronica &n)
{
    // Product code, description, NCM and CFOP 5102 make item 0 read as goods instead of a service.
    TProduto *p = n.Produtos()->Items(0);
    p->SetcProd(QStringLiteral("PEC-01"));
    p->SetxProd(QStringLiteral("FILTRO DE OLEO"));
    p->SetNCM(QStringLiteral("84212300"));
    p->SetCFOP(QStringLiteral("5102"));
    // The ISSQN values and codes are cleared. A later row shows that a filled cListServ alone
    // keeps ICMS out, so clearing it is what lets the ICMS groups be tested.
    TISSQN *iss = p->Imposto()->ISSQN();
    iss->SetvBC(0);
    iss->SetvAliq(0);
    iss->SetvISSQN(0);
    iss->SetcListServ(QString());
    iss->SetcSitTrib(QString());
    // Note totals move from service to goods so they agree with the item: no service amounts and
    // vProd 100.
    n.TotalISSQN()->SetvServ(0);
    n.TotalISSQN()->SetvBC(0);
    n.TotalISSQN()->SetvISS(0);
    n.TotalICMS()->SetvProd(100);
    TIcms *icms = p->Imposto()->ICMS();
    // orig is the only ICMS field set here; CST, CRT and amounts are left to each row.
    icms->Setorig(QStringLiteral("0"));
}

// Fetches the first item's ICMS afresh on each call and assumes the note has an item.
TIcms &Icms(TNotaFiscalEletronica &n) { return *n.Produtos()->Items(0)->Imposto()->ICMS(); }

// Interstate sale to a final consumer who is not an ICMS taxpayer: the one case without FCP fields.
void SemFCP(TNotaFiscalEletronica &n)
{
    // idDest 2, indFinal 1, a destination in RJ and an empty IE with indIEDest 9 make up the
    // condition. Rows expect FCP fields gone under this mix, and setting an IE with indIEDest 1
    // brings them back.
    n.Identificacao()->SetidDest(2);
    n.Identificacao()->SetindFinal(QStringLiteral("1"));
    n.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
    n.Destinatario()->enderDest()->SetcMun(3304557);
    n.Destinatario()->SetIE(QString());
    n.Destinatario()->SetindIEDest(QStringLiteral("9"));
}

struct Caso {
    const char *nome;
    TVersao versao;
    std::function<void(TNotaFiscalEletronica &, TIcms &)> muda;
    QList<QPair<QString, QString>> esperados; // path below infNFe/det/imposto/, value
};

void Confere(const QList<Caso> &casos)
{
    QList<CasoEscrita> comNota;
    for (const Caso &c : casos)
        comNota.append({c.nome, c.versao,
                        [muda = c.muda](TNotaFiscalEletronica &n) {
                            // Mercadoria runs first so that a row's edits override the goods
                            // defaults, not the reverse.
                            Mercadoria(n);
                            muda(n, Icms(n));
                        },
                        c.esperados});
    // Each expected path is read below this prefix, so "ICMS/ICMS00/CST" means
    // infNFe/det/imposto/ICMS/ICMS00/CST.
    ConfereCasos(comNota, QStringLiteral("infNFe/det/imposto/"));
}

void Cst(TIcms &m, const char *cst) { m.SetCST(QString::fromLatin1(cst)); }

} // namespace

TEST(IcmsEscritor, GroupByRegimeAndCode)
{
    const auto v4 = TVersao::tv400;
    // One-line rows: 41 and 50 share ICMS40, 02 writes no ICMS, and CSOSN 101 under the prepared
    // note's own CRT writes none either.
    Confere({
        {"00", v4, [](auto &, TIcms &m) { Cst(m, "00"); }, {{"ICMS/ICMS00/CST", "00"}, {"ICMS/ICMS00/vBC", "0.00"}}},
        {"41 em ICMS40", v4, [](auto &, TIcms &m) { Cst(m, "41"); }, {{"ICMS/ICMS40/CST", "41"}}},
        {"50 em ICMS40", v4, [](auto &, TIcms &m) { Cst(m, "50"); }, {{"ICMS/ICMS40/CST", "50"}}},
        {"02 sem grupo", v4, [](auto &, TIcms &m) { Cst(m, "02"); }, {{"ICMS", A}}},
        {"CRT 3 com 101 sem grupo", v4, [](auto &, TIcms &m) { Cst(m, "101"); }, {{"ICMS", A}}},
        {"CRT 1 com 00 sem grupo", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // CRT 1 rejects the normal-regime CST 00, and no ICMS is written.
             n.Emitente()->SetCRT(QStringLiteral("1"));
             Cst(m, "00");
         },
         {{"ICMS", A}}},
        {"CRT vazio e 102", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // An empty CRT still takes CSOSN 102 into ICMSSN102.
             n.Emitente()->SetCRT(QString());
             Cst(m, "102");
         },
         {{"ICMS/ICMSSN102/CSOSN", "102"}}},
        {"CRT 1 e 400", TVersao::tv310,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // 400 shares ICMSSN102 with 102, here in 3.10.
             n.Emitente()->SetCRT(QStringLiteral("1"));
             Cst(m, "400");
         },
         {{"ICMS/ICMSSN102/CSOSN", "400"}}},
        {"203 em ICMSSN202", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // 203 shares the ICMSSN202 group.
             n.Emitente()->SetCRT(QStringLiteral("1"));
             Cst(m, "203");
         },
         {{"ICMS/ICMSSN202/CSOSN", "203"}}},
        {"nota de credito com a reforma", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // Reform tags with a credit finality drop both ICMS and ICMSUFDest, even with
             // pICMSUFDest 17.
             n.SetGeraTagsReforma(true);
             n.Identificacao()->SetfinNFe(TFinalidade::fnCredito);
             Cst(m, "00");
             n.Produtos()->Items(0)->Imposto()->ICMSUFDest()->SetpICMSUFDest(17);
         },
         {{"ICMS", A}, {"ICMSUFDest", A}}},
        {"servico fica no ISSQN", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             Cst(m, "00");
             // A cListServ of 14.01 keeps the item on ISSQN, so CST 00 yields no ICMS.
             n.Produtos()->Items(0)->Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
         },
         {{"ICMS", A}}},
        {"10 com ICMSPart", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // ICMSPart replaces ICMS10, and pBCOp is vBC over vBCST as a percentage: 40 / 160 ×
             // 100 = 25.00. UFST is expected as SP and pRedBC is left out.
             n.SetGeraICMSPART(true);
             Cst(m, "10");
             m.SetvBC(40);
             m.SetvBCST(160);
         },
         {{"ICMS/ICMS10", A}, {"ICMS/ICMSPart/pBCOp", "25.00"}, {"ICMS/ICMSPart/UFST", "SP"},
          {"ICMS/ICMSPart/pRedBC", A}}},
        {"90 com ICMSPart sem base ST", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // With no vBCST the ratio is written as 0.00, and CST 90 also moves into ICMSPart.
             n.SetGeraICMSPART(true);
             Cst(m, "90");
             m.SetvBC(40);
         },
         {{"ICMS/ICMS90", A}, {"ICMS/ICMSPart/CST", "90"}, {"ICMS/ICMSPart/pBCOp", "0.00"}}},
        {"90 com ICMSPart em 3.10", TVersao::tv310,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // 3.10 ignores the switch and keeps ICMS90.
             n.SetGeraICMSPART(true);
             Cst(m, "90");
         },
         {{"ICMS/ICMSPart", A}, {"ICMS/ICMS90/CST", "90"}}},
        {"10 com ICMSPart em 2.00", TVersao::tv200,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // 2.00 likewise keeps ICMS10.
             n.SetGeraICMSPART(true);
             Cst(m, "10");
         },
         {{"ICMS/ICMS10/CST", "10"}}},
    });
}

TEST(IcmsEscritor, SharedFieldRules)
{
    const auto v4 = TVersao::tv400;
    // Fills the FCP base, rate and amount; the rows show which of the three each group writes.
    const auto fcp = [](TIcms &m) {
        m.SetvBCFCP(100);
        m.SetpFCP(2);
        m.SetvFCP(2);
    };
    Confere({
        {"FCP em ICMS00 sem base", v4,
         [&](auto &, TIcms &m) {
             // ICMS00 writes pFCP and vFCP but not vBCFCP.
             Cst(m, "00");
             fcp(m);
         },
         {{"ICMS/ICMS00/pFCP", "2.00"}, {"ICMS/ICMS00/vFCP", "2.00"}}},
        {"FCP em ICMS10", v4,
         [&](auto &, TIcms &m) {
             // ICMS10 does write vBCFCP.
             Cst(m, "10");
             fcp(m);
         },
         {{"ICMS/ICMS10/vBCFCP", "100.00"}}},
        {"sem FCP para consumidor nao contribuinte de outro estado", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // Under SemFCP the FCP fields vanish from ICMS20 even though they are set.
             SemFCP(n);
             Cst(m, "20");
             fcp(m);
         },
         {{"ICMS/ICMS20/vBCFCP", A}, {"ICMS/ICMS20/vFCP", A}}},
        {"FCP com destinatario contribuinte", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             SemFCP(n);
             // Making the recipient a taxpayer with an IE restores the FCP fields, here on ICMS51.
             n.Destinatario()->SetIE(QStringLiteral("12345678"));
             n.Destinatario()->SetindIEDest(QStringLiteral("1"));
             Cst(m, "51");
             fcp(m);
         },
         {{"ICMS/ICMS51/vFCP", "2.00"}}},
        {"pFCP sem vFCP", v4,
         [](auto &, TIcms &m) {
             // A rate without an amount is dropped: pFCP 2 with vFCP zero gives no pFCP.
             Cst(m, "00");
             m.SetpFCP(2);
             m.SetpFCPST(2);
         },
         {{"ICMS/ICMS00/pFCP", A}}},
        {"pFCPST sem vFCPST", v4,
         [](auto &, TIcms &m) {
             // The same holds for ST: no pFCPST while vFCPST is zero, yet vBCST is still written
             // as 0.00.
             Cst(m, "10");
             m.SetpFCPST(2);
         },
         {{"ICMS/ICMS10/pFCPST", A}, {"ICMS/ICMS10/vBCST", "0.00"}}},
        {"FCP de ST", v4,
         [](auto &, TIcms &m) {
             // ICMS30 writes the ST FCP base 10.00 and amount 0.20.
             Cst(m, "30");
             m.SetvBCFCPST(10);
             m.SetpFCPST(2);
             m.SetvFCPST(0.2);
         },
         {{"ICMS/ICMS30/vBCFCPST", "10.00"}, {"ICMS/ICMS30/vFCPST", "0.20"}}},
        {"desoneracao sem motivo", v4,
         [](auto &, TIcms &m) {
             // vICMSDeson with no motDesICMS is left out, and indDeduzDeson with it.
             Cst(m, "40");
             m.SetvICMSDeson(5);
             m.SetindDeduzDeson(QStringLiteral("1"));
         },
         {{"ICMS/ICMS40/vICMSDeson", A}, {"ICMS/ICMS40/indDeduzDeson", A}}},
        {"desoneracao zero", v4,
         [](auto &, TIcms &m) {
             // A reason with no exempted amount is left out as well.
             Cst(m, "40");
             m.SetmotDesICMS(QStringLiteral("9"));
         },
         {{"ICMS/ICMS40/motDesICMS", A}}},
        {"desoneracao com deducao", v4,
         [](auto &, TIcms &m) {
             // With amount, reason and deduction all set, ICMS30 writes all three.
             Cst(m, "30");
             m.SetvICMSDeson(5);
             m.SetmotDesICMS(QStringLiteral("9"));
             m.SetindDeduzDeson(QStringLiteral("1"));
         },
         {{"ICMS/ICMS30/vICMSDeson", "5.00"}, {"ICMS/ICMS30/motDesICMS", "9"}, {"ICMS/ICMS30/indDeduzDeson", "1"}}},
        {"ICMS20 nunca deduz", v4,
         [](auto &, TIcms &m) {
             // ICMS20 writes the reason but never indDeduzDeson, and its unset pRedBC comes out
             // 0.00.
             Cst(m, "20");
             m.SetvICMSDeson(5);
             m.SetmotDesICMS(QStringLiteral("9"));
             m.SetindDeduzDeson(QStringLiteral("1"));
         },
         {{"ICMS/ICMS20/pRedBC", "0.00"}, {"ICMS/ICMS20/motDesICMS", "9"}, {"ICMS/ICMS20/indDeduzDeson", A}}},
        {"ICMS40 2.00 leva a desoneracao em vICMS", TVersao::tv200,
         [](auto &, TIcms &m) {
             // In 2.00, ICMS40 carries the exempted amount in vICMS.
             Cst(m, "40");
             m.SetvICMSDeson(5);
             m.SetmotDesICMS(QStringLiteral("9"));
         },
         {{"ICMS/ICMS40/vICMS", "5.00"}, {"ICMS/ICMS40/motDesICMS", "9"}}},
        {"ICMS20 2.00 sem desoneracao", TVersao::tv200,
         [](auto &, TIcms &m) {
             // In 2.00, ICMS20 has no vICMSDeson and writes vICMS as 0.00.
             Cst(m, "20");
             m.SetvICMSDeson(5);
             m.SetmotDesICMS(QStringLiteral("9"));
         },
         {{"ICMS/ICMS20/vICMSDeson", A}, {"ICMS/ICMS20/vICMS", "0.00"}}},
        {"ICMS51 zerado", v4, [](auto &, TIcms &m) { Cst(m, "51"); },
         {{"ICMS/ICMS51/pRedBC", "0.00"}, {"ICMS/ICMS51/vICMS", "0.00"}, {"ICMS/ICMS51/vBC", A},
          {"ICMS/ICMS51/pICMS", A}, {"ICMS/ICMS51/cBenefRBC", A}}},
        {"ICMS51 diferimento sem FCP", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // A bare ICMS51 (row above) writes pRedBC and vICMS as 0.00 and leaves vBC, pICMS and
             // cBenefRBC out. Here pFCPDif is dropped without FCP values, vICMSOp is written, and
             // cBenefRBC comes from the product, not the ICMS object.
             Cst(m, "51");
             m.SetpFCPDif(1);
             m.SetvICMSOp(10);
             n.Produtos()->Items(0)->SetCodBenefFiscalRBC(QStringLiteral("SP850001"));
         },
         {{"ICMS/ICMS51/pFCPDif", A}, {"ICMS/ICMS51/vICMSOp", "10.00"}, {"ICMS/ICMS51/cBenefRBC", "SP850001"}}},
        {"ICMS51 diferimento do FCP", v4,
         [&](auto &, TIcms &m) {
             // Once FCP values exist, the deferral fields are written: pFCPDif 50.00 and vFCPEfet
             // 1.00.
             Cst(m, "51");
             fcp(m);
             m.SetpFCPDif(50);
             m.SetvFCPDif(1);
             m.SetvFCPEfet(1);
         },
         {{"ICMS/ICMS51/pFCPDif", "50.00"}, {"ICMS/ICMS51/vFCPEfet", "1.00"}}},
        {"ICMS51 3.10 sem vICMS zero", TVersao::tv310,
         [](auto &, TIcms &m) {
             // In 3.10, ICMS51 leaves out vICMS, vICMSOp and pRedBC but keeps vBC 100.00.
             Cst(m, "51");
             m.SetvICMSOp(10);
             m.SetvBC(100);
         },
         {{"ICMS/ICMS51/vICMS", A}, {"ICMS/ICMS51/vICMSOp", A}, {"ICMS/ICMS51/vBC", "100.00"},
          {"ICMS/ICMS51/pRedBC", A}}},
        {"modBCST valor da operacao 4.00", v4,
         [](auto &, TIcms &m) {
             // The operation-value mode is written as 6 in 4.00, as 0 for ICMS10 in 3.10, and not
             // at all for ICMS30 in 2.00.
             Cst(m, "30");
             m.SetmodBCST(TModDetBaseCalculoICMSST::msValorOperacao);
         },
         {{"ICMS/ICMS30/modBCST", "6"}}},
        {"modBCST valor da operacao ICMS10 3.10", TVersao::tv310,
         [](auto &, TIcms &m) {
             Cst(m, "10");
             m.SetmodBCST(TModDetBaseCalculoICMSST::msValorOperacao);
         },
         {{"ICMS/ICMS10/modBCST", "0"}}},
        {"modBCST valor da operacao ICMS30 2.00", TVersao::tv200,
         [](auto &, TIcms &m) {
             Cst(m, "30");
             m.SetmodBCST(TModDetBaseCalculoICMSST::msValorOperacao);
         },
         {{"ICMS/ICMS30/modBCST", A}, {"ICMS/ICMS30/vBCST", "0.00"}}},
        {"pMVAST que arredonda a zero sai", v4,
         [](auto &, TIcms &m) {
             // pMVAST 0.004 rounds to 0.00 and is left out, while the zero pRedBC is still
             // written.
             Cst(m, "70");
             m.SetpMVAST(0.004);
         },
         {{"ICMS/ICMS70/pMVAST", A}, {"ICMS/ICMS70/pRedBC", "0.00"}}},
        {"FCP nao existe em 3.10", TVersao::tv310,
         [&](auto &, TIcms &m) {
             // 3.10 writes no FCP fields.
             Cst(m, "00");
             fcp(m);
         },
         {{"ICMS/ICMS00/pFCP", A}}},
    });
}

TEST(IcmsEscritor, RetainedStAndFuel)
{
    const auto v4 = TVersao::tv400;
    // Sets the ANP code under test together with a fixed description.
    const auto comb = [](TNotaFiscalEletronica &n, const char *codigo) {
        n.Produtos()->Items(0)->SetcProdANP(QString::fromLatin1(codigo));
        n.Produtos()->Items(0)->SetdescANP(QStringLiteral("GASOLINA C COMUM"));
    };
    Confere({
        {"combustivel da lista com brancos", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // Spaces and a tab around the nine-digit code are ignored. The item gets ICMSST
             // instead of ICMS60, with zeroed destination values and no vICMSSubstituto.
             Cst(m, "60");
             comb(n, " 320102001\t");
         },
         {{"ICMS/ICMS60", A}, {"ICMS/ICMSST/vBCSTDest", "0.00"}, {"ICMS/ICMSST/vICMSSTDest", "0.00"},
          {"ICMS/ICMSST/vICMSSubstituto", A}}},
        {"oito digitos de um codigo", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // Eight digits that start the listed code do not match, so ICMS60 stays and writes
             // vICMSSubstituto 0.00.
             Cst(m, "60");
             comb(n, "32010200");
         },
         {{"ICMS/ICMSST", A}, {"ICMS/ICMS60/vICMSSubstituto", "0.00"}}},
        {"codigo com dez digitos", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // Ten digits that begin with the listed code do not match either, so the lookup is
             // exact rather than by prefix.
             Cst(m, "60");
             comb(n, "3201020010");
         },
         {{"ICMS/ICMSST", A}, {"ICMS/ICMS60/CST", "60"}}},
        {"substituto pelo efetivo sem consumidor final", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // With indFinal 0, vICMSEfet 12.5 is written as vICMSSubstituto and vICMSEfet itself
             // is left out.
             Cst(m, "60");
             m.SetvICMSEfet(12.5);
             n.Identificacao()->SetindFinal(QStringLiteral("0"));
         },
         {{"ICMS/ICMS60/vICMSSubstituto", "12.50"}, {"ICMS/ICMS60/vICMSEfet", A}}},
        {"efetivo com consumidor final", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // With indFinal 1 the effective fields are written (pRedBCEfet 0.00, vICMSEfet
             // 12.50), and vBCSTRet and vICMSSubstituto are left out.
             Cst(m, "60");
             m.SetvICMSEfet(12.5);
             n.Identificacao()->SetindFinal(QStringLiteral("1"));
         },
         {{"ICMS/ICMS60/vBCSTRet", A}, {"ICMS/ICMS60/vICMSSubstituto", A}, {"ICMS/ICMS60/pRedBCEfet", "0.00"},
          {"ICMS/ICMS60/vICMSEfet", "12.50"}}},
        {"combustivel com efetivo", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // ICMSST writes both vICMSSubstituto 12.50 and vICMSEfet 12.50, and its vBCSTDest
             // 30.00 comes from ICMSUFDest's vBCUFDest.
             Cst(m, "60");
             comb(n, "820101032");
             m.SetvICMSEfet(12.5);
             n.Identificacao()->SetindFinal(QStringLiteral("1"));
             n.Produtos()->Items(0)->Imposto()->ICMSUFDest()->SetvBCUFDest(30);
         },
         {{"ICMS/ICMSST/vBCSTRet", "0.00"}, {"ICMS/ICMSST/vICMSSubstituto", "12.50"},
          {"ICMS/ICMSST/vBCSTDest", "30.00"}, {"ICMS/ICMSST/vICMSEfet", "12.50"}}},
        {"duas passagens do FCP retido", v4,
         [](auto &, TIcms &m) {
             // Both the FCP values (100, 2) and the retained ones (150, 3) are set. Only the
             // retained pair is written, and vBCFCPSTRet appears once.
             Cst(m, "60");
             m.SetvBCFCP(100);
             m.SetpFCP(2);
             m.SetvFCP(2);
             m.SetvBCFCPSTRet(150);
             m.SetpFCPSTRet(2);
             m.SetvFCPSTRet(3);
         },
         {{"ICMS/ICMS60/vBCFCPSTRet", "150.00"}, {"ICMS/ICMS60/vBCFCPSTRet[2]", A},
          {"ICMS/ICMS60/vFCPSTRet", "3.00"}}},
        {"so a primeira passagem", v4,
         [](auto &, TIcms &m) {
             // With no retained values, the retained FCP elements are filled from vBCFCP and vFCP:
             // 100.00 and 2.00.
             Cst(m, "60");
             m.SetvBCFCP(100);
             m.SetpFCP(2);
             m.SetvFCP(2);
         },
         {{"ICMS/ICMS60/vBCFCPSTRet", "100.00"}, {"ICMS/ICMS60/vFCPSTRet", "2.00"}}},
        {"FCP retido sem FCP", v4,
         [](TNotaFiscalEletronica &n, TIcms &m) {
             // Under SemFCP the retained FCP is dropped from ICMS60.
             SemFCP(n);
             Cst(m, "60");
             m.SetvBCFCPSTRet(150);
             m.SetpFCPSTRet(2);
             m.SetvFCPSTRet(3);
         },
         {{"ICMS/ICMS60/vFCPSTRet", A}}},
        {"combustivel ignora o FCP retido", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // ICMSST for a listed fuel leaves vFCPSTRet out.
             Cst(m, "60");
             comb(n, "320102001");
             m.SetvFCPSTRet(3);
         },
         {{"ICMS/ICMSST/vFCPSTRet", A}}},
        {"60 em 3.10", TVersao::tv310,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // In 3.10 a listed fuel still writes ICMS60, with vICMSSTRet 4.00 and no pST.
             Cst(m, "60");
             comb(n, "320102001");
             m.SetvICMSSTRet(4);
             m.SetpST(18);
         },
         {{"ICMS/ICMSST", A}, {"ICMS/ICMS60/vICMSSTRet", "4.00"}, {"ICMS/ICMS60/pST", A}}},
        {"70 desoneracao sem deducao", v4,
         [](auto &, TIcms &m) {
             // ICMS70 writes vICMSDeson with its reason but no indDeduzDeson.
             Cst(m, "70");
             m.SetvICMSDeson(5);
             m.SetmotDesICMS(QStringLiteral("3"));
         },
         {{"ICMS/ICMS70/vICMSDeson", "5.00"}, {"ICMS/ICMS70/indDeduzDeson", A}}},
        {"90 sem desoneracao", v4,
         [](auto &, TIcms &m) {
             // ICMS90 leaves vICMSDeson out in 4.00 while keeping pRedBC 10.00.
             Cst(m, "90");
             m.SetvICMSDeson(5);
             m.SetmotDesICMS(QStringLiteral("3"));
             m.SetpRedBC(10);
         },
         {{"ICMS/ICMS90/vICMSDeson", A}, {"ICMS/ICMS90/pRedBC", "10.00"}}},
        {"90 3.10 valor da operacao", TVersao::tv310,
         [](auto &, TIcms &m) {
             // In 3.10, ICMS90 drops the operation-value modBCST but writes vICMSST 0.00.
             Cst(m, "90");
             m.SetmodBCST(TModDetBaseCalculoICMSST::msValorOperacao);
         },
         {{"ICMS/ICMS90/modBCST", A}, {"ICMS/ICMS90/vICMSST", "0.00"}}},
        {"70 2.00 sem desoneracao", TVersao::tv200,
         [](auto &, TIcms &m) {
             // In 2.00, ICMS70 has no vICMSDeson.
             Cst(m, "70");
             m.SetvICMSDeson(5);
             m.SetmotDesICMS(QStringLiteral("3"));
         },
         {{"ICMS/ICMS70/vICMSDeson", A}}},
    });
}

TEST(IcmsEscritor, SimplesNacional)
{
    const auto v4 = TVersao::tv400;
    // Sets CRT 1 before the CSOSN so each row writes a Simples Nacional group.
    const auto sn = [](TNotaFiscalEletronica &n, TIcms &m, const char *cst) {
        n.Emitente()->SetCRT(QStringLiteral("1"));
        Cst(m, cst);
    };
    // One-line rows: 201 with no credit in 3.10 writes both credit fields as 0.00. A bare 900
    // writes modBCST 0, vICMSST and vCredICMSSN as 0.00, and no modBC.
    Confere({
        {"101 credito pela aliquota, nao pelo credito do modelo", v4,
         [&](auto &n, TIcms &m) {
             // In 4.00, a 101 with pICMS and vICMS set takes its credit from them: pCredSN 2.50
             // and vCredICMSSN 12.50, not the 3 and 3 given.
             sn(n, m, "101");
             m.SetpICMS(2.5);
             m.SetvICMS(12.5);
             m.SetpCredSN(3);
             m.SetvCredICMSSN(3);
         },
         {{"ICMS/ICMSSN101/pCredSN", "2.50"}, {"ICMS/ICMSSN101/vCredICMSSN", "12.50"}}},
        {"101 sem pICMS nem vICMS fica com o credito do modelo, taxa com quatro casas", v4,
         [&](auto &n, TIcms &m) {
             // Without pICMS and vICMS the given credit is kept. pCredSN keeps four decimals when
             // it has them (2.4199), while vCredICMSSN is written with two.
             sn(n, m, "101");
             m.SetpCredSN(2.4199);
             m.SetvCredICMSSN(2.05);
         },
         {{"ICMS/ICMSSN101/pCredSN", "2.4199"}, {"ICMS/ICMSSN101/vCredICMSSN", "2.05"}}},
        {"101 credito do modelo em 3.10", TVersao::tv310,
         [&](auto &n, TIcms &m) {
             // 3.10 writes the given credit 2.56 and 4.86.
             sn(n, m, "101");
             m.SetpCredSN(2.56);
             m.SetvCredICMSSN(4.86);
         },
         {{"ICMS/ICMSSN101/pCredSN", "2.56"}, {"ICMS/ICMSSN101/vCredICMSSN", "4.86"}}},
        {"101 credito do modelo em 2.00", TVersao::tv200,
         [&](auto &n, TIcms &m) {
             // 2.00 writes the given credit 2.50 and 12.50.
             sn(n, m, "101");
             m.SetpCredSN(2.5);
             m.SetvCredICMSSN(12.5);
         },
         {{"ICMS/ICMSSN101/pCredSN", "2.50"}, {"ICMS/ICMSSN101/vCredICMSSN", "12.50"}}},
        {"201 modBCST do modelo e credito do modelo", v4,
         [&](auto &n, TIcms &m) {
             // 201 writes modBCST 4 for the margin mode and drops pFCPST without vFCPST. With
             // pICMS 18 but no vICMS, it writes the given credit 3.00.
             sn(n, m, "201");
             m.SetmodBC(TModDetBaseCalculoICMS::miPauta);
             m.SetmodBCST(TModDetBaseCalculoICMSST::msMargemValorAgregado);
             m.SetpFCPST(2);
             m.SetpICMS(18);
             m.SetpCredSN(3);
             m.SetvCredICMSSN(3);
         },
         {{"ICMS/ICMSSN201/modBCST", "4"}, {"ICMS/ICMSSN201/pFCPST", A}, {"ICMS/ICMSSN201/pCredSN", "3.00"},
          {"ICMS/ICMSSN201/vCredICMSSN", "3.00"}}},
        {"201 sem credito", TVersao::tv310, [&](auto &n, TIcms &m) { sn(n, m, "201"); },
         {{"ICMS/ICMSSN201/pCredSN", "0.00"}, {"ICMS/ICMSSN201/vCredICMSSN", "0.00"}}},
        {"202 valor da operacao em 3.10", TVersao::tv310,
         [&](auto &n, TIcms &m) {
             // In 3.10, 202 drops the operation-value modBCST but writes vBCST 0.00.
             sn(n, m, "202");
             m.SetmodBCST(TModDetBaseCalculoICMSST::msValorOperacao);
         },
         {{"ICMS/ICMSSN202/modBCST", A}, {"ICMS/ICMSSN202/vBCST", "0.00"}}},
        {"500 substituto pelo efetivo", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // With indFinal 0, SN500 writes vICMSEfet 7.5 as vICMSSubstituto 7.50 and has no
             // pRedBCEfet.
             sn(n, m, "500");
             m.SetvICMSEfet(7.5);
             n.Identificacao()->SetindFinal(QStringLiteral("0"));
         },
         {{"ICMS/ICMSSN500/vICMSSubstituto", "7.50"}, {"ICMS/ICMSSN500/pRedBCEfet", A}}},
        {"500 FCP retido sem FCP", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // Under SemFCP, SN500 drops vFCPSTRet.
             sn(n, m, "500");
             SemFCP(n);
             m.SetvFCPSTRet(2);
         },
         {{"ICMS/ICMSSN500/vFCPSTRet", A}}},
        {"500 FCP retido", v4,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // Otherwise SN500 writes the retained FCP 2.00.
             sn(n, m, "500");
             m.SetvFCPSTRet(2);
         },
         {{"ICMS/ICMSSN500/vFCPSTRet", "2.00"}}},
        {"500 em 3.10", TVersao::tv310,
         [&](TNotaFiscalEletronica &n, TIcms &m) {
             // In 3.10, SN500 writes vBCSTRet 0.00 but neither pST nor vICMSEfet, despite indFinal
             // 1.
             sn(n, m, "500");
             m.SetvFCPSTRet(2);
             m.SetpST(3);
             m.SetvICMSEfet(3);
             n.Identificacao()->SetindFinal(QStringLiteral("1"));
         },
         {{"ICMS/ICMSSN500/vBCSTRet", "0.00"}, {"ICMS/ICMSSN500/pST", A}, {"ICMS/ICMSSN500/vICMSEfet", A}}},
        {"900 sem bases", v4, [&](auto &n, TIcms &m) { sn(n, m, "900"); },
         {{"ICMS/ICMSSN900/modBC", A}, {"ICMS/ICMSSN900/modBCST", "0"}, {"ICMS/ICMSSN900/vICMSST", "0.00"},
          {"ICMS/ICMSSN900/vCredICMSSN", "0.00"}}},
        {"900 com base propria", v4,
         [&](auto &n, TIcms &m) {
             // With vBC 100 and vICMS 18 the own-tax part is written, and the unset pICMS is left
             // out. modBCST and pCredSN disappear, unlike the bare 900 row.
             sn(n, m, "900");
             m.SetvBC(100);
             m.SetvICMS(18);
         },
         {{"ICMS/ICMSSN900/vBC", "100.00"}, {"ICMS/ICMSSN900/pICMS", A}, {"ICMS/ICMSSN900/vICMS", "18.00"},
          {"ICMS/ICMSSN900/modBCST", A}, {"ICMS/ICMSSN900/pCredSN", A}}},
        {"900 com base propria e credito, sem ST", v4,
         [&](auto &n, TIcms &m) {
             // Adding pICMS and the credit writes them, still without modBCST.
             sn(n, m, "900");
             m.SetvBC(100);
             m.SetpICMS(18);
             m.SetvICMS(18);
             m.SetpCredSN(2.56);
             m.SetvCredICMSSN(2.56);
         },
         {{"ICMS/ICMSSN900/pICMS", "18.00"}, {"ICMS/ICMSSN900/modBCST", A}, {"ICMS/ICMSSN900/pCredSN", "2.56"},
          {"ICMS/ICMSSN900/vCredICMSSN", "2.56"}}},
        {"900 com ST e credito em 2.00", TVersao::tv200,
         [&](auto &n, TIcms &m) {
             // 2.00 writes the ST base 210.00 and the credit 3.95 and 5.93 together.
             sn(n, m, "900");
             m.SetvBC(150);
             m.SetpICMS(12);
             m.SetvICMS(18);
             m.SetvBCST(210);
             m.SetpCredSN(3.95);
             m.SetvCredICMSSN(5.93);
         },
         {{"ICMS/ICMSSN900/vBCST", "210.00"}, {"ICMS/ICMSSN900/pCredSN", "3.95"},
          {"ICMS/ICMSSN900/vCredICMSSN", "5.93"}}},
        {"900 valor da operacao em 2.00", TVersao::tv200,
         [&](auto &n, TIcms &m) {
             // 2.00 drops the operation-value modBCST, yet vBCST and pCredSN still appear as 0.00.
             sn(n, m, "900");
             m.SetmodBCST(TModDetBaseCalculoICMSST::msValorOperacao);
         },
         {{"ICMS/ICMSSN900/modBCST", A}, {"ICMS/ICMSSN900/vBCST", "0.00"}, {"ICMS/ICMSSN900/pCredSN", "0.00"}}},
    });
}

TEST(IcmsEscritor, InterstateDestinationGroup)
{
    // Sets CST 00 and returns the first item's ICMSUFDest. Calling it twice in a row just sets the
    // same CST again.
    const auto uf = [](TNotaFiscalEletronica &n) -> TICMSUFDest & {
        Cst(Icms(n), "00");
        return *n.Produtos()->Items(0)->Imposto()->ICMSUFDest();
    };
    // Turns the note into an incoming return with a given destination UF.
    const auto devolucao = [](TNotaFiscalEletronica &n, const char *ufDest) {
        n.Identificacao()->SettpNF(TTipoNota::tnEntrada);
        n.Identificacao()->SetfinNFe(TFinalidade::fnDevolucaoRetorno);
        n.Destinatario()->enderDest()->SetUF(QString::fromLatin1(ufDest));
    };
    // One-line rows: pICMSUFDest 0.0005 writes no ICMSUFDest, and 2.00 has no such group even with
    // pICMSUFDest 17.
    Confere({
        {"abaixo da tolerancia", TVersao::tv400, [&](auto &n, auto &) { uf(n).SetpICMSUFDest(0.0005); },
         {{"ICMSUFDest", A}}},
        {"acima da tolerancia", TVersao::tv400,
         [&](auto &n, auto &) {
             // pICMSUFDest 0.002 does produce the group, printed as 0.00, next to pICMSInter 4.00.
             // The unset vBCFCPUFDest stays out, and ICMS00 is still written.
             uf(n).SetpICMSUFDest(0.002);
             uf(n).SetpICMSInter(4);
         },
         {{"ICMSUFDest/pICMSUFDest", "0.00"}, {"ICMSUFDest/pICMSInter", "4.00"}, {"ICMSUFDest/vBCFCPUFDest", A},
          {"ICMS/ICMS00/CST", "00"}}},
        {"devolucao entre estados", TVersao::tv400,
         [&](auto &n, auto &) {
             // A return with destination RJ writes vICMSUFRemet 10.00 and vBCFCPUFDest 5.00.
             devolucao(n, "RJ");
             uf(n).SetvICMSUFRemet(10);
             uf(n).SetvBCFCPUFDest(5);
         },
         {{"ICMSUFDest/vICMSUFRemet", "10.00"}, {"ICMSUFDest/vBCFCPUFDest", "5.00"}}},
        {"devolucao no mesmo estado", TVersao::tv400,
         [&](auto &n, auto &) {
             // The same return with SP, the row named "mesmo estado", writes no ICMSUFDest.
             devolucao(n, "SP");
             uf(n).SetvICMSUFRemet(10);
         },
         {{"ICMSUFDest", A}}},
        {"devolucao entre estados em 3.10", TVersao::tv310,
         [&](auto &n, auto &) {
             // In 3.10 the interstate return writes no ICMSUFDest.
             devolucao(n, "RJ");
             uf(n).SetvICMSUFRemet(10);
         },
         {{"ICMSUFDest", A}}},
        {"3.10 sem base do FCP", TVersao::tv310,
         [&](auto &n, auto &) {
             // In 3.10, vFCPUFDest 1.00 is written but vBCFCPUFDest is not.
             uf(n).SetvFCPUFDest(1);
             uf(n).SetvBCFCPUFDest(5);
         },
         {{"ICMSUFDest/vFCPUFDest", "1.00"}, {"ICMSUFDest/vBCFCPUFDest", A}}},
        {"2.00 nao tem o grupo", TVersao::tv200, [&](auto &n, auto &) { uf(n).SetpICMSUFDest(17); },
         {{"ICMSUFDest", A}}},
    });
}

// A value that cannot be written ends the write: no partial document, a message naming the item and element.
TEST(IcmsEscritor, BadAmountFailsTheWrite)
{
    // The same failure is expected under each of the three layouts.
    for (TVersao versao : {TVersao::tv400, TVersao::tv310, TVersao::tv200}) {
        auto nota = NotaServico(versao);
        Mercadoria(*nota);
        Cst(Icms(*nota), "00");
        // NaN is placed in vICMS of ICMS00. The error must name the item, counted from 1, and the
        // element.
        Icms(*nota).SetvICMS(std::numeric_limits<double>::quiet_NaN());
        const Resultado r = Escreve(*nota);
        EXPECT_FALSE(r.ok);
        // A failed write returns no partial XML.
        EXPECT_TRUE(r.xml.isEmpty());
        EXPECT_TRUE(r.erro.contains(u"Item 1")) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(u"vICMS")) << r.erro.toStdString();
    }
}
