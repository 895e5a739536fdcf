/*
 * Turns messages arriving through the JSON callback into dialogs and answers. LeMensagemCallback
 * sends strings to LeTexto, which reads the type keyword and the text around the "#$#" separator.
 * It passes objects to dmGeral's error register. TMessageCallback::Texto wraps a call and reads a
 * boolean back, and CreateCallback keeps the single instance and publishes it through cbMensagem.
 */
#include "data/mensagem_callback.h"

#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "platform/core/dialogos.h"

#include <QCoreApplication>

namespace ombrexa {

TMessageCallback *cbMensagem = nullptr;

namespace {

const QString kSeparador = QStringLiteral("#$#");

int Exibe(const QString &texto, TMsgDlgType tipo, TMsgDlgButtons botoes)
{
    if (TAplicacao *apl = Aplicacao())
        return apl->ExibeMensagem(texto, tipo, botoes);
    // With no application object the default button is Yes when offered, otherwise OK.
    const TMsgDlgBtn padrao = (botoes & mbYes) ? mbYes : mbOK;
    return Dialogos().Mensagem(QString(), texto, tipo, botoes, padrao);
}

IJsonObject Falso()
{
    return TJsonObject::CreateBoolean(false);
}

IJsonObject LeTexto(const QString &T)
{
    QCoreApplication::processEvents();
    const int sep = T.indexOf(kSeparador);
    if (sep < 0) {
        Exibe(T, TMsgDlgType::mtWarning, mbOK);
        return Falso();
    }
    // For "mtError#$#Falhou" the separator sits at 7, so M is "Falhou".
    const QString M = T.mid(sep + kSeparador.size());
    // Keywords are searched in the whole text, message included, in this order, and the first
    // match wins.
    if (T.contains(QLatin1String("mtInformation"))) {
        Exibe(M, TMsgDlgType::mtInformation, mbOK);
    } else if (T.contains(QLatin1String("mtError"))) {
        Exibe(M, TMsgDlgType::mtError, mbOK);
    } else if (T.contains(QLatin1String("mtConfirmation"))) {
        return TJsonObject::CreateBoolean(Exibe(M, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes);
    } else if (T.contains(QLatin1String("mtCustom"))) {
        Exibe(M, TMsgDlgType::mtCustom, mbOK);
    } else if (T.contains(QLatin1String("InputBox"))) {
        // Parts missing from a text with fewer separators come out empty.
        const QStringList partes = T.split(kSeparador);
        const QString titulo = partes.value(1);
        const QString pergunta = partes.value(2);
        // Separators beyond the fourth part belong to the default answer, which is rejoined; the
        // edited value is returned as a string.
        QString valor = partes.size() > 3 ? partes.mid(3).join(kSeparador) : QString();
        Dialogos().Entrada(titulo, pergunta, valor);
        return TJsonObject::CreateString(valor);
    } else {
        Exibe(M, TMsgDlgType::mtWarning, mbOK);
    }
    return Falso();
}

} // namespace

bool TMessageCallback::Texto(const QString &texto)
{
    const IJsonObject r = Execute(TJsonObject::CreateString(texto));
    // This is true only for a boolean true reply; an empty, string or false reply gives false.
    return r && r->IsType(stBoolean) && r->AsBoolean();
}

IJsonObject LeMensagemCallback(const IJsonObject &Arg)
{
    if (!Arg)
        return Falso();
    if (Arg->IsType(stString))
        return LeTexto(Arg->AsString());
    if (Arg->IsType(stObject)) {
        if (dmGeral)
            dmGeral->RecebeRegistroErro(Arg);
        return Falso();
    }
    return Falso();
}

void TMessageCallback::CreateCallback()
{
    // Each call replaces and frees the earlier instance.
    static std::unique_ptr<TMessageCallback> instancia;
    instancia = std::make_unique<TMessageCallback>(LeMensagemCallback);
    cbMensagem = instancia.get();
}

std::function<bool(const QString &)> CallbackTexto(TMessageCallback *cb)
{
    return [cb](const QString &texto) { return cb ? cb->Texto(texto) : false; };
}

} // namespace ombrexa
