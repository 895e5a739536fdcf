/*
 * Turns a tagged callback text into a dialog through the dialog service and returns the user's
 * answer as JSON. It also keeps one shared callback instance for the unit. DialogoDoCallback reads
 * the tag from the whole text and the message from after the first separator. CreateCallback and
 * CallbackUtils replace and read that instance under one mutex.
 */
#include "util/callback_utils.h"

#include "platform/core/dialogos.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace ombrexa::TAVUtils {

namespace {

const QString kSeparador = QStringLiteral("#$#");

QMutex g_mutex;
std::shared_ptr<TMessageCallback> g_callback;

IJsonObject Falso()
{
    return TJsonObject::CreateBoolean(false);
}

} // namespace

IJsonObject DialogoDoCallback(const IJsonObject &Arg)
{
    // Pending events are handled before the dialog; this is skipped when no application object
    // exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    const QString t = Arg ? Arg->AsString() : QString();
    IDialogos &d = Dialogos();
    const qsizetype sep = t.indexOf(kSeparador);
    if (sep < 0) {
        d.Mensagem(QString(), t, TMsgDlgType::mtWarning, mbOK, mbOK);
        return Falso();
    }
    const QString m = t.mid(sep + kSeparador.size());
    // Tags are tested in this order against the whole text; "mtConfirmationDLL" also passes the
    // "mtConfirmation" test and is told apart inside it.
    if (t.contains(QLatin1String("mtInformation"))) {
        d.Mensagem(QString(), m, TMsgDlgType::mtInformation, mbOK, mbOK);
        return Falso();
    }
    if (t.contains(QLatin1String("mtError"))) {
        d.Mensagem(QString(), m, TMsgDlgType::mtError, mbOK, mbOK);
        return Falso();
    }
    if (t.contains(QLatin1String("mtConfirmation"))) {
        const bool sim = d.Mensagem(QString(), m, TMsgDlgType::mtConfirmation, mbYesNo, mbYes) == mrYes;
        if (t.contains(QLatin1String("mtConfirmationDLL")))
            return TJsonObject::CreateString(sim ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        return TJsonObject::CreateBoolean(sim);
    }
    if (t.contains(QLatin1String("mtCustom"))) {
        d.Mensagem(QString(), m, TMsgDlgType::mtCustom, mbOK, mbOK);
        return Falso();
    }
    if (t.contains(QLatin1String("InputBox"))) {
        // "InputBox#$#Título#$#Valor#$#10" gives caption "Título", prompt "Valor" and default
        // "10"; a missing part becomes an empty text.
        const QStringList partes = m.split(kSeparador);
        QString valor = partes.value(2);
        // The answer is valor as it stands after Entrada returns.
        d.Entrada(partes.value(0), partes.value(1), valor);
        return TJsonObject::CreateString(valor);
    }
    d.Mensagem(QString(), m, TMsgDlgType::mtWarning, mbOK, mbOK);
    return Falso();
}

void CreateCallback()
{
    // Built outside the lock; the previous instance is released only when its last holder lets go
    // of it.
    auto novo = std::make_shared<TMessageCallback>(&DialogoDoCallback);
    QMutexLocker trava(&g_mutex);
    g_callback = std::move(novo);
}

std::shared_ptr<TMessageCallback> CallbackUtils()
{
    QMutexLocker trava(&g_mutex);
    return g_callback;
}

TMessageCallback *CallbackUtilsCriado()
{
    // The pointer returned below stays valid only until a later CreateCallback replaces the unit's
    // instance.
    if (!CallbackUtils())
        CreateCallback();
    return CallbackUtils().get();
}

} // namespace ombrexa::TAVUtils
