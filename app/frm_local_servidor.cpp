/*
 * Builds the fixed-size "Local Servidor" dialog in code and asks for a folder. Edits to the text
 * switch OK on and off, and OK checks the path before it accepts. Pergunta runs the dialog through
 * the modal seam and hands back the typed text.
 */
#include "app/frm_local_servidor.h"

#include "app/execucao_modal.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "util/cp1252.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace ombrexa {

namespace {
const QString kTitulo = QStringLiteral("Local Servidor");
const QString kRotulo = QStringLiteral("Informe o caminho do servidor");
} // namespace

TfrmLocalServidor::TfrmLocalServidor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLocalServidor"));
    setWindowTitle(kTitulo);
    setFont(QFont(QStringLiteral("Tahoma")));
    setFixedSize(368, 122);
    lblLocalServidor = new QLabel(kRotulo, this);
    lblLocalServidor->setObjectName(QStringLiteral("lblLocalServidor"));
    lblLocalServidor->setGeometry(16, 12, 321, 16);
    edtLocalServidor = new QLineEdit(this);
    edtLocalServidor->setObjectName(QStringLiteral("edtLocalServidor"));
    edtLocalServidor->setGeometry(16, 32, 321, 21);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(181, 76, 75, 25);
    btnOk->setDefault(true);
    // OK starts disabled because the field starts empty; edtLocalServidorChange keeps it in step
    // after that.
    btnOk->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setGeometry(262, 76, 75, 25);
    // Focus given to the dialog passes on to the edit field.
    setFocusProxy(edtLocalServidor);
    edtLocalServidor->setFocus();

    connect(edtLocalServidor, &QLineEdit::textChanged, this, &TfrmLocalServidor::edtLocalServidorChange);
    connect(btnOk, &QPushButton::clicked, this, &TfrmLocalServidor::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLocalServidor::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Each time the dialog is shown, after the base class has run, it is centred on the available
    // area of its screen.
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    edtLocalServidor->setFocus();
}

void TfrmLocalServidor::edtLocalServidorChange()
{
    // Blanks alone keep OK off, although btnOkClick later uses the text untrimmed.
    btnOk->setEnabled(!edtLocalServidor->text().trimmed().isEmpty());
}

namespace {

// The characters of the folder that "kestor.ini", kept in the code page older programs read too, cannot hold: each
// would be stored as "?" and the folder never found again.
QString ForaDoCp1252(const QString &pasta)
{
    QString fora;
    // Walks code points rather than UTF-16 units, so a character outside the BMP is tested whole.
    // A character that changes on the way through encoding and decoding is listed once, so "C:\ΩΩ"
    // gives "Ω".
    for (const uint c : pasta.toUcs4()) {
        const QString caractere = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        if (DecodificaCp1252(CodificaCp1252(caractere)) != caractere && !fora.contains(caractere))
            fora += caractere;
    }
    return fora;
}

} // namespace

void TfrmLocalServidor::btnOkClick()
{
    // The encoding check runs first, so a path that kestor.ini cannot keep is refused even when
    // conexao.dat is there.
    const QString fora = ForaDoCp1252(edtLocalServidor->text());
    if (!fora.isEmpty()) {
        Dialogos().Mensagem(QString(),
                            QStringLiteral("Caminho inválido: o arquivo kestor.ini não pode guardar os caracteres [%1] "
                                           "do caminho. Informe uma pasta cujo caminho não os tenha.")
                                .arg(fora),
                            TMsgDlgType::mtWarning, mbOK, mbOK);
        return;
    }
    if (QFileInfo::exists(ArquivoNaPasta(edtLocalServidor->text(), QStringLiteral("conexao.dat")))) {
        accept();
        return;
    }
    Dialogos().Mensagem(QString(),
                        QStringLiteral("Caminho inválido. Arquivo [%1] não foi encontrado.").arg(QStringLiteral("conexao.dat")),
                        TMsgDlgType::mtWarning, mbOK, mbOK);
}

bool TfrmLocalServidor::Pergunta(QString &pasta)
{
    // Checked before any widget exists: a headless run may have no widget application at all.
    if (SemTela() && !ExecutorModalDefinido()) {
        EscreveErro(kTitulo + QStringLiteral(": ") + kRotulo);
        return false;
    }
    TfrmLocalServidor dialogo;
    // Rejected, closed, or any other answer from an executor counts as cancelled, and pasta is
    // left untouched.
    if (ExecutaModal(dialogo) != QDialog::Accepted)
        return false;
    pasta = dialogo.edtLocalServidor->text();
    return true;
}

} // namespace ombrexa
