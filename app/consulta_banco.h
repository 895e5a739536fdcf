#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class QSqlRecord;

namespace ombrexa {

// The queries the settings object runs on the program's shared connection. Outside values always travel as
// bound parameters ("?" placeholders, in order).
class IConsultaBanco {
public:
    virtual ~IConsultaBanco() = default;
    // The rows of a query; raises EDatabaseError with the driver's text.
    virtual QList<QSqlRecord> Consulta(const QString &sql, const QVariantList &parametros = {}) = 0;
    // The first column of the first row as text; empty both for an error and for a query without rows.
    virtual QString ExecutaSQLString(const QString &sql, const QVariantList &parametros = {});
};

// Queries on a named Qt SQL connection (the default connection when the name is empty).
class ConsultaBancoQt : public IConsultaBanco {
public:
    explicit ConsultaBancoQt(QString nomeConexao = QString()) : m_nomeConexao(std::move(nomeConexao)) {}
    QList<QSqlRecord> Consulta(const QString &sql, const QVariantList &parametros = {}) override;

private:
    QString m_nomeConexao;
};

} // namespace ombrexa
