#pragma once

#include "platform/closed/biblioteca_fechada.h"

namespace ombrexa {

// Stand-in for the maker's closed CRM library, holding what the general server module calls.
void DLL_AtualizaTAplicacaoCRM01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao);
// The user to whom a customer-rescue contact goes: the given user. Raises Exception when the session was never
// handed over.
int DLL_BuscaUsuarioResgateCRM01(int empresa, int revenda, int usuario, int sessao);

} // namespace ombrexa
