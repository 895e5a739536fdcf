/*
 * Passes the program name (the executable's name in upper case when none is given), the version
 * and the session id (0 without a connection module) to the installed check; with none installed,
 * nothing is checked.
 */
#include "data/verifica_versao.h"

#include "app/dm_conexao.h"
#include "platform/core/programa.h"

namespace ombrexa {

namespace {
TVerificadorVersao g_verificador;
}

void DefineVerificadorVersao(TVerificadorVersao verificador)
{
    g_verificador = std::move(verificador);
}

void VerificaVersao(const QString &pVersao, const QString &pAplicacao)
{
    const QString programa = pAplicacao.isEmpty() ? NomeExecutavel().toUpper() : pAplicacao;
    const double sessao = dmConexao ? dmConexao->RetornaIDSessaoUsuario() : 0;
    if (g_verificador)
        g_verificador(programa, pVersao, sessao);
}

} // namespace ombrexa
