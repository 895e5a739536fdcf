#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace ombrexa {

// A job run with nobody at the machine is a chain of copies of the program: each copy does a batch of files and
// starts the next one. The process the scheduler started is the job: it starts the first copy, stays (holding no
// database, folder or window) until the last copy of the chain has ended, taking the copies whose parents ended as
// their reaper, passes a stop on to the copies, and ends with the job's status and a last line of its totals. The
// copies tell it how they went through a pipe each one inherits as descriptor 3; a copy that dies without a word is
// told by its exit status.

// Called first in main, before any thread exists: a start with "/AUT=S" or "/PRO=" that is no copy of a chain
// becomes the job and answers its status once the chain has ended; anything else answers -1 and goes on as the
// program (the first copy among them).
int ConduzTrabalho(int argc, char **argv);

// Starts the next copy of the program: its own child, in a session of its own, with the stops held back until it
// takes them over, holding nothing of this copy's but its standard streams and the job's pipe. A stop that reaches
// this copy afterwards goes on to it. Tests install their own.
using TLancadorPrograma =
    std::function<bool(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &ambiente)>;
TLancadorPrograma &LancadorReinicio();

// What one copy's run did with the files.
struct TTotaisCopia {
    int lidos = 0;     // to "XMLLidos"
    int ignorados = 0; // to "XMLNaoLidos" as not matching the period, the branches or any invoice
    int naoLidos = 0;  // to "XMLNaoLidos" for any other fault of the document
    int mantidos = 0;  // kept in the folder (by no fault of theirs, or a move that failed)
};

// Tells the job whether this copy shows windows: the job of a copy with a display waits for that copy alone.
void RelataTela(bool comTela);
// The totals of this copy's run, told to the job with its status when it ends.
void AnotaTotaisCopia(const TTotaisCopia &totais);
// Tells the job this copy ends with that status (once; a copy of no job tells nobody).
void RelataFimCopia(int status);

// The processing date (ISO) a copy hands on to the next one, whose login keeps it across midnight.
inline constexpr char kVariavelDataProcessamento[] = "OMBREXA_DATA_PROCESSAMENTO";

// Files earlier copies of this job kept in the folder, by device and inode (opaque keys here): a copy does not try
// them again. The files the copy's last run kept are added to them for the next copy.
QList<QByteArray> MantidosDaCadeia();
void AnotaMantidosDaCadeia(const QList<QByteArray> &entradas);

} // namespace ombrexa
