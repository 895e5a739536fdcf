/*
 * Keeps the VXGeral01 session registry and serves, through it, the general services that need a
 * handed-over session: next numbers, the server's date and time, user messages and after-sales
 * contacts. Every service goes through SessaoAtualizada, which raises unless
 * DLL_AtualizaTAplicacaoGeral01 left the session with a connection. Writes run on that shared
 * connection, which is opened on demand. The after-sales contact joins a transaction already open
 * on it, or else opens and closes its own.
 */
#include "platform/closed/vxgeral01.h"

#include "platform/closed/sessoes_dll.h"

#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ombrexa {

// Lives outside the unnamed namespace, so code beyond this file can reach the registry under this
// name; it is built on first use.
SessoesDLL &SessoesGeral01()
{
    static SessoesDLL sessoes(QStringLiteral("VXGeral01"));
    return sessoes;
}

namespace {

SessoesDLL &Sessoes()
{
    return SessoesGeral01();
}

// The single gate for the services: it answers the session only when ComConexao finds it with a
// connection, and otherwise raises, naming the missing hand-over.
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
    // Numbering runs on the session's connection; the database name and server version passed in
    // take no part in it.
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
    // A given connection, such as one inside the caller's transaction, does the numbering; a null
    // one falls back to the session's connection.
    return ProximoNumeroDLL(conexao ? *conexao : *s.conexao, empresa, revenda, tabela, campo, incremento);
}

TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int sessao)
{
    SessaoDLL &s = SessaoAtualizada(sessao);
    // Both flags go to DataHoraServidorDLL unchanged, together with the session's application
    // settings.
    return DataHoraServidorDLL(*s.conexao, s.aplicacao, DataBanco, FusoHorario);
}

void DLL_GravaMensagem(int usuarioOrigem, int usuarioDestino, const QString &assunto, const QString &mensagem,
                       int sessao)
{
    SessaoDLL &s = SessaoAtualizada(sessao);
    TSQLConnection &conexao = *s.conexao;
    if (!conexao.Connected())
        conexao.Open();
    // The first stamp comes from DataHoraServidorDLL with DataBanco on and FusoHorario off.
    QDateTime momento = FromDateTime(DataHoraServidorDLL(conexao, s.aplicacao, true, false));
    QSqlQuery q(conexao.Banco());
    // Prepared once; the five values are bound again on each try in placeholder order, and
    // SITUACAO is always 'N'.
    q.prepare(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, "
                             "MENSAGEM, SITUACAO) values (?, ?, ?, ?, ?, 'N')"));
    constexpr int kTentativas = 1000;
    // Up to 1000 tries, each clash moving the stamp 1 ms later: a clash at 10:00:00.000 retries at
    // 10:00:00.001, so the last try is 999 ms after the first stamp.
    for (int tentativa = 1;; ++tentativa) {
        q.addBindValue(momento);
        q.addBindValue(usuarioOrigem);
        q.addBindValue(usuarioDestino);
        q.addBindValue(assunto);
        q.addBindValue(mensagem);
        if (q.exec())
            return;
        // Only the key of the row (date-time and the two users) can clash; anything else is an error.
        const QString erro = q.lastError().text();
        // Only errors whose text mentions PRIMARY are retried; any other error, or a clash on the
        // last try, raises EDatabaseError with the driver's text.
        if (tentativa >= kTentativas || !erro.contains(QLatin1String("PRIMARY"), Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("Não foi possível gravar a mensagem: ") + erro);
        momento = momento.addMSecs(1);
    }
}

int DLL_GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString &Tipo,
                             const QString &Banco, const QString & /*TipoServicoOS*/,
                             const QString & /*TipoVeiculo*/, const QString &pChassi, int sessao)
{
    (void)Banco;
    SessaoDLL &s = SessaoAtualizada(sessao);
    // The session is checked before the refusal, so a session never handed over raises its own
    // error first.
    if (BibliotecaRecusada(QStringLiteral("VXGeral01")))
        throw Exception(QStringLiteral("VXGeral01: biblioteca recusada; contato de pós-venda não gravado."));
    TSQLConnection &conexao = *s.conexao;
    if (!conexao.Connected())
        conexao.Open();
    // A transaction is opened and ended here only when none is running; inside the caller's
    // transaction, commit and rollback stay with the caller.
    const bool propria = !conexao.InTransaction();
    if (propria)
        conexao.StartTransaction();
    try {
        QSqlQuery q(conexao.Banco());
        ExecutaComandoDLL(q, QStringLiteral("select CONTATO from CAC_CONTATO where EMPRESA = ? and REVENDA = ? and "
                                            "CONTATO = ?"),
                          {Empresa, Revenda, Contato});
        // The contact being followed up must exist in this company and branch; otherwise nothing
        // is written.
        if (!LeProximaLinha(q))
            throw EDatabaseError(QStringLiteral("VXGeral01: contato %1 da revenda %2.%3 não encontrado; contato de "
                                                "pós-venda não gravado.")
                                     .arg(Contato)
                                     .arg(Empresa)
                                     .arg(Revenda));
        // The new contact's number comes from the CAC_CONTATO numbering, with increment 1, on this
        // same connection and transaction.
        const int numero = ProximoNumeroDLL(conexao, Empresa, Revenda, QStringLiteral("CAC_CONTATO"),
                                            QStringLiteral("CONTATO"), 1);
        const QDateTime agora = FromDateTime(DataHoraServidorDLL(conexao, s.aplicacao, true, false));
        // The new contact gets fixed codes, and an empty chassis is stored as null rather than as
        // an empty text.
        ExecutaComandoDLL(q, QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DTA_CONTATO, "
                                            "SITUACAO, DES_CONTATO, ATIVO_PASSIVO, FORMA_CADASTRO, ORIGEM, "
                                            "USUARIO_ABRIU, USUARIO_ENCAMINHADO_ORIGINAL, USUARIO_ENCAMINHADO, "
                                            "CHASSI) values (?, ?, ?, ?, ?, 'A', ?, 'A', 'A', 'G', ?, ?, ?, ?)"),
                          {Empresa, Revenda, numero, Cliente, agora,
                           QStringLiteral("Pós-venda do contato %1 (%2)").arg(Contato).arg(Tipo), Usuario, Usuario,
                           Usuario, pChassi.isEmpty() ? QVariant() : QVariant(pChassi)});
        // Links the original contact to its after-sales contact through the new number.
        ExecutaComandoDLL(q, QStringLiteral("update CAC_CONTATO set CONTATO_POSVENDA = ? where EMPRESA = ? and REVENDA = "
                                            "? and CONTATO = ?"),
                          {numero, Empresa, Revenda, Contato});
        if (propria)
            conexao.Commit();
        return numero;
    } catch (...) {
        // Rolls back only a transaction this call opened and that is still open; the error is
        // rethrown unchanged.
        if (propria && conexao.InTransaction())
            conexao.Rollback();
        throw;
    }
}

} // namespace ombrexa
