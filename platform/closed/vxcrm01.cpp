/*
 * Keeps one session registry named VXCRM01, which the hand-over fills; the rescue-user lookup
 * checks that registry and answers the user it was given.
 */
#include "platform/closed/vxcrm01.h"

#include "platform/closed/sessoes_dll.h"
#include "platform/core/exception.h"

namespace ombrexa {

namespace {

SessoesDLL &Sessoes()
{
    static SessoesDLL sessoes(QStringLiteral("VXCRM01"));
    return sessoes;
}

} // namespace

void DLL_AtualizaTAplicacaoCRM01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessoes().Atualiza(aplicacao, conexao, sessao);
}

int DLL_BuscaUsuarioResgateCRM01(int /*empresa*/, int /*revenda*/, int usuario, int sessao)
{
    // Company and branch are ignored; only a handed-over session matters here.
    if (!Sessoes().Sessao(sessao).atualizada)
        throw Exception(QStringLiteral("VXCRM01: sessão %1 sem dados da aplicação.").arg(sessao));
    return usuario;
}

} // namespace ombrexa
