#pragma once

#include "app/consulta_banco.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>
#include <functional>

namespace ombrexa::teste {

// A QApplication for the widget tests (created once, offscreen under ctest).
void GaranteAplicacaoQt();

// A database stand-in that records each statement and answers with scripted rows.
class ConsultaFalsa : public IConsultaBanco {
public:
    std::function<QList<QSqlRecord>(const QString &, const QVariantList &)> Responde;
    QStringList Comandos;
    QList<QVariantList> Parametros;

    QList<QSqlRecord> Consulta(const QString &sql, const QVariantList &parametros = {}) override
    {
        Comandos << sql;
        Parametros << parametros;
        return Responde ? Responde(sql, parametros) : QList<QSqlRecord>();
    }
};

// One row of one column.
inline QList<QSqlRecord> UmaLinha(const QVariant &valor)
{
    QSqlRecord linha;
    QSqlField campo(QStringLiteral("CAMPO1"), valor.metaType());
    campo.setValue(valor);
    linha.append(campo);
    return {linha};
}

} // namespace ombrexa::teste
