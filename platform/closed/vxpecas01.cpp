#include "platform/closed/vxpecas01.h"

#include <QMap>

namespace ombrexa {

namespace {

struct Sessao {
    bool aberta = false;
    TAplicacaoDLL aplicacao;
    TSQLConnection *conexao = nullptr;
};

QMap<int, Sessao> &Sessoes()
{
    static QMap<int, Sessao> sessoes;
    return sessoes;
}

} // namespace

void DLL_AtualizaTAplicacaoPecas01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessao &s = Sessoes()[sessao];
    s.aplicacao = aplicacao;
    s.conexao = conexao;
}

bool DLL_InicializaPecas01(const QString &versaoBD, int sessao)
{
    if (BibliotecaRecusada(QStringLiteral("VXPecas01")) || !VersaoBancoAceita(versaoBD))
        return false;
    Sessoes()[sessao].aberta = true;
    return true;
}

QString DLL_VersaoPecas01()
{
    return QStringLiteral("5.19.1.7");
}

void DLL_FinalizaPecas01(int sessao)
{
    Sessoes().remove(sessao);
}

bool SessaoPecas01Aberta(int sessao)
{
    return Sessoes().value(sessao).aberta;
}

} // namespace ombrexa
