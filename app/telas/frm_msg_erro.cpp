/*
 * Builds the fixed-size error dialog and installs it as the general data module's error display.
 * GravaLogErro has dmGeral write the log row, then fills the form label, the date label and the
 * message memo, adding whatever text the write returned. InstalaFormularioMsgErro sets
 * TdmGeral::FormularioErro to a function that builds one dialog per error record, fills it through
 * GravaLogErro, and either runs it modally or, when SemTela() is true, sends the same texts
 * through the dialog service.
 */
#include "app/telas/frm_msg_erro.h"

#include "data/dm_geral.h"
#include "data/ponte_dll.h"
#include "platform/core/dialogos.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ombrexa {

TfrmMsgErro::TfrmMsgErro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMsgErro"));
    setWindowTitle(QStringLiteral("Aviso de Erro"));
    // A customized frame with only the title hint gets a title bar without close, minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *icone = new QLabel(this);
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    auto *rotuloForm = new QLabel(QStringLiteral("Form:"), this);
    labFormulario = new QLabel(this);
    labFormulario->setObjectName(QStringLiteral("labFormulario"));
    auto *rotuloData = new QLabel(QStringLiteral("Data:"), this);
    labDataErro = new QLabel(this);
    labDataErro->setObjectName(QStringLiteral("labDataErro"));
    memoLog = new QPlainTextEdit(this);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    auto *painel = new QLabel(QStringLiteral("Consultar Configuração/Log de erros para maiores detalhes"), this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *cabecalho = new QHBoxLayout;
    cabecalho->addWidget(icone);
    auto *textos = new QVBoxLayout;
    auto *linhaForm = new QHBoxLayout;
    linhaForm->addWidget(rotuloForm);
    linhaForm->addWidget(labFormulario, 1);
    auto *linhaData = new QHBoxLayout;
    linhaData->addWidget(rotuloData);
    linhaData->addWidget(labDataErro, 1);
    textos->addLayout(linhaForm);
    textos->addLayout(linhaData);
    cabecalho->addLayout(textos, 1);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(painel, 1);
    rodape->addWidget(ok);
    auto *geral = new QVBoxLayout(this);
    geral->addLayout(cabecalho);
    geral->addWidget(memoLog, 1);
    geral->addLayout(rodape);
    // Fixing the size right after the resize locks the dialog at 480 by 300.
    resize(480, 300);
    setFixedSize(size());
}

void TfrmMsgErro::GravaLogErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                               const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda, TDateTime PDataHora)
{
    // Without dmGeral nothing is written and the notice stays empty; the labels and memo are
    // filled anyway.
    const QString aviso =
        dmGeral ? dmGeral->GravaLinhaLogErro(PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda, PDataHora)
                : QString();
    labFormulario->setText(PForm);
    labDataErro->setText(TextoDataHora(PDataHora));
    // The memo holds the message joined with the write's answer, which is empty when the row was
    // stored.
    memoLog->setPlainText(TextoComAviso(PMens, aviso));
}

void InstalaFormularioMsgErro()
{
    TdmGeral::FormularioErro = [](TdmGeral &, const TRegistroErro &r, TDateTime quando) {
        // A stack object with no parent: it is destroyed when the function returns, on both paths.
        TfrmMsgErro frmMsgErro;
        frmMsgErro.GravaLogErro(r.Form, r.Mens, r.SQL, r.Emesage, r.Usuario, r.Empresa, r.Revenda, quando);
        // The date and message are read back from the filled dialog, so both paths show the same
        // texts.
        if (SemTela()) {
            Dialogos().Mensagem(QStringLiteral("Aviso de Erro"),
                                QStringLiteral("Form: %1\nData: %2\n%3")
                                    .arg(r.Form, frmMsgErro.labDataErro->text(), frmMsgErro.memoLog->toPlainText()),
                                TMsgDlgType::mtError, mbOK, mbOK);
            return;
        }
        frmMsgErro.exec();
    };
}

} // namespace ombrexa
