// The writer frame: dispatch by layout, Id, mod default, the text of NFe, the text replacements, failures.

#include "apoio_escritor.h"
#include "nfe/nfe_serializer.h"
#include "nfe/writer/escritor.h"
#include "platform/core/programa.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// These are the layouts that have a writer, and every loop over them runs its checks once per
// layout. The test at 69 shows that tv110 and tv300 are refused.
const TVersao kLayouts[] = {TVersao::tv200, TVersao::tv310, TVersao::tv400};

// Nome turns a layout into the text written in versao and shown in failure output. Any layout
// other than tv200 or tv310 falls through to "4.00", so it is only meaningful for the values in
// kLayouts.
const char *Nome(TVersao v)
{
    return v == TVersao::tv200 ? "2.00" : v == TVersao::tv310 ? "3.10" : "4.00";
}

} // namespace

// Each layout must write the NFe element alone, with no nfeProc wrapper and no XML declaration,
// carrying the namespace, a versao equal to the layout and an Id of "NFe" followed by the access
// key.
TEST(QuadroEscritor, WritesTheNFeElementAloneWithItsNamespaceVersionAndId)
{
    for (TVersao v : kLayouts) {
        auto nota = NotaServico(v);
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.isEmpty());
        EXPECT_TRUE(r.xml.startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe")))
            << Nome(v) << r.xml.left(120).toStdString();
        EXPECT_TRUE(r.xml.endsWith(QStringLiteral("</NFe>")));
        EXPECT_FALSE(r.xml.contains(u"nfeProc"));
        EXPECT_FALSE(r.xml.contains(u"<?xml"));
        // The key is read from the note after the write, and the Id attribute must match that
        // 44-character key exactly.
        EXPECT_EQ(nota->ChaveDeAcesso().size(), 44);
        EXPECT_TRUE(r.xml.contains(QStringLiteral("versao=\"%1\"").arg(QString::fromLatin1(Nome(v)))));
        EXPECT_TRUE(r.xml.contains(QStringLiteral("Id=\"NFe%1\"").arg(nota->ChaveDeAcesso()))) << Nome(v);
    }
}

// The model number is defaulted or forced depending on the layout, and the chosen value is also
// written back into the note.
TEST(QuadroEscritor, DefaultsTheModelAnd200AlwaysWritesModel55)
{
    struct Caso {
        TVersao versao;
        const char *modelo;
        const char *escrito;
    };
    // Traced cases: an empty model becomes 55 under 4.00 and 3.10, and 4.00 keeps an explicit 65.
    // Under 2.00 the output is 55 even when 65 was set.
    const Caso casos[] = {
        {TVersao::tv400, "", "55"}, {TVersao::tv400, "65", "65"}, {TVersao::tv310, "", "55"},
        {TVersao::tv200, "65", "55"}, {TVersao::tv200, "", "55"},
    };
    for (const Caso &c : casos) {
        auto nota = NotaServico(c.versao);
        nota->Identificacao()->SetmodNF(QString::fromLatin1(c.modelo));
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/ide/mod")), QString::fromLatin1(c.escrito)) << Nome(c.versao);
        // The note itself is changed by the write. For example, the 2.00 case that set "65" reads
        // back "55" from modNF afterwards.
        EXPECT_EQ(nota->Identificacao()->modNF(), QString::fromLatin1(c.escrito)) << Nome(c.versao);
    }
}

TEST(QuadroEscritor, LayoutsWithoutWriterAreRefusedNamingTheLayout)
{
    struct Caso {
        TVersao versao;
        const char *nome;
    };
    // 1.10 and 3.00 have no writer, so NotaToXML must fail and name the refused layout in its
    // message.
    for (const Caso &c : {Caso{TVersao::tv110, "1.10"}, Caso{TVersao::tv300, "3.00"}}) {
        auto nota = NotaServico(c.versao);
        // The output is preset to "antigo" to show that a refused write clears the text rather
        // than leaving the old contents behind.
        QString xml = QStringLiteral("antigo");
        QString erro;
        TNFeSerializer serializer;
        EXPECT_FALSE(serializer.NotaToXML(*nota, xml, erro));
        EXPECT_TRUE(xml.isEmpty());
        // A failure message starts with "\n\r", the same prefix the bad-data test at 165 expects.
        EXPECT_TRUE(erro.startsWith(QStringLiteral("\n\r"))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QString::fromLatin1(c.nome))) << erro.toStdString();
    }
}

TEST(QuadroEscritor, PlaceholdersBecomeEmptyElementsWhateverTheirCase)
{
    for (TVersao v : kLayouts) {
        auto nota = NotaServico(v);
        // An issuer IE written as "-" and an empty cEAN/cEANTrib take the placeholder path.
        nota->Emitente()->SetIE(QStringLiteral("-"));
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        // This check shows that the "-" placeholder only touches IE. The issuer's CNPJ stays
        // intact and the emptied IE is followed directly by IM.
        EXPECT_TRUE(r.xml.contains(u"<emit><CNPJ>11222333000181</CNPJ>"));
        EXPECT_TRUE(r.xml.contains(u"<IE></IE><IM>")) << Nome(v) << r.xml.toStdString();
        EXPECT_TRUE(r.xml.contains(u"<cEAN></cEAN>")) << Nome(v);
        EXPECT_TRUE(r.xml.contains(u"<cEANTrib></cEANTrib>")) << Nome(v);
        // No "-" may survive as the content of any element.
        EXPECT_FALSE(r.xml.contains(u">-<")) << Nome(v);
    }
}

TEST(QuadroEscritor, ReplacementsIgnoreCaseAndInsertTheContingencyTime)
{
    const QString just = QStringLiteral("<xJust>Contingencia em funcao de problemas tecnico de internet</xJust>");
    struct Caso {
        QString texto;
        const char *tpEmis;
        QString esperado;
    };
    // In the first case tags are matched whatever their case (<ie>, </cnpj>, </CEAN>) and
    // rewritten in their canonical case, and a pMVAST of 0.00 is dropped entirely. In the second,
    // a nonzero pMVAST and a "-" in a tag outside the list are left alone.
    const Caso casos[] = {
        {"<ie>-</ie><CNPJ>-</cnpj><cEAN>-</CEAN><cEANTrib>-</cEANTrib><PMVAST>0.00</pMVAST>", "1",
         "<IE></IE><CNPJ></CNPJ><cEAN></cEAN><cEANTrib></cEANTrib>"},
        {"<pMVAST>10.00</pMVAST><xNome>-</xNome>", "1", "<pMVAST>10.00</pMVAST><xNome>-</xNome>"},
        {"<verProc>1</verProc>" + just, "2", "<verProc>1</verProc><dhCont>2024-05-06T15:00:00</dhCont>" + just},
        {"<verProc>1</verProc>" + just, "7", "<verProc>1</verProc><dhCont>2024-05-06T15:00:00</dhCont>" + just},
        {"<verProc>1</verProc>" + just, "3", "<verProc>1</verProc>" + just},
        {"<dhCont>x</dhCont>" + just, "2", "<dhCont>x</dhCont>" + just},
    };
    // PosProcessa takes the text, tpEmis and the contingency time. With tpEmis 2 or 7 it inserts
    // dhCont with that time between verProc and xJust. With 3 it inserts nothing, and an existing
    // dhCont prevents a second one.
    for (const Caso &c : casos)
        EXPECT_EQ(escritor::PosProcessa(c.texto, QString::fromLatin1(c.tpEmis), QStringLiteral("2024-05-06T15:00:00")),
                  c.esperado)
            << c.texto.toStdString();
}

// The note is set up for paths that modify it during a write (homologation, CPF recipient, IE,
// payment value), so equal texts prove the first write leaves it in a state that writes the same
// way again.
TEST(QuadroEscritor, ASecondWriteOfTheSameNoteGivesTheSameText)
{
    for (TVersao v : kLayouts) {
        auto nota = NotaServico(v);
        nota->Identificacao()->SettpAmb(TTipoAmbiente::taHomologacao);
        nota->Destinatario()->SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
        nota->Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
        // Without an IE: a homologation write empties a CPF recipient's IE, from which indIEDest is derived.
        nota->Destinatario()->SetIE(QString());
        nota->Pag()->Items(0)->SetvPag(100.5);
        const Resultado primeiro = Escreve(*nota);
        const Resultado segundo = Escreve(*nota);
        ASSERT_TRUE(primeiro.ok && segundo.ok);
        EXPECT_EQ(primeiro.xml, segundo.xml) << Nome(v);
    }
}

TEST(QuadroEscritor, TwoWritersOnTwoThreadsGiveTheTextOfOne)
{
    auto nota = NotaServico(TVersao::tv400);
    const QString esperado = Escreve(*nota).xml;
    ASSERT_FALSE(esperado.isEmpty());
    // Each thread writes only its own slot, so the two threads share no string.
    QString textos[2];
    auto escreve = [&textos](int i) {
        for (int n = 0; n < 50; ++n) {
            auto local = NotaServico(TVersao::tv400);
            const QString xml = Escreve(*local).xml;
            // The slot keeps the first text of its thread. Any later text that differs replaces it
            // with "diferente", which every later text also differs from, so a single mismatch
            // sticks and fails the checks at 161 and 162.
            if (n == 0 || xml != textos[i])
                textos[i] = n == 0 ? xml : QStringLiteral("diferente");
        }
    };
    std::thread a(escreve, 0);
    std::thread b(escreve, 1);
    a.join();
    b.join();
    EXPECT_EQ(textos[0], esperado);
    EXPECT_EQ(textos[1], esperado);
}

// Every case must give false, an empty text and a message starting with "\n\r" that contains each
// expected fragment, such as the item number and the field name.
TEST(QuadroEscritor, BadDataGivesFalseAMessageAndNoText)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // A folder where the export table should be.
    const QString tabelaPasta = pasta.filePath(QStringLiteral("NT2016-001.csv"));
    // A directory is created at the table's path, so the table cannot be read as a file. Only the
    // last case passes this path, and its CFOP 5501 leads to an error that names uTrib and the
    // file.
    ASSERT_TRUE(QDir().mkpath(tabelaPasta));
    struct Caso {
        const char *nome;
        TVersao versao;
        std::function<void(TNotaFiscalEletronica &)> muda;
        QString tabela;
        QStringList trechos;
    };
    // NaN and infinity in a quantity, an item value or a note total must be refused instead of
    // being written as text.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Caso casos[] = {
        {"EXTIPI", TVersao::tv400, [](TNotaFiscalEletronica &n) { n.Produtos()->Items(0)->SetEXTIPI("1A"); }, {},
         {"Item 1", "EXTIPI", "1A"}},
        {"NaN", TVersao::tv310, [nan](TNotaFiscalEletronica &n) { n.Produtos()->Items(0)->SetvProd(nan); }, {},
         {"Item 1", "vProd"}},
        {"NaN total", TVersao::tv400, [nan](TNotaFiscalEletronica &n) { n.TotalICMS()->SetvNF(nan); }, {},
         {"vNF"}},
        {"infinito", TVersao::tv200,
         [](TNotaFiscalEletronica &n) { n.Produtos()->Items(0)->SetqCom(std::numeric_limits<double>::infinity()); },
         {}, {"Item 1", "qCom"}},
        {"controle", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // A second item is added so the expected message names "Item 2", which shows items
             // are numbered from 1 in messages.
             n.Produtos()->Add();
             n.Produtos()->Items(1)->SetcProd(QStringLiteral("A"));
             // The \x01 control character in nItemPed has to be reported.
             n.Produtos()->Items(1)->SetnItemPed(QStringLiteral("1\x01"));
         },
         {}, {"Item 2", "nItemPed"}},
        {"surrogate", TVersao::tv310,
         [](TNotaFiscalEletronica &n) { n.Produtos()->Items(0)->SetcEAN(QString(QChar(0xD800))); }, {},
         {"Item 1", "cEAN"}},
        {"controle emitente", TVersao::tv200,
         [](TNotaFiscalEletronica &n) { n.Emitente()->SetIM(QStringLiteral("12\x0B")); }, {}, {"IM"}},
        {"tabela pasta", TVersao::tv400,
         [](TNotaFiscalEletronica &n) { n.Produtos()->Items(0)->SetCFOP(QStringLiteral("5501")); }, tabelaPasta,
         {"Item 1", "uTrib", "NT2016-001.csv"}},
    };
    for (const Caso &c : casos) {
        auto nota = NotaServico(c.versao);
        c.muda(*nota);
        // Every case except the last passes an empty table path.
        const Resultado r = Escreve(*nota, c.tabela);
        EXPECT_FALSE(r.ok) << c.nome;
        EXPECT_TRUE(r.xml.isEmpty()) << c.nome;
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("\n\r"))) << c.nome << r.erro.toStdString();
        for (const QString &t : c.trechos)
            EXPECT_TRUE(r.erro.contains(t)) << c.nome << ": " << r.erro.toStdString();
    }
}
