#pragma once

#include "platform/closed/biblioteca_fechada.h"

namespace ombrexa {

// Stand-in for the maker's closed general-functions library, holding the calls of the business server twin's
// start-up and end and the program version check of the login.
void DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao);
// True when the library accepts the database version (the refusal setting of "VXFuncoesGerais01" makes it
// refuse).
bool DLL_InicializaFuncoesGerais01(const QString &versaoBD, int sessao);
QString DLL_VersaoFuncoesGerais01();
void DLL_FinalizaFuncoesGerais01(int sessao);
// Checks the running program's name and build stamp ("dd/mm/yyyy - hh:nn"). Raises Exception when the session
// was never opened or handed over, when the stamp is not of that form, or when the refusal setting
// "VerificaVersao" is on (OMBREXA_BIBLIOTECAS_RECUSADAS may name it too).
void DLL_VerificaVersao(const QString &programa, const QString &versao, int sessao);

bool SessaoFuncoesGerais01Aberta(int sessao);

} // namespace ombrexa
