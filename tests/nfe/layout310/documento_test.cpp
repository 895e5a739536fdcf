#include "nfe/layout310/procnfe_v310.h"
#include "platform/core/exception.h"
#include "platform/xml/xml_errors.h"
#include "tests/support/impressao_qt.h"
#include "tests/support/valida_xsd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::procNFe_v310;
using ombrexa::teste::Descreve;
using ombrexa::teste::EsquemaPublicado;
using ombrexa::teste::ValidaXsd;

// nfeproc-3.10-grupos-raros.xml holds, with realistic values, the groups the shared 3.10 sample lacks (one-off
// invoice, pick-up and delivery places, authorised parties, export details, medicines, weapons, fuel with CIDE and
// pump reading, import tax, shared and retained ICMS, destination-state ICMS, returned IPI, PIS and COFINS by
// quantity, trailers, seals, invoice, card payment, referenced processes, export, purchase and sugar cane), signed
// as the standard says, with the XML Signature namespace.

namespace {

const char *const DsNamespace = "http://www.w3.org/2000/09/xmldsig#";

QString fixture(const char *name)
{
    return QDir(qEnvironmentVariable("OMBREXA_SOURCE_DIR")).filePath(QStringLiteral("tests/nfe/layout310/fixtures/") + name);
}

QString sample(const char *name)
{
    return QDir(qEnvironmentVariable("OMBREXA_SAMPLES_DIR")).filePath(QStringLiteral("nfe/") + name);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

IXMLDocument load(const QByteArray &text)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    const TXMLParseResult r = doc.LoadFromXML(text);
    EXPECT_TRUE(r) << r.message.toStdString();
    return doc;
}

const QString procSchema = QStringLiteral("nfe-3.10/procNFe_v3.10.xsd");
const char *const rareGroups = "nfeproc-3.10-grupos-raros.xml";
const char *const sharedSample = "procNFe-3.10-2017.xml";

// Every element and attribute of a document as a path of local names, each step with its index among the siblings
// of the same name ("nfeProc[0]/NFe[0]/infNFe[0]/@Id"). Namespace declarations are not attributes. The elements of
// the XML Signature namespace, and their attributes, go to `signature` instead.
struct Inventory {
    QSet<QString> nfe;
    QSet<QString> signature;

    explicit Inventory(const QByteArray &text)
    {
        QXmlStreamReader r(text);
        QStringList path;
        QList<QHash<QString, int>> seen{{}};
        QList<bool> inSignature{false};
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const QString name = r.name().toString();
                const int index = seen.last()[name]++;
                path << name + '[' + QString::number(index) + ']';
                const bool sig = inSignature.last() || r.namespaceUri() == QLatin1String(DsNamespace);
                QSet<QString> &into = sig ? signature : nfe;
                const QString here = path.join('/');
                into << here;
                for (const QXmlStreamAttribute &a : r.attributes())
                    into << here + "/@" + a.name().toString();
                seen.append(QHash<QString, int>());
                inSignature.append(sig);
            } else if (r.isEndElement()) {
                path.removeLast();
                seen.removeLast();
                inSignature.removeLast();
            }
        }
        EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    }
};

// Walks the binding's descriptors from the root with the lookups that create nothing (FindChild, HasAttribute, the
// lists' counts), reading each member that is there through its own getter. What it reaches, as Inventory's paths.
struct Reach {
    QSet<QString> reached;

    void node(const IXMLNode &n, const TXMLClass *cls, const QString &path)
    {
        ASSERT_EQ(n.Class(), cls) << path.toStdString();
        reached << path;
        for (int i = 0; i < cls->memberCount; ++i) {
            const TXMLMember &m = cls->members[i];
            const QString tag = QString::fromLatin1(m.tag);
            switch (m.kind) {
            case TXMLMemberKind::Attribute:
                if (n.HasAttribute(tag)) {
                    EXPECT_FALSE(m.getText(n).isNull());
                    reached << path + "/@" + tag;
                }
                break;
            case TXMLMemberKind::Text:
                if (const IXMLNode c = n.FindChild(tag)) {
                    EXPECT_EQ(m.getText(n), c.Text()) << path.toStdString();
                    reached << path + '/' + tag + "[0]";
                }
                break;
            case TXMLMemberKind::Child:
                if (n.FindChild(tag))
                    node(m.getChild(n), m.cls, path + '/' + tag + "[0]");
                break;
            case TXMLMemberKind::List:
            case TXMLMemberKind::StringList:
                items(m.getList(n), m.cls, path);
                break;
            }
        }
        if (cls->kind == TXMLClassKind::Sequence)
            items(IXMLNodeCollection(n), cls, path);
    }

    void items(const IXMLNodeCollection &list, const TXMLClass *listClass, const QString &path)
    {
        for (int i = 0; i < list.Count(); ++i) {
            const QString here = path + '/' + QString::fromLatin1(listClass->itemTag) + '[' + QString::number(i) + ']';
            if (listClass->itemClass == &TXMLNode) {
                list.Nodes(i).Text();
                reached << here;
            } else {
                node(list.Nodes(i), listClass->itemClass, here);
            }
        }
    }
};

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

TEST(Schema310, RareGroupsFixtureIsAValidProcessedNFe)
{
    const QList<teste::ErroXsd> erros = ValidaXsd(readFile(fixture(rareGroups)), EsquemaPublicado(procSchema));
    EXPECT_TRUE(erros.isEmpty()) << Descreve(erros).toStdString();
}

// The validator itself: each broken copy of the fixture is refused with the line and the reason.
TEST(Schema310, ValidatorReportsLineAndReason)
{
    const QByteArray valid = readFile(fixture(rareGroups));
    const int pagLine = int(valid.left(valid.indexOf("<tPag>01</tPag>")).count('\n')) + 1;
    struct Case {
        const char *name;
        QByteArray document;
        QString schema;
        int line;          // expected line of the first error (0: no document line)
        const char *reason; // part of the first error's message
    };
    QByteArray badEnum = valid;
    badEnum.replace("<tPag>01</tPag>", "<tPag>15</tPag>");
    QByteArray missing = valid;
    missing.replace("<cana>", "<cana><ref>03/2017</ref>");
    const Case cases[] = {
        {"value outside the enumeration", badEnum, EsquemaPublicado(procSchema), pagLine, "tPag"},
        {"element out of place", missing, EsquemaPublicado(procSchema), 0, "ref"},
        {"not well formed", valid.left(valid.size() / 2), EsquemaPublicado(procSchema), 0, ""},
        {"schema absent", valid, EsquemaPublicado("nfe-3.10/nao-existe.xsd"), 0, "nao-existe.xsd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<teste::ErroXsd> erros = ValidaXsd(c.document, c.schema);
        ASSERT_FALSE(erros.isEmpty());
        if (c.line > 0) {
            EXPECT_EQ(erros.first().linha, c.line) << Descreve(erros).toStdString();
        }
        EXPECT_TRUE(erros.first().mensagem.contains(QLatin1String(c.reason))) << Descreve(erros).toStdString();
        EXPECT_FALSE(erros.first().mensagem.isEmpty());
    }
}

// The non-creating walk reaches every element and attribute but the standard signature, whose elements stand in
// their own namespace, and leaves the document as it was.
TEST(Documents310, WalkReachesEverythingButTheStandardSignature)
{
    for (const QString &path : {fixture(rareGroups), sample(sharedSample)}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray text = readFile(path);
        const Inventory inventory(text);
        ASSERT_FALSE(inventory.signature.isEmpty());
        const IXMLDocument doc = load(text);
        const QString before = doc.XML();

        Reach walk;
        walk.node(GetNfeProc(doc), &TXMLTNfeProc, "nfeProc[0]");

        EXPECT_EQ(doc.XML(), before);
        EXPECT_EQ(sorted(inventory.nfe - walk.reached), QStringList());
        EXPECT_EQ(sorted(walk.reached - inventory.nfe), QStringList());
        EXPECT_EQ(sorted(walk.reached & inventory.signature), QStringList());
        EXPECT_FALSE(GetNfeProc(doc).NFe().FindChild("Signature"));
    }
}

TEST(Documents310, RareGroupsReadTheirValues)
{
    const IXMLTNfeProc proc = GetNfeProc(load(readFile(fixture(rareGroups))));
    const IXMLInfNFe inf = proc.NFe().infNFe();
    const IXMLDetList det = inf.det();
    ASSERT_EQ(det.Count(), 3);
    const IXMLProd p1 = det.Items(0).prod();
    const IXMLImposto i1 = det.Items(0).imposto();
    struct Case {
        const char *what;
        std::function<QString()> read;
        const char *expected;
    };
    const Case cases[] = {
        {"avulsa/xOrgao", [&] { return inf.avulsa().xOrgao(); }, "POSTO FISCAL DE CAMPINAS"},
        {"avulsa/vDAR", [&] { return inf.avulsa().vDAR(); }, "1250.40"},
        {"retirada/xCpl", [&] { return inf.retirada().xCpl(); }, "DEPOSITO DE PECAS"},
        {"entrega/CPF", [&] { return inf.entrega().CPF(); }, "12345678909"},
        {"autXML[1]/CPF", [&] { return inf.autXML().Items(1).CPF(); }, "98765432100"},
        {"NVE[1]", [&] { return p1.NVE().Items(1); }, "AB0102"},
        {"detExport/exportInd/chNFe", [&] { return p1.detExport().Items(0).exportInd().chNFe(); },
         "35170298765432000198550010000008121102938470"},
        {"detExport/nDraw", [&] { return p1.detExport().Items(0).nDraw(); }, "20170000123"},
        {"med[1]/nLote", [&] { return p1.med().Items(1).nLote(); }, "L170302"},
        {"arma[1]/nSerie", [&] { return det.Items(1).prod().arma().Items(1).nSerie(); }, "KBR45822"},
        {"comb/CIDE/vCIDE", [&] { return det.Items(2).prod().comb().CIDE().vCIDE(); }, "25.00"},
        {"comb/encerrante/vEncFin", [&] { return det.Items(2).prod().comb().encerrante().vEncFin(); }, "158730.125"},
        {"II/vDespAdu", [&] { return i1.II().vDespAdu(); }, "420.00"},
        {"ICMSPart/pBCOp", [&] { return i1.ICMS().ICMSPart().pBCOp(); }, "100.00"},
        {"ICMSPart/UFST", [&] { return i1.ICMS().ICMSPart().UFST(); }, "MG"},
        {"ICMSST/vICMSSTDest", [&] { return det.Items(1).imposto().ICMS().ICMSST().vICMSSTDest(); }, "1152.00"},
        {"ICMSUFDest/vICMSUFRemet", [&] { return i1.ICMSUFDest().vICMSUFRemet(); }, "349.20"},
        {"impostoDevol/pDevol", [&] { return det.Items(0).impostoDevol().pDevol(); }, "50.00"},
        {"impostoDevol/IPI/vIPIDevol", [&] { return det.Items(0).impostoDevol().IPI().vIPIDevol(); }, "242.50"},
        {"IPI/IPINT/CST", [&] { return det.Items(2).imposto().IPI().IPINT().CST(); }, "53"},
        {"PISQtde/vAliqProd", [&] { return i1.PIS().PISQtde().vAliqProd(); }, "8.2500"},
        {"COFINSQtde/vCOFINS", [&] { return i1.COFINS().COFINSQtde().vCOFINS(); }, "76.00"},
        {"reboque[1]/placa", [&] { return inf.transp().reboque().Items(1).placa(); }, "GHI9012"},
        {"vol/lacres[1]/nLacre", [&] { return inf.transp().vol().Items(0).lacres().Items(1).nLacre(); }, "LAC-000982"},
        {"cobr/fat/vLiq", [&] { return inf.cobr().fat().vLiq(); }, "19644.00"},
        {"pag[0]/card/tBand", [&] { return inf.pag().Items(0).card().tBand(); }, "01"},
        {"pag[1]/vPag", [&] { return inf.pag().Items(1).vPag(); }, "9822.00"},
        {"procRef[1]/nProc", [&] { return inf.infAdic().procRef().Items(1).nProc(); }, "10830.720145/2016-11"},
        {"obsCont[1]/@xCampo", [&] { return inf.infAdic().obsCont().Items(1).xCampo(); }, "Concessionaria"},
        {"exporta/xLocDespacho", [&] { return inf.exporta().xLocDespacho(); }, "EADI CAMPINAS"},
        {"compra/xNEmp", [&] { return inf.compra().xNEmp(); }, "2017NE000451"},
        {"cana/forDia[1]/@dia", [&] { return inf.cana().forDia().Items(1).dia(); }, "2"},
        {"cana/forDia[1]/qtde", [&] { return inf.cana().forDia().Items(1).qtde(); }, "131.2500000000"},
        {"cana/deduc[0]/xDed", [&] { return inf.cana().deduc().Items(0).xDed(); }, "TAXA DE ARMAZENAGEM"},
        {"cana/vLiqFor", [&] { return inf.cana().vLiqFor(); }, "18310.00"},
        {"infProt/nProt", [&] { return proc.protNFe().infProt().nProt(); }, "135170001582211"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.read(), QString::fromUtf8(c.expected)) << c.what;
}

// Reading Signature where the document's signature stands in its own namespace does not reach it: the read appends
// an empty Signature in the NF-e namespace, as every read of an absent member does, and the signed one is untouched.
TEST(Documents310, StandardSignatureIsNotReachedAndReadingAppendsAnEmptyOne)
{
    for (const char *name : {"NFe", "protNFe"}) {
        SCOPED_TRACE(name);
        const IXMLDocument doc = load(readFile(fixture(rareGroups)));
        const IXMLTNfeProc proc = GetNfeProc(doc);
        const IXMLSignatureType_ds sig =
            QByteArray(name) == "NFe" ? proc.NFe().Signature() : proc.protNFe().Signature();
        EXPECT_EQ(sig.NamespaceURI(), QString::fromLatin1(NFeNamespace));
        EXPECT_EQ(sig.SignedInfo().Reference().DigestValue(), QString());
        EXPECT_EQ(sig.ParentNode().NodeName(), QString::fromLatin1(name));
        EXPECT_TRUE(doc.XML().contains("<DigestValue>q9Xv1Yb3kT2cL0mN8pR4sW6uE5o=</DigestValue>"));
        EXPECT_EQ(doc.XML().count(QRegularExpression("<Signature[ >]")), 2);
    }
}
