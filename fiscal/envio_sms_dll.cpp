#include "fiscal/envio_sms_dll.h"

#include "platform/core/exception.h"

namespace ombrexa {

namespace {

TEnvioSMSBiblioteca &Envio()
{
    static TEnvioSMSBiblioteca envio;
    return envio;
}

} // namespace

void DefineEnvioSMSDLL(TEnvioSMSBiblioteca envio)
{
    Envio() = std::move(envio);
}

QString ChamaEnvioSMSDLL(int empresa, int revenda, int contato, const QString &provedor, TMessageCallback *callback,
                         int sessao)
{
    if (Envio())
        return Envio()(empresa, revenda, contato, provedor, callback, sessao);
    // The call carries no text and no number of its own, so nothing here can reach a provider; saying the message
    // went out would hide from the user that the contact never got it.
    throw Exception(QStringLiteral("Nenhum SMS foi enviado ao contato %1: o envio de SMS pela biblioteca de funções "
                                   "gerais não está disponível neste programa.")
                        .arg(contato));
}

} // namespace ombrexa
