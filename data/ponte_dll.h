#pragma once

#include "platform/closed/biblioteca_fechada.h"

namespace ombrexa {

class TAplicacao;

// The values of the settings object that the closed libraries read, copied for the hand-over before each call.
TAplicacaoDLL DadosAplicacaoDLL(const TAplicacao *apl);
// The calling thread's server session as the closed libraries know it: no session server runs in this
// program, so it is always the null session 0.
int SessaoAtualDLL();

// A closed library refused the database version at a client module's start-up: shows the error ("Versão da DLL "
// + file + " " + the library's version + " incompatível com banco versão " + the database version) and answers it.
QString AvisaVersaoDLLRecusada(const QString &arquivoDll, const QString &versaoDll, const TAplicacao *apl);

// Date-times as text in the process-wide format ("dd/mm/yyyy", then " HH:mm:ss" unless the time is midnight),
// the way the client modules hand dates to their twins and read them back. Unreadable text raises
// EConvertError.
QString TextoDataHora(TDateTime valor);
TDateTime DataHoraDeTexto(const QString &texto);

} // namespace ombrexa
