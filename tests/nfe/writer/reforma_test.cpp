// The item's tax-reform groups (4.00): IS, IBSCBS with its subgroups, vItem and DFeReferenciado.

#include "apoio_escritor.h"
#include "platform/core/programa.h"
#include "tests/support/valida_xsd.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Using A as an expected value means the element at that path must not be written.
const QString &A = kAusente;

struct Caso {
    const char *nome;
    std::function<void(TNotaFiscalEletronica &, TImposto &, TProduto &)> muda;
    QList<QPair<QString, QString>> esperados; // path below infNFe/det/, value
};

// Each case starts from a 4.00 note with the reform on and the item under CST 000 of IBS/CBS.
void Confere(const QList<Caso> &casos)
{
    // Each case becomes a 4.00 write whose setup switches the reform on and gives item 0 CST 000
    // and cClassTrib 000001 before calling the case's own change. Because the change runs last, it
    // can undo these defaults, as the "sem CST" and "sem a reforma" cases do.
    QList<CasoEscrita> comNota;
    for (const Caso &c : casos)
        comNota.append({c.nome, TVersao::tv400,
                        [muda = c.muda](TNotaFiscalEletronica &n) {
                            n.SetGeraTagsReforma(true);
                            TProduto *p = n.Produtos()->Items(0);
                            p->Imposto()->TribNFe()->SetCST(QStringLiteral("000"));
                            p->Imposto()->TribNFe()->SetcClassTrib(QStringLiteral("000001"));
                            muda(n, *p->Imposto(), *p);
                        },
                        c.esperados});
    // Expected paths are relative to infNFe/det/, and A marks a path that must be absent.
    ConfereCasos(comNota, QStringLiteral("infNFe/det/"));
}

// The base in TribNFe's group is 100 and the one in IBSCBS is 200. The "grupo IBSCBS" case expects
// vBC 100.00, so the written gIBSCBS/vBC comes from TribNFe. The same 0.125 rate is written as
// "0.1250" for pIBSUF and as "0.13" for pIBSMun.
void ValoresIBSCBS(TImposto &i)
{
    i.TribNFe()->GIBSCBS()->SetvBC(100);
    i.IBSCBS()->SetvBC(200);
    i.IBSCBS()->IBSUF()->SetpIBSUF(0.125);
    i.IBSCBS()->IBSUF()->SetvIBSUF(10.004);
    i.IBSCBS()->IBSMun()->SetpIBSMun(0.125);
    i.IBSCBS()->IBSMun()->SetvIBSMun(0.003);
    i.IBSCBS()->CBS()->SetpCBS(0.9);
    i.IBSCBS()->CBS()->SetvCBS(0.9);
    i.IBSCBS()->SetvIBS(10.01);
}

} // namespace

// Each reform group is written only when its switch or data calls for it. With just the defaults,
// only CST and cClassTrib appear under IBSCBS.
TEST(ReformaEscritor, GroupsBySwitch)
{
    Confere({
        {"so a cabeca", [](auto &, auto &, auto &) {},
         {{"imposto/IBSCBS/CST", "000"}, {"imposto/IBSCBS/cClassTrib", "000001"}, {"imposto/IBSCBS/gIBSCBS", A},
          {"imposto/IBSCBS/indDoacao", A}, {"imposto/IS", A}, {"vItem", A}, {"DFeReferenciado", A}}},
        {"IS pelos numeros",
         [](auto &, TImposto &i, auto &) {
             i.ISel()->SetCSTIS(QStringLiteral("1"));
             i.ISel()->SetCClassTribIS(QStringLiteral("200001"));
         },
         {{"imposto/IS/CSTIS", "001"}, {"imposto/IS/cClassTribIS", "200001"}, {"imposto/IS/pIS", "0.0000"},
          {"imposto/IS/uTrib", ""}}},
        {"IS com codigo que nao e numero",
         [](auto &, TImposto &i, auto &) {
             i.ISel()->SetCSTIS(QStringLiteral("abc"));
             i.ISel()->SetCClassTribIS(QStringLiteral("x"));
         },
         {{"imposto/IS/CSTIS", "000"}, {"imposto/IS/cClassTribIS", "000000"}}},
        {"sem classificacao sem IS", [](auto &, TImposto &i, auto &) { i.ISel()->SetCSTIS(QStringLiteral("000")); },
         {{"imposto/IS", A}}},
        {"doacao", [](auto &, TImposto &i, auto &) { i.TribNFe()->SetIndDoacao(QStringLiteral("1")); },
         {{"imposto/IBSCBS/indDoacao", "1"}}},
        {"doacao S", [](auto &, TImposto &i, auto &) { i.TribNFe()->SetIndDoacao(QStringLiteral("S")); },
         {{"imposto/IBSCBS/indDoacao", A}}},
        {"IND_GIBSCBS 2 vale zero",
         [](auto &, TImposto &i, auto &) {
             ValoresIBSCBS(i);
             // Only 1 switches gIBSCBS on, and 2 counts as off.
             i.SetIND_GIBSCBS(2);
         },
         {{"imposto/IBSCBS/gIBSCBS", A}}},
        {"grupo IBSCBS",
         [](auto &, TImposto &i, auto &) {
             ValoresIBSCBS(i);
             i.SetIND_GIBSCBS(1);
         },
         {{"imposto/IBSCBS/gIBSCBS/vBC", "100.00"}, {"imposto/IBSCBS/gIBSCBS/gIBSUF/pIBSUF", "0.1250"},
          {"imposto/IBSCBS/gIBSCBS/gIBSMun/pIBSMun", "0.13"}, {"imposto/IBSCBS/gIBSCBS/gIBSUF/gRed", A},
          {"imposto/IBSCBS/gIBSCBS/gCBS/gDif", A}, {"imposto/IBSCBS/gIBSCBS/gTribCompraGov", A}}},
        {"orgao publico",
         [](TNotaFiscalEletronica &n, TImposto &i, auto &) {
             n.SetEhOrgaoPublico(true);
             i.SetIND_GIBSCBS(1);
             i.SetIND_GDIF(1);
             i.TribCompraGov()->SetpAliqCBS(0.9);
         },
         {{"imposto/IBSCBS/gIBSCBS/gIBSUF/gRed/pRedAliq", "0.0000"},
          {"imposto/IBSCBS/gIBSCBS/gCBS/gRed/pAliqEfet", "0.0000"},
          {"imposto/IBSCBS/gIBSCBS/gIBSMun/gDif/vDif", "0.00"},
          {"imposto/IBSCBS/gIBSCBS/gTribCompraGov/pAliqCBS", "0.9000"}}},
        {"transferencia soma uma vez",
         [](auto &, TImposto &i, auto &) {
             ValoresIBSCBS(i);
             i.SetIND_GTRANSFCRED(1);
             i.SetIND_GAJUSTECOMPET(1);
             i.SetcompetApur(QStringLiteral("2026-01"));
             i.SetIND_GESTORNOCRED(1);
         },
         {{"imposto/IBSCBS/gTransfCred/vIBS", "10.01"}, {"imposto/IBSCBS/gTransfCred/vCBS", "0.90"},
          {"imposto/IBSCBS/gAjusteCompet/competApur", "2026-01"}, {"imposto/IBSCBS/gAjusteCompet/vIBS", "10.01"},
          {"imposto/IBSCBS/gEstornoCred/vIBSEstCred", "0.00"}}},
        {"tributacao regular sem CST",
         [](auto &, TImposto &i, auto &) {
             // Clearing CST drops it from the output, yet the regular-taxation group is still
             // written, with CSTReg padded to "001" and no vBC.
             i.TribNFe()->SetCST(QString());
             i.SetIND_G_TRIB_REGULAR(1);
             i.TribRegular()->SetCSTReg(QStringLiteral("1"));
             i.TribRegular()->SetcClassTribReg(QStringLiteral("200001"));
         },
         {{"imposto/IBSCBS/CST", A}, {"imposto/IBSCBS/gIBSCBS/gTribRegular/CSTReg", "001"},
          {"imposto/IBSCBS/gIBSCBS/gTribRegular/cClassTribReg", "200001"}, {"imposto/IBSCBS/gIBSCBS/vBC", A}}},
        {"credito presumido",
         [](auto &, TImposto &i, auto &) {
             i.CredPresOper()->SetcCredPres(1);
             i.CredPresOper()->IBSCredPres()->SetpCredPres(1.5);
         },
         {{"imposto/IBSCBS/gCredPresOper/cCredPres", "01"},
          {"imposto/IBSCBS/gCredPresOper/gIBSCredPres/pCredPres", "1.50"}}},
        {"credito presumido negativo", [](auto &, TImposto &i, auto &) { i.CredPresOper()->SetcCredPres(-1); },
         {{"imposto/IBSCBS/gCredPresOper", A}}},
        {"vItem e documento referenciado",
         [](auto &, auto &, TProduto &p) {
             p.SetvItem(0.001);
             p.DFeReferenciado()->SetChaveAcesso(QString(44, u'3'));
             p.DFeReferenciado()->SetNItem(3);
         },
         {{"vItem", "0.00"}, {"DFeReferenciado/chaveAcesso", QString(44, u'3')}, {"DFeReferenciado/nItem", "3"}}},
        {"documento referenciado sem item",
         [](auto &, auto &, TProduto &p) { p.DFeReferenciado()->SetChaveAcesso(QString(44, u'3')); },
         {{"DFeReferenciado/nItem", A}}},
        {"sem a reforma nada",
         [](TNotaFiscalEletronica &n, TImposto &i, TProduto &p) {
             n.SetGeraTagsReforma(false);
             i.ISel()->SetCClassTribIS(QStringLiteral("200001"));
             i.SetIND_GTRANSFCRED(1);
             p.SetvItem(100);
         },
         {{"imposto/IS", A}, {"imposto/IBSCBS", A}, {"vItem", A}}},
    });
}

TEST(ReformaEscritor, FullGroupsPassTheSchema)
{
    // The clock is fixed for the write, and the empty function at 398 resets it.
    DefineRelogio([] { return QDateTime(QDate(2026, 1, 6), QTime(15, 0)); });
    auto nota = NotaServico(TVersao::tv400);
    nota->SetGeraTagsReforma(true);
    TProduto *p = nota->Produtos()->Items(0);
    TImposto &i = *p->Imposto();
    i.ISel()->SetCSTIS(QStringLiteral("000"));
    i.ISel()->SetCClassTribIS(QStringLiteral("000001"));
    i.ISel()->SetuTrib(QStringLiteral("UN"));
    i.ISel()->SetqTrib(1);
    i.TribNFe()->SetCST(QStringLiteral("000"));
    i.TribNFe()->SetcClassTrib(QStringLiteral("000001"));
    ValoresIBSCBS(i);
    // Each member-function pointer in the list is called with 1, switching on four groups at once.
    for (auto set : {&TImposto::SetIND_GIBSCBS, &TImposto::SetIND_GDIF, &TImposto::SetIND_GRED,
                     &TImposto::SetIND_G_TRIB_REGULAR})
        (i.*set)(1);
    i.TribRegular()->SetCSTReg(QStringLiteral("000"));
    i.TribRegular()->SetcClassTribReg(QStringLiteral("000001"));
    i.CredPresOper()->SetcCredPres(1);
    p->SetvItem(100);
    const Resultado r = Escreve(*nota);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    // The published 4.00 schema is checked against the text with a signature added by
    // ComAssinatura.
    const QList<ErroXsd> erros = ValidaXsd(ComAssinatura(r.xml), EsquemaPublicado(QStringLiteral("nfe-4.00/nfe_v4.00.xsd")));
    EXPECT_TRUE(erros.isEmpty()) << Descreve(erros).toStdString() << "\n" << r.xml.toStdString();
    DefineRelogio({});
}
