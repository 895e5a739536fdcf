/*
 * Binds a TComandoSQL to a dataset and then opens or runs it, and builds the auxiliary dataset
 * with its provider. AbreComando and ExecutaComando both go through Prepara, which closes the
 * dataset, sets the new text and rebuilds the parameters from the values in order, so one dataset
 * serves statement after statement.
 */
#include "integrations/comando_sql.h"

#include "platform/db/provider.h"
#include "platform/db/sql_dataset.h"

namespace ombrexa {

namespace {

void Prepara(TSQLDataSet &ds, const TComandoSQL &comando)
{
    ds.Close();
    ds.SetCommandText(comando.texto);
    // Clearing first keeps an earlier statement's values off this statement's markers.
    ds.Params().Clear();
    for (const QVariant &v : comando.valores)
        ds.Params().Add(QString(), v);
}

} // namespace

TSQLDataSet &AbreComando(TSQLDataSet &ds, const TComandoSQL &comando)
{
    Prepara(ds, comando);
    ds.Open();
    return ds;
}

int ExecutaComando(TSQLDataSet &ds, const TComandoSQL &comando)
{
    Prepara(ds, comando);
    return ds.ExecSQL();
}

void CriaAuxiliar(QObject *modulo, TSQLDataSet *&sdsAux, TDataSetProvider *&dspAux)
{
    sdsAux = new TSQLDataSet(modulo);
    sdsAux->setObjectName(QStringLiteral("sdsAux"));
    dspAux = new TDataSetProvider(modulo);
    dspAux->setObjectName(QStringLiteral("dspAux"));
    dspAux->SetDataSet(sdsAux);
    dspAux->SetOptions(poAllowCommandText);
}

} // namespace ombrexa
