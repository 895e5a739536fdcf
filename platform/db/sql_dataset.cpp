#include "platform/db/sql_dataset.h"

#include "platform/core/exception.h"
#include "platform/db/erro_banco.h"
#include "platform/db/sql_connection.h"

#include <QSqlError>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace ombrexa {

TSQLDataSet::TSQLDataSet(QObject *owner) : TDataSet(owner) {}

TSQLDataSet::~TSQLDataSet()
{
    LiberaConsulta();
}

void TSQLDataSet::LiberaConsulta()
{
    m_consulta.reset();
    m_textoPreparado.clear();
    m_colunas = Colunas();
}

void TSQLDataSet::FalhaConsulta(const QSqlQuery &consulta)
{
    // The detail is asked of the driver before the statement goes.
    const QSqlError erro = consulta.lastError();
    EErroBanco falha(TextoErroSql(erro), DetalheErroSql(erro, consulta.driver(), consulta.result()));
    LiberaConsulta();
    throw falha;
}

void TSQLDataSet::SetSQLConnection(TSQLConnection *c)
{
    if (c != m_conexao)
        LiberaConsulta();
    m_conexao = c;
}

void TSQLDataSet::SetCommandText(const QString &texto)
{
    if (texto == m_texto)
        return;
    Close();
    m_texto = texto;
}

QSqlQuery &TSQLDataSet::Prepara()
{
    if (!m_conexao)
        throw EDatabaseError(QStringLiteral("%1: Propriedade SQLConnection não informada").arg(objectName()));
    if (!m_conexao->Connected())
        m_conexao->Open();
    if (!m_consulta || m_textoPreparado != m_texto) {
        LiberaConsulta();
        m_consulta = std::make_unique<QSqlQuery>(m_conexao->Banco());
        if (!m_consulta->prepare(m_texto))
            FalhaConsulta(*m_consulta);
        m_textoPreparado = m_texto;
    }
    // Unnamed parameters are "?" placeholders taken in order, bound by position (appending them costs Qt a
    // placeholder name per value); named ones bind by name, and with them the unnamed are appended in order.
    const bool soPosicionais = std::all_of(m_parametros.begin(), m_parametros.end(),
                                           [](const TParam &p) { return p.nome.isEmpty(); });
    int posicao = 0;
    for (const TParam &p : m_parametros) {
        if (soPosicionais)
            m_consulta->bindValue(posicao++, p.valor);
        else if (p.nome.isEmpty())
            m_consulta->addBindValue(p.valor);
        else
            m_consulta->bindValue(QLatin1Char(':') + p.nome, p.valor);
    }
    return *m_consulta;
}

void TSQLDataSet::CarregaDados()
{
    if (m_texto.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Texto do comando SQL não informado").arg(objectName()));
    QSqlQuery &q = Prepara();
    m_conexao->Trace(m_texto);
    q.setForwardOnly(true);
    if (!q.exec())
        FalhaConsulta(q);
    if (m_colunas.defs.isEmpty()) // a select has at least one column once described
        DescreveColunas(q.record());
    const qsizetype n = m_colunas.defs.size();
    TPacoteDados pacote;
    pacote.campos = m_colunas.defs;
    pacote.flags = m_colunas.flags;
    while (q.next()) {
        QVector<QVariant> linha(n);
        for (qsizetype i = 0; i < n; ++i) {
            QVariant v = q.value(static_cast<int>(i));
            if (v.isNull())
                continue;
            // Fixed-width text comes back padded to its width in bytes; the system compares such values unpadded.
            if (m_colunas.fixo[i])
                v = TextoSemPreenchimento(v.toString());
            linha[i] = std::move(v);
        }
        pacote.linhas.push_back(std::move(linha));
    }
    // The fetch ends as quietly on an error (a division by zero or an overflow in a later row) as after the last
    // row: only the error tells a failed query from a short one.
    if (q.lastError().isValid())
        FalhaConsulta(q);
    // Ends the cursor (and, outside an explicit transaction, the statement's own transaction); the statement
    // stays prepared.
    q.finish();
    SetData(std::move(pacote));
}

// The statement's columns as fields, read once per prepared statement. A select may name two columns alike (two
// QUANTIDADE of joined tables): the later ones are known as NAME_1, NAME_2, ..., the first free suffix, so that
// every column keeps a field of its own.
void TSQLDataSet::DescreveColunas(const QSqlRecord &registro)
{
    Colunas colunas;
    QSet<QString> usados;
    for (int i = 0; i < registro.count(); ++i) {
        const QSqlField f = registro.field(i);
        QString nome = f.name();
        for (int n = 1; usados.contains(nome.toUpper()); ++n)
            nome = f.name() + QLatin1Char('_') + QString::number(n);
        usados.insert(nome.toUpper());
        colunas.defs.push_back({nome, TipoDoMetaTipo(f.metaType().id()), f.length() > 0 ? f.length() : 0});
        colunas.flags.push_back(pfInUpdate | pfInWhere);
        colunas.fixo.push_back(ColunaTextoFixo(f));
    }
    m_colunas = std::move(colunas);
}

int TSQLDataSet::ExecSQL(bool direct)
{
    return Executa(direct, true);
}

void TSQLDataSet::ExecutaSemContagem()
{
    Executa(false, false);
}

int TSQLDataSet::Executa(bool direct, bool conta)
{
    if (direct) {
        if (!m_conexao)
            throw EDatabaseError(QStringLiteral("%1: Propriedade SQLConnection não informada").arg(objectName()));
        if (!m_conexao->Connected())
            m_conexao->Open();
        m_conexao->ExecuteDirect(m_texto);
        return -1;
    }
    QSqlQuery &q = Prepara();
    m_conexao->Trace(m_texto);
    if (!q.exec())
        FalhaConsulta(q);
    const int linhas = conta ? q.numRowsAffected() : -1;
    q.finish();
    return linhas;
}

} // namespace ombrexa
