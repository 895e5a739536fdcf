#include "platform/closed/vxgeral01.h"

#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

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

Sessao &SessaoAtualizada(int sessao)
{
    auto it = Sessoes().find(sessao);
    if (it == Sessoes().end() || !it->conexao)
        throw Exception(QStringLiteral("VXGeral01: sessão %1 sem configuração (DLL_AtualizaTAplicacaoGeral01 não "
                                       "foi chamada).").arg(sessao));
    return *it;
}

} // namespace

void DLL_AtualizaTAplicacaoGeral01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessao &s = Sessoes()[sessao];
    s.aplicacao = aplicacao;
    s.conexao = conexao;
}

bool DLL_InicializaGeral01(const QString &versaoBD, int sessao)
{
    if (BibliotecaRecusada(QStringLiteral("VXGeral01")) || !VersaoBancoAceita(versaoBD))
        return false;
    Sessoes()[sessao].aberta = true;
    return true;
}

QString DLL_VersaoGeral01()
{
    return QStringLiteral("5.19.2.14");
}

void DLL_FinalizaGeral01(int sessao)
{
    Sessoes().remove(sessao);
}

bool SessaoGeral01Aberta(int sessao)
{
    return Sessoes().value(sessao).aberta;
}

int DLL_BuscaProximoNumero(int empresa, int revenda, const QString &tabela, const QString &campo,
                           const TCallbackDLL &callback, int incremento, const QString &bancoDados,
                           const QString &versaoSQLServer, int sessao)
{
    // The library reports nothing through the callback for numbering; failures raise.
    (void)callback;
    (void)bancoDados;
    (void)versaoSQLServer;
    Sessao &s = SessaoAtualizada(sessao);
    return ProximoNumeroDLL(*s.conexao, empresa, revenda, tabela, campo, incremento);
}

int DLL_BuscaProximoNumeroTran(TSQLConnection *conexao, int empresa, int revenda, const QString &tabela,
                               const QString &campo, int incremento, const QString &bancoDados,
                               const QString &versaoSQLServer, int sessao)
{
    (void)bancoDados;
    (void)versaoSQLServer;
    Sessao &s = SessaoAtualizada(sessao);
    return ProximoNumeroDLL(conexao ? *conexao : *s.conexao, empresa, revenda, tabela, campo, incremento);
}

TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int sessao)
{
    Sessao &s = SessaoAtualizada(sessao);
    return DataHoraServidorDLL(*s.conexao, s.aplicacao, DataBanco, FusoHorario);
}

} // namespace ombrexa
