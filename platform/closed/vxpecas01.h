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

// Stock movement of a part on the connection given: field "DISPONIVEL" or "ORCADA", option "BALCAO" or "OFICINA"
// name the column QTD_<field>_<option> of PEC_ITEM_REVENDA; a quantity other than 0 is added to it; the answer is
// the column's value afterwards. -1 for an unknown part, field or option, a database error or a refused library.
// With usaTransacao and no open transaction the movement runs in one of its own; otherwise in the caller's.
double DLL_MovimentaItemCon(TSQLConnection *conexao, int empresa, int revenda, int itemEstoque, const QString &campo,
                            const QString &opcao, double quantidade, bool usaTransacao, int opcaoExtra);
// Marks (encerramento) or clears the closing of a part's stock entries from the initial movement date on the
// session's connection; false for an unknown part or a refused library.
bool DLL_LancaEncerramentoItem(int empresa, int revenda, int itemEstoque, TDateTime dataInicialMovimento, int opcao,
                               bool encerramento, int sessao);

} // namespace ombrexa
