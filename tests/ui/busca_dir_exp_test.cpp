/*
 * Tests the export-file chooser dialogs. They cover the group and window texts for each language
 * code, and the browse button, which opens a QFileDialog, handled through NaJanela, with a filter
 * that depends on bPbForcarCSV. They also check the file name left in the edit after confirming or
 * cancelling, and the OK and Cancel results of TfrmBuscaDiretorioExportacao.
 */
#include "tests/ui/teclado.h"
#include "ui/busca_dir_exp.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

TEST(TBuscaDirExp, TextsFollowTheLanguage)
{
    struct Caso {
        int idioma;
        const char *grupo;
        const char *titulo;
    };
    // Codes 1, 3 and 0 all expect the Portuguese texts and only code 2 gives Spanish, so a code
    // other than 2 falls back to Portuguese in these cases.
    const Caso casos[] = {
        {1, "Diretório/Nome do Arquivo ", "Seleciona Diretório de exportação"},
        {2, "Directorio/Nombre del Archivo ", "Seleccionar el Directorio de exportación"},
        {3, "Diretório/Nome do Arquivo ", "Seleciona Diretório de exportação"},
        {0, "Diretório/Nome do Arquivo ", "Seleciona Diretório de exportação"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.idioma);
        TBuscaDirExp d;
        d.iPbIdioma = c.idioma;
        d.show();
        EXPECT_EQ(d.Grupo()->title(), QString::fromUtf8(c.grupo));
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo));
    }
}

TEST(TBuscaDirExp, BrowsingTakesTheChosenFileAndCancellingKeepsTheName)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    struct Caso {
        bool forcaCSV;
        bool confirma;
        const char *filtro;
    };
    // With forcaCSV the filter offers the csv pattern before "*.*", and without it only "*.*". The
    // third case cancels the dialog.
    const Caso casos[] = {
        {true, true, "*.csv|*.csv|*.*|*.*"},
        {false, true, "*.*"},
        {true, false, "*.csv|*.csv|*.*|*.*"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.filtro);
        TBuscaDirExp d;
        d.bPbForcarCSV = c.forcaCSV;
        d.edtArquivo()->setText(QStringLiteral("anterior.csv"));
        const QString escolhido = pasta.filePath(QStringLiteral("saida"));
        const bool confirma = c.confirma;
        bool abriu = false;
        // The handler is registered before the click, because the click opens the file dialog and
        // the test expects it to have run by the time click() returns.
        NaJanela<QFileDialog>([&abriu, escolhido, confirma](QFileDialog &sd) {
            abriu = true;
            if (!confirma) {
                sd.reject();
                return;
            }
            sd.selectFile(escolhido);
            QMetaObject::invokeMethod(&sd, "accept");
        });
        d.btnExplora()->click();
        EXPECT_TRUE(abriu);
        EXPECT_EQ(d.FiltroUsado(), QString::fromUtf8(c.filtro));
        QString esperado = QStringLiteral("anterior.csv");
        // For example, confirming "<tmp>/saida" with forcaCSV gives "<tmp>/saida.csv", without it
        // gives "<tmp>/saida", and cancelling keeps "anterior.csv".
        if (c.confirma)
            esperado = c.forcaCSV ? escolhido + QStringLiteral(".csv") : escolhido;
        // cleanPath on both sides keeps separator differences from failing the comparison.
        EXPECT_EQ(QDir::cleanPath(d.edtArquivo()->text()), QDir::cleanPath(esperado));
    }
}

TEST(TfrmBuscaDiretorioExportacao, ReturnsOkOrCancelWithTheTypedName)
{
    for (bool ok : {true, false}) {
        TfrmBuscaDiretorioExportacao d;
        NaJanela<TfrmBuscaDiretorioExportacao>([ok](TfrmBuscaDiretorioExportacao &f) {
            f.edtArquivo()->setText(QStringLiteral("/tmp/x.txt"));
            // BitBtn1 is expected to accept and BitBtn2 to reject, and in both cases the typed
            // name stays in the edit.
            f.findChild<QPushButton *>(ok ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn2"))->click();
        });
        EXPECT_EQ(d.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(d.edtArquivo()->text(), QStringLiteral("/tmp/x.txt"));
    }
}
