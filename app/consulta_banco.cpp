/*
 * Runs parameterised queries on a Qt SQL connection and returns their rows as records;
 * ExecutaSQLString builds on Consulta and turns any raised Exception into empty text.
 */
#include "app/consulta_banco.h"

#include "platform/db/sql_connection.h"

#include "platform/core/exception.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ombrexa {

QString IConsultaBanco::ExecutaSQLString(const QString &sql, const QVariantList &parametros)
{
    try {
        // An empty result, a first row with no columns and an Exception from Consulta all give the
        // same empty string, so callers cannot tell them apart.
        const QList<QSqlRecord> linhas = Consulta(sql, parametros);
        if (linhas.isEmpty() || linhas.first().isEmpty())
            return QString();
        return linhas.first().value(0).toString();
    } catch (const Exception &) {
        return QString();
    }
}

QList<QSqlRecord> ConsultaBancoQt::Consulta(const QString &sql, const QVariantList &parametros)
{
    // The false argument keeps Qt from opening the connection here; opening happens below so that
    // its failure raises with the driver's text.
    QSqlDatabase banco = m_nomeConexao.isEmpty() ? QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
                                                 : QSqlDatabase::database(m_nomeConexao, false);
    if (!banco.isValid())
        throw EDatabaseError(QStringLiteral("Não há conexão configurada com o banco de dados."));
    if (!banco.isOpen() && !banco.open())
        throw EDatabaseError(banco.lastError().text());
    QSqlQuery consulta(banco);
    // Each row is read once by the loop, so forward-only lets the driver skip caching rows.
    consulta.setForwardOnly(true);
    if (!consulta.prepare(sql))
        throw EDatabaseError(consulta.lastError().text());
    for (const QVariant &valor : parametros)
        consulta.addBindValue(valor);
    if (!consulta.exec())
        throw EDatabaseError(consulta.lastError().text());
    QList<QSqlRecord> linhas;
    while (LeProximaLinha(consulta)) {
        QSqlRecord linha = consulta.record();
        // Only text values of columns that ColunaTextoFixo accepts are replaced by
        // TextoSemPreenchimento of them; every other value stays as the driver gave it.
        for (int i = 0; i < linha.count(); ++i)
            if (ColunaTextoFixo(linha.field(i)) && linha.value(i).typeId() == QMetaType::QString)
                linha.setValue(i, TextoSemPreenchimento(linha.value(i).toString()));
        linhas << linha;
    }
    return linhas;
}

} // namespace ombrexa
