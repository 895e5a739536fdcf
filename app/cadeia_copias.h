#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/atualiza_xprod.h"

namespace ombrexa {

// A job run with nobody at the machine is a chain of copies of the program: each copy does a batch of files and
// starts the next one. The process the scheduler started is the job: it starts the first copy, stays (holding no
// database, folder or window) until the last copy of the chain has ended, taking the copies whose parents ended as
// their reaper, passes a stop on to the copies, and ends with the job's status and a last line of its totals. The
// copies tell it how they went through a pipe each one inherits as descriptor 3 and hand the later copies what they
// need through a file of the job's each one inherits as descriptor 4; a copy that dies without a word is told by its
// exit status. A start takes those descriptors for the job's only when they are the ones its variable names.

// Called first in main, before any thread exists: a start with "/AUT=S" or "/PRO=" that is no copy of a chain
// becomes the job and answers its status once the chain has ended; anything else answers -1 and goes on as the
// program (the first copy among them).
int ConduzTrabalho(int argc, char **argv);

// Starts the next copy of the program: its own child, in a session of its own, with the stops held back until it
// takes them over, holding nothing of this copy's but its standard streams (standard output closed when this copy's
// was) and the job's pipe and file. A stop that reaches this copy afterwards goes on to it. Tests install their own.
using TLancadorPrograma =
    std::function<bool(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &ambiente)>;
TLancadorPrograma &LancadorReinicio();

// Tells the job whether this copy shows windows: the job of a copy with a display waits for that copy alone.
void RelataTela(bool comTela);
// The folder this copy's run works on, told as soon as the run has it (also a run refused before its first file): once
// the last copy has ended, the job counts the XML files left in it.
void RelataPastaDaExecucao(const QString &pasta);
// Tells the job each file as it settles (TAtualizaXProd::Assentado), so a copy killed afterwards has lost nothing of
// the job's totals.
void RelataArquivoAssentado(TAtualizaXProd::TDestino destino, bool ignorado);
// Tells the job this copy ends with that status (once: the first word stands, whatever ends the process afterwards; a
// copy of no job tells nobody).
void RelataFimCopia(int status);

// Values a copy hands on to the next one in the next one's environment. Like the job's own variable, each copy takes
// them out of its environment first thing, so none reaches what a copy starts; one given to a start that is no copy
// of the job whose variable it carries is dropped.
// The processing date (ISO), which the next copy's login keeps across midnight.
inline constexpr char kVariavelDataProcessamento[] = "OMBREXA_DATA_PROCESSAMENTO";
// The log the copy before saved, which the next copy's log names.
inline constexpr char kVariavelLogAnterior[] = "OMBREXA_LOG_ANTERIOR";
// What the copy before handed on under that name (empty when nothing).
QString ValorDaCadeia(const char *variavel);

// Files earlier copies of this job kept in the folder (TAtualizaXProd::ChaveEntrada): a copy does not try them again.
// The files this copy's run kept are added for the copies after it. The list lives in a file the job owns, which
// every copy has open, so its length is bounded by nothing but the folder.
QList<QByteArray> MantidosDaCadeia();
void AnotaMantidosDaCadeia(const QList<QByteArray> &entradas);
// An earlier copy of this job had rows written (TFiltroAtualizacao::jaGravou); a copy that wrote tells the later ones.
bool GravouNaCadeia();
void AnotaGravouNaCadeia(bool gravou);

} // namespace ombrexa
