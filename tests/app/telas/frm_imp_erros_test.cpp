/*
 * Tests the error-log report form. Its PDF must hold every added line in order across pages, with
 * the title, the page number and the user footer on each page. Writing into a missing folder must
 * throw EInOutError. A line longer than 132 characters must be split into rows that rejoin to the
 * original. PDF text is read back by running the external pdftotext tool, and its output is split
 * into pages on form feeds.
 */
#include "app/aplicacao.h"
#include "app/telas/frm_imp_erros.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/campo.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// The text of a PDF, page by page, as pdftotext reads it.
QStringList PaginasDoPDF(const QString &pdf)
{
    QProcess texto;
    // The "-" output argument makes pdftotext write the text to standard output instead of a file.
    texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // A missing tool, a run longer than 30 seconds or a non-zero exit gives an empty list, which
    // the tests' emptiness assertions catch.
    if (!texto.waitForFinished(30000) || texto.exitCode() != 0)
        return {};
    // A form feed ends each page, so the split leaves a trailing blank piece. For example "a\fb\f"
    // gives ["a","b",""], and the next line trims it to ["a","b"].
    QStringList paginas = QString::fromUtf8(texto.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

class ImpressaoLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user name set here is what the first test looks for in every page's footer.
        apl.SetNomeUsuario(QStringLiteral("OPERADOR DO TESTE"));
        apl.SetNomeEmpresa(QStringLiteral("CONCESSIONARIA TESTE"));
    }

    TAplicacao apl;
    // Each test gets a fresh temporary folder for its PDFs, removed with the fixture.
    QTemporaryDir pasta;
};

} // namespace

TEST_F(ImpressaoLog, EveryLineInOrderAcrossPagesWithHeaderAndFooter)
{
    struct Caso {
        const char *orientacao;
        int linhas;
    };
    // There are two large cases, landscape and portrait, that must run past one page, and a
    // three-line case that checks the single-page layout.
    for (const Caso &caso : {Caso{"L", 120}, Caso{"P", 120}, Caso{"L", 3}}) {
        TfrmImpErros relatorio;
        relatorio.Titulo1 = QStringLiteral("LOG DE EXECUÇÃO");
        relatorio.Titulo2 = QStringLiteral("ATUALIZAÇÃO CAMPO XPROD_XML");
        relatorio.Orientacao = QString::fromLatin1(caso.orientacao);
        QStringList esperadas;
        for (int i = 1; i <= caso.linhas; ++i) {
            // Each line is unique so that lost or reordered lines show. For example, i = 7 gives
            // "0000000007/OK: Atualizou XPROD_XML do XML [nota-007.xml].".
            esperadas << QStringLiteral("%1/OK: Atualizou XPROD_XML do XML [nota-%2.xml].")
                             .arg(i, 10, 10, QLatin1Char('0'))
                             .arg(i, 3, 10, QLatin1Char('0'));
            relatorio.AdicionaLinha(esperadas.last());
        }
        const QString pdf = pasta.filePath(QStringLiteral("log-%1-%2.pdf").arg(caso.orientacao).arg(caso.linhas));
        relatorio.GeraPDF(pdf);

        const QStringList paginas = PaginasDoPDF(pdf);
        ASSERT_FALSE(paginas.isEmpty()) << caso.orientacao;
        if (caso.linhas > 60) {
            EXPECT_GE(paginas.size(), 2) << caso.orientacao;
        }
        QStringList lidas;
        for (int n = 0; n < paginas.size(); ++n) {
            const QStringList linhasPagina = paginas[n].split(QLatin1Char('\n'));
            // Page n, counted from 0, must carry the number n + 1.
            EXPECT_TRUE(paginas[n].contains(QStringLiteral("Página: %1").arg(n + 1))) << paginas[n].toStdString();
            EXPECT_TRUE(linhasPagina.contains(QStringLiteral("LOG DE EXECUÇÃO"))) << paginas[n].toStdString();
            // The footer with the user closes every page.
            EXPECT_TRUE(linhasPagina.contains(QStringLiteral("OPERADOR DO TESTE"))) << paginas[n].toStdString();
            // Only lines containing "/OK: " are log lines, which leaves out the titles, page
            // number and footer. Trimming drops the layout padding around each line.
            for (const QString &linha : linhasPagina)
                if (linha.contains(QLatin1String("/OK: ")))
                    lidas << linha.trimmed();
        }
        // Each log line is a text line of its own: overprinted lines come out merged or interleaved.
        EXPECT_EQ(lidas, esperadas) << caso.orientacao << " " << caso.linhas;
    }
}

TEST_F(ImpressaoLog, UnwritablePdfIsAnError)
{
    TfrmImpErros relatorio;
    relatorio.AdicionaLinha(QStringLiteral("linha"));
    // The subfolder is never created in the temporary folder, so the file cannot be opened.
    EXPECT_THROW(relatorio.GeraPDF(pasta.filePath(QStringLiteral("nao-existe/log.pdf"))), EInOutError);
}

// A line longer than a row of the print (the one that names the earlier copy's saved log, with its folder) is printed
// whole over as many rows as it needs, words kept whole where a blank allows.
TEST_F(ImpressaoLog, ALongLineIsPrintedWholeOverSeveralRows)
{
    const QString pastaPrograma = QStringLiteral("/srv/ombrexa/uma-pasta-de-programa-com-nome-bem-comprido/build/main/");
    const QString longa = QStringLiteral("Continuação da execução anterior: as linhas dos XMLs já processados estão no log "
                                         "[%1LogAutomatico_20261214130501234.log].")
                              .arg(pastaPrograma);
    // At 304 characters with no blank, this line cannot be broken at a word.
    const QString semBrancos = QString(300, QLatin1Char('x')) + QStringLiteral("-fim");
    struct Caso {
        const char *nome;
        QString linha;
    };
    for (const Caso &caso : {Caso{"words", longa}, Caso{"one long word", semBrancos}}) {
        SCOPED_TRACE(caso.nome);
        // Each case must exceed the 132-character row limit checked below, or it would not need
        // splitting.
        ASSERT_GT(caso.linha.size(), 132);
        TfrmImpErros relatorio;
        relatorio.Orientacao = QStringLiteral("L");
        relatorio.AdicionaLinha(QStringLiteral("antes"));
        relatorio.AdicionaLinha(caso.linha);
        relatorio.AdicionaLinha(QStringLiteral("depois"));
        QStringList linhas;
        // The rows are read back from the form's dataset in its own order.
        for (relatorio.cdsErros->First(); !relatorio.cdsErros->Eof(); relatorio.cdsErros->Next())
            linhas << relatorio.cdsErros->FieldByName(QStringLiteral("DES_ERRO"))->AsString();
        ASSERT_GE(linhas.size(), 4);
        EXPECT_EQ(linhas.first(), QStringLiteral("antes"));
        EXPECT_EQ(linhas.last(), QStringLiteral("depois"));
        // The middle rows, joined with no separator, must equal the original. So the split neither
        // drops nor adds a character, blanks included.
        EXPECT_EQ(linhas.mid(1, linhas.size() - 2).join(QString()), caso.linha);
        for (const QString &linha : linhas)
            EXPECT_LE(linha.size(), 132);

        const QString pdf = pasta.filePath(QStringLiteral("longa-%1.pdf").arg(QString::fromLatin1(caso.nome)));
        relatorio.GeraPDF(pdf);
        // Printed as rows one under the other: read back without the breaks, the line is there whole.
        QString texto = PaginasDoPDF(pdf).join(QString());
        // Newlines and blanks are removed from both the PDF text and the expected line, so the
        // match does not depend on where rows break or on the spacing pdftotext outputs.
        texto.remove(QLatin1Char('\n'));
        QString esperado = caso.linha;
        esperado.remove(QLatin1Char(' '));
        texto.remove(QLatin1Char(' '));
        EXPECT_TRUE(texto.contains(esperado)) << texto.toStdString();
    }
}
