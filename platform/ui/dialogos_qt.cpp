/*
 * Implements the dialog interface with modal Qt dialogs parented to the active window. Mensagem
 * builds a message box from the button flags, in a fixed table order. Each button carries the
 * result it maps to, and the clicked button's result is returned. Entrada and Pasta write to their
 * output argument only when the user confirms.
 */
#include "platform/ui/dialogos_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ombrexa {

namespace {

struct Botao {
    TMsgDlgBtn botao;
    const char *texto;
    QMessageBox::ButtonRole papel;
};

// The order of this table sets the order in which buttons are added to the box.
const Botao kBotoes[] = {
    {mbYes, "&Sim", QMessageBox::YesRole},        {mbNo, "&Não", QMessageBox::NoRole},
    {mbOK, "OK", QMessageBox::AcceptRole},         {mbCancel, "&Cancelar", QMessageBox::RejectRole},
    {mbAbort, "&Abortar", QMessageBox::RejectRole}, {mbRetry, "&Repetir", QMessageBox::AcceptRole},
    {mbIgnore, "&Ignorar", QMessageBox::AcceptRole}, {mbAll, "&Todos", QMessageBox::YesRole},
    {mbNoToAll, "Nã&o para Todos", QMessageBox::NoRole}, {mbYesToAll, "Sim para &Todos", QMessageBox::YesRole},
    {mbHelp, "A&juda", QMessageBox::HelpRole},     {mbClose, "&Fechar", QMessageBox::RejectRole},
};

QMessageBox::Icon Icone(TMsgDlgType tipo)
{
    switch (tipo) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int DialogosQt::Mensagem(const QString &titulo, const QString &texto, TMsgDlgType tipo, TMsgDlgButtons botoes,
                         TMsgDlgBtn padrao)
{
    // An empty title is replaced by one derived from the message type.
    QMessageBox caixa(Icone(tipo), titulo.isEmpty() ? TituloDoTipo(tipo) : titulo, texto, QMessageBox::NoButton,
                      QApplication::activeWindow());
    // An empty button set shows a lone OK.
    if (botoes == 0)
        botoes = mbOK;
    QAbstractButton *escape = nullptr;
    for (const Botao &b : kBotoes) {
        if (!(botoes & b.botao))
            continue;
        QPushButton *botao = caixa.addButton(QString::fromUtf8(b.texto), b.papel);
        botao->setProperty("resultado", static_cast<int>(ResultadoDoBotao(b.botao)));
        if (b.botao == padrao)
            caixa.setDefaultButton(botao);
        // Cancel always becomes the Escape button. Failing that, the first of No, OK or Close in
        // table order does; for mbYes|mbNo, that is No.
        if (b.botao == mbCancel || (!escape && (b.botao == mbNo || b.botao == mbOK || b.botao == mbClose)))
            escape = botao;
    }
    if (escape)
        caixa.setEscapeButton(escape);
    caixa.exec();
    QAbstractButton *clicado = caixa.clickedButton();
    // If the box closes with no button clicked, the result is mrCancel.
    return clicado ? clicado->property("resultado").toInt() : static_cast<int>(mrCancel);
}

bool DialogosQt::Entrada(const QString &titulo, const QString &pergunta, QString &valor)
{
    bool ok = false;
    const QString texto =
        QInputDialog::getText(QApplication::activeWindow(), titulo, pergunta, QLineEdit::Normal, valor, &ok);
    // On cancel, valor keeps the text it was given.
    if (ok)
        valor = texto;
    return ok;
}

bool DialogosQt::Pasta(const QString &titulo, const QString &inicial, QString &pasta)
{
    const QString escolhida = QFileDialog::getExistingDirectory(QApplication::activeWindow(), titulo, inicial);
    // A cancelled picker returns an empty path, so pasta stays unchanged and the call returns
    // false.
    if (escolhida.isEmpty())
        return false;
    pasta = escolhida;
    return true;
}

} // namespace ombrexa
