#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ombrexa {

// The dialog "Local Servidor" that asks for the folder of "conexao.dat" when the program finds no "kestor.ini".
// OK is enabled only while the typed text holds more than blanks, and accepts only a folder (as typed, blanks
// kept) that holds "conexao.dat" and whose path "kestor.ini" (Windows-1252) can keep; any other folder gets a warning
// and the dialog waits.
class TfrmLocalServidor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLocalServidor(QWidget *parent = nullptr);

    // Shows the dialog modally through the program's modal seam; without a display and without a test's
    // executor nobody can answer it, so it counts as cancelled. The folder typed when accepted.
    static bool Pergunta(QString &pasta);

    void edtLocalServidorChange();
    void btnOkClick();

    QLabel *lblLocalServidor;
    QLineEdit *edtLocalServidor;
    QPushButton *btnOk;
    QPushButton *btnCancelar;

protected:
    void showEvent(QShowEvent *evento) override;
};

} // namespace ombrexa
