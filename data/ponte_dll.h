#pragma once

#include "platform/closed/biblioteca_fechada.h"

namespace ombrexa {

class TAplicacao;

// The values of the settings object that the closed libraries read, copied for the hand-over before each call.
TAplicacaoDLL DadosAplicacaoDLL(const TAplicacao *apl);
// The calling thread's server session as the closed libraries know it: no session server runs in this
// program, so it is always the null session 0.
int SessaoAtualDLL();

// Date-times as text in the process-wide format ("dd/mm/yyyy", then " HH:mm:ss" unless the time is midnight),
// the way the client modules hand dates to their twins and read them back. Unreadable text raises
// EConvertError.
QString TextoDataHora(TDateTime valor);
TDateTime DataHoraDeTexto(const QString &texto);

} // namespace ombrexa
