#include "nfe/layout200/procnfe_v200.h"
#include "tests/nfe/apoio_binding.h"
#include "tests/nfe/apoio_percurso.h"

#include <QDir>
#include <QFile>

using namespace ombrexa;
using namespace ombrexa::procNFe_v200;
using namespace apoio_binding;
using namespace apoio_percurso;

// nfeproc-2.00-grupos-raros.xml is a processed NF-e 2.00 written in the order of the binding table, holding the
// groups that the reader's fixtures never carry: referenced documents of every kind, avulsa, retirada and entrega,
// fuel with CIDE, a vehicle, import declarations, medicines, a weapon, every ICMS group the reader's samples lack,
// II, ISSQN, the quantity-based PIS and COFINS, the ST contributions, every transport group with seals, the
// invoice, referenced processes, export, purchase, sugar cane, and the signatures of NFe and protNFe (in the NF-e
// namespace, where the binding looks for them).

namespace {

QByteArray Fixture()
{
    QFile f(QDir(qEnvironmentVariable("OMBREXA_SOURCE_DIR"))
                .filePath("tests/nfe/layout200/fixtures/nfeproc-2.00-grupos-raros.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << S(f.fileName());
    return f.readAll();
}

// Where two texts part, with some context, so that a failure names the misplaced member.
std::string Diferenca(const QString &a, const QString &b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return {};
    const qsizetype inicio = qMax<qsizetype>(0, i - 80);
    return S("at " + QString::number(i) + ":\n  " + a.mid(inicio, 160) + "\n  " + b.mid(inicio, 160));
}

} // namespace

TEST(Documento200, EveryElementAndAttributeOfTheFixtureIsBound)
{
    const QByteArray texto = Fixture();
    const IXMLDocument doc = Load(QString::fromUtf8(texto));
    const QString antes = doc.XML();

    Percurso percurso;
    percurso.textoProprio = &TXMLSignatureValueType;
    percurso.no(GetNfeProc(doc), &TXMLTNfeProc, "/nfeProc[1]");

    EXPECT_TRUE(percurso.erros.isEmpty()) << S(percurso.erros.join('\n'));
    const QSet<QString> nos = NosDoTexto(texto);
    QStringList soltos = (nos - percurso.alcancados).values();
    soltos.sort();
    EXPECT_TRUE(soltos.isEmpty()) << "unbound:\n" << S(soltos.join('\n'));
    QStringList inventados = (percurso.alcancados - nos).values();
    EXPECT_TRUE(inventados.isEmpty()) << S(inventados.join('\n'));
    EXPECT_GT(nos.size(), 700);
    // The walk created nothing.
    EXPECT_EQ(doc.XML(), antes);
}

TEST(Documento200, CopyingMemberByMemberInTableOrderGivesTheTextBack)
{
    const IXMLDocument doc = Load(QString::fromUtf8(Fixture()));
    const IXMLTNfeProc origem = GetNfeProc(doc);
    const IXMLTNfeProc copia = NewNfeProc();

    Copia(origem, copia, &TXMLTNfeProc, &TXMLSignatureValueType);

    EXPECT_EQ(Diferenca(copia.XML(), origem.XML()), "");
    // The copy went through the typed setters: a few values read back through the handles.
    const IXMLInfNFe inf = copia.NFe().infNFe();
    EXPECT_EQ(inf.cana().forDia().Items(2).dia(), "3");
    EXPECT_EQ(inf.det().Items(3).prod().med().Count(), 2);
    EXPECT_EQ(inf.transp().vol().Items(1).lacres().Items(1).nLacre(), "SP0045872");
    EXPECT_EQ(copia.protNFe().Signature().SignedInfo().Reference().Transforms().Items(0).Items(0),
              "ancestor-or-self::infProt");
}
