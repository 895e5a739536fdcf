#include "platform/closed/vxpecas01.h"

#include "platform/closed/sessoes_dll.h"

namespace ombrexa {

namespace {

SessoesDLL &Sessoes()
{
    static SessoesDLL sessoes(QStringLiteral("VXPecas01"));
    return sessoes;
}

} // namespace

void DLL_AtualizaTAplicacaoPecas01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessoes().Atualiza(aplicacao, conexao, sessao);
}

bool DLL_InicializaPecas01(const QString &versaoBD, int sessao)
{
    return Sessoes().Inicializa(versaoBD, sessao);
}

QString DLL_VersaoPecas01()
{
    return QStringLiteral("5.19.1.7");
}

void DLL_FinalizaPecas01(int sessao)
{
    Sessoes().Finaliza(sessao);
}

bool SessaoPecas01Aberta(int sessao)
{
    return Sessoes().Aberta(sessao);
}

} // namespace ombrexa
