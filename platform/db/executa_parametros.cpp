/*
 * Binds a list of values, in order, to unnamed parameters: one helper runs a statement on a
 * throwaway dataset, the other reopens a caller's dataset with a new select.
 */
#include "platform/db/executa_parametros.h"

#include "platform/db/sql_dataset.h"

namespace ombrexa {

void ExecutaComParametros(TSQLConnection *conexao, const QString &sql, const QVariantList &valores)
{
    TSQLDataSet sds;
    sds.SetSQLConnection(conexao);
    sds.SetNoMetadata(true);
    sds.SetCommandText(sql);
    for (const QVariant &v : valores)
        sds.Params().Add(QString(), v);
    sds.ExecutaSemContagem();
}

TSQLDataSet &AbreComParametros(TSQLDataSet &sds, const QString &sql, const QVariantList &valores)
{
    sds.Close();
    sds.SetCommandText(sql);
    // Cleared so values from an earlier select never stay bound.
    sds.Params().Clear();
    for (const QVariant &v : valores)
        sds.Params().Add(QString(), v);
    sds.Open();
    return sds;
}

} // namespace ombrexa
