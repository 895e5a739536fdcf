/*
 * Runs a table of edge cases over the NF-e 2.00 binding. Each case builds or loads a fragment and
 * returns a text, which is compared with its expected string under a trace naming the case.
 * Helpers list a class's member tags, list a node's child tags in document order, and write every
 * member in table order. Another helper reports whether GetNFe binds a given root and namespace.
 */
#include "nfe/layout200/procnfe_v200.h"
#include "platform/xml/xml_errors.h"
#include "tests/nfe/apoio_binding.h"

#include <QXmlStreamReader>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::procNFe_v200;
using namespace apoio_binding;

namespace {

// Tags of the element's children, in document order.
QString Filhos(const IXMLNode &n)
{
    QStringList tags;
    QXmlStreamReader r(n.XML());
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        // depth reaches 2 only on the direct children of the node's own element. Deeper elements
        // push depth past 2 and are skipped, and end tags bring it back down.
        if (r.isStartElement() && ++depth == 2)
            tags << r.name().toString();
        else if (r.isEndElement())
            --depth;
    }
    return tags.join(' ');
}

// The tags of the class's members in table order, joined with spaces.
QString Membros(const TXMLClass &cls)
{
    QStringList tags;
    for (int i = 0; i < cls.memberCount; ++i)
        tags << QString::fromLatin1(cls.members[i].tag);
    return tags.join(' ');
}

// Writes every member of the element in table order, as a writer of the layout does.
template <class Handle>
Handle EmOrdem(const Handle &h, const TXMLClass *cls)
{
    // A local Walk with no beforeWrite hook, so no blank write comes before each member.
    Walk escrita;
    escrita.node(h, cls, QString::fromLatin1(cls->className));
    // The same handle is returned, so a case can read the node's XML straight away.
    return h;
}

QString Liga(const QString &raiz, const QString &ns)
{
    try {
        // The document holds only infNFe with an Id, which is enough for GetNFe once the root and
        // namespace match.
        GetNFe(Load("<" + raiz + " xmlns=\"" + ns + "\"><infNFe Id=\"NFe1\"/></" + raiz + ">"));
        return "bound";
    } catch (const EIntfCastError &) {
        return "refused";
    }
}

const QString nfeNs = QString::fromLatin1(NFeNamespace);

// A named case: faz builds the text, and esperado is what that text must equal.
struct Caso {
    const char *nome;
    std::function<QString()> faz;
    QString esperado;
};

// Each case builds or loads its own document, so no case depends on another.
const Caso casos[] = {
    {"ICMS40 carries vICMS and no vICMSDeson", [] { return Membros(TXMLICMS40); }, "orig CST vICMS motDesICMS"},
    {"ISSQN ends with cSitTrib", [] { return Membros(TXMLISSQN); }, "vBC vAliq vISSQN cMunFG cListServ cSitTrib"},
    {"NFref items stand between cMunFG and tpImp when ide is written in table order",
     [] { return Filhos(EmOrdem(NewNFe().infNFe().ide(), &TXMLIde)); },
     "cUF cNF natOp indPag mod serie nNF dEmi dSaiEnt hSaiEnt tpNF cMunFG NFref tpImp tpEmis cDV tpAmb finNFe "
     "procEmi verProc dhCont xJust"},
    {"nFCI stands between DI and xPed when prod is written in table order",
     [] { return Filhos(EmOrdem(NewNFe().infNFe().det().Add().prod(), &TXMLProd)); },
     "cProd cEAN xProd NCM EXTIPI CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib vFrete vSeg vDesc "
     "vOutro indTot DI nFCI xPed nItemPed veicProd med arma comb"},
    {"ICMSPart puts vBC ahead of pRedBC and ends with pBCOp and UFST",
     [] { return Filhos(EmOrdem(NewNFe().infNFe().det().Add().imposto().ICMS().ICMSPart(), &TXMLICMSPart)); },
     "orig CST modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST pBCOp UFST"},
    {"infNFe written in table order closes with exporta, compra and cana",
     [] { return Filhos(EmOrdem(NewNFe().infNFe(), &TXMLInfNFe)); },
     "ide emit avulsa dest retirada entrega det total transp cobr infAdic exporta compra cana"},
    {"two writes through deduc leave one deduc holding the second values",
     [] {
         const IXMLCana cana = NewNFe().infNFe().cana();
         cana.deduc().set_xDed("Taxa de armazenagem");
         cana.deduc().set_vDed("1250.00");
         // The second pair of writes overwrites the first, because deduc is a single element, not
         // a list.
         cana.deduc().set_xDed("Fundo de assistencia");
         cana.deduc().set_vDed("310.40");
         return cana.XML();
     },
     "<cana><deduc><xDed>Fundo de assistencia</xDed><vDed>310.40</vDed></deduc></cana>"},
    {"a blank dia gives dia=\"\" while a blank qtde creates nothing",
     [] {
         const IXMLForDia dia = NewNFe().infNFe().cana().forDia().Add();
         // dia is an unguarded attribute, so a null value still writes dia="". qtde is guarded, so
         // its blank write creates nothing.
         dia.set_dia(QString());
         dia.set_qtde(" \t\r\n");
         return dia.XML();
     },
     "<forDia dia=\"\"/>"},
    {"forDia counts only the forDia children of cana",
     [] {
         const IXMLCana cana = NewNFe().infNFe().cana();
         // safra and qTotMes are written between the forDia items, so the count must skip them.
         // Items(1) is the second forDia, whose dia is 2.
         cana.set_safra("2013/2014");
         cana.forDia().Add().set_dia("1");
         cana.set_qTotMes("10");
         cana.forDia().Add().set_dia("2");
         return QString::number(cana.forDia().Count()) + ' ' + cana.forDia().Items(1).dia();
     },
     "2 2"},
    {"Add(\"\") of a Transform gives an empty XPath",
     [] {
         const IXMLTransformType t = NewNFe().Signature().SignedInfo().Reference().Transforms().Add();
         // An empty string still adds one XPath item, which reads back empty.
         t.Add(QString());
         return t.XML() + ' ' + QString::number(t.Count()) + " [" + t.Items(0) + ']';
     },
     "<Transform><XPath></XPath></Transform> 1 []"},
    {"each Transform keeps its own Algorithm and XPath items, and Insert places an item by position",
     [] {
         const IXMLTransformsType ts = NewNFe().Signature().SignedInfo().Reference().Transforms();
         const IXMLTransformType a = ts.Add();
         a.set_Algorithm("http://www.w3.org/TR/1999/REC-xpath-19991116");
         a.Add("ancestor-or-self::infNFe");
         // Inserting at 0 moves the earlier XPath to index 1, so Items(0) is the inserted text.
         // The second Transform gets only an Algorithm and has 0 items.
         a.Insert(0, "not(ancestor-or-self::Signature)");
         ts.Add().set_Algorithm("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
         return QString::number(ts.Count()) + ' ' + QString::number(ts.Items(0).Count()) + ' ' +
                ts.Items(0).Items(0) + ' ' + QString::number(ts.Items(1).Count()) + ' ' + ts.Items(1).Algorithm();
     },
     "2 2 not(ancestor-or-self::Signature) 0 http://www.w3.org/TR/2001/REC-xml-c14n-20010315"},
    {"the signature value is the element's own text, not its Id",
     [] {
         const IXMLDocument doc = Load("<NFe xmlns=\"" + nfeNs + "\"><infNFe/><Signature><SignatureValue>"
                                       "c2lnbmF0dXJl</SignatureValue></Signature></NFe>");
         const IXMLSignatureValueType valor = GetNFe(doc).Signature().SignatureValue();
         // Id comes from an attribute that is absent here, so it reads empty. Text returns the
         // element's own content.
         return '[' + valor.Id() + "] " + valor.Text();
     },
     "[] c2lnbmF0dXJl"},
    {"med, arma and lacres items are added under their own element",
     [] {
         const IXMLInfNFe inf = NewNFe().infNFe();
         const IXMLProd prod = inf.det().Add().prod();
         prod.set_cProd("KIT-SOC-01");
         prod.med().Add().set_nLote("L2014A17");
         prod.arma().Add().set_nSerie("KDB45871");
         // The med items stay on either side of arma, in the order they were added, rather than
         // being grouped.
         prod.med().Add().set_nLote("L2014B02");
         inf.transp().vol().Add().lacres().Add().set_nLacre("SP0045871");
         // Count still finds both med children, although arma stands between them.
         return QString::number(prod.med().Count()) + ' ' + prod.XML() + ' ' + inf.transp().XML();
     },
     "2 <prod><cProd>KIT-SOC-01</cProd><med><nLote>L2014A17</nLote></med><arma><nSerie>KDB45871</nSerie></arma>"
     "<med><nLote>L2014B02</nLote></med></prod> <transp><vol><lacres><nLacre>SP0045871</nLacre></lacres></vol>"
     "</transp>"},
    {"blank writes of the signature are stored",
     [] {
         const IXMLSignatureType sig = NewNFe().Signature();
         // These setters are in the unguarded table, so null and a single space are stored as
         // given.
         sig.set_Id(QString());
         sig.SignedInfo().Reference().set_DigestValue(QString());
         sig.KeyInfo().X509Data().set_X509Certificate(" ");
         return sig.XML();
     },
     "<Signature Id=\"\"><SignedInfo><Reference><DigestValue></DigestValue></Reference></SignedInfo><KeyInfo><X509Data>"
     "<X509Certificate> </X509Certificate></X509Data></KeyInfo></Signature>"},
    {"the signatures of NFe and protNFe are separate elements",
     [] {
         const IXMLTNfeProc proc = NewNfeProc();
         // Each root has its own Signature element, so the two URIs do not overwrite each other.
         proc.NFe().Signature().SignedInfo().Reference().set_URI("#NFe1");
         proc.protNFe().Signature().SignedInfo().Reference().set_URI("#ID1");
         return proc.NFe().Signature().SignedInfo().Reference().URI() + ' ' +
                proc.protNFe().Signature().SignedInfo().Reference().URI();
     },
     "#NFe1 #ID1"},
    {"a Signature in the XML-DSig namespace is not reached and an empty one is appended",
     [] {
         const IXMLDocument doc =
             Load("<NFe xmlns=\"" + nfeNs + "\"><infNFe/><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                  "<SignatureValue>c2lnbmF0dXJl</SignatureValue></Signature></NFe>");
         const IXMLTNFe nfe = GetNFe(doc);
         // The getter looks for Signature only in the NF-e namespace, so it misses the XML-DSig
         // one. It then appends an empty Signature and reads empty text.
         const QString valor = nfe.Signature().SignatureValue().Text();
         return nfe.XML() + " [" + valor + ']';
     },
     "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe/><Signature "
     "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>c2lnbmF0dXJl</SignatureValue></Signature>"
     "<Signature><SignatureValue/></Signature></NFe> []"},
    {"retirada and entrega are separate elements of one class",
     [] {
         const IXMLInfNFe inf = NewNFe().infNFe();
         inf.retirada().set_xLgr("Rua Barao de Iguape");
         inf.entrega().set_xMun("Curitiba");
         // entrega's class name shows that both elements share TXMLTLocal while each keeps its own
         // values.
         return QString::fromLatin1(inf.entrega().Class()->className) + ' ' + inf.XML();
     },
     "TXMLTLocal <infNFe><retirada><xLgr>Rua Barao de Iguape</xLgr></retirada><entrega><xMun>Curitiba</xMun>"
     "</entrega></infNFe>"},
    {"GetNFe binds only a root spelled NFe",
     [] { return Liga("NFe", nfeNs) + ' ' + Liga("nfe", nfeNs) + ' ' + Liga("NFE", nfeNs) + ' ' + Liga("nFe", nfeNs); },
     "bound refused refused refused"},
    {"a namespace that differs only in letter case binds, another one does not",
     [] {
         // The namespace comparison ignores letter case but no other difference, such as a
         // trailing slash or another path.
         return Liga("NFe", "HTTP://WWW.PORTALFISCAL.INF.BR/NFE") + ' ' + Liga("NFe", "http://www.portalfiscal.inf.br/nfe/") +
                ' ' + Liga("NFe", "http://www.portalfiscal.inf.br/cte");
     },
     "bound refused refused"},
};

} // namespace

TEST(Casos200, EdgeCasesOfTheWholeLayout)
{
    for (const Caso &c : casos) {
        // The trace puts the case's name into the output of any failed comparison.
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(S(c.faz()), S(c.esperado));
    }
}
