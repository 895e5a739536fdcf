#pragma once

#include "util/json/json_object.h"

#include <functional>
#include <memory>

namespace ombrexa {

// The callback through which the server twins reach the user: one JSON value in, one JSON value out.
//  - a string "tipo#$#mensagem" (mtWarning, mtError, mtInformation, mtConfirmation, mtCustom) is shown as a
//    dialog; true only for a confirmation answered Yes; a string without "#$#" is a warning;
//  - "InputBox#$#caption#$#prompt#$#default" asks for a text and answers it (the default when cancelled);
//  - an object with "PForm", "PMens", "PSQL", "PEmesage", "PUsuario", "PEmpresa", "PRevenda" is an error record:
//    it is queued for the general module's error timer (a GER_LOG_ERRO row and the "Aviso de Erro" dialog).
class TMessageCallback {
public:
    using TMetodo = std::function<IJsonObject(const IJsonObject &)>;

    explicit TMessageCallback(TMetodo metodo) : FCallBackMethod(std::move(metodo)) {}
    IJsonObject Execute(const IJsonObject &Arg) { return FCallBackMethod ? FCallBackMethod(Arg) : IJsonObject(); }
    // A text message; true when the answer is the JSON true value.
    bool Texto(const QString &texto);

    // Creates the reader and a new callback around it in cbMensagem (a second call replaces the instance).
    static void CreateCallback();

private:
    TMetodo FCallBackMethod;
};

// The general module's callback; nullptr until the connection check opened the database.
extern TMessageCallback *cbMensagem;

// The reader the general module's callback runs.
IJsonObject LeMensagemCallback(const IJsonObject &Arg);

// The text callback of the closed libraries over a message callback (nothing shown without one).
std::function<bool(const QString &)> CallbackTexto(TMessageCallback *cb);

} // namespace ombrexa
