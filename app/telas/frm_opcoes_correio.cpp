/*
 * Edits how many minutes, from 1 to 99, pass between looks for new mail, kept in INTERVALO_MSG of
 * the logged-on user's row in cdsUsuarioCon. On each show the dialog finds that row, loads its
 * value into the spin box and disables OK. Any change to the spin box enables OK again. OK finds
 * the row again, writes the value, posts and applies it, tells the user a restart is needed, and
 * closes the dialog with accept.
 */
#include "app/telas/frm_opcoes_correio.h"

#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "platform/core/dialogos.h"
#include "platform/db/client_dataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ombrexa {

TfrmOpcoesCorreio::TfrmOpcoesCorreio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpcoesCorreio"));
    setWindowTitle(QStringLiteral("Opções de Correio Eletrônico"));
    edtIntervaloMsg = new QSpinBox(this);
    edtIntervaloMsg->setObjectName(QStringLiteral("edtIntervaloMsg"));
    edtIntervaloMsg->setRange(1, 99);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Verificar novas mensagens a cada"), this));
    linha->addWidget(edtIntervaloMsg);
    linha->addWidget(new QLabel(QStringLiteral("minutos."), this));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    auto *coluna = new QVBoxLayout(this);
    coluna->addLayout(linha);
    coluna->addLayout(botoes);
    setFixedSize(sizeHint());

    // The value in the spin box is the only thing that turns OK back on after showEvent disables
    // it.
    connect(edtIntervaloMsg, &QSpinBox::valueChanged, this, [this]() { btnOk->setEnabled(true); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmOpcoesCorreio::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Opens cdsUsuarioCon if it is closed and moves its cursor to the current user's row. Both
// showEvent and btnOkClick read that field through this cursor, so it must run first; it answers
// false when the user has no row.
bool TfrmOpcoesCorreio::LocalizaUsuario()
{
    TClientDataSet *usuarios = dmGeral->Cds(QStringLiteral("cdsUsuarioCon"));
    if (!usuarios->Active())
        usuarios->Open();
    return usuarios->Locate(QStringLiteral("USUARIO"), {Aplicacao()->Usuario()});
}

void TfrmOpcoesCorreio::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (dmGeral && LocalizaUsuario()) {
        // Loading the stored value does not raise valueChanged, so it is not taken as a user edit.
        const QSignalBlocker bloqueio(edtIntervaloMsg);
        edtIntervaloMsg->setValue(
            dmGeral->Cds(QStringLiteral("cdsUsuarioCon"))->FieldByName(QStringLiteral("INTERVALO_MSG"))->AsInteger());
    }
    btnOk->setEnabled(false);
}

void TfrmOpcoesCorreio::btnOkClick()
{
    // With no data module or no row for the user, nothing is written and the dialog stays open.
    if (!dmGeral || !LocalizaUsuario())
        return;
    TClientDataSet *usuarios = dmGeral->Cds(QStringLiteral("cdsUsuarioCon"));
    usuarios->Edit();
    usuarios->FieldByName(QStringLiteral("INTERVALO_MSG"))->SetValue(edtIntervaloMsg->value());
    usuarios->Post();
    usuarios->ApplyUpdates(0);
    // The new interval takes effect only after the application restarts, so the user is told
    // before the dialog closes.
    Dialogos().Mensagem(QString(),
                        QStringLiteral("A aplicação precisa ser reinicializada para que as novas configurações sejam "
                                       "aplicadas."),
                        TMsgDlgType::mtInformation, mbOK, mbOK);
    accept();
}

} // namespace ombrexa
