/*
 * Keeps one process-wide error reporter in a function-local static, which exists on first use.
 * MensagemErroGeral prefers that reporter and otherwise falls back to the dialog service.
 */
#include "app/mensagem_erro_geral.h"

#include "platform/core/dialogos.h"

namespace ombrexa {

namespace {

std::function<void(const TRegistroErro &)> &Relato()
{
    static std::function<void(const TRegistroErro &)> relato;
    return relato;
}

} // namespace

void InstalaMensagemErroGeral(std::function<void(const TRegistroErro &)> relato)
{
    Relato() = std::move(relato);
}

void MensagemErroGeral(const TRegistroErro &r)
{
    if (Relato()) {
        Relato()(r);
        return;
    }
    Dialogos().Mensagem(QString(), r.Mens + QLatin1Char('\n') + r.Emesage, TMsgDlgType::mtError, mbOK, mbOK);
}

} // namespace ombrexa
