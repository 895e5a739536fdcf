/*
 * Routes the tax-code and CFOP lookups either to rules installed through
 * DefineRegrasCodTributacaoCFO or, when none is installed, to the general server module. The
 * installed rules live in one process-wide static. A replacement therefore affects every later
 * call in the process until it is replaced again. Each lookup falls back on its own, so one rule
 * can be installed while the other still goes to the module.
 */
#include "fiscal/tributacao_cfop_geral.h"

#include "data/dm_geral_server.h"
#include "platform/core/exception.h"

namespace ombrexa {

namespace {

struct TRegras {
    TRetornaCodTributacao codTributacao;
    TRetornaCFO cfo;
};

TRegras &Regras()
{
    // This is a function-local static built on first use; both functions stay empty until
    // something defines them.
    static TRegras regras;
    return regras;
}

TdmGeralServer &TwinGeral()
{
    // This is reached only when no rule is installed, so installed rules work even without the
    // module.
    if (!dmGeralServer)
        throw Exception(QStringLiteral("Módulo geral não iniciado."));
    return *dmGeralServer;
}

} // namespace

void DefineRegrasCodTributacaoCFO(TRetornaCodTributacao codTributacao, TRetornaCFO cfo)
{
    // Passing an empty function brings back the module fallback for that lookup.
    Regras().codTributacao = std::move(codTributacao);
    Regras().cfo = std::move(cfo);
}

int ChamaRetornaCodTributacao(int empresa, int revenda, const QString &tipoTransacao, int codTributacao, int cliente,
                              const QString &ncm, int indicadorPresenca)
{
    if (!Regras().codTributacao)
        return TwinGeral().RetornaCodTributacao(empresa, revenda, tipoTransacao, codTributacao, cliente, ncm,
                                                indicadorPresenca);
    return Regras().codTributacao(empresa, revenda, tipoTransacao, codTributacao, cliente, ncm, indicadorPresenca);
}

int ChamaRetornaCFO(int empresa, int revenda, const QString &uf, const QString &tipoTransacao, int cliente,
                    int tributacao, const QString &tipoItem, const QString &ufForaMunicipio, const QString &ncm,
                    int indicadorPresenca, double endClienteEmissaoNF)
{
    if (!Regras().cfo)
        return TwinGeral().RetornaCFO(empresa, revenda, uf, tipoTransacao, cliente, tributacao, tipoItem,
                                      ufForaMunicipio, ncm, indicadorPresenca, endClienteEmissaoNF);
    return Regras().cfo(empresa, revenda, uf, tipoTransacao, cliente, tributacao, tipoItem, ufForaMunicipio, ncm,
                        indicadorPresenca, endClienteEmissaoNF);
}

} // namespace ombrexa
