#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace ombrexa {

// "Opções de Correio Eletrônico": how many minutes the main window waits between looks for new mail
// (INTERVALO_MSG of the logged-on user). The running main window keeps its interval until the next start.
class TfrmOpcoesCorreio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpcoesCorreio(QWidget *parent = nullptr);

    void btnOkClick();

    QSpinBox *edtIntervaloMsg;
    QPushButton *btnOk;
    QPushButton *btnCancelar;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    bool LocalizaUsuario();
};

} // namespace ombrexa
