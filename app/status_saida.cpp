#include "app/status_saida.h"

#include <csignal>
#include <iterator>

namespace ombrexa {

namespace {

// Most serious first; a status not listed ranks just below the signals.
constexpr int kOrdem[] = {
    128 + SIGTERM, 128 + SIGINT, 128 + SIGHUP,
    kSaidaFalhaBancoInicio, kSaidaFalhaBanco,
    kSaidaPastaIlegivel,
    kSaidaReinicioFalhou,
    kSaidaConfiguracao, kSaidaLoginRecusado, kSaidaAgendaInvalida, kSaidaSemTelaIncompleto, kSaidaValoresSalvos,
    kSaidaPastaInvalida, kSaidaSemRevendas, kSaidaSubpastaNaoCriada, kSaidaPeriodoInvertido, kSaidaAtualizador,
    kSaidaPastaOcupada,
    kSaidaArquivosMantidos,
    kSaidaArquivosNaoMovidos,
    0,
};

// Smaller is more serious.
int Gravidade(int status)
{
    constexpr int kParadas = 3;
    for (int i = 0; i < static_cast<int>(std::size(kOrdem)); ++i)
        if (kOrdem[i] == status)
            return i < kParadas ? i : i + 2;
    // Ended by another signal (killed, crashed), then whatever else a copy may have ended with.
    return status > 128 ? kParadas : kParadas + 1;
}

} // namespace

int StatusMaisGrave(int a, int b)
{
    return Gravidade(b) < Gravidade(a) ? b : a;
}

int StatusDaExecucao(const TDesfechoExecucao &d)
{
    int status = 0;
    if (d.sinal != 0)
        status = StatusMaisGrave(status, 128 + d.sinal);
    if (d.bancoPerdido)
        status = StatusMaisGrave(status, kSaidaFalhaBanco);
    if (d.mantidos > 0)
        status = StatusMaisGrave(status, kSaidaArquivosMantidos);
    if (d.naoMovidos > 0)
        status = StatusMaisGrave(status, kSaidaArquivosNaoMovidos);
    if (d.reinicioFalhou)
        status = StatusMaisGrave(status, kSaidaReinicioFalhou);
    return status;
}

int StatusDoTrabalho(const QList<int> &statusDasCopias)
{
    int status = 0;
    for (const int s : statusDasCopias)
        status = StatusMaisGrave(status, s);
    return status;
}

} // namespace ombrexa
