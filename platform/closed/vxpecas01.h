#pragma once

#include "platform/closed/biblioteca_fechada.h"

namespace ombrexa {

// Stand-in for the maker's closed parts library, holding the calls of the general server twin's start-up and
// end.
void DLL_AtualizaTAplicacaoPecas01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao);
// True when the library accepts the database version (the refusal setting of "VXPecas01" makes it refuse).
bool DLL_InicializaPecas01(const QString &versaoBD, int sessao);
QString DLL_VersaoPecas01();
void DLL_FinalizaPecas01(int sessao);

bool SessaoPecas01Aberta(int sessao);

} // namespace ombrexa
