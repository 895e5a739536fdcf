/*
 * Keeps the parts library's sessions in one static registry named "VXPecas01" and moves or closes
 * a part's stock in PEC_ITEM_REVENDA. The session calls only delegate to that registry. The stock
 * movement runs on a connection the caller passes and ignores sessions, while closing a part's
 * entries needs a configured session for its connection. Both answer a failure value when the
 * library is refused, and the movement also turns database exceptions into -1.
 */
#include "platform/closed/vxpecas01.h"

#include "platform/closed/sessoes_dll.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

#include <QSqlQuery>

namespace ombrexa {

namespace {

// A function-local static, built on the first call of any function here, so every session call
// shares one registry.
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

namespace {

// The stock column a field and option move (QTD_DISPONIVEL_BALCAO, ...); empty for a pair the library does not know,
// so no caller text ever reaches the statement.
QString ColunaMovimento(const QString &campo, const QString &opcao)
{
    static const QStringList campos{QStringLiteral("DISPONIVEL"), QStringLiteral("ORCADA")};
    static const QStringList opcoes{QStringLiteral("BALCAO"), QStringLiteral("OFICINA")};
    const QString c = campo.trimmed().toUpper();
    const QString o = opcao.trimmed().toUpper();
    // Field and option are trimmed and upper-cased before the check, so " disponivel " with
    // "balcao" selects QTD_DISPONIVEL_BALCAO.
    if (!campos.contains(c) || !opcoes.contains(o))
        return QString();
    return QStringLiteral("QTD_%1_%2").arg(c, o);
}

// Adds to the column and then reads it back with the same query object; the answer is the column's
// value after the update, with NULL read as 0. Example: a column holding 5 moved by +3 answers 8.
double Movimenta(TSQLConnection &conexao, const QString &coluna, int empresa, int revenda, int item,
                 double quantidade)
{
    QSqlQuery q(conexao.Banco());
    const QVariantList chave{empresa, revenda, item};
    // A zero quantity skips the update, so the call just reads the current value.
    if (quantidade != 0)
        ExecutaComandoDLL(q,
                          QStringLiteral("update PEC_ITEM_REVENDA set %1 = coalesce(%1, 0) + ? where EMPRESA = ? and "
                                         "REVENDA = ? and ITEM_ESTOQUE = ?")
                              .arg(coluna),
                          QVariantList{quantidade} + chave);
    ExecutaComandoDLL(q,
                      QStringLiteral("select coalesce(%1, 0) from PEC_ITEM_REVENDA where EMPRESA = ? and REVENDA = ? "
                                     "and ITEM_ESTOQUE = ?")
                          .arg(coluna),
                      chave);
    // No row means the part does not exist for that company and branch; the update before it then
    // matched nothing, and -1 reports this.
    const double resultado = LeProximaLinha(q) ? q.value(0).toDouble() : -1;
    q.finish();
    return resultado;
}

} // namespace

double DLL_MovimentaItemCon(TSQLConnection *conexao, int empresa, int revenda, int itemEstoque, const QString &campo,
                            const QString &opcao, double quantidade, bool usaTransacao, int /*opcaoExtra*/)
{
    const QString coluna = ColunaMovimento(campo, opcao);
    // These checks come before the connection is touched, so a null connection, an unknown pair or
    // a refused library answers -1 without opening anything.
    if (!conexao || coluna.isEmpty() || BibliotecaRecusada(QStringLiteral("VXPecas01")))
        return -1;
    try {
        if (!conexao->Connected())
            conexao->Open();
        // Inside the caller's transaction the caller decides; alone, the movement commits or leaves nothing.
        const bool propria = usaTransacao && !conexao->InTransaction();
        if (propria)
            conexao->StartTransaction();
        try {
            const double r = Movimenta(*conexao, coluna, empresa, revenda, itemEstoque, quantidade);
            if (propria)
                r < 0 ? conexao->Rollback() : conexao->Commit();
            return r;
        } catch (...) {
            // Rolls back only a transaction this call opened and that is still open, then
            // rethrows; the outer catch turns exceptions of type Exception into -1, and other
            // exception types propagate.
            if (propria && conexao->InTransaction())
                conexao->Rollback();
            throw;
        }
    } catch (const Exception &) {
        return -1;
    }
}

bool DLL_LancaEncerramentoItem(int empresa, int revenda, int itemEstoque, TDateTime dataInicialMovimento,
                               int /*opcao*/, bool encerramento, int sessao)
{
    if (BibliotecaRecusada(QStringLiteral("VXPecas01")))
        return false;
    // The session is held by value, and a session without a connection is reported as never
    // configured.
    SessaoDLL s = Sessoes().Sessao(sessao);
    if (!s.conexao)
        throw Exception(
            QStringLiteral("VXPecas01: sessão %1 sem configuração (DLL_AtualizaTAplicacaoPecas01 não foi chamada).")
                .arg(sessao));
    if (!s.conexao->Connected())
        s.conexao->Open();
    QSqlQuery q(s.conexao->Banco());
    // A false encerramento writes NULL, which clears the closing date; the answer is true only
    // when the update matched a row.
    ExecutaComandoDLL(q,
                      QStringLiteral("update PEC_ITEM_REVENDA set DTA_ENCERRAMENTO_MOVTO = ? where EMPRESA = ? and "
                                     "REVENDA = ? and ITEM_ESTOQUE = ?"),
                      {encerramento ? QVariant(FromDateTime(dataInicialMovimento)) : QVariant(),
                       empresa, revenda, itemEstoque});
    return q.numRowsAffected() > 0;
}

} // namespace ombrexa
