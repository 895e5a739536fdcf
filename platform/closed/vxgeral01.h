#pragma once

#include "platform/closed/biblioteca_fechada.h"

namespace ombrexa {

// Stand-in for the maker's closed general business library, holding the calls the general server twin makes:
// the start-up handshake, next numbers and the server's date and time. One session per session reference; every
// call but the version query must follow the hand-over of its thread's session.

// Hands the library the settings, the connection and the session; must precede every other call.
void DLL_AtualizaTAplicacaoGeral01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao);
// True when the library accepts the database version (the refusal setting of "VXGeral01" makes it refuse).
bool DLL_InicializaGeral01(const QString &versaoBD, int sessao);
QString DLL_VersaoGeral01();
void DLL_FinalizaGeral01(int sessao);
// The next number of a numbering column on the session's connection (or the given one), advanced by the
// increment. Database errors raise EDatabaseError.
int DLL_BuscaProximoNumero(int empresa, int revenda, const QString &tabela, const QString &campo,
                           const TCallbackDLL &callback, int incremento, const QString &bancoDados,
                           const QString &versaoSQLServer, int sessao);
int DLL_BuscaProximoNumeroTran(TSQLConnection *conexao, int empresa, int revenda, const QString &tabela,
                               const QString &campo, int incremento, const QString &bancoDados,
                               const QString &versaoSQLServer, int sessao);
TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int sessao);

// Whether a session of the library is open (for tests of start-up and end).
bool SessaoGeral01Aberta(int sessao);

} // namespace ombrexa
