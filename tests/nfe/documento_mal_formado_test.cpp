// Documents that are not well-formed XML, element texts split by comments and CDATA sections, and the encodings a
// document may declare, as the update task reads them: bytes decoded by DecodificaTextoXML, then CarregaNotaDoXML.

#include "documento_teste.h"

#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/texto_xml.h"
#include "util/cp1252.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

QByteArray Bytes(const char *nome)
{
    QFile f(QDir(qEnvironmentVariable("OMBREXA_SOURCE_DIR")).filePath(QStringLiteral("tests/nfe/fixtures/") + nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

QString Fixture(const char *nome)
{
    return DecodificaTextoXML(Bytes(nome));
}

// The first xProd of the fixture with the given content.
QString ComXProd(const char *fixture, const QString &conteudo)
{
    QString texto = Fixture(fixture);
    const qsizetype inicio = texto.indexOf(u"<xProd>") + 7;
    const qsizetype fim = texto.indexOf(u"</xProd>", inicio);
    EXPECT_GT(inicio, 7) << fixture;
    return texto.replace(inicio, fim - inicio, conteudo);
}

// The first item of the fixture with the given xProd content and more attributes written after its nItem.
QString ComItem(const char *fixture, const QString &xProd, const QString &atributos)
{
    QString texto = ComXProd(fixture, xProd);
    const QString item = QStringLiteral("<det nItem=\"1\"");
    const qsizetype pos = texto.indexOf(item);
    EXPECT_GE(pos, 0) << fixture;
    return texto.insert(pos + item.size(), atributos);
}

struct Leitura {
    bool lida;
    QString erro;
    QStringList descricoes;
};

Leitura LeTexto(const QString &texto)
{
    TNotaFiscalEletronica nota;
    Leitura l;
    l.lida = CarregaNotaDoXML(texto, nota, l.erro);
    for (int i = 0; i < nota.Produtos()->Count(); ++i)
        l.descricoes << nota.Produtos()->Items(i)->xProd();
    return l;
}

const char *const kLayouts[] = {"xprod-comentario.xml", "nfeproc-3.10-simples-nacional.xml",
                                "nfeproc-2.00-simples-nacional.xml"};

} // namespace

// A reference to a character XML does not have, or to an entity no document without declarations defines, makes the
// document unreadable as a cut one is: no item is read, so no row gets a description cut at the reference.
TEST(DocumentoMalFormado, ForbiddenReferencesAreRefusedAsAMalformedDocument)
{
    for (const char *fixture : {"xprod-referencia-nul.xml", "xprod-referencia-nul-no-inicio.xml",
                                "xprod-entidade-nbsp.xml"}) {
        const Leitura l = LeTexto(Fixture(fixture));
        EXPECT_FALSE(l.lida) << fixture;
        EXPECT_EQ(S(l.erro), "Erro ao montar Nota") << fixture;
        EXPECT_TRUE(l.descricoes.isEmpty()) << fixture << ": " << S(l.descricoes.join(u'|'));
    }
    // Written as they are, the same characters: a control character other than tab, line feed or carriage return.
    for (const char16_t c : {u'\x01', u'\x0B', u'\x1F', u'\xFFFF'}) {
        const Leitura l = LeTexto(ComXProd("xprod-comentario.xml", u"ANTES"_qs + QChar(c) + u"DEPOIS"_qs));
        EXPECT_FALSE(l.lida) << int(c);
        EXPECT_EQ(S(l.erro), "Erro ao montar Nota") << int(c);
        EXPECT_TRUE(l.descricoes.isEmpty()) << int(c);
    }
    const char *const referencias[] = {"&#0;", "&#x0;", "&#1;", "&#x8;", "&#11;", "&#x0C;", "&#14;", "&#31;",
                                       "&#xD800;", "&#xDFFF;", "&#xFFFE;", "&#xFFFF;", "&#x110000;", "&#1114112;",
                                       "&#;", "&#xZ;", "&nbsp;", "&eacute;", "& "};
    for (const char *layout : kLayouts) {
        for (const char *referencia : referencias) {
            const Leitura l =
                LeTexto(ComXProd(layout, QStringLiteral("ANTES") + QLatin1String(referencia) + QStringLiteral("DEPOIS")));
            EXPECT_FALSE(l.lida) << layout << ' ' << referencia;
            EXPECT_EQ(S(l.erro), "Erro ao montar Nota") << layout << ' ' << referencia;
            EXPECT_TRUE(l.descricoes.isEmpty()) << layout << ' ' << referencia;
        }
    }
}

TEST(DocumentoMalFormado, AllowedReferencesAndThePredefinedEntitiesStillRead)
{
    struct Caso {
        const char *referencia;
        const char *descricao; // as the note keeps it: accents off, "&" as "e", "'" as '"', other signs as blanks
    };
    const Caso casos[] = {
        {"&#9;", "A B"},      {"&#10;", "A B"},   {"&#xD;", "A B"},     {"&#32;", "A B"},    {"&#231;", "AcB"},
        {"&#xE7;", "AcB"},    {"&#xE000;", "A B"}, {"&#x10FFFF;", "A  B"}, {"&lt;", "A<B"},   {"&gt;", "A>B"},
        {"&amp;", "AeB"},     {"&apos;", "A\"B"}, {"&quot;", "A\"B"},
    };
    for (const char *layout : kLayouts) {
        for (const Caso &c : casos) {
            const Leitura l =
                LeTexto(ComXProd(layout, QLatin1String("A") + QLatin1String(c.referencia) + QLatin1String("B")));
            EXPECT_TRUE(l.lida) << layout << ' ' << c.referencia << ": " << S(l.erro);
            ASSERT_FALSE(l.descricoes.isEmpty()) << layout << ' ' << c.referencia;
            EXPECT_EQ(S(l.descricoes[0]), c.descricao) << layout << ' ' << c.referencia;
        }
    }
}

// "]]>" in text out of a CDATA section, '<' in an attribute value and an attribute written twice are not XML either:
// such a document is refused as a cut one is, whichever layout reads it. What is near them and allowed still reads.
TEST(DocumentoMalFormado, MarkupOutOfPlaceIsRefusedAsAMalformedDocument)
{
    struct Caso {
        const char *nome;
        QString xProd;
        QString atributos; // written after the first item's nItem
        const char *descricao; // nullptr: refused
    };
    const Caso casos[] = {
        {"]]> in xProd", u"ANTES]]>DEPOIS"_qs, {}, nullptr},
        {"]]> after a CDATA section", u"<![CDATA[ANTES]]>]]>DEPOIS"_qs, {}, nullptr},
        {"< in an attribute value", u"PRIMEIRO"_qs, u" xObs=\"A<B\""_qs, nullptr},
        {"nItem twice", u"PRIMEIRO"_qs, u" nItem=\"1\""_qs, nullptr},
        {"an attribute twice", u"PRIMEIRO"_qs, u" xObs='A' xObs='A'"_qs, nullptr},
        {"'>' and ]] in xProd", u"A > B ]] C"_qs, {}, "A > B ]] C"},
        {"]]> in a CDATA section", u"<![CDATA[A]]]]> B"_qs, {}, "A]] B"},
        {"]]> in a comment", u"A<!-- ]]> --> B"_qs, {}, "A B"},
        {"'>', &lt; and ]]> in an attribute value", u"PRIMEIRO"_qs, u" xObs=\"A>&lt;]]>B\""_qs, "PRIMEIRO"},
        {"names alike but not the same", u"PRIMEIRO"_qs, u" xobs='1' xObs='2' nItem2='3'"_qs, "PRIMEIRO"},
    };
    for (const char *layout : kLayouts) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(layout) + ": " + c.nome);
            const Leitura l = LeTexto(ComItem(layout, c.xProd, c.atributos));
            if (!c.descricao) {
                EXPECT_FALSE(l.lida);
                EXPECT_EQ(S(l.erro), "Erro ao montar Nota");
                EXPECT_TRUE(l.descricoes.isEmpty()) << S(l.descricoes.join(u'|'));
                continue;
            }
            EXPECT_TRUE(l.lida) << S(l.erro);
            ASSERT_FALSE(l.descricoes.isEmpty());
            EXPECT_EQ(S(l.descricoes[0]), c.descricao);
        }
    }
}

// The description is the whole of xProd's character data, whichever layout reads it.
TEST(DocumentoMalFormado, CommentsAndCdataInXProdLeaveItsWholeText)
{
    struct Caso {
        const char *nome;
        QString texto;
        const char *descricao;
    };
    const Caso casos[] = {
        {"xprod-comentario.xml", Fixture("xprod-comentario.xml"), "FILTRO DE OLEO"},
        {"xprod-cdata.xml", Fixture("xprod-cdata.xml"), "JUNTA MeM <1/2> TAMPA"},
        {"processing instruction", ComXProd("xprod-comentario.xml", u"FILTRO<?x?> DE OLEO"_qs), "FILTRO DE OLEO"},
        {"3.10 comment", ComXProd("nfeproc-3.10-simples-nacional.xml", u"FILTRO <!-- x -->DE OLEO"_qs),
         "FILTRO DE OLEO"},
        {"3.10 CDATA", ComXProd("nfeproc-3.10-simples-nacional.xml", u"JUNTA <![CDATA[M&M <1/2>]]> TAMPA"_qs),
         "JUNTA MeM <1/2> TAMPA"},
        {"2.00 comment", ComXProd("nfeproc-2.00-simples-nacional.xml", u"FILTRO <!-- x -->DE OLEO"_qs),
         "FILTRO DE OLEO"},
        {"2.00 CDATA", ComXProd("nfeproc-2.00-simples-nacional.xml", u"JUNTA <![CDATA[M&M &#0; <1/2>]]> TAMPA"_qs),
         "JUNTA MeM e#0; <1/2> TAMPA"},
    };
    for (const Caso &c : casos) {
        const Leitura l = LeTexto(c.texto);
        EXPECT_TRUE(l.lida) << c.nome << ": " << S(l.erro);
        ASSERT_FALSE(l.descricoes.isEmpty()) << c.nome;
        EXPECT_EQ(S(l.descricoes[0]), c.descricao) << c.nome;
    }
}

// 0xA4 is the euro sign in ISO-8859-15 and the currency sign in ISO-8859-1 and Windows-1252; seven more bytes differ.
TEST(DocumentoMalFormado, DeclaredEncodingsAreDecodedAsDeclared)
{
    const QString iso885915 = Fixture("iso-8859-15.xml");
    EXPECT_TRUE(iso885915.contains(u"<xProd>PECA € 1</xProd>"_qs));
    EXPECT_TRUE(iso885915.contains(u"<xNome>Fornecedor € ŠšŽžŒœŸ</xNome>"_qs));
    const Leitura l = LeTexto(iso885915);
    EXPECT_TRUE(l.lida) << S(l.erro);
    EXPECT_EQ(l.descricoes, QStringList({u"PECA   1"_qs, u"SEGUNDO ITEM"_qs}));

    // The others keep their decoding: the same text in each, a mark or a declaration saying which.
    const QString texto = ComXProd("xprod-comentario.xml", u"PEÇA AÇÃO €"_qs);
    const auto declarada = [&](const char *codificacao) {
        QString t = texto;
        return t.replace(u"encoding=\"UTF-8\""_qs, QStringLiteral("encoding=\"%1\"").arg(QLatin1String(codificacao)));
    };
    const auto com = [](const QString &t, QStringConverter::Encoding e) {
        QStringEncoder codificador(e, QStringConverter::Flag::WriteBom);
        return QByteArray(codificador.encode(t));
    };
    struct Caso {
        const char *nome;
        QByteArray bytes;
        const char *descricao;
    };
    const Caso casos[] = {
        {"ISO-8859-15", declarada("ISO-8859-15").replace(u'€', QChar(0xA4)).toLatin1(),
         "PECA ACAO"},
        {"ISO-8859-1", declarada("ISO-8859-1").remove(u'€').toLatin1(),
         "PECA ACAO"},
        {"windows-1252", CodificaCp1252(declarada("windows-1252")), "PECA ACAO"},
        {"UTF-8 whose bytes are Windows-1252", CodificaCp1252(texto), "PECA ACAO"},
        {"UTF-8", texto.toUtf8(), "PECA ACAO"},
        {"UTF-16 LE with its mark", com(declarada("UTF-16"), QStringConverter::Utf16LE), "PECA ACAO"},
        {"UTF-16 BE with its mark", com(declarada("UTF-16"), QStringConverter::Utf16BE), "PECA ACAO"},
        {"UTF-32 LE with its mark", com(declarada("UTF-32"), QStringConverter::Utf32LE), "PECA ACAO"},
        {"UTF-32 BE with its mark", com(declarada("UTF-32"), QStringConverter::Utf32BE), "PECA ACAO"},
        {"UTF-16 declared over UTF-8 bytes", declarada("utf-16").toUtf8(), "PECA ACAO"},
    };
    for (const Caso &c : casos) {
        const Leitura lida = LeTexto(DecodificaTextoXML(c.bytes));
        EXPECT_TRUE(lida.lida) << c.nome << ": " << S(lida.erro);
        ASSERT_FALSE(lida.descricoes.isEmpty()) << c.nome;
        EXPECT_EQ(S(lida.descricoes[0]), c.descricao) << c.nome;
    }
}

// A byte-order mark says how the code points are written, whatever the declaration says: each text decodes to the
// very letters written, accents, the euro sign and a letter beyond 16 bits included. The bytes are put together here
// code point by code point, not by the decoder's counterpart.
TEST(DocumentoMalFormado, TextsWithAByteOrderMarkAreDecodedWhole)
{
    const QString texto = ComXProd("xprod-comentario.xml", u"PEÇA AÇÃO € 𝄞"_qs)
                              .replace(u"encoding=\"UTF-8\""_qs, u"encoding=\"UTF-32\""_qs)
                              .replace(u"SEGUNDO ITEM"_qs, u"SEGUNDA PEÇA"_qs);
    // Each code point in units of the given size, most significant byte first or last.
    const auto unidades = [&](const char *marca, int tamanhoMarca, int bytes, bool maiorPrimeiro) {
        QByteArray r(marca, tamanhoMarca);
        const auto escreve = [&](char32_t unidade) {
            for (int i = 0; i < bytes; ++i) {
                const int desloca = 8 * (maiorPrimeiro ? bytes - 1 - i : i);
                r += char((unidade >> desloca) & 0xFF);
            }
        };
        for (const char32_t c : texto.toUcs4()) {
            if (bytes == 2 && c > 0xFFFF) {
                escreve(QChar::highSurrogate(c));
                escreve(QChar::lowSurrogate(c));
            } else {
                escreve(c);
            }
        }
        return r;
    };
    struct Caso {
        const char *nome;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {"UTF-32 BE", unidades("\0\0\xFE\xFF", 4, 4, true)},
        {"UTF-32 LE", unidades("\xFF\xFE\0\0", 4, 4, false)},
        {"UTF-16 BE", unidades("\xFE\xFF", 2, 2, true)},
        {"UTF-16 LE", unidades("\xFF\xFE", 2, 2, false)},
        {"UTF-8", "\xEF\xBB\xBF" + texto.toUtf8()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString decodificado = DecodificaTextoXML(c.bytes);
        EXPECT_EQ(S(decodificado), S(texto));
        const Leitura l = LeTexto(decodificado);
        EXPECT_TRUE(l.lida) << S(l.erro);
        EXPECT_EQ(S(l.descricoes.join(u'|')), "PECA ACAO|SEGUNDA PECA");
    }
}

// Bytes in an encoding the program does not decode would read as other letters: the document is refused, naming it.
TEST(DocumentoMalFormado, AnEncodingTheProgramCannotDecodeIsRefusedByName)
{
    const Leitura l = LeTexto(Fixture("codificacao-koi8-r.xml"));
    EXPECT_FALSE(l.lida);
    EXPECT_EQ(S(l.erro), "Erro ao montar Nota: codificação de caracteres não suportada (KOI8-R)");
    EXPECT_TRUE(l.descricoes.isEmpty());
    for (const char *nome : {"Shift_JIS", "ISO-8859-2", "EBCDIC-CP-US", "x"}) {
        QString texto = Fixture("xprod-comentario.xml");
        texto.replace(u"encoding=\"UTF-8\""_qs, QStringLiteral("encoding='%1'").arg(QLatin1String(nome)));
        const Leitura r = LeTexto(texto);
        EXPECT_FALSE(r.lida) << nome;
        EXPECT_EQ(S(r.erro), "Erro ao montar Nota: codificação de caracteres não suportada (" + std::string(nome) + ")");
    }
    EXPECT_EQ(S(CodificacaoNaoSuportada(u"<?xml version=\"1.0\" encoding = \"latin-9\"?><a/>")), "");
    EXPECT_EQ(S(CodificacaoNaoSuportada(u"<?xml version=\"1.0\"?><a encoding=\"x\"/>")), "");
    EXPECT_EQ(S(CodificacaoNaoSuportada(u"<a/>")), "");
}
