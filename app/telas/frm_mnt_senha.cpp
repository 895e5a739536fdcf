/*
 * Builds and runs the password change dialog: three masked fields, a three-panel strength meter
 * under the new password, and OK/Cancelar. Each time the dialog is shown it asks the data module
 * for the password rules (PreparaSenha) and keeps the answer, which OK copies into the change
 * request together with the typed passwords. The meter repaints at each keystroke in the new
 * password from TdmSenhaFrm::ForcadaSenhaFrm. Closing by OK, Cancelar or accept passes through
 * done, which lets the data module finish (FinalizaMntSenha) before the dialog closes.
 */
#include "app/telas/frm_mnt_senha.h"

#include "app/aplicacao.h"
#include "app/telas/frm_mnt_ambiente.h"
#include "platform/core/dialogos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ombrexa {

TfrmMntSenha::TfrmMntSenha(QWidget *parent) : QDialog(parent), m_dm(std::make_unique<TdmSenhaFrm>())
{
    setObjectName(QStringLiteral("frmMntSenha"));
    setWindowTitle(QStringLiteral("Altera Senha"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *campos = new QFormLayout();
    // Each field masks its input, becomes a labelled form row in creation order, and is returned
    // for its member pointer.
    auto criaCampo = [this, campos](const char *nome, const QString &rotulo) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setEchoMode(QLineEdit::Password);
        campos->addRow(rotulo, e);
        return e;
    };
    edtSenhaAtual = criaCampo("edtSenhaAtual", QStringLiteral("Senha Atual"));
    edtNovaSenha = criaCampo("edtNovaSenha", QStringLiteral("Nova Senha"));
    auto *medidor = new QHBoxLayout();
    // The panels start hidden and sit side by side in one unlabelled form row.
    auto criaPainel = [this, medidor](const char *nome) {
        auto *p = new QLabel(this);
        p->setObjectName(QLatin1String(nome));
        p->setAlignment(Qt::AlignCenter);
        p->hide();
        medidor->addWidget(p);
        return p;
    };
    pnlFraca = criaPainel("pnlFraca");
    pnlMedia = criaPainel("pnlMedia");
    pnlForte = criaPainel("pnlForte");
    campos->addRow(QString(), medidor);
    // Created after the meter row, so the meter sits directly under the new password.
    edtConfirmacao = criaCampo("edtConfirmacao", QStringLiteral("Confirma Senha"));
    layout->addLayout(campos);
    CriaBotoesOkCancelar(this, layout, btnOk, btnCancelar);

    connect(edtNovaSenha, &QLineEdit::textChanged, this, &TfrmMntSenha::AtualizaMedidor);
    connect(btnOk, &QPushButton::clicked, this, &TfrmMntSenha::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmMntSenha::~TfrmMntSenha() = default;

void TfrmMntSenha::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The rules are read again at every showing, so btnOkClick sends the values of the latest one.
    PreparaSenhaResposta = m_dm->PreparaSenha();
}

void TfrmMntSenha::done(int resultado)
{
    // FinalizaMntSenha runs on accept and reject alike.
    if (m_dm)
        m_dm->FinalizaMntSenha();
    QDialog::done(resultado);
}

void TfrmMntSenha::AtualizaMedidor(const QString &senha)
{
    auto pinta = [](QLabel *p, const char *cor, const QString &texto) {
        p->setStyleSheet(QStringLiteral("background-color: %1; color: white; font-weight: bold;").arg(QLatin1String(cor)));
        p->setText(texto);
        p->show();
    };
    // All three are hidden first, so a weaker password drops the panels a stronger one had lit,
    // and an empty one shows none.
    pnlFraca->hide();
    pnlMedia->hide();
    pnlForte->hide();
    if (senha.isEmpty())
        return;
    // Strength 0 lights one red panel; 1 lights two blue ones with the text on the second; any
    // other value lights three green ones.
    switch (TdmSenhaFrm::ForcadaSenhaFrm(senha)) {
    case 0:
        pinta(pnlFraca, "red", QStringLiteral("Fraca"));
        break;
    case 1:
        pinta(pnlFraca, "blue", QString());
        pinta(pnlMedia, "blue", QStringLiteral("Media"));
        break;
    default:
        pinta(pnlFraca, "green", QString());
        pinta(pnlMedia, "green", QString());
        pinta(pnlForte, "green", QStringLiteral("Forte"));
        break;
    }
}

void TfrmMntSenha::Avisa(const QString &texto)
{
    Dialogos().Mensagem(QString(), texto, TMsgDlgType::mtWarning, mbOK, mbOK);
}

void TfrmMntSenha::btnOkClick()
{
    const QString nova = edtNovaSenha->text();
    QString recusa;
    // Only the first failing check is reported. The confirmation is compared untrimmed and the
    // current password trimmed: new " abc" with current "abc" is refused as equal.
    if (nova.trimmed().isEmpty())
        recusa = QStringLiteral("Senha não pode estar em branco.");
    else if (nova != edtConfirmacao->text())
        recusa = QStringLiteral("\"Senha\" e \"Confirma senha\" devem ser iguais.");
    else if (nova.trimmed() == edtSenhaAtual->text().trimmed())
        recusa = QStringLiteral("Nova Senha não pode ser igual Senha Atual.");
    if (!recusa.isEmpty()) {
        Avisa(recusa);
        edtNovaSenha->setFocus();
        return;
    }
    // The rule values come from the PreparaSenha answer kept at showing; both passwords go as
    // typed, untrimmed.
    TTrocaSenha pedido;
    pedido.ForcaSenha = PreparaSenhaResposta.ForcaSenha;
    pedido.NroSenhas = PreparaSenhaResposta.NroSenhas;
    pedido.UsaControleSenhas = PreparaSenhaResposta.UsaControleSenhas;
    pedido.SenhaAtual = edtSenhaAtual->text();
    pedido.SenhaNova = nova;
    const TTrocaSenhaResposta resposta = m_dm->TrocaSenha(pedido);
    // The program restarts itself with the kept password: it changes only with the stored one.
    if (resposta.Ok)
        Aplicacao()->SetsPbSenhaUsuario(nova);
    // Only an answer carrying a message goes on: it is shown, then arRetry keeps the dialog open
    // on the new password and any other action accepts it.
    if (resposta.MensagemErro.isEmpty())
        return;
    Avisa(resposta.MensagemErro);
    if (resposta.Acao == arRetry)
        edtNovaSenha->setFocus();
    else
        accept();
}

} // namespace ombrexa
