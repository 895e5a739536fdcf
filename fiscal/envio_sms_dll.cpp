#include "fiscal/envio_sms_dll.h"

#include "data/mensagem_callback.h"
#include "platform/closed/vxfuncoesgerais01.h"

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
    // The library reports through a plain text callback; the module's callback shows it.
    const TCallbackDLL texto = [callback](const QString &mensagem) { return callback && callback->Texto(mensagem); };
    return DLL_EnviaSMS(empresa, revenda, contato, provedor, texto, sessao);
}

} // namespace ombrexa
