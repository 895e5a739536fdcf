#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

// One error record: the form, the message, the statement, the exception text, and the user, company and branch.
struct TRegistroErro {
    QString Form;
    QString Mens;
    QString SQL;
    QString Emesage;
    int Usuario = 0;
    int Empresa = 0;
    int Revenda = 0;
};

// The general data module's error report (its MensagemErro: a GER_LOG_ERRO row and the "Aviso de Erro" dialog at the
// settings object's date and time) for the layers below that module. The module installs it while it is the current
// one; nullptr removes it.
void InstalaMensagemErroGeral(std::function<void(const TRegistroErro &)> relato);
// Reports through the general module; without one the message and the exception text go through the dialog service.
void MensagemErroGeral(const TRegistroErro &r);

} // namespace ombrexa
