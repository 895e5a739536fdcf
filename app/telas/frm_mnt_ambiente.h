#pragma once

#include <QDate>
#include <QDialog>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

namespace ombrexa {

class TDatePicker;

// The dialog "Ambiente": another company and branch, or another processing date, for the logged-on user. A user
// of a group is offered only the branches of his rights; any other user every branch of every company.
class TfrmMntAmbiente : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMntAmbiente(QWidget *parent = nullptr);

    // Fills the fields from the settings object and the branch list (also run when the dialog is shown).
    void FormShow();

    QDate NovaData;
    int NovaEmpresa = 0;
    int NovaRevenda = 0;

    // The system's date field, as the task window's period: one click picks a day, leaving the calendar applies it.
    TDatePicker *dtpData;
    QComboBox *cbxRevenda;
    QLabel *lblBanco;
    QLabel *lblLocal;
    QPushButton *btnOk;
    QPushButton *btnCancelar;

protected:
    void showEvent(QShowEvent *evento) override;
    // Closing with OK checks the chosen branch for a stock count in progress and records the choice.
    void done(int resultado) override;

private:
    bool FormCloseOk();
    bool m_preenchido = false;
};

// The change of company, branch and processing date (status-bar click and fixed command 11000). The main window
// first closes its child windows (FechaJanelas), then calls this; on true it refreshes status panel 0 (processing
// date), clears panel 2, sets panel 3 to TextoPainelEmpresa() and shows the update task's window again. A failing
// branch load puts the previous company, branch and date back and answers false, as does a cancelled dialog.
bool TrocaAmbiente(QWidget *janelaPrincipal);

// The "OK" (default) and "Cancelar" buttons of a maintenance dialog, side by side at the end of its layout; the
// caller connects them.
void CriaBotoesOkCancelar(QDialog *dialogo, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancelar);

// Status panel 3: "Empresa/Revenda [" + company + "." + branch + "] - " + TAplicacao::RevendaRodape.
QString TextoPainelEmpresa();

} // namespace ombrexa
