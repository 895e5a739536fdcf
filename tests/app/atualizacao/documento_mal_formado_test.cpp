// Documents that are not well-formed, and descriptions split by comments and CDATA sections, through the update task
// on a real embedded database.

#include "app/atualiza_xprod.h"
#include "cenario_atualizacao.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace ombrexa;
using teste::CenarioAtualizacao;

namespace {

// The generated document with the first item's description written as it stands in the XML text (markup included),
// and more attributes written after the item's nItem.
QByteArray ComItemBruto(const TNotaDemo &nota, const QByteArray &xProd, const QByteArray &atributos)
{
    QByteArray xml = GeraXMLNFe(nota);
    const QByteArray marca = "<xProd>" + nota.itens.first().xProd.toUtf8() + "</xProd>";
    const QByteArray item = "<det nItem=\"1\"";
    EXPECT_TRUE(xml.contains(marca));
    EXPECT_TRUE(xml.contains(item));
    return xml.replace(marca, "<xProd>" + xProd + "</xProd>").replace(item, item + atributos);
}

// The same text in UTF-32 big-endian after its byte-order mark.
QByteArray EmUtf32BE(const QByteArray &utf8)
{
    QStringEncoder codificador(QStringConverter::Utf32BE, QStringConverter::Flag::WriteBom);
    return codificador.encode(QString::fromUtf8(utf8));
}

} // namespace

// Before, "ANTES&#0;DEPOIS" was stored as "ANTES", a leading "&#0;" left the row empty and the file said "OK"; "&nbsp;"
// was stored as "enbsp;"; "]]>" in text, '<' in an attribute value and an attribute written twice were read as if
// they were XML. Such a document goes to "XMLNaoLidos" as a cut one does, no row of it written; a description with a
// comment or a CDATA section is stored whole, and one in a UTF-32 big-endian file with its accents.
TEST(AtualizaXProdDocumentoMalFormado, DocumentsNotWellFormedGoToXMLNaoLidosAndSplitDescriptionsAreStoredWhole)
{
    CenarioAtualizacao c;
    TAtualizaXProd tarefa(*c.dm, c.apl);
    QStringList log;
    tarefa.AdicionaLog = [&](const QString &linha) { log << linha; };
    TFiltroAtualizacao filtro;
    filtro.pasta = c.pasta.path();
    filtro.dataIni = QDate(2026, 11, 1);
    filtro.dataFim = QDate(2026, 11, 30);
    filtro.revendas = {1};
    QDir(c.pasta.path()).mkdir(QStringLiteral("XMLLidos"));
    QDir(c.pasta.path()).mkdir(QStringLiteral("XMLNaoLidos"));

    struct Caso {
        const char *arquivo;
        QByteArray xProd;
        QByteArray atributos; // written after the first item's nItem
        bool utf32be;
        const char *gravado; // nullptr: refused, rows left empty
    };
    const Caso casos[] = {
        {"1-nul.xml", "ANTES&#0;DEPOIS", {}, false, nullptr},
        {"2-nul-no-inicio.xml", "&#0;DEPOIS", {}, false, nullptr},
        {"3-nbsp.xml", "PECA&nbsp;NOVA", {}, false, nullptr},
        {"4-cdata.xml", "JUNTA <![CDATA[M&M <1/2>]]> TAMPA", {}, false, "JUNTA MeM <1/2> TAMPA"},
        {"5-comentario.xml", "FILTRO <!-- codigo 77 -->DE OLEO", {}, false, "FILTRO DE OLEO"},
        {"6-fim-de-cdata.xml", "ANTES]]>DEPOIS", {}, false, nullptr},
        {"7-menor-em-atributo.xml", "PECA", " xObs=\"A<B\"", false, nullptr},
        {"8-atributo-repetido.xml", "PECA", " nItem=\"1\"", false, nullptr},
        {"9-utf-32-be.xml", "PEÇA AÇÃO > ]]", {}, true, "PECA ACAO > ]]"},
    };
    constexpr int kCasos = int(std::size(casos));
    int nNF = 301;
    for (const Caso &caso : casos) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(nNF++, {QStringLiteral("PRIMEIRO"), QStringLiteral("SEGUNDO")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2});
        const QByteArray xml = ComItemBruto(nota, caso.xProd, caso.atributos);
        c.Arquivo(QString::fromLatin1(caso.arquivo), caso.utf32be ? EmUtf32BE(xml) : xml);
    }

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, kCasos);
    ASSERT_EQ(log.size(), kCasos) << log.join(u'|').toStdString();
    nNF = 301;
    for (int i = 0; i < kCasos; ++i, ++nNF) {
        const Caso &caso = casos[i];
        const QString arquivo = QString::fromLatin1(caso.arquivo);
        SCOPED_TRACE(caso.arquivo);
        if (!caso.gravado) {
            EXPECT_EQ(log[i], QStringLiteral(" NF: 0000000000/Erro: XML [%1]: Erro ao montar Nota").arg(arquivo));
            EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/") + arquivo));
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 1), QString());
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 2), QString());
        } else {
            EXPECT_EQ(log[i],
                      QStringLiteral(" NF: 0000000%1/OK: Atualizou XPROD_XML do XML [%2].").arg(nNF).arg(arquivo));
            EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/") + arquivo));
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 1), QString::fromUtf8(caso.gravado));
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 2), QStringLiteral("SEGUNDO"));
        }
    }
}
