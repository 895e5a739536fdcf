/*
 * Exercises the generated layout 4.00 binding on inline documents, on fixtures kept with the tests
 * and on sample files. The helpers build file paths from environment variables, parse documents
 * and report parse errors without stopping the test, and turn a thrown EIntfCastError into its
 * message. The tests cover which roots GetNfeProc and GetNFe bind, new documents, lists and
 * same-tagged elements bound by parent, where absent members are created when read or written, the
 * merged tax-reform groups and the signature's collections. Reading an absent member can add an
 * empty element, so many checks compare the whole resulting XML.
 */
#include "nfe/layout400/procnfe_v400.h"
#include "platform/core/exception.h"
#include "platform/xml/xml_errors.h"
#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ombrexa;
using namespace ombrexa::procNFe_v400;

namespace {

// Fixtures kept with the tests, found under OMBREXA_SOURCE_DIR.
QString fixture(const char *name)
{
    return QDir(qEnvironmentVariable("OMBREXA_SOURCE_DIR")).filePath(QStringLiteral("tests/nfe/layout400/fixtures/") + name);
}

// Sample documents, found in the nfe folder under OMBREXA_SAMPLES_DIR.
QString sample(const char *name)
{
    return QDir(qEnvironmentVariable("OMBREXA_SAMPLES_DIR")).filePath(QStringLiteral("nfe/") + name);
}

// A parse failure is only recorded by EXPECT, so the caller still gets the document and goes on
// with it.
IXMLDocument loadFile(const QString &path)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromFile(path);
    EXPECT_TRUE(r) << r.message.toStdString();
    return doc;
}

// Same as loadFile, for in-memory text; parse errors are recorded and the document is still
// returned.
IXMLDocument loadText(const QByteArray &text)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromXML(text);
    EXPECT_TRUE(r) << r.message.toStdString();
    return doc;
}

// Spliced into the inline roots and into the expected serializations of new documents.
const QByteArray nfeNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// Wraps content in NFe/infNFe in the NF-e namespace; content may be empty. The document here is a
// temporary, so callers use the returned handle after it is gone, as the Frame cases do.
IXMLInfNFe newInfNFe(const QByteArray &content)
{
    return GetNFe(loadText("<NFe " + nfeNs + "><infNFe>" + content + "</infNFe></NFe>")).infNFe();
}

// Returns the EIntfCastError message, or "(no error)" when f returns normally. Any other exception
// leaves the test.
template <class F> QString castError(F f)
{
    try {
        f();
    } catch (const EIntfCastError &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(Roots, WhichRootEachFunctionBinds)
{
    struct Case {
        const char *name;
        QByteArray xml;
        bool nfeProc;
        bool nfe;
    };
    // From these cases: the namespace is compared ignoring case and the prefix does not matter,
    // the local name is case sensitive, and a missing or different namespace is refused.
    const Case cases[] = {
        {"processed document", "<nfeProc " + nfeNs + "/>", true, false},
        {"bare NFe, as inside nfeProc", "<NFe " + nfeNs + "/>", false, true},
        {"lower-case nfe is no NF-e root", "<nfe " + nfeNs + "/>", false, false},
        {"nfeProc without namespace", "<nfeProc/>", false, false},
        {"nfeProc in another namespace", "<nfeProc xmlns=\"http://example.com/nfe\"/>", false, false},
        {"NFe with a prefix", "<n:NFe xmlns:n=\"http://www.portalfiscal.inf.br/nfe\"/>", false, true},
        {"namespace in capitals", "<NFe xmlns=\"HTTP://WWW.PORTALFISCAL.INF.BR/NFE\"/>", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLDocument doc = loadText(c.xml);
        // Both functions are tried on every document. With a root of another kind they throw
        // instead of adding their own root.
        EXPECT_EQ(castError([&] { GetNfeProc(doc); }), c.nfeProc ? "(no error)" : "Interface not supported");
        EXPECT_EQ(castError([&] { GetNFe(doc); }), c.nfe ? "(no error)" : "Interface not supported");
        // Holds for the bindings that succeed too: binding an existing root adds nothing to it.
        EXPECT_EQ(doc.DocumentElement().XML(), QString::fromUtf8(c.xml)); // a failed binding leaves the content
    }
}

TEST(Roots, NewDocumentsHoldOnlyTheEmptyRoot)
{
    IXMLTNFe nfe = NewNFe();
    // A new document serializes as the XML declaration plus the empty root carrying the default
    // namespace.
    EXPECT_EQ(nfe.OwnerDocument().XML(), "<?xml version=\"1.0\"?><NFe " + QString::fromLatin1(nfeNs) + "/>");
    IXMLTNfeProc proc = NewNfeProc();
    EXPECT_EQ(proc.OwnerDocument().XML(), "<?xml version=\"1.0\"?><nfeProc " + QString::fromLatin1(nfeNs) + "/>");
    EXPECT_EQ(proc.NamespaceURI(), QString::fromLatin1(NFeNamespace));

    // The root handle alone keeps its document alive.
    IXMLTProtNFe prot = NewNfeProc().protNFe();
    // protNFe and infProt are created on first access, after the NfeProc temporary is already
    // gone.
    prot.infProt().set_nProt("123");
    EXPECT_EQ(prot.infProt().nProt(), "123");
}

TEST(Roots, GetOnAnEmptyDocumentAddsTheRootAndAgainReturnsTheSame)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // On an empty document GetNfeProc creates the root. The second call must return an equal
    // handle, not add a second root.
    IXMLTNfeProc first = GetNfeProc(doc);
    EXPECT_EQ(first.NodeName(), "nfeProc");
    EXPECT_EQ(GetNfeProc(doc), first);

    IXMLDocument parsed = loadFile(sample("procNFe-4.00-41170706117473000150550010000463202612756525.xml"));
    EXPECT_EQ(GetNfeProc(parsed), GetNfeProc(parsed));
    EXPECT_EQ(GetNfeProc(parsed).NFe().infNFe().ide().nNF(), "46320");
}

TEST(Items, BareDocumentWithThreeItemsReadsEveryXProdVerbatim)
{
    IXMLTNFe nfe = GetNFe(loadFile(fixture("nfe-sem-protocolo-tres-itens.xml")));
    IXMLInfNFe inf = nfe.infNFe();
    // mid(3) skips the first three characters of Id and compares the 44-digit key that follows.
    EXPECT_EQ(inf.Id().mid(3), "35240112345678000195550010000012341000012345");
    IXMLDetList det = inf.det();
    ASSERT_EQ(det.Count(), 3);
    // The texts keep doubled and trailing spaces, quotes, angle brackets and an empty name, so
    // nothing may be trimmed or decoded twice. nItem runs 2, 1, 3.
    const char *expected[][2] = {{"2", "FILTRO  DE ÓLEO   MOTOR 1.6 "},
                                 {"1", "PASTILHA FREIO DIANT. \"ORIG\" <JOGO>"},
                                 {"3", ""}};
    for (int i = 0; i < det.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(det.Items(i).nItem(), expected[i][0]); // document order, nItem as plain text
        EXPECT_EQ(det.Items(i).prod().xProd(), QString::fromUtf8(expected[i][1]));
    }
    // The & comes back as a single character after parsing.
    EXPECT_EQ(inf.emit().xNome(), "Peças & Cia");
    EXPECT_EQ(inf.emit().CNPJ(), QString()); // the other alternative reads empty...
    EXPECT_TRUE(inf.emit().XML().endsWith("<CRT>3</CRT><CNPJ/></emit>")); // ...and is left behind, last
}

TEST(Items, SameTagDifferentClassByParent)
{
    IXMLDet det = GetNFe(loadFile(fixture("nfe-sem-protocolo-tres-itens.xml"))).infNFe().det().Items(0);
    IXMLTIpi ipi = det.imposto().IPI();
    // Both elements are tagged IPI, but the class comes from the parent: TXMLTIpi under imposto
    // and TXMLIPI under impostoDevol.
    IXMLIPI devolvido = det.impostoDevol().IPI();
    EXPECT_STREQ(ipi.Class()->className, "TXMLTIpi");
    EXPECT_STREQ(devolvido.Class()->className, "TXMLIPI");
    EXPECT_EQ(ipi.cEnq(), "999");
    EXPECT_EQ(ipi.IPITrib().CST(), "50");
    EXPECT_EQ(devolvido.vIPIDevol(), "1.00");
    // Converting a handle to the other IPI interface throws, in both directions.
    EXPECT_EQ(castError([&] { IXMLIPI wrong(det.imposto().IPI()); }), "Interface not supported");
    EXPECT_EQ(castError([&] { IXMLTIpi wrong(det.impostoDevol().IPI()); }), "Interface not supported");
}

TEST(Items, NveStringListReadsCodesAndEmptyItems)
{
    IXMLProd prod = GetNFe(loadFile(fixture("nfe-sem-protocolo-tres-itens.xml"))).infNFe().det().Items(0).prod();
    // NVE is a string list: its items are the texts of the repeated NVE elements.
    IXMLNVEList nve = prod.NVE();
    ASSERT_EQ(nve.Count(), 3);
    EXPECT_EQ(nve.Items(0), "AA0001");
    EXPECT_EQ(nve.Items(1), "AB0002");
    EXPECT_EQ(nve.Items(2), QString()); // an empty NVE reads as an empty text, like every other text
    // Add appends the new NVE as the last child of prod, as the end check shows.
    nve.Add("AC0003");
    EXPECT_EQ(nve.Items(3), "AC0003");
    EXPECT_TRUE(prod.XML().endsWith("<NVE>AC0003</NVE></prod>"));
}

TEST(Frame, AbsentMembersOfTheLayout)
{
    struct Case {
        const char *name;
        QByteArray content;
        void (*act)(const IXMLInfNFe &);
        const char *infNFe;
    };
    const Case cases[] = {
        {"absent cUF reads empty and is appended once",
         "<ide><nNF>1</nNF></ide>",
         [](const IXMLInfNFe &i) {
             // The first read of the absent cUF must not leave a value. The expected XML holds a
             // single cUF, so the second read finds the element the first one appended.
             EXPECT_EQ(i.ide().cUF(), QString());
             EXPECT_EQ(i.ide().cUF(), QString());
             // The setter fills that same element, which stays after nNF.
             i.ide().set_cUF("35");
         },
         "<infNFe><ide><nNF>1</nNF><cUF>35</cUF></ide></infNFe>"},
        {"absent nItem attribute is added empty",
         "<det/>", [](const IXMLInfNFe &i) { EXPECT_EQ(i.det().Items(0).nItem(), QString()); },
         "<infNFe><det nItem=\"\"/></infNFe>"},
        {"det added after total, not after the last det",
         "<det nItem=\"1\"/><total/>", [](const IXMLInfNFe &i) { i.det().Add().set_nItem("2"); },
         "<infNFe><det nItem=\"1\"/><total/><det nItem=\"2\"/></infNFe>"},
        {"det inserted at 0 goes before the first child", "<ide/><det nItem=\"1\"/>",
         [](const IXMLInfNFe &i) {
             // Insert(0) puts the new det before infNFe's first child (ide), not next to the
             // existing det.
             i.det().Insert(0).set_nItem("0");
             // Items indexes only det elements, in document order, so index 0 is now the inserted
             // one.
             EXPECT_EQ(i.det().Items(0).nItem(), "0");
         },
         "<infNFe><det nItem=\"0\"/><ide/><det nItem=\"1\"/></infNFe>"},
        {"another ICMS group is added after the present one",
         "<det><imposto><ICMS><ICMS00><CST>00</CST></ICMS00></ICMS></imposto></det>",
         [](const IXMLInfNFe &i) { EXPECT_EQ(i.det().Items(0).imposto().ICMS().ICMS40().CST(), QString()); },
         "<infNFe><det><imposto><ICMS><ICMS00><CST>00</CST></ICMS00><ICMS40><CST/></ICMS40></ICMS></imposto></det>"
         "</infNFe>"},
        {"retirada and entrega are separate elements of one class", "",
         [](const IXMLInfNFe &i) {
             // Writing entrega creates it first. Reading retirada then appends an empty retirada
             // with an empty xLgr after it, even though both share one class.
             i.entrega().set_xLgr("Rua B");
             EXPECT_EQ(i.retirada().xLgr(), QString());
             EXPECT_EQ(i.entrega().xLgr(), "Rua B");
         },
         "<infNFe><entrega><xLgr>Rua B</xLgr></entrega><retirada><xLgr/></retirada></infNFe>"},
        {"vNFTot belongs to total, vNF to ICMSTot", "",
         [](const IXMLInfNFe &i) {
             // vNFTot is a direct child of total. vNF goes into an ICMSTot that this call creates
             // inside total.
             i.total().set_vNFTot("10");
             i.total().ICMSTot().set_vNF("9");
         },
         "<infNFe><total><vNFTot>10</vNFTot><ICMSTot><vNF>9</vNF></ICMSTot></total></infNFe>"},
        {"xCampo is an attribute, xTexto an element", "",
         [](const IXMLInfNFe &i) {
             // Add creates infAdic and obsCont on the way; the XML shows xCampo written as an
             // attribute and xTexto as a child.
             IXMLObsCont obs = i.infAdic().obsCont().Add();
             obs.set_xTexto("t");
             obs.set_xCampo("OBSTAV");
             // Counting an absent list adds no element, as the expected XML has no obsFisco.
             EXPECT_EQ(i.infAdic().obsFisco().Count(), 0);
         },
         "<infNFe><infAdic><obsCont xCampo=\"OBSTAV\"><xTexto>t</xTexto></obsCont></infAdic></infNFe>"},
        {"gPagAntecipado holds its refNFe keys", "<ide><gPagAntecipado><refNFe>K1</refNFe></gPagAntecipado></ide>",
         [](const IXMLInfNFe &i) {
             // gPagAntecipado is itself the list: its items are the texts of its refNFe children.
             IXMLGPagAntecipado g = i.ide().gPagAntecipado();
             EXPECT_EQ(g.Count(), 1);
             EXPECT_EQ(g.Items(0), "K1");
             // Add(text) returns the new node already holding that text.
             EXPECT_EQ(g.Add("K2").Text(), "K2");
             EXPECT_EQ(g.Items(1), "K2");
         },
         "<infNFe><ide><gPagAntecipado><refNFe>K1</refNFe><refNFe>K2</refNFe></gPagAntecipado></ide></infNFe>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLInfNFe inf = newInfNFe(c.content);
        c.act(inf);
        EXPECT_EQ(inf.XML(), QString::fromUtf8(c.infNFe));
    }
}

TEST(TaxReform, MergedGroupsReachTheirOwnChildrenOnly)
{
    IXMLTNfeProc proc = GetNfeProc(loadFile(sample("NFe-4.00-reforma-tributaria.xml")));
    IXMLInfNFe inf = proc.NFe().infNFe();
    IXMLTCIBS item = inf.det().Items(0).imposto().IBSCBS().gIBSCBS();
    EXPECT_EQ(item.gIBSUF().pIBSUF(), "2");
    // In the item, the deferral values sit inside gDif.
    EXPECT_EQ(item.gIBSUF().gDif().pDif(), "1");
    EXPECT_EQ(item.gIBSUF().gDif().vDif(), "8");
    EXPECT_EQ(item.gIBSUF().vDif(), QString()); // direct member: the item's deferral lies in gDif
    EXPECT_EQ(item.gIBSUF().gDif().vDif(), "8");
    EXPECT_EQ(item.gCBS().vCBS(), "101");
    EXPECT_EQ(inf.det().Items(0).imposto().IS().vIS(), "150");

    IXMLTIBSCBSMonoTot tot = inf.total().IBSCBSTot();
    // In the totals, vDif is a direct member of gIBSUF and carries the value.
    EXPECT_EQ(tot.gIBS().gIBSUF().vDif(), "4");
    EXPECT_EQ(tot.gIBS().gIBSUF().vIBSUF(), "30");
    EXPECT_EQ(tot.gCBS().vCBS(), "87.29");
    EXPECT_EQ(tot.gMono().vCBSMonoRet(), "90");
    EXPECT_EQ(inf.total().vNFTot(), "5000");
    EXPECT_EQ(inf.total().ISTot().vIS(), "1000");
    EXPECT_EQ(inf.cobr().dup().Count(), 3);
    EXPECT_EQ(inf.cobr().dup().Items(2).dVenc(), "2024-01-20");
    EXPECT_EQ(proc.protNFe().infProt().chNFe(), "15231207933914000154550010006643501427015088");
}

TEST(TaxReform, SignatureInItsOwnNamespaceIsNotReached)
{
    IXMLTNfeProc proc = GetNfeProc(loadFile(sample("NFe-4.00-reforma-tributaria.xml")));
    IXMLTNFe nfe = proc.NFe();
    IXMLSignatureType_ds sig = nfe.Signature();
    // The lookup stays in the NF-e namespace: a new, empty Signature is appended; the signed one is untouched.
    EXPECT_EQ(sig.NodeName(), "Signature");
    EXPECT_EQ(sig.NamespaceURI(), QString::fromLatin1(NFeNamespace));
    EXPECT_EQ(sig.SignedInfo().Reference().DigestValue(), QString());
    // The signed Signature is prefixed ns1 in the output, and its digest is still intact.
    EXPECT_TRUE(nfe.XML().contains("<ns1:DigestValue>7LucBm7aw0ntPgHh5Q79LeW6560=</ns1:DigestValue>"));
    EXPECT_TRUE(nfe.XML().endsWith("<Signature><SignedInfo><Reference><DigestValue/></Reference></SignedInfo></Signature></NFe>"));
}

TEST(Signature, CollectionElementsOfTheSignature)
{
    // On a new document, each step of the Signature chain is created on first access.
    IXMLTNfeProc proc = NewNfeProc();
    IXMLReferenceType_ds ref = proc.NFe().Signature().SignedInfo().Reference();
    ref.set_URI("#NFe1");
    ref.set_DigestValue("abc");
    IXMLTransformsType_ds transforms = ref.Transforms();
    // Add on Transforms creates a Transform. Add(text) on a Transform creates an XPath holding
    // that text.
    transforms.Add().set_Algorithm("a1");
    IXMLTransformType_ds second = transforms.Add();
    second.set_Algorithm("a2");
    second.Add("xp");
    EXPECT_EQ(transforms.Count(), 2);
    EXPECT_EQ(transforms.Items(1).Algorithm(), "a2");
    EXPECT_EQ(transforms.Items(1).Items(0), "xp");
    EXPECT_EQ(second.Count(), 1);
    // The XML shows the URI attribute on Reference and the children in the order they were first
    // touched: DigestValue before Transforms.
    EXPECT_EQ(ref.XML(), "<Reference URI=\"#NFe1\"><DigestValue>abc</DigestValue><Transforms><Transform Algorithm=\"a1\"/>"
                         "<Transform Algorithm=\"a2\"><XPath>xp</XPath></Transform></Transforms></Reference>");
    // SignatureValue's own text is set through the node, since no member setter covers it.
    proc.NFe().Signature().SignatureValue().SetText("VALOR");
    EXPECT_EQ(proc.NFe().Signature().SignatureValue().Text(), "VALOR");
}
