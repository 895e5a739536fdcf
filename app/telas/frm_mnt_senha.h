#pragma once

#include "data/senha_frm.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ombrexa {

// The password change dialog "Altera Senha" of the logged-on user: current password, new password with a
// strength meter, confirmation. Opened modally by the login when a change is due and by the fixed command 14000;
// the caller frees it.
class TfrmMntSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMntSenha(QWidget *parent = nullptr);
    ~TfrmMntSenha() override;

    void btnOkClick();

    TPreparaSenhaResposta PreparaSenhaResposta;

    QLineEdit *edtSenhaAtual;
    QLineEdit *edtNovaSenha;
    QLineEdit *edtConfirmacao;
    QLabel *pnlFraca;
    QLabel *pnlMedia;
    QLabel *pnlForte;
    QPushButton *btnOk;
    QPushButton *btnCancelar;

protected:
    void showEvent(QShowEvent *evento) override;
    void done(int resultado) override;

private:
    void AtualizaMedidor(const QString &senha);
    void Avisa(const QString &texto);

    std::unique_ptr<TdmSenhaFrm> m_dm;
};

} // namespace ombrexa
