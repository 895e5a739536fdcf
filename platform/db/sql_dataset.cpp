#include "platform/db/sql_dataset.h"

#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

#include <QSqlError>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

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
        m_consulta = std::make_unique<QSqlQuery>(m_conexao->Banco());
        m_textoPreparado.clear();
        if (!m_consulta->prepare(m_texto)) {
            const QString erro = TextoErroSql(m_consulta->lastError());
            LiberaConsulta();
            throw EDatabaseError(erro);
        }
        m_textoPreparado = m_texto;
    }
    // Named parameters bind by name; unnamed ones are "?" placeholders taken in order (appended: binding them
    // by index does not reach the Firebird driver).
    for (const TParam &p : m_parametros) {
        if (p.nome.isEmpty())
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
    if (!q.exec()) {
        const QString erro = TextoErroSql(q.lastError());
        LiberaConsulta();
        throw EDatabaseError(erro);
    }
    const QSqlRecord registro = q.record();
    TPacoteDados pacote;
    // A select may name two columns alike (two QUANTIDADE of joined tables): the later ones are known as NAME_1,
    // NAME_2, ..., the first free suffix, so that every column keeps a field of its own.
    QSet<QString> usados;
    for (int i = 0; i < registro.count(); ++i) {
        const QSqlField f = registro.field(i);
        QString nome = f.name();
        for (int n = 1; usados.contains(nome.toUpper()); ++n)
            nome = f.name() + QLatin1Char('_') + QString::number(n);
        usados.insert(nome.toUpper());
        pacote.campos.push_back({nome, TipoDoMetaTipo(f.metaType().id()), f.length() > 0 ? f.length() : 0});
        pacote.flags.push_back(pfInUpdate | pfInWhere);
    }
    // Fixed-width text comes back padded to its width in bytes; the system compares such values unpadded.
    QVector<bool> fixo(registro.count());
    for (int i = 0; i < registro.count(); ++i)
        fixo[i] = ColunaTextoFixo(registro.field(i));
    while (q.next()) {
        QVector<QVariant> linha(registro.count());
        for (int i = 0; i < registro.count(); ++i) {
            QVariant v = q.value(i);
            if (v.isNull())
                v = QVariant();
            else if (fixo[i])
                v = TextoSemPreenchimento(v.toString());
            linha[i] = v;
        }
        pacote.linhas.push_back(std::move(linha));
    }
    // Ends the cursor (and, outside an explicit transaction, the statement's own transaction); the statement
    // stays prepared.
    q.finish();
    SetData(pacote);
}

int TSQLDataSet::ExecSQL(bool direct)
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
    if (!q.exec()) {
        const QString erro = TextoErroSql(q.lastError());
        LiberaConsulta();
        throw EDatabaseError(erro);
    }
    const int linhas = q.numRowsAffected();
    q.finish();
    return linhas;
}

} // namespace ombrexa
