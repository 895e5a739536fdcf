// The program's statuses: what a run came to, and which of several copies' statuses stands for the job.

#include "app/status_saida.h"

#include <csignal>
#include <gtest/gtest.h>

using namespace ombrexa;

// A signal ends the run with 128 plus its number, whatever else happened. Below it, a failed
// restart outranks kept and unmoved files, a lost database outranks kept files, and kept files
// outrank unmoved ones. Counts do not matter: two kept files give the same status as one.
TEST(StatusSaida, ARunEndsWithTheMostSeriousOfWhatHappenedInIt)
{
    struct Caso {
        const char *nome;
        TDesfechoExecucao desfecho;
        int status;
    };
    const Caso casos[] = {
        {"tudo feito", {}, 0},
        {"arquivos mantidos", {.mantidos = 2}, kSaidaArquivosMantidos},
        {"arquivos não movidos", {.naoMovidos = 1}, kSaidaArquivosNaoMovidos},
        {"mantidos e não movidos", {.mantidos = 1, .naoMovidos = 3}, kSaidaArquivosMantidos},
        {"banco perdido", {.bancoPerdido = true, .mantidos = 1}, kSaidaFalhaBanco},
        {"reinício falhou", {.mantidos = 1, .naoMovidos = 1, .reinicioFalhou = true}, kSaidaReinicioFalhou},
        {"parada", {.sinal = SIGTERM, .bancoPerdido = true, .mantidos = 4}, 128 + SIGTERM},
        {"interrupção", {.sinal = SIGINT, .naoMovidos = 1}, 128 + SIGINT},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(StatusDaExecucao(c.desfecho), c.status) << c.nome;
}

// Rankings the cases fix: SIGTERM over SIGKILL, SIGINT over SIGHUP, SIGHUP and SIGKILL over any
// non-signal status, a refused login over kept files, kept over unmoved files, a database failing
// at start over an unreadable folder, and an unknown status such as 1 over that database failure.
TEST(StatusSaida, AJobEndsZeroOnlyWhenEveryCopyDidAndOtherwiseWithTheMostSeriousStatus)
{
    struct Caso {
        const char *nome;
        QList<int> copias;
        int status;
    };
    const Caso casos[] = {
        {"uma cópia", {0}, 0},
        {"todas bem", {0, 0, 0}, 0},
        {"mantidos na segunda", {0, kSaidaArquivosMantidos}, kSaidaArquivosMantidos},
        {"banco na terceira", {0, kSaidaArquivosMantidos, kSaidaFalhaBanco}, kSaidaFalhaBanco},
        {"login recusado depois de mantidos", {kSaidaArquivosMantidos, kSaidaLoginRecusado}, kSaidaLoginRecusado},
        {"não movidos e mantidos", {kSaidaArquivosNaoMovidos, kSaidaArquivosMantidos}, kSaidaArquivosMantidos},
        {"pasta ocupada", {0, kSaidaPastaOcupada}, kSaidaPastaOcupada},
        {"banco no início antes da pasta ilegível", {kSaidaPastaIlegivel, kSaidaFalhaBancoInicio},
         kSaidaFalhaBancoInicio},
        {"morta pelo sinal 9", {0, 128 + SIGKILL, kSaidaFalhaBanco}, 128 + SIGKILL},
        {"parada primeiro", {128 + SIGKILL, 128 + SIGTERM, kSaidaFalhaBanco}, 128 + SIGTERM},
        {"interrupção", {kSaidaFalhaBancoInicio, 128 + SIGINT}, 128 + SIGINT},
        {"desligamento do terminal", {kSaidaFalhaBancoInicio, 128 + SIGKILL, 128 + SIGHUP}, 128 + SIGHUP},
        {"interrupção antes do desligamento", {128 + SIGHUP, 128 + SIGINT}, 128 + SIGINT},
        {"status desconhecido", {kSaidaFalhaBancoInicio, 1}, 1},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(StatusDoTrabalho(c.copias), c.status) << c.nome;
        // Each table is run again reversed, so a case passes only if the result does not depend on
        // which copy ended first.
        QList<int> inverso(c.copias.rbegin(), c.copias.rend());
        EXPECT_EQ(StatusDoTrabalho(inverso), c.status) << c.nome << " (na ordem inversa)";
    }
}
