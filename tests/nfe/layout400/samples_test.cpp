/*
 * Loads three processed layout 4.00 sample documents from the tree named by OMBREXA_SAMPLES_DIR
 * through the procNFe_v400 binding. For each one it checks the infNFe Id and versao, the det count
 * and the first item's xProd, and, where the table gives one, the protocol number. samplePath
 * builds the path, load parses the file, and the test walks the Sample table in order, tagging
 * each failure with the file name.
 */
#include "nfe/layout400/procnfe_v400.h"

#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ombrexa;
using namespace ombrexa::procNFe_v400;

namespace {

QString samplePath(const QString &name)
{
    return QDir(qEnvironmentVariable("OMBREXA_SAMPLES_DIR")).filePath(QStringLiteral("nfe/") + name);
}

IXMLDocument load(const QString &path)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromFile(path);
    // EXPECT rather than ASSERT, so a parse failure is recorded with the parser's message, the
    // document is still returned and the test carries on with it.
    EXPECT_TRUE(r) << r.message.toStdString();
    return doc;
}

struct Sample {
    const char *file;
    const char *id;
    int items;
    const char *firstXProd;
    // Null when the protocol number is not checked; only the third entry sets it.
    const char *nProt;
};

// The three real processed documents: key from infNFe@Id, item count and the first item's xProd verbatim.
const Sample samples[] = {
    {"procNFe-4.00-41170706117473000150550010000463202612756525.xml", "NFe41170706117473000150550010000463202612756525",
     1, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL", nullptr},
    {"NFe-4.00-35180834128745000152550010000476121675985748.xml", "NFe35180834128745000152550010000476121675985748", 1,
     "COOKIES GRANOLA CASTANHA 150G (#)", nullptr},
    {"NFe-4.00-reforma-tributaria.xml", "NFe15231207933914000154550010006643501427015088", 1,
     "POLPA BRASFRUT 100G ACEROLA", "315230052780138"},
};

} // namespace

TEST(Samples, ProcessedDocumentsGiveKeyItemsAndXProd)
{
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.file);
        IXMLDocument doc = load(samplePath(QString::fromLatin1(s.file)));
        IXMLTNfeProc proc = GetNfeProc(doc);
        IXMLInfNFe inf = proc.NFe().infNFe();
        EXPECT_EQ(inf.Id(), QString::fromLatin1(s.id));
        EXPECT_EQ(inf.versao(), QStringLiteral("4.00"));
        IXMLDetList det = inf.det();
        // On a count mismatch ASSERT returns from the whole test, skipping later samples, but
        // Items(0) is never reached on an empty list.
        ASSERT_EQ(det.Count(), s.items);
        EXPECT_EQ(det.Items(0).prod().xProd(), QString::fromUtf8(s.firstXProd));
        if (s.nProt) {
            EXPECT_EQ(proc.protNFe().infProt().nProt(), QString::fromLatin1(s.nProt));
        }
    }
}
