/*
 * Checks the Portuguese interface texts from two sides: the program's own table, looked up by key
 * with or without a group, and the Qt translations and locale that creating a TAplicacao installs.
 * The table tests need no Qt application. The dialog tests first make sure one exists, then build
 * real message boxes and file dialogs and read their button and label texts. Lookups of unknown
 * keys or source texts must come back unchanged.
 */
#include "app/aplicacao.h"
#include "app/textos_portugues.h"
#include "tests/app/apoio_app.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ombrexa;

// The table must list its rows grouped, in the order of the vector below, and each listed group's
// row count is pinned.
TEST(TextosPortugues, TabelaPorGrupoNaOrdemDeTroca)
{
    std::map<TGrupoTextos, int> contagem;
    TGrupoTextos anterior = TGrupoTextos::FiltroGrade;
    const std::vector<TGrupoTextos> ordem = {TGrupoTextos::FiltroGrade, TGrupoTextos::ConstrutorFiltro,
                                             TGrupoTextos::VisaoGrade,  TGrupoTextos::Impressao,
                                             TGrupoTextos::Logicos,     TGrupoTextos::GraficoGrade,
                                             TGrupoTextos::EditorData,  TGrupoTextos::MenuEdicao};
    // Gives a group's position in the order vector; a group missing from it gets the vector's
    // size, 8, which ranks it after all the others.
    const auto posicao = [&](TGrupoTextos g) { return std::find(ordem.begin(), ordem.end(), g) - ordem.begin(); };
    for (const TTextoInterface &t : TabelaTextosPortugues()) {
        ++contagem[t.grupo];
        // A row may not go back to an earlier group: a VisaoGrade row (position 2) followed by a
        // FiltroGrade row (position 0) fails here.
        EXPECT_GE(posicao(t.grupo), posicao(anterior));
        anterior = t.grupo;
    }
    // Adding a row to a group or removing one changes that group's count and fails one of these
    // checks.
    EXPECT_EQ(contagem[TGrupoTextos::FiltroGrade], 50);
    EXPECT_EQ(contagem[TGrupoTextos::ConstrutorFiltro], 33);
    EXPECT_EQ(contagem[TGrupoTextos::VisaoGrade], 26);
    EXPECT_EQ(contagem[TGrupoTextos::EditorData], 25);
    EXPECT_EQ(contagem[TGrupoTextos::MenuEdicao], 6);
    EXPECT_EQ(contagem[TGrupoTextos::Logicos], 8);
    EXPECT_EQ(contagem[TGrupoTextos::GraficoGrade], 13);
}

// Values are compared exactly as the table holds them, with spelling, case, spacing and line-break
// order included.
TEST(TextosPortugues, ValoresComoListadosSemCorrecao)
{
    struct Caso { const char16_t *chave, *valor; };
    for (const Caso &c : {Caso{u"like", u"like (SQL)"}, Caso{u"not like", u"not like (SQL)"}, Caso{u"is past", u"Pasado"},
                          Caso{u"is last 7 days", u"Últimos 7 días"}, Caso{u"Open an existing filter", u"Abrir un filtro existente"},
                          Caso{u"Missing an intermediary component!\r\nPlease add a %s component to the form.", u"Omitiu um componente intermediário!"},
                          Caso{u"first", u"1"}, Caso{u"seventh", u"7"}, Caso{u"bom", u"idm"}, Caso{u"eom", u"fdm"},
                          Caso{u"to represent any single character", u" para representar um único caracter"},
                          Caso{u"&Header / Footer", u"&Cabeçalho\\Rodapé"},
                          Caso{u"Created By ", u"criado por "},
                          Caso{u"Enter page number and/or page ranges\r\nseparated by commas. For example: 1,3,5-12.",
                               u"Entre com o número da página e/ou faixa de páginas\n\rseparadas por vírgulas. Por exemplo: 1,3,5-12."},
                          Caso{u"Component \"%s\" not supported by TdxComponentPrinter", u"Component \"%s\" not supported by TdxComponentPrinter"},
                          Caso{u"&Copy", u"Copiar"}, Caso{u"True", u"Sim"}}) {
        // The key is printed with a failure so the failing case can be found within the loop.
        EXPECT_EQ(TextoPortugues(QString::fromUtf16(c.chave)), QString::fromUtf16(c.valor)) << QString::fromUtf16(c.chave).toStdString();
    }
    // A grouped lookup finds that group's own entry, while the ungrouped lookup of the same key
    // returns a different value.
    EXPECT_EQ(TextoPortugues(TGrupoTextos::Impressao, QStringLiteral("in")), QStringLiteral("\""));
    EXPECT_EQ(TextoPortugues(QStringLiteral("in")), QStringLiteral("em"));
    // The same key in two groups keeps each group's value.
    EXPECT_EQ(TextoPortugues(TGrupoTextos::VisaoGrade, QStringLiteral("Clear")), QStringLiteral("Limpar"));
    EXPECT_EQ(TextoPortugues(TGrupoTextos::EditorData, QStringLiteral("Today")), QStringLiteral("Hoje"));
    EXPECT_EQ(TextoPortugues(TGrupoTextos::ConstrutorFiltro, QStringLiteral("OK")), QStringLiteral("Ok"));
    // A key missing from the table comes back as it was given.
    EXPECT_EQ(TextoPortugues(QStringLiteral("não existe")), QStringLiteral("não existe"));
}

TEST(TextosPortugues, BotoesECaixasDoQtEmPortugues)
{
    // The Qt application must exist before TAplicacao installs its translators and the locale.
    teste::GaranteAplicacaoQt();
    TAplicacao a; // installs the texts while being created
    // Qt numbers weekdays from 1 for Monday, so this also checks the default locale's day names.
    EXPECT_EQ(QLocale().language(), QLocale::Portuguese);
    EXPECT_EQ(QLocale().dayName(1), QStringLiteral("segunda-feira"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sim"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "First page"), QStringLiteral("&Primeira páginas"));
    // A source text with no translation comes back unchanged.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Nada assim"), QStringLiteral("Nada assim"));

    // All four standard buttons are requested so that each one's translated text can be read.
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Confirmação"), QStringLiteral("Continua?"),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    EXPECT_EQ(caixa.button(QMessageBox::Yes)->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(caixa.button(QMessageBox::No)->text(), QStringLiteral("&Não"));
    EXPECT_EQ(caixa.button(QMessageBox::Cancel)->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(caixa.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

// Qt builds the file and folder choosers, the page set-up and the print dialogs itself; their texts come from
// Qt's published translation.
TEST(TextosPortugues, DialogoDeArquivosDoQtEmPortugues)
{
    teste::GaranteAplicacaoQt();
    TAplicacao a;
    // Each row holds a context, a source text and the expected Portuguese, passed straight to
    // QCoreApplication::translate.
    struct Traducao {
        const char *contexto;
        const char *original;
        const char *portugues;
    };
    const Traducao traducoes[] = {
        {"QPageSetupWidget", "Portrait", "Retrato"},
        {"QPageSetupWidget", "Landscape", "Paisagem"},
        {"QPrintDialog", "Print", "Imprimir"},
        {"QFileDialog", "Look in:", "Procurar em:"},
    };
    for (const Traducao &t : traducoes)
        EXPECT_EQ(QCoreApplication::translate(t.contexto, t.original), QString::fromUtf8(t.portugues)) << t.original;

    struct Caso {
        QFileDialog::FileMode modo;
        QFileDialog::AcceptMode aceite;
        const char *botaoAceite;
    };
    // There is one case per dialog mode, each with the text its accept button must show.
    const Caso casos[] = {
        {QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "&Abrir"},
        {QFileDialog::AnyFile, QFileDialog::AcceptSave, "&Salvar"},
        {QFileDialog::Directory, QFileDialog::AcceptOpen, "Es&colher"},
    };
    for (const Caso &c : casos) {
        QFileDialog dialogo;
        // Without this option a native dialog may be used, and it has none of the child widgets
        // looked up below.
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setFileMode(c.modo);
        dialogo.setAcceptMode(c.aceite);
        // The test depends on buttonBox and lookInLabel, the object names Qt gives to widgets
        // inside its own file dialog.
        auto *botoes = dialogo.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // When the widget is missing, ASSERT_TRUE ends the whole test, not just this pass of the
        // loop.
        ASSERT_TRUE(botoes);
        QStringList textos;
        for (QAbstractButton *b : botoes->buttons())
            textos << b->text();
        // The joined button texts are printed so that a failure shows what was found instead.
        EXPECT_TRUE(textos.contains(QString::fromUtf8(c.botaoAceite))) << textos.join(u'|').toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("&Cancelar"))) << textos.join(u'|').toStdString();
        const auto *examinar = dialogo.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        ASSERT_TRUE(examinar);
        // This is checked before the exact text so that an untranslated dialog fails with its own
        // message.
        EXPECT_NE(examinar->text(), QStringLiteral("Look in:"));
        EXPECT_EQ(examinar->text(), QStringLiteral("Procurar em:"));
    }
}
