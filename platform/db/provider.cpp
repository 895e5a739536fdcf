/*
 * TDataSetProvider prepares an attached dataset with client text and parameters, then either
 * copies out its rows or executes it. It also turns a TDelta of client changes into insert, update
 * and delete statements on one table. Each statement is bound with positional values. They all run
 * in a single transaction, and a per-change outcome is returned. The table name is taken from the
 * dataset's command, unless OnGetTableName replaces it.
 */
#include "platform/db/provider.h"

#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace ombrexa {

// Takes the first identifier after the first "from" and drops its double quotes. For example,
// select * from "CLIENTES" c gives CLIENTES, and a.T stays a.T. Text with no "from" gives an empty
// string.
QString TabelaDoComando(const QString &sql)
{
    static const QRegularExpression from(QStringLiteral(R"(\bfrom\s+([A-Za-z0-9_$."]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(sql);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char('"')) : QString();
}

TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}

void TDataSetProvider::PreparaDataSet(const QString &textoCliente, const TParams &parametros)
{
    // The dataset is closed first, so new text and parameter values can be set.
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("%1: DataSet não informado").arg(objectName()));
    m_dataSet->Close();
    if (!textoCliente.isEmpty()) {
        if (!(m_opcoes & poAllowCommandText))
            throw EDatabaseError(QStringLiteral("%1: o provedor não aceita comandos do cliente").arg(objectName()));
        m_dataSet->SetCommandText(textoCliente);
        // The client's statement comes with the client's parameters only: those of an earlier statement (above
        // all unnamed "?" ones, which no name can match) must not stay bound to it.
        m_dataSet->Params().Clear();
    }
    // Positional ("?") parameters replace the whole list; named ones update their namesakes.
    if (std::any_of(parametros.begin(), parametros.end(), [](const TParam &p) { return p.nome.isEmpty(); }))
        m_dataSet->Params().Clear();
    for (const TParam &p : parametros) {
        // Unnamed parameters are never looked up. A named one with no namesake is appended with
        // its type.
        TParam *destino = p.nome.isEmpty() ? nullptr : m_dataSet->Params().FindParam(p.nome);
        if (destino)
            destino->valor = p.valor;
        else
            m_dataSet->Params().Add(p.nome, p.valor, p.tipo);
    }
}

// The dataset is closed again after the data is copied, so each call starts from a closed dataset.
TPacoteDados TDataSetProvider::Busca(const QString &textoCliente, const TParams &parametros)
{
    PreparaDataSet(textoCliente, parametros);
    m_dataSet->Open();
    TPacoteDados pacote = m_dataSet->Data();
    m_dataSet->Close();
    return pacote;
}

void TDataSetProvider::ExecutaComando(const QString &textoCliente, const TParams &parametros)
{
    PreparaDataSet(textoCliente, parametros);
    m_dataSet->ExecSQL();
    // AfterExecute runs only when ExecSQL returns without raising.
    if (AfterExecute)
        AfterExecute(*this);
}

QString TDataSetProvider::Tabela() const
{
    // OnGetTableName sees the parsed name, possibly empty, and may replace it. An empty result
    // raises.
    const QString encontrada = m_dataSet ? TabelaDoComando(m_dataSet->CommandText()) : QString();
    const QString tabela = OnGetTableName ? OnGetTableName(encontrada) : encontrada;
    if (tabela.isEmpty())
        throw EDatabaseError(QStringLiteral("Unable to resolve records. Table name not found."));
    return tabela;
}

namespace {

bool Nulo(const QVariant &v)
{
    // An invalid QVariant and a null one both count as SQL NULL.
    return !v.isValid() || v.isNull();
}

struct Comando {
    QString sql;
    QVariantList valores;
};

// Builds the where clause from the original values. upWhereKeyOnly uses key columns only; other
// modes add pfInWhere columns. Blob and memo columns are skipped. A null original gives "is null"
// and binds nothing. For example, ID=5 with NOME null gives " where ID = ? and NOME is null" with
// values [5].
Comando Condicao(const TDelta &delta, const QVector<QVariant> &originais, TUpdateMode modo)
{
    Comando c;
    QStringList partes;
    for (int i = 0; i < delta.campos.size(); ++i) {
        const TProviderFlags f = delta.flags.value(i);
        const bool usa = modo == TUpdateMode::upWhereKeyOnly ? (f & pfInKey) : (f & (pfInWhere | pfInKey));
        if (!usa || delta.campos[i].tipo == TFieldType::ftBlob || delta.campos[i].tipo == TFieldType::ftMemo)
            continue;
        if (Nulo(originais.value(i))) {
            partes << delta.campos[i].nome + QStringLiteral(" is null");
        } else {
            partes << delta.campos[i].nome + QStringLiteral(" = ?");
            c.valores << originais.value(i);
        }
    }
    if (partes.isEmpty())
        throw EDatabaseError(QStringLiteral("Unable to find record. No key specified"));
    c.sql = QStringLiteral(" where ") + partes.join(QStringLiteral(" and "));
    return c;
}

Comando MontaComando(const TDelta &delta, const TAlteracao &a, const QString &tabela, TUpdateMode modo)
{
    Comando c;
    if (a.tipo == TUpdateKind::ukInsert) {
        QStringList colunas, marcas;
        for (int i = 0; i < delta.campos.size(); ++i) {
            // Only pfInUpdate columns with a non-null new value are inserted. Any column left out
            // gets the table's default.
            if (!(delta.flags.value(i) & pfInUpdate) || Nulo(a.novos.value(i)))
                continue;
            colunas << delta.campos[i].nome;
            marcas << QStringLiteral("?");
            c.valores << a.novos.value(i);
        }
        c.sql = QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(tabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
        return c;
    }
    if (a.tipo == TUpdateKind::ukDelete) {
        const Comando w = Condicao(delta, a.originais, modo);
        c.sql = QStringLiteral("delete from ") + tabela + w.sql;
        c.valores = w.valores;
        return c;
    }
    QStringList sets;
    for (int i = 0; i < delta.campos.size(); ++i) {
        if (!(delta.flags.value(i) & pfInUpdate))
            continue;
        const QVariant &novo = a.novos.value(i);
        const QVariant &antigo = a.originais.value(i);
        // A column is skipped when both values are null, or both are non-null and equal. Only
        // changed columns are written.
        if (Nulo(novo) == Nulo(antigo) && (Nulo(novo) || novo == antigo))
            continue;
        sets << delta.campos[i].nome + QStringLiteral(" = ?");
        c.valores << novo;
    }
    if (sets.isEmpty())
        return c;
    const Comando w = Condicao(delta, a.originais, modo);
    c.sql = QStringLiteral("update %1 set %2").arg(tabela, sets.join(QStringLiteral(", "))) + w.sql;
    // Set values come first and where values after, matching the order of the "?" marks.
    c.valores += w.valores;
    return c;
}

} // namespace

// Returns one flag and one message per change. A negative maxErros means no limit. Otherwise,
// reaching maxErros+1 errors stops the loop and voids the batch.
TDataSetProvider::Resultado TDataSetProvider::AplicaAlteracoes(const TDelta &delta, int maxErros)
{
    Resultado r;
    r.aplicadas.assign(delta.alteracoes.size(), false);
    r.mensagens.assign(delta.alteracoes.size(), QString());
    if (delta.Vazio())
        return r;
    if (!m_dataSet || !m_dataSet->SQLConnection())
        throw EDatabaseError(QStringLiteral("%1: DataSet não informado").arg(objectName()));
    TSQLConnection *conexao = m_dataSet->SQLConnection();
    if (!conexao->Connected())
        conexao->Open();
    const QString tabela = Tabela();
    // A transaction is opened here only when none is open. A caller's transaction is left for the
    // caller to end.
    const bool propria = !conexao->InTransaction();
    if (propria)
        conexao->StartTransaction();
    QSqlQuery q(conexao->Banco());
    for (size_t i = 0; i < delta.alteracoes.size(); ++i) {
        try {
            const Comando c = MontaComando(delta, delta.alteracoes[i], tabela, m_modo);
            if (!c.sql.isEmpty()) {
                conexao->Trace(c.sql);
                if (!q.prepare(c.sql))
                    LancaErroSql(q);
                for (const QVariant &v : c.valores)
                    q.addBindValue(v);
                if (!q.exec())
                    LancaErroSql(q);
                // For an update or delete, zero affected rows means the row is gone or its
                // original values no longer match.
                if (delta.alteracoes[i].tipo != TUpdateKind::ukInsert && q.numRowsAffected() == 0)
                    throw EDatabaseError(QStringLiteral("Record not found or changed by another user"));
            }
            r.aplicadas[i] = true;
        } catch (const Exception &e) {
            ++r.erros;
            r.mensagens[i] = e.Message();
            // With maxErros 0 the first error stops the loop. With 2, the third one does.
            if (maxErros >= 0 && r.erros > maxErros)
                break;
        }
    }
    // Releases the statement before the transaction ends.
    q.finish();
    const bool desfaz = maxErros >= 0 && r.erros > maxErros;
    if (desfaz)
        r.aplicadas.assign(delta.alteracoes.size(), false);
    if (propria) {
        if (desfaz)
            conexao->Rollback();
        else
            conexao->Commit();
    }
    return r;
}

} // namespace ombrexa
