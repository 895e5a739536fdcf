/*
 * Checks that a text export given an empty folder argument asks for the file through the
 * export-folder dialog. The chosen path comes back, the file is written, and no input box is
 * recorded. Cancelling returns an empty name and reports the required field instead.
 */
#include "app/aplicacao.h"
#include "business/telas/busca_arquivo_exportacao.h"
#include "data/gera_texto.h"
#include "platform/core/dialogos.h"
#include "tests/business/telas/dialogo_modal.h"
#include "ui/busca_dir_exp.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace ombrexa;

// Without an export folder the text export asks through its own folder-and-name dialog, not an input box.
TEST(BuscaArquivoExportacao, TextExportWithoutAFolderAsksThroughTheExportDialog)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TAplicacao apl;
    // apl lives on this stack frame, so it is detached again before the test returns.
    DefineAplicacao(&apl);
    GravadorDialogos dialogos;
    InstalaBuscaArquivoExportacao();
    TGradeTexto grade;
    grade.Colunas = {{QStringLiteral("Estado"), QStringLiteral("UF")}};
    const QString escolhido = pasta.filePath(QStringLiteral("escolhido.txt"));

    QString titulo;
    // The handler is armed before the call because GeraTexto blocks in the modal loop until the
    // dialog closes; the title is copied out while the dialog still exists.
    teste::NoDialogoModal<TfrmBuscaDiretorioExportacao>([&](TfrmBuscaDiretorioExportacao &d) {
        titulo = d.windowTitle();
        d.edtArquivo()->setText(escolhido);
        d.accept();
    });
    EXPECT_EQ(TGeraTexto::GeraTexto(grade, QStringLiteral("x"), QString(), QString()), escolhido);
    EXPECT_EQ(titulo, QStringLiteral("Seleciona Diretório de exportação "));
    EXPECT_TRUE(QFile::exists(escolhido));
    for (const auto &r : dialogos.Registros())
        EXPECT_NE(r.chamada, GravadorDialogos::Registro::Entrada);

    // Cancelled: nothing is written and the missing name is told.
    teste::NoDialogoModal<TfrmBuscaDiretorioExportacao>([](TfrmBuscaDiretorioExportacao &d) { d.reject(); });
    EXPECT_TRUE(TGeraTexto::GeraTexto(grade, QStringLiteral("x"), QString(), QString()).isEmpty());
    EXPECT_EQ(dialogos.Textos().last(),
              QStringLiteral("Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]"));

    DefineEscolheArquivoExportacao({});
    DefineAplicacao(nullptr);
}
