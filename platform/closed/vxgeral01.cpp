#include "platform/closed/vxgeral01.h"

#include "platform/closed/sessoes_dll.h"

#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

namespace ombrexa {

namespace {

SessoesDLL &Sessoes()
{
    static SessoesDLL sessoes(QStringLiteral("VXGeral01"));
    return sessoes;
}

SessaoDLL &SessaoAtualizada(int sessao)
{
    SessaoDLL *s = Sessoes().ComConexao(sessao);
    if (!s)
        throw Exception(QStringLiteral("VXGeral01: sessão %1 sem configuração (DLL_AtualizaTAplicacaoGeral01 não "
                                       "foi chamada).").arg(sessao));
    return *s;
}

} // namespace

void DLL_AtualizaTAplicacaoGeral01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessoes().Atualiza(aplicacao, conexao, sessao);
}

bool DLL_InicializaGeral01(const QString &versaoBD, int sessao)
{
    return Sessoes().Inicializa(versaoBD, sessao);
}

QString DLL_VersaoGeral01()
{
    return QStringLiteral("5.19.2.14");
}

void DLL_FinalizaGeral01(int sessao)
{
    Sessoes().Finaliza(sessao);
}

bool SessaoGeral01Aberta(int sessao)
{
    return Sessoes().Aberta(sessao);
}

int DLL_BuscaProximoNumero(int empresa, int revenda, const QString &tabela, const QString &campo,
                           const TCallbackDLL &callback, int incremento, const QString &bancoDados,
                           const QString &versaoSQLServer, int sessao)
{
    // The library reports nothing through the callback for numbering; failures raise.
    (void)callback;
    (void)bancoDados;
    (void)versaoSQLServer;
    SessaoDLL &s = SessaoAtualizada(sessao);
    return ProximoNumeroDLL(*s.conexao, empresa, revenda, tabela, campo, incremento);
}

int DLL_BuscaProximoNumeroTran(TSQLConnection *conexao, int empresa, int revenda, const QString &tabela,
                               const QString &campo, int incremento, const QString &bancoDados,
                               const QString &versaoSQLServer, int sessao)
{
    (void)bancoDados;
    (void)versaoSQLServer;
    SessaoDLL &s = SessaoAtualizada(sessao);
    return ProximoNumeroDLL(conexao ? *conexao : *s.conexao, empresa, revenda, tabela, campo, incremento);
}

TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int sessao)
{
    SessaoDLL &s = SessaoAtualizada(sessao);
    return DataHoraServidorDLL(*s.conexao, s.aplicacao, DataBanco, FusoHorario);
}

} // namespace ombrexa
