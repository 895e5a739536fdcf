#include "fiscal/envio_sms_dll.h"

#include "platform/core/exception.h"

namespace ombrexa {

namespace {

TEnvioSMSDLL &Envio()
{
    static TEnvioSMSDLL envio;
    return envio;
}

} // namespace

void DefineEnvioSMSDLL(TEnvioSMSDLL envio)
{
    Envio() = std::move(envio);
}

QString ChamaEnvioSMSDLL(int empresa, int revenda, int contato, const QString &provedor, TMessageCallback *callback,
                         int sessao)
{
    if (!Envio())
        throw Exception(QStringLiteral("A biblioteca de envio de SMS não está disponível."));
    return Envio()(empresa, revenda, contato, provedor, callback, sessao);
}

} // namespace ombrexa
