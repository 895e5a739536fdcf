// The drop-down input dialog of the business module, laid out in dialog units of its font.

#include "data/dm_funcoes_gerais.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace ombrexa {

// Shows a modal dialog with the prompt and a read-only list of Lista's items, with Selecao's item
// pre-selected. Only OK writes the chosen text back to Selecao. Cancel or closing the window
// returns false and leaves Selecao as it was.
bool TdmFuncoesGerais::InputComboBox(const QString &ACaption, const QString &APrompt, const QStringList &Lista,
                                     QString &Selecao)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmInputComboBox"));
    form.setWindowTitle(ACaption);
    // Dialog units: the average width of the 52 letters and their height in the form's font.
    const QFontMetrics medidas(form.font());
    const QString letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Integer division. Horizontal positions below are quarters of x and vertical ones are eighths
    // of y, so with x = 7 the width 164 * x / 4 is 287 pixels.
    const int x = medidas.horizontalAdvance(letras) / 52;
    const int y = medidas.height();

    auto *prompt = new QLabel(APrompt, &form);
    prompt->setObjectName(QStringLiteral("Prompt"));
    prompt->setWordWrap(true);
    prompt->setMaximumWidth(164 * x / 4);
    prompt->move(8 * x / 4, 8 * y / 8);
    prompt->adjustSize();

    auto *lista = new QComboBox(&form);
    lista->setObjectName(QStringLiteral("Combo"));
    lista->setEditable(false);
    lista->addItems(Lista);
    // indexOf gives -1 when Selecao is not among the items. That leaves the combo with no current
    // item, so confirming without a choice stores an empty text.
    lista->setCurrentIndex(Lista.indexOf(Selecao));
    // Placed 5 pixels under the prompt's wrapped height, which adjustSize has just fixed. The
    // combo is as wide as the prompt may grow.
    lista->setGeometry(8 * x / 4, prompt->geometry().bottom() + 5, 164 * x / 4, lista->sizeHint().height());

    const int topoBotoes = lista->geometry().bottom() + 15;
    auto *ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setGeometry(38 * x / 4, topoBotoes, 50 * x / 4, 14 * y / 8);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &form);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    cancelar->setGeometry(92 * x / 4, topoBotoes, 50 * x / 4, 14 * y / 8);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancelar, &QPushButton::clicked, &form, &QDialog::reject);

    // The height follows the buttons' bottom edge, so a prompt that wraps to more lines makes the
    // dialog taller.
    form.setFixedSize(180 * x / 4, ok->geometry().bottom() + 13);
    // Centred on the primary screen's available area. Without a primary screen the dialog keeps
    // its default place.
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        form.move(tela->availableGeometry().center() - form.rect().center());
    if (form.exec() != QDialog::Accepted)
        return false;
    Selecao = lista->currentText();
    return true;
}

} // namespace ombrexa
