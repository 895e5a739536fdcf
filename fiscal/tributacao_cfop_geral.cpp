#include "fiscal/tributacao_cfop_geral.h"

#include "platform/core/exception.h"

namespace ombrexa {

namespace {

struct TRegras {
    TRetornaCodTributacao codTributacao;
    TRetornaCFO cfo;
};

TRegras &Regras()
{
    static TRegras regras;
    return regras;
}

[[noreturn]] void NaoInstaladas()
{
    throw Exception(QStringLiteral("Regras de código de tributação e CFOP não instaladas."));
}

} // namespace

void DefineRegrasCodTributacaoCFO(TRetornaCodTributacao codTributacao, TRetornaCFO cfo)
{
    Regras().codTributacao = std::move(codTributacao);
    Regras().cfo = std::move(cfo);
}

int ChamaRetornaCodTributacao(int empresa, int revenda, const QString &tipoTransacao, int codTributacao, int cliente,
                              const QString &ncm, int indicadorPresenca)
{
    if (!Regras().codTributacao)
        NaoInstaladas();
    return Regras().codTributacao(empresa, revenda, tipoTransacao, codTributacao, cliente, ncm, indicadorPresenca);
}

int ChamaRetornaCFO(int empresa, int revenda, const QString &uf, const QString &tipoTransacao, int cliente,
                    int tributacao, const QString &tipoItem, const QString &ufForaMunicipio, const QString &ncm,
                    int indicadorPresenca, double endClienteEmissaoNF)
{
    if (!Regras().cfo)
        NaoInstaladas();
    return Regras().cfo(empresa, revenda, uf, tipoTransacao, cliente, tributacao, tipoItem, ufForaMunicipio, ncm,
                        indicadorPresenca, endClienteEmissaoNF);
}

} // namespace ombrexa
