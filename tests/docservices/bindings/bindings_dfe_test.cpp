/*
 * Tests generated XML data bindings for the DF-e distribution replies (retDistDFeInt,
 * retDistCTeInt), the NF-e summary resNFe and the CT-e process procCTe v3.00. It covers class and
 * member counts per unit and a full write-and-read round trip of the CT-e binding. It also covers
 * namespace checks on the root, creating a root in an empty document, absent members, list
 * counting, node identity and lifetime, and values read from a fixture file. Resposta, LeFixture
 * and Conta build inputs and tallies, and the comparisons use helpers from apoio_binding.
 */
#include "docservices/bindings/proccte_v300.h"
#include "docservices/bindings/resnfe_v100.h"
#include "docservices/bindings/retdistcteint_v100.h"
#include "docservices/bindings/retdistdfeint_v100.h"
#include "tests/nfe/apoio_binding.h"
#include "tests/support/banco_teste.h"

#include <QFile>

using namespace ombrexa;
using namespace apoio_binding;

namespace {

// Namespace attributes pasted verbatim into root tags; the NF-e and CT-e replies differ only in
// this attribute.
const QString kNFe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
const QString kCTe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\"");

// Builds a retDistDFeInt reply with status 138, ultNSU 1234 and maxNSU 9999 in the given
// namespace. The batch text is inserted just before the closing tag, so an empty QString gives a
// reply with no loteDistDFeInt element.
QString Resposta(const QString &ns, const QString &lote)
{
    return "<retDistDFeInt versao=\"1.00\" " + ns + "><tpAmb>1</tpAmb><cStat>138</cStat>"
           "<xMotivo>Documento localizado</xMotivo><dhResp>2019-05-10T14:30:00-03:00</dhResp>"
           "<ultNSU>000000000001234</ultNSU><maxNSU>000000000009999</maxNSU>" + lote + "</retDistDFeInt>";
}

// A file that cannot be opened is recorded as a non-fatal failure with its name. readAll then
// returns nothing, and the test goes on with an empty string.
QString LeFixture(const QString &nome)
{
    QFile f(ombrexa::teste::Fixture(QStringLiteral("tests/docservices/operations/fixtures/") + nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << S(nome);
    return QString::fromUtf8(f.readAll());
}

// all(count) fills count and returns the class table. Each comparison adds 1 for a match and 0
// otherwise, giving the number of classes of that kind.
int Conta(AllClassesFn all, TXMLClassKind kind)
{
    int count = 0;
    const TXMLClass *const *classes = all(count);
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += classes[i]->kind == kind;
    return n;
}

// Counts read off the layout by hand: getters (attributes and children) and setters (attributes and text children).
const Counts kCTeContagens[] = {
    {"IXMLCteProc", 4, 2},      {"IXMLTCTe", 2, 0},          {"IXMLInfCte", 16, 2},     {"IXMLIde", 34, 32},
    {"IXMLToma3", 1, 1},        {"IXMLToma4", 9, 8},         {"IXMLTEndereco", 10, 10}, {"IXMLCompl", 10, 6},
    {"IXMLFluxo", 4, 3},        {"IXMLTImp", 7, 0},          {"IXMLEmit", 6, 5},        {"IXMLTEndeEmi", 9, 9},
    {"IXMLDest", 8, 7},         {"IXMLVPrest", 3, 2},        {"IXMLInfCarga", 5, 4},    {"IXMLInfCteSub", 4, 3},
    {"IXMLInfNF", 18, 16},      {"IXMLTUnidadeTransp", 5, 3}, {"IXMLTUnidCarga", 4, 3}, {"IXMLEmiDocAnt", 6, 5},
    {"IXMLIdDocAnt", 2, 0},     {"IXMLInfCTeNorm", 9, 0},    {"IXMLTransformType_ds", 2, 1},
    {"IXMLTransformsType_ds", 1, 0}, {"IXMLReferenceType_ds", 6, 4}, {"IXMLTProtCTe", 3, 1}, {"IXMLInfProt", 9, 9},
    {"IXMLObsCont", 2, 2},      {"IXMLICMSUFFim", 8, 8},
};

} // namespace

TEST(BindingsDFe, EachUnitHasItsClassesAndMemberCounts)
{
    // Expected numbers of element, list and sequence classes that each unit's AllClasses reports.
    const struct {
        const char *unidade;
        AllClassesFn all;
        int elementos, listas, sequencias;
    } unidades[] = {
        {"retDistDFeInt_v100", retDistDFeInt_v100::AllClasses, 2, 0, 1},
        {"retDistCTeInt_v100", retDistCTeInt_v100::AllClasses, 2, 0, 1},
        {"resNFe_v100", resNFe_v100::AllClasses, 1, 0, 0},
        {"procCTe_v300", procCTe_v300::AllClasses, 77, 18, 4},
    };
    for (const auto &u : unidades) {
        SCOPED_TRACE(u.unidade);
        EXPECT_EQ(Conta(u.all, TXMLClassKind::Element), u.elementos);
        EXPECT_EQ(Conta(u.all, TXMLClassKind::List), u.listas);
        EXPECT_EQ(Conta(u.all, TXMLClassKind::Sequence), u.sequencias);
    }
    // Both distribution units are checked against the same expected member counts, since they
    // share one shape and differ only in namespace.
    const Counts resposta[] = {{"IXMLRetDistDFeInt", 9, 8},
                               {"IXMLRetDistDFeInt_loteDistDFeInt", 1, 0},
                               {"IXMLRetDistDFeInt_loteDistDFeInt_docZip", 2, 2}};
    CheckCounts(retDistDFeInt_v100::AllClasses, resposta);
    CheckCounts(retDistCTeInt_v100::AllClasses, resposta);
    const Counts resumo[] = {{"IXMLResNFe", 13, 13}};
    CheckCounts(resNFe_v100::AllClasses, resumo);
    CheckCounts(procCTe_v300::AllClasses, kCTeContagens);
    // Each entry names the list interface, the tag of its items and the class the items bind to.
    const Lista listas[] = {{"IXMLAutXMLList", "autXML", &procCTe_v300::TXMLAutXML},
                            {"IXMLTUnidCargaList", "infUnidCarga", &procCTe_v300::TXMLTUnidCarga},
                            {"IXMLLacUnidTranspList", "lacUnidTransp", &procCTe_v300::TXMLLacUnidTransp}};
    CheckLists(procCTe_v300::AllClasses, listas);
    const Lista sequencias[] = {{"IXMLDocAnt", "emiDocAnt", &procCTe_v300::TXMLEmiDocAnt},
                                {"IXMLInfServVinc", "infCTeMultimodal", &procCTe_v300::TXMLInfCTeMultimodal},
                                {"IXMLTransformsType_ds", "Transform", &procCTe_v300::TXMLTransformType_ds},
                                {"IXMLTransformType_ds", "XPath", &TXMLNode}};
    // The same check for sequence classes, selected by passing the Sequence kind.
    CheckLists(procCTe_v300::AllClasses, sequencias, TXMLClassKind::Sequence);
}

// Every member of the CT-e binding written through its own element and read back from the text.
TEST(BindingsDFe, EveryCTeMemberRoundTripsThroughItsOwnElement)
{
    // The class added to ownText must also be given to the reading walk, so both walks treat it
    // the same way.
    Walk escrita;
    escrita.ownText << &procCTe_v300::TXMLSignatureValueType_ds;
    const auto proc = procCTe_v300::GetCteProc(IXMLDocument::NewXMLDocument());
    escrita.node(proc, &procCTe_v300::TXMLCteProc, "cteProc");
    const QString xml = proc.OwnerDocument().XML();
    // Each leaf is written with its own path as text, for example xCaracAd holds
    // "cteProc/CTe/infCte/compl/xCaracAd".
    EXPECT_TRUE(xml.contains("<compl><xCaracAd>cteProc/CTe/infCte/compl/xCaracAd</xCaracAd>")) << S(xml.left(400));
    Walk leitura;
    // The second walk only reads, collecting any leaf whose text differs from what was written.
    leitura.write = false;
    leitura.ownText = escrita.ownText;
    leitura.node(procCTe_v300::GetCteProc(Load(xml)), &procCTe_v300::TXMLCteProc, "cteProc");
    EXPECT_TRUE(leitura.mismatches.isEmpty()) << S(leitura.mismatches.join('\n'));
    // Reading must reach exactly as many leaves as writing created.
    EXPECT_EQ(leitura.leaves, escrita.leaves);
    int count = 0;
    const TXMLClass *const *all = procCTe_v300::AllClasses(count);
    QStringList faltam;
    // Every class the unit reports must have been visited by the writing walk; unvisited class
    // names are listed in the failure.
    for (int i = 0; i < count; ++i)
        if (!escrita.visited.contains(all[i]))
            faltam << QString::fromLatin1(all[i]->className);
    EXPECT_TRUE(faltam.isEmpty()) << S(faltam.join(' '));
}

TEST(BindingsDFe, EachReplyUnitBindsOnlyItsOwnNamespace)
{
    const QString nfe = Resposta(kNFe, QString());
    const QString cte = Resposta(kCTe, QString());
    // The same reply shape is accepted by each unit only in its own namespace.
    EXPECT_EQ(retDistDFeInt_v100::GetRetDistDFeInt(Load(nfe)).cStat(), "138");
    EXPECT_EQ(retDistCTeInt_v100::GetRetDistDFeInt(Load(cte)).cStat(), "138");
    // A root in the other unit's namespace makes the getter throw EIntfCastError.
    EXPECT_THROW(retDistDFeInt_v100::GetRetDistDFeInt(Load(cte)), EIntfCastError);
    EXPECT_THROW(retDistCTeInt_v100::GetRetDistDFeInt(Load(nfe)), EIntfCastError);
    // A wrong root tag in the right namespace also throws.
    EXPECT_THROW(resNFe_v100::GetResNFe(Load("<nfeProc " + kNFe + "/>")), EIntfCastError);
    EXPECT_THROW(resNFe_v100::GetResNFe(Load("<resNFe " + kCTe + "/>")), EIntfCastError);
    EXPECT_THROW(procCTe_v300::GetCteProc(Load("<CTe " + kCTe + "/>")), EIntfCastError);
    // A root with the right tag but no namespace throws too.
    EXPECT_THROW(procCTe_v300::GetCteProc(Load("<cteProc><CTe/></cteProc>")), EIntfCastError);
}

TEST(BindingsDFe, ADocumentWithoutRootGetsTheUnitsRoot)
{
    const IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // On a document without a root, the getter creates cteProc in the CT-e namespace.
    const auto proc = procCTe_v300::GetCteProc(doc);
    EXPECT_EQ(doc.DocumentElement().NodeName(), "cteProc");
    EXPECT_EQ(doc.DocumentElement().NamespaceURI(), "http://www.portalfiscal.inf.br/cte");
    // Reading down to nCT through absent elements yields an empty string rather than failing.
    EXPECT_EQ(proc.CTe().infCte().ide().nCT(), "");
    const IXMLDocument resumo = IXMLDocument::NewXMLDocument();
    // The NF-e summary getter likewise creates its root in the NF-e namespace.
    resNFe_v100::GetResNFe(resumo);
    EXPECT_EQ(resumo.DocumentElement().NamespaceURI(), "http://www.portalfiscal.inf.br/nfe");
}

TEST(BindingsDFe, AbsentMembersReadEmptyAndAreThenPresent)
{
    const IXMLDocument doc = Load("<resNFe versao=\"1.01\" " + kNFe + "><chNFe>0035</chNFe><CNPJ>01234567000189</CNPJ>"
                                  "<vNF>1500.00</vNF><dhEmi>2019-05-10T14:30:00-03:00</dhEmi><cSitNFe>1</cSitNFe>"
                                  "</resNFe>");
    const auto res = resNFe_v100::GetResNFe(doc);
    EXPECT_EQ(res.chNFe(), "0035");
    EXPECT_EQ(res.vNF(), "1500.00");
    EXPECT_EQ(res.dhEmi(), "2019-05-10T14:30:00-03:00");
    EXPECT_EQ(res.versao(), "1.01");
    // Only CNPJ is present; CPF reads as empty, so the sum equals the CNPJ.
    EXPECT_EQ(res.CNPJ() + res.CPF(), "01234567000189");
    // Reading the absent CPF added an empty CPF element right after cSitNFe.
    EXPECT_TRUE(doc.XML().contains("<cSitNFe>1</cSitNFe><CPF/>") || doc.XML().contains("<cSitNFe>1</cSitNFe><CPF></CPF>"))
        << S(doc.XML());
    EXPECT_EQ(res.digVal(), "");
    // An absent attribute, a reply without batch, and writing an empty text.
    const IXMLDocument r = Load(Resposta(kNFe, QString()));
    const auto ret = retDistDFeInt_v100::GetRetDistDFeInt(r);
    EXPECT_EQ(ret.ultNSU(), "000000000001234");
    // A reply without a batch reads as a list with zero items, and reading it creates the
    // loteDistDFeInt element.
    EXPECT_EQ(ret.loteDistDFeInt().Count(), 0);
    EXPECT_TRUE(r.XML().contains("<loteDistDFeInt")) << S(r.XML());
    // Setting an empty text leaves an empty xMotivo element rather than removing it.
    ret.set_xMotivo(QString());
    EXPECT_TRUE(r.XML().contains("<xMotivo/>") || r.XML().contains("<xMotivo></xMotivo>"));
    const IXMLDocument s = Load(Resposta(kNFe, "<loteDistDFeInt><docZip NSU=\"7\">H4s=</docZip></loteDistDFeInt>"));
    const auto doc0 = retDistDFeInt_v100::GetRetDistDFeInt(s).loteDistDFeInt().Items(0);
    // The absent schema attribute reads as empty and exists afterwards.
    EXPECT_EQ(doc0.schema(), "");
    EXPECT_TRUE(doc0.HasAttribute("schema"));
    EXPECT_EQ(doc0.Text(), "H4s=");
}

TEST(BindingsDFe, ListsCountOnlyTheirItemTags)
{
    const QString lote = "<loteDistDFeInt><docZip NSU=\"1\" schema=\"resNFe_v1.01.xsd\">A</docZip><outro/>"
                         "<docZip NSU=\"2\" schema=\"procNFe_v4.00.xsd\">B</docZip>"
                         "<docZip NSU=\"3\" schema=\"resEvento_1.01.xsd\">C</docZip></loteDistDFeInt>";
    const auto docs = retDistDFeInt_v100::GetRetDistDFeInt(Load(Resposta(kNFe, lote))).loteDistDFeInt();
    // Only docZip tags count as items: the stray outro element is skipped, giving 3.
    ASSERT_EQ(docs.Count(), 3);
    EXPECT_EQ(docs.Items(1).NSU(), "2");
    EXPECT_EQ(docs.Items(2).schema(), "resEvento_1.01.xsd");
    EXPECT_EQ(docs.Items(2).Text(), "C");

    const auto proc = procCTe_v300::GetCteProc(
        Load("<cteProc " + kCTe + "><CTe><infCte><infCTeNorm><infDoc><infNF><infUnidCarga><idUnidCarga>1</idUnidCarga>"
             "</infUnidCarga><infUnidTransp><idUnidTransp>T</idUnidTransp><infUnidCarga/><infUnidCarga/>"
             "</infUnidTransp></infNF></infDoc></infCTeNorm></infCte></CTe></cteProc>"));
    const auto infDoc = proc.CTe().infCte().infCTeNorm().infDoc();
    // Lists with no matching children count zero.
    EXPECT_EQ(infDoc.infNFe().Count(), 0);
    EXPECT_EQ(infDoc.infOutros().Count(), 0);
    ASSERT_EQ(infDoc.infNF().Count(), 1);
    const auto infNF = infDoc.infNF().Items(0);
    // Only the infUnidCarga directly under infNF counts here. The two nested in infUnidTransp
    // belong to that item's own list.
    EXPECT_EQ(infNF.infUnidCarga().Count(), 1);
    EXPECT_EQ(infNF.infUnidCarga().Items(0).idUnidCarga(), "1");
    EXPECT_EQ(infNF.infUnidTransp().Items(0).infUnidCarga().Count(), 2);
}

TEST(BindingsDFe, TwoReadsOfAChildAreTheSameObject)
{
    const auto proc = procCTe_v300::GetCteProc(Load(LeFixture("cteProc.xml")));
    const auto a = proc.CTe().infCte().ide();
    const auto b = proc.CTe().infCte().ide();
    // Two separate reads of the same child compare equal.
    EXPECT_TRUE(a == b);
    // A write through one wrapper is seen through the other, because both refer to the same node.
    a.set_nCT("999");
    EXPECT_EQ(b.nCT(), "999");
}

TEST(BindingsDFe, TheRootKeepsItsDocumentAlive)
{
    // The root wrapper is declared outside the scope that owns the document variable.
    procCTe_v300::IXMLCteProc proc;
    {
        const IXMLDocument doc = Load(LeFixture("cteProc.xml"));
        proc = procCTe_v300::GetCteProc(doc);
    }
    // After doc goes out of scope the root still reads the tree, so it keeps its document alive.
    EXPECT_EQ(proc.CTe().infCte().ide().nCT(), "1234");
    EXPECT_EQ(proc.protCTe().infProt().nProt(), "135190000000001");
}

TEST(BindingsDFe, TheCTeFixtureReadsAsItsTextHolds)
{
    const auto proc = procCTe_v300::GetCteProc(Load(LeFixture("cteProc.xml")));
    const auto inf = proc.CTe().infCte();
    EXPECT_EQ(inf.Id(), "CTe35190511222333000181570010000012341000012345");
    EXPECT_EQ(inf.ide().toma3().toma(), "3");
    EXPECT_EQ(inf.ide().mod(), "57");
    EXPECT_EQ(inf.vPrest().vTPrest(), "1234.56");
    ASSERT_EQ(inf.vPrest().Comp().Count(), 2);
    EXPECT_EQ(inf.vPrest().Comp().Items(1).xNome(), "PEDAGIO");
    // The member is compl_ because compl is a C++ alternative token and cannot be used as a name.
    EXPECT_EQ(inf.compl_().ObsCont().Count(), 3);
    EXPECT_EQ(inf.compl_().ObsCont().Items(1).xCampo(), "Rota");
    EXPECT_EQ(inf.compl_().ObsFisco().Count(), 1);
    EXPECT_EQ(inf.compl_().fluxo().pass().Count(), 2);
    EXPECT_EQ(inf.compl_().fluxo().xDest(), "RIO");
    EXPECT_EQ(inf.emit().xNome(), "Transportes Serviços Ltda");
    // Sender and recipient addresses are distinct nodes even though both bind to an address class.
    EXPECT_FALSE(inf.rem().enderReme() == inf.dest().enderDest());
    EXPECT_EQ(inf.dest().enderDest().xMun(), "RIO DE JANEIRO");
    EXPECT_EQ(inf.imp().ICMS().ICMS00().vICMS(), "148.15");
    EXPECT_EQ(inf.infCTeNorm().infDoc().infNFe().Count(), 2);
    EXPECT_EQ(inf.infCTeNorm().infModal().versaoModal(), "3.00");
    // autXML is absent from the fixture and counts zero.
    EXPECT_EQ(inf.autXML().Count(), 0);
    EXPECT_EQ(proc.protCTe().infProt().chCTe(), "35190511222333000181570010000012341000012345");
    // The signature in the XML Signature namespace is not the binding's child: it stays a generic node.
    EXPECT_EQ(proc.CTe().FindChild(QStringLiteral("Signature")).IsNull(), true);
}

TEST(BindingsDFe, TransformItemsAreTextAndTagsMatchWithTheirCase)
{
    const auto proc = procCTe_v300::GetCteProc(
        Load("<cteProc " + kCTe + "><CTe><Signature><SignedInfo><Reference><Transforms><Transform Algorithm=\"a\">"
             "<XPath>um</XPath><XPath>dois</XPath></Transform></Transforms></Reference></SignedInfo></Signature>"
             "<infCte><infCTeNorm><infCteSub><chCTe>errado</chCTe><chCte>certo</chCte></infCteSub></infCTeNorm>"
             "<infCteComp><chCte>errado</chCte><chCTe>certo</chCTe></infCteComp></infCte></CTe></cteProc>"));
    const auto transform = proc.CTe().Signature().SignedInfo().Reference().Transforms().Items(0);
    EXPECT_EQ(transform.Algorithm(), "a");
    // Transform counts its XPath children as items, and Items returns their text.
    EXPECT_EQ(transform.Count(), 2);
    EXPECT_EQ(transform.Items(1), "dois");
    // Add appends a new XPath element after the last existing one.
    transform.Add(QStringLiteral("tres"));
    EXPECT_EQ(transform.Count(), 3);
    EXPECT_TRUE(proc.OwnerDocument().XML().contains("<XPath>dois</XPath><XPath>tres</XPath>"));
    const auto inf = proc.CTe().infCte();
    // Tag matching is case-sensitive: infCteSub reads chCte and infCteComp reads chCTe, each
    // ignoring the sibling whose tag differs only in case.
    EXPECT_EQ(inf.infCTeNorm().infCteSub().chCte(), "certo");
    EXPECT_EQ(inf.infCteComp().chCTe(), "certo");
}
