#pragma once

#include <QList>
#include <QString>

namespace ombrexa {

// The program's exit statuses (the README's table). 0: all the work was done. A stop signal ends it with 128 + its
// number.
enum TCodigoSaida : int {
    kSaidaConfiguracao = 2,        // "kestor.ini", "conexao.dat"
    kSaidaFalhaBancoInicio = 3,    // the database failed at the start-up or during the login ("[Erro 2004]")
    kSaidaLoginRecusado = 4,       // the login was refused
    kSaidaPastaInvalida = 5,       // "Informe um diretório de entrada válido."
    kSaidaSemRevendas = 6,         // "Informe as revendas."
    kSaidaSubpastaNaoCriada = 7,   // "Não conseguiu criar " + folder
    kSaidaPastaOcupada = 8,        // another run holds the folder
    kSaidaFalhaBanco = 9,          // the database failed: files stayed in the folder for the next run
    kSaidaArquivosNaoMovidos = 10, // files could not be moved out of the folder
    kSaidaReinicioFalhou = 11,     // the batch was full but the next copy could not be started
    kSaidaAgendaInvalida = 12,     // a scheduled run ("/MEN" with "/PRO") whose row, screen, panel or button is missing
    // A start without a display that nobody could finish: no login to run unattended, or neither "/AUT=S" nor a
    // scheduled run to end the program; also an unattended start given a company without a branch or the other way
    // round.
    kSaidaSemTelaIncompleto = 13,
    kSaidaPeriodoInvertido = 14,   // a date of the period is missing, or the start lies after the end: nothing was touched
    kSaidaPastaIlegivel = 15,      // the folder cannot be opened, entered or listed (permissions, a failing disk)
    kSaidaArquivosMantidos = 16,   // files kept in the folder by no fault of theirs (unreadable, invoice in use)
    kSaidaValoresSalvos = 17,      // the saved folder, period and branches cannot be used: no file was touched
    kSaidaAtualizador = 18,        // the start handed over to the updater: nothing was done
    // The task window or the main window was closed during a run (or before an automatic run began, or while an
    // automatic logon waited): the person at the display broke it off, as SIGINT does, and no next copy goes on.
    kSaidaFechamento = 130,
};

// What a run of the update task (one copy's batch) came to, as far as its status goes.
struct TDesfechoExecucao {
    int sinal = 0;              // the stop signal received, or 0
    bool bancoPerdido = false;  // the database failed during the run
    int mantidos = 0;           // files kept in the folder by no fault of theirs
    int naoMovidos = 0;         // files handled whose move failed (still in the folder or gone by other hands)
    bool reinicioFalhou = false; // the batch was full and the next copy could not be started
};

// The status of a run: the most serious of what happened in it (see StatusMaisGrave), 0 when it did all its work.
int StatusDaExecucao(const TDesfechoExecucao &desfecho);

// Of two statuses, the more serious, in the order the README gives: a stop (143, 130, 129), a copy ended by any other
// signal, the database (3, 9), a folder that cannot be read (15), a hand-over that failed (11), the start-up's and the
// values' refusals (2, 4, 12, 13, 17, 5, 6, 7, 14, 18), a folder another run holds (8), files kept (16), files not
// moved (10), and 0 last. A status the table does not know ranks just below the signals.
int StatusMaisGrave(int a, int b);

// The status of a job made of several copies: 0 only when each copy ended 0, otherwise the most serious of them.
int StatusDoTrabalho(const QList<int> &statusDasCopias);

} // namespace ombrexa
