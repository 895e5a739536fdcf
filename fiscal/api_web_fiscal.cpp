/*
 * Picks the settings object the fiscal web clients read, preferring the connection module's one.
 * From it, derives the API base address and whether requests authenticate; both fall back when no
 * settings object exists.
 */
#include "fiscal/api_web_fiscal.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"

namespace ombrexa {

TAplicacao *AplicacaoAtual()
{
    return dmConexao && dmConexao->Aplicacao() ? dmConexao->Aplicacao() : Aplicacao();
}

QString BaseApiVorn()
{
    const TAplicacao *apl = AplicacaoAtual();
    if (!apl)
        return QString();
    return apl->URL_API_VORN().isEmpty() ? apl->APIVornDMS() : apl->URL_API_VORN();
}

bool AutenticaApiVorn()
{
    const TAplicacao *apl = AplicacaoAtual();
    return !apl || apl->URL_API_VORN().isEmpty() || apl->AutenticaVornDMS();
}

} // namespace ombrexa
