/*
 * Runs a table of named cases, each a lambda that builds or parses a document through the binding
 * and checks one irregular spot of the 3.10 layout. The spots include classes shared by several
 * places, members that are lists, alternative groups, the signature's text and sequences,
 * insertion order and the errors the binding raises. Those errors cover interface casts,
 * out-of-range indexes, unreadable null text and markup inside text. A single test runs every case
 * under a SCOPED_TRACE, so a failure names its case. Each case builds its own document, so no
 * state passes between cases.
 */
#include "nfe/layout310/procnfe_v310.h"
#include "platform/core/exception.h"
#include "platform/xml/xml_errors.h"
#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace ombrexa;
using namespace ombrexa::procNFe_v310;

// The irregular spots of the layout, one case each, on documents built through the binding.

namespace {

// A failed load is reported as a test failure, but the root of whatever the document holds is
// still returned, so the caller's reads go on and fail in their own way.
IXMLTNfeProc parse(const QString &text)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    const TXMLParseResult r = doc.LoadFromXML(text);
    EXPECT_TRUE(r) << r.message.toStdString();
    return GetNfeProc(doc);
}

IXMLInfNFe newInfNFe()
{
    // Each call makes a new document, so cases that call this never see one another's writes.
    return NewNfeProc().NFe().infNFe();
}

// Index of a member in its class's interface order, -1 when absent.
int memberIndex(const TXMLClass &cls, const char *tag)
{
    // Scans in interface order and returns the first member with that tag. The position it returns
    // is what the ICMSPart case compares.
    for (int i = 0; i < cls.memberCount; ++i) {
        if (std::strcmp(cls.members[i].tag, tag) == 0)
            return i;
    }
    return -1;
}

struct Case {
    const char *name;
    std::function<void()> run;
};

// Each lambda uses only gtest macros and the binding, so one case's failure does not stop the
// others from running.
const Case cases[] = {
    {"IPI of imposto and IPI of impostoDevol answer different interfaces",
     [] {
         const IXMLDet det = newInfNFe().det().Add();
         const IXMLTIpi ipi = det.imposto().IPI();
         const IXMLIPI devolvido = det.impostoDevol().IPI();
         EXPECT_EQ(ipi.Class(), &TXMLTIpi);
         EXPECT_EQ(devolvido.Class(), &TXMLIPI);
         // The two IPI classes are not interchangeable: casting either interface to the other
         // throws, even though both hang under det.
         EXPECT_THROW(IXMLIPI{ipi}, EIntfCastError);
         EXPECT_THROW(IXMLTIpi{devolvido}, EIntfCastError);
         ipi.set_cEnq("999");
         devolvido.set_vIPIDevol("242.50");
         EXPECT_EQ(det.impostoDevol().IPI().vIPIDevol(), "242.50");
         EXPECT_EQ(det.imposto().IPI().cEnq(), "999");
         // impostoDevol holds only its own IPI, so the cEnq written through imposto's IPI does not
         // appear here.
         EXPECT_EQ(det.impostoDevol().XML(), "<impostoDevol><IPI><vIPIDevol>242.50</vIPIDevol></IPI></impostoDevol>");
     }},
    {"retirada and entrega are independent places of one class",
     [] {
         const IXMLInfNFe inf = newInfNFe();
         inf.retirada().set_CNPJ("12345678000195");
         inf.entrega().set_CPF("12345678909");
         EXPECT_EQ(inf.retirada().Class(), &TXMLTLocal);
         EXPECT_EQ(inf.entrega().Class(), &TXMLTLocal);
         EXPECT_FALSE(inf.retirada() == inf.entrega());
         // Reading an absent text member appends it empty, which is why the expected XML below
         // shows <CPF/> inside retirada.
         EXPECT_EQ(inf.retirada().CPF(), "");
         EXPECT_EQ(inf.entrega().CPF(), "12345678909");
         EXPECT_TRUE(inf.XML().contains("<retirada><CNPJ>12345678000195</CNPJ><CPF/></retirada>"
                                        "<entrega><CPF>12345678909</CPF></entrega>"))
             << inf.XML().toStdString();
     }},
    {"enderEmit and enderDest share their members but not their interfaces; CNPJ and CPF stay apart",
     [] {
         const IXMLInfNFe inf = newInfNFe();
         const IXMLTEnderEmi emi = inf.emit().enderEmit();
         const IXMLTEndereco dest = inf.dest().enderDest();
         EXPECT_THROW(IXMLTEndereco{emi}, EIntfCastError);
         EXPECT_THROW(IXMLTEnderEmi{dest}, EIntfCastError);
         inf.dest().set_CPF("12345678909");
         // CNPJ and CPF are separate members: setting one neither fills nor clears the other.
         EXPECT_EQ(inf.dest().CNPJ(), "");
         inf.dest().set_CNPJ("98765432000198");
         EXPECT_EQ(inf.dest().CPF(), "12345678909");
         const IXMLAutXML aut = inf.autXML().Add();
         aut.set_CNPJ("45678912000155");
         aut.set_CPF("98765432100");
         // Both members are kept and come out in interface order, CNPJ before CPF.
         EXPECT_EQ(aut.XML(), "<autXML><CNPJ>45678912000155</CNPJ><CPF>98765432100</CPF></autXML>");
     }},
    {"veicTransp and the reboque items share one class",
     [] {
         const IXMLTransp transp = parse("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe><transp>"
                                         "<veicTransp><placa>ABC1234</placa></veicTransp>"
                                         "<reboque><placa>DEF5678</placa></reboque>"
                                         "<reboque><placa>GHI9012</placa></reboque></transp></infNFe></NFe></nfeProc>")
                                       .NFe()
                                       .infNFe()
                                       .transp();
         ASSERT_EQ(transp.reboque().Count(), 2);
         EXPECT_EQ(transp.veicTransp().Class(), &TXMLTVeiculo);
         EXPECT_EQ(transp.reboque().Items(0).Class(), &TXMLTVeiculo);
         EXPECT_EQ(transp.veicTransp().placa(), "ABC1234");
         EXPECT_EQ(transp.reboque().Items(1).placa(), "GHI9012");
         // Adding to the reboque list leaves veicTransp, an element of the same class, untouched,
         // as the last check confirms.
         const IXMLTVeiculo novo = transp.reboque().Add();
         novo.set_placa("JKL3456");
         EXPECT_EQ(transp.reboque().Count(), 3);
         EXPECT_EQ(transp.veicTransp().placa(), "ABC1234");
     }},
    {"obsCont, obsFisco, procRef, forDia and deduc are lists",
     [] {
         const IXMLInfNFe inf = parse("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe><infAdic>"
                                      "<obsCont xCampo=\"A\"><xTexto>a</xTexto></obsCont>"
                                      "<obsCont xCampo=\"B\"><xTexto>b</xTexto></obsCont>"
                                      "<procRef><nProc>1</nProc></procRef></infAdic>"
                                      "<cana><forDia dia=\"1\"><qtde>10</qtde></forDia></cana></infNFe></NFe></nfeProc>")
                                    .NFe()
                                    .infNFe();
         const IXMLInfAdic adic = inf.infAdic();
         ASSERT_EQ(adic.obsCont().Count(), 2);
         EXPECT_EQ(adic.obsCont().Items(1).xCampo(), "B");
         EXPECT_EQ(adic.obsCont().Items(1).xTexto(), "b");
         // An absent list counts 0 and its Count does not fail.
         EXPECT_EQ(adic.obsFisco().Count(), 0);
         adic.obsFisco().Add().set_xCampo("Fisco");
         EXPECT_EQ(adic.obsFisco().Count(), 1);
         // An item holding only an attribute is written as a self-closing element.
         EXPECT_TRUE(adic.XML().contains("<obsFisco xCampo=\"Fisco\"/>")) << adic.XML().toStdString();
         EXPECT_EQ(adic.procRef().Count(), 1);
         adic.procRef().Add().set_nProc("2");
         EXPECT_EQ(adic.procRef().Items(1).nProc(), "2");

         const IXMLCana cana = inf.cana();
         EXPECT_EQ(cana.forDia().Count(), 1);
         EXPECT_EQ(cana.forDia().Items(0).dia(), "1");
         const IXMLForDia dia2 = cana.forDia().Add();
         dia2.set_dia("2");
         dia2.set_qtde("20");
         EXPECT_EQ(cana.forDia().Items(1).qtde(), "20");
         EXPECT_TRUE(cana.XML().contains("<forDia dia=\"2\"><qtde>20</qtde></forDia>"));
         EXPECT_EQ(cana.deduc().Count(), 0);
         cana.deduc().Add().set_xDed("FRETE");
         cana.deduc().Add().set_vDed("80.00");
         EXPECT_EQ(cana.deduc().Count(), 2);
         EXPECT_EQ(cana.deduc().Items(0).xDed(), "FRETE");
         // With two items the valid indexes are 0 and 1, so Items(2) throws EListError.
         EXPECT_THROW(cana.deduc().Items(2), EListError);
     }},
    {"Transforms.Add gives a Transform whose Algorithm and XPath items work at once",
     [] {
         const IXMLReferenceType_ds ref = NewNFe().Signature().SignedInfo().Reference();
         const IXMLTransformsType_ds transforms = ref.Transforms();
         // The Transform returned by Add takes its Algorithm attribute and its XPath items at
         // once.
         const IXMLTransformType_ds t = transforms.Add();
         t.set_Algorithm("http://www.w3.org/2000/09/xmldsig#enveloped-signature");
         t.Add("not(ancestor-or-self::Signature)");
         // Insert(0) places the new XPath before the one added first, so the order comes out as
         // self::node(), then not(...).
         t.Insert(0, "self::node()");
         EXPECT_EQ(transforms.Count(), 1);
         EXPECT_EQ(transforms.Items(0).Algorithm(), "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
         EXPECT_EQ(t.Count(), 2);
         EXPECT_EQ(t.Items(0), "self::node()");
         EXPECT_EQ(t.Items(1), "not(ancestor-or-self::Signature)");
         EXPECT_EQ(transforms.XML(), "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#"
                                     "enveloped-signature\"><XPath>self::node()</XPath><XPath>not(ancestor-or-self::"
                                     "Signature)</XPath></Transform></Transforms>");
     }},
    {"the signature value is the text of SignatureValue",
     [] {
         const IXMLTNFe nfe = NewNFe();
         const IXMLSignatureValueType_ds valor = nfe.Signature().SignatureValue();
         valor.set_Id("SV1");
         // The value goes into the element's own text, beside the Id attribute.
         valor.SetText("oFwbhxezloYMVxUFfyrRE3Ei8hSl");
         EXPECT_EQ(nfe.Signature().SignatureValue().Text(), "oFwbhxezloYMVxUFfyrRE3Ei8hSl");
         EXPECT_EQ(nfe.Signature().SignatureValue().Id(), "SV1");
         EXPECT_EQ(nfe.Signature().XML(),
                   "<Signature><SignatureValue Id=\"SV1\">oFwbhxezloYMVxUFfyrRE3Ei8hSl</SignatureValue></Signature>");
         // The binding places SignatureValue in the NF-e namespace, not in the XML Signature one.
         EXPECT_EQ(nfe.Signature().SignatureValue().NamespaceURI(), QString::fromLatin1(NFeNamespace));
     }},
    {"Insert(0) on NFref lands before cUF",
     [] {
         const IXMLIde ide = newInfNFe().ide();
         ide.set_cUF("35");
         ide.set_xJust("CONTINGENCIA POR FALHA NA SEFAZ");
         ide.NFref().Add().set_refCTe("1");
         // Inserting at 0 puts the new NFref ahead of the one added earlier and, as the XML below
         // shows, ahead of cUF, which was set first.
         const IXMLNFref primeiro = ide.NFref().Insert(0);
         primeiro.set_refNFe("35170298765432000198550010000008121102938470");
         ASSERT_EQ(ide.NFref().Count(), 2);
         EXPECT_EQ(ide.NFref().Items(0).refNFe(), "35170298765432000198550010000008121102938470");
         EXPECT_EQ(ide.NFref().Items(1).refCTe(), "1");
         EXPECT_TRUE(ide.XML().startsWith("<ide><NFref><refNFe>35170298765432000198550010000008121102938470</refNFe>"
                                          "</NFref><cUF>35</cUF>"))
             << ide.XML().toStdString();
         EXPECT_EQ(ide.cUF(), "35");
         // ide holds cUF, xJust and two NFref, so ChildNodeCount is 4 and Insert(5) is past the
         // end and throws.
         EXPECT_THROW(ide.NFref().Insert(ide.ChildNodeCount() + 1), EListError);
     }},
    {"two Add on pag give items 0 and 1",
     [] {
         const IXMLInfNFe inf = newInfNFe();
         // Add appends, so the first Add gives item 0 and the second gives item 1.
         inf.pag().Add().set_tPag("03");
         const IXMLPag segundo = inf.pag().Add();
         segundo.set_tPag("01");
         segundo.card().set_tBand("02");
         ASSERT_EQ(inf.pag().Count(), 2);
         EXPECT_EQ(inf.pag().Items(0).tPag(), "03");
         EXPECT_EQ(inf.pag().Items(1).tPag(), "01");
         EXPECT_EQ(inf.pag().Items(1).card().tBand(), "02");
         EXPECT_EQ(inf.pag().Items(0).Class(), &TXMLPag);
         EXPECT_EQ(inf.pag().Items(1).card().Class(), &TXMLCard);
     }},
    {"each vol has its own lacres list",
     [] {
         const IXMLVolList vol = newInfNFe().transp().vol();
         const IXMLVol v1 = vol.Add();
         const IXMLVol v2 = vol.Add();
         // lacres is reached through each vol item, so each vol keeps a list of its own: one seal
         // for v1, two for v2.
         v1.lacres().Add().set_nLacre("L1");
         v2.lacres().Add().set_nLacre("L2");
         v2.lacres().Add().set_nLacre("L3");
         EXPECT_EQ(vol.Items(0).lacres().Count(), 1);
         EXPECT_EQ(vol.Items(1).lacres().Count(), 2);
         EXPECT_EQ(vol.Items(1).lacres().Items(1).nLacre(), "L3");
         EXPECT_EQ(v1.XML(), "<vol><lacres><nLacre>L1</nLacre></lacres></vol>");
     }},
    {"CIDE and encerrante hang under comb, med and arma are lists of prod",
     [] {
         const IXMLProd prod = newInfNFe().det().Add().prod();
         prod.comb().CIDE().set_vCIDE("25.00");
         prod.comb().encerrante().set_nBico("3");
         prod.med().Add().set_nLote("L1");
         prod.med().Add().set_nLote("L2");
         prod.arma().Add().set_nSerie("S1");
         EXPECT_EQ(prod.med().Count(), 2);
         EXPECT_EQ(prod.med().Items(1).nLote(), "L2");
         EXPECT_EQ(prod.arma().Items(0).nSerie(), "S1");
         EXPECT_EQ(prod.comb().XML(), "<comb><CIDE><vCIDE>25.00</vCIDE></CIDE><encerrante><nBico>3</nBico>"
                                      "</encerrante></comb>");
         // CIDE exists only under comb, so looking for it directly under prod finds nothing.
         EXPECT_TRUE(prod.FindChild("CIDE").IsNull());
     }},
    {"nDraw of adi and of detExport are children of their own element",
     [] {
         const IXMLProd prod = newInfNFe().det().Add().prod();
         // Two Adds on the nested DI and adi lists make one adi in one DI, and its nDraw is
         // written there.
         prod.DI().Add().adi().Add().set_nDraw("111");
         const IXMLDetExport exp = prod.detExport().Add();
         exp.set_nDraw("222");
         exp.exportInd().set_qExport("2.0000");
         EXPECT_EQ(prod.DI().Items(0).adi().Items(0).nDraw(), "111");
         EXPECT_EQ(prod.detExport().Items(0).nDraw(), "222");
         EXPECT_EQ(prod.detExport().Items(0).exportInd().qExport(), "2.0000");
     }},
    {"ICMSPart takes pRedBC after vBC and ends with pBCOp and UFST; ICMSST adds the destination pair",
     [] {
         // vBC and pRedBC must be neighbours, the first directly before the second.
         EXPECT_EQ(memberIndex(TXMLICMSPart, "vBC") + 1, memberIndex(TXMLICMSPart, "pRedBC"));
         EXPECT_EQ(memberIndex(TXMLICMSPart, "pBCOp"), TXMLICMSPart.memberCount - 2);
         EXPECT_EQ(memberIndex(TXMLICMSPart, "UFST"), TXMLICMSPart.memberCount - 1);
         EXPECT_EQ(memberIndex(TXMLICMSPart, "vICMSDeson"), -1);
         // ICMSST has 6 members, so index 5 puts vICMSSTDest last.
         EXPECT_EQ(memberIndex(TXMLICMSST, "vICMSSTDest"), 5);
         const IXMLICMS icms = newInfNFe().det().Add().imposto().ICMS();
         icms.ICMSPart().set_UFST("MG");
         icms.ICMSST().set_vBCSTDest("10.00");
         EXPECT_EQ(icms.ICMSPart().UFST(), "MG");
         EXPECT_EQ(icms.ICMSST().vBCSTDest(), "10.00");
         EXPECT_EQ(icms.ICMSST().Class(), &TXMLICMSST);
     }},
    {"PISQtde and COFINSQtde sit beside the other alternatives",
     [] {
         const IXMLImposto imp = newInfNFe().det().Add().imposto();
         imp.PIS().PISQtde().set_vAliqProd("8.2500");
         imp.COFINS().COFINSQtde().set_vCOFINS("76.00");
         imp.II().set_vII("1358.00");
         imp.ICMSUFDest().set_pICMSInter("12.00");
         EXPECT_EQ(imp.PIS().PISQtde().vAliqProd(), "8.2500");
         EXPECT_EQ(imp.COFINS().COFINSQtde().vCOFINS(), "76.00");
         EXPECT_EQ(imp.II().vII(), "1358.00");
         EXPECT_EQ(imp.ICMSUFDest().pICMSInter(), "12.00");
         // Each value sits inside its alternative within its group, and no other alternative is
         // created.
         EXPECT_EQ(imp.XML(), "<imposto><PIS><PISQtde><vAliqProd>8.2500</vAliqProd></PISQtde></PIS><COFINS>"
                              "<COFINSQtde><vCOFINS>76.00</vCOFINS></COFINSQtde></COFINS><II><vII>1358.00</vII></II>"
                              "<ICMSUFDest><pICMSInter>12.00</pICMSInter></ICMSUFDest></imposto>");
     }},
    {"NVE items are node values: an NVE without text cannot be read",
     [] {
         const IXMLNVEList nve = newInfNFe().det().Add().prod().NVE();
         const IXMLNode primeiro = nve.Add("AA0001");
         // An item added with empty text holds no value, so reading it through Items fails below.
         nve.Add("");
         nve.Insert(0, "AB0102");
         EXPECT_EQ(primeiro.Class(), &TXMLNode);
         ASSERT_EQ(nve.Count(), 3);
         EXPECT_EQ(nve.Items(0), "AB0102");
         EXPECT_EQ(nve.Items(1), "AA0001");
         // The exact message pins down that the empty item reads as a null variant, not as an
         // empty string.
         try {
             nve.Items(2);
             ADD_FAILURE() << "an empty NVE was read";
         } catch (const EVariantTypeCastError &e) {
             EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (UnicodeString)");
         }
         // Through Nodes the same item reads as an empty Text without throwing.
         EXPECT_EQ(nve.Nodes(2).Text(), "");
         EXPECT_THROW(nve.Items(3), EListError);
     }},
    {"infNFeSupl and the qrCode text",
     [] {
         const IXMLTNFe nfe = NewNFe();
         nfe.infNFeSupl().set_qrCode("https://www.fazenda.sp.gov.br/nfce/qrcode?chNFe=1");
         EXPECT_EQ(nfe.infNFeSupl().qrCode(), "https://www.fazenda.sp.gov.br/nfce/qrcode?chNFe=1");
         const IXMLTNFe markup = parse("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFeSupl>"
                                       "<qrCode><a/></qrCode></infNFeSupl></NFe></nfeProc>")
                                     .NFe();
         // Element markup inside qrCode makes its text read throw EXMLDocError, not return a
         // partial string.
         EXPECT_THROW(markup.infNFeSupl().qrCode(), EXMLDocError);
     }},
};

} // namespace

TEST(Cases310, IrregularSpotsOfTheLayout)
{
    for (const Case &c : cases) {
        // The trace names the running case in any failure raised inside it.
        SCOPED_TRACE(c.name);
        c.run();
    }
}
