/*
 * Runs a client dataset's command text as a statement, either on its own SQL connection
 * (client-server) or through a hook installed for multi-tier use, and picks how to refresh by the
 * same setting.
 */
#include "platform/db/sql_dataset_vorn.h"

#include "platform/core/exception.h"
#include "platform/db/sql_dataset.h"

#include <memory>

namespace ombrexa {

// Empty until installed; without it the multi-tier ExecSQL raises.
std::function<bool(const QString &, QString &)> TSQLDataSetVorn::ExecutaDMLRemoto;

TSQLDataSetVorn::TSQLDataSetVorn(QObject *owner) : TClientDataSet(owner) {}

void TSQLDataSetVorn::ExecSQL(bool ExecDirect)
{
    if (FTecnologia == TTecnologia::tClientServer) {
        if (!FSQLConnection)
            throw EDatabaseError(QStringLiteral("%1: Propriedade SQLConnection não informada").arg(objectName()));
        // A fresh statement object each time, freed whatever happens; the dataset's rows and parameters stay.
        auto sdsExecutaDML = std::make_unique<TSQLDataSet>();
        sdsExecutaDML->SetSQLConnection(FSQLConnection);
        sdsExecutaDML->SetNoMetadata(true);
        sdsExecutaDML->SetCommandText(CommandText());
        // The affected-row count is dropped.
        sdsExecutaDML->ExecSQL(ExecDirect);
        return;
    }
    if (!ExecutaDMLRemoto)
        throw EDatabaseError(QStringLiteral("%1: conexão multicamadas não configurada").arg(objectName()));
    QString erro;
    // A false return raises with the text the hook put in erro.
    if (!ExecutaDMLRemoto(CommandText(), erro))
        throw EDatabaseError(erro);
}

void TSQLDataSetVorn::Refresh()
{
    if (FTecnologia == TTecnologia::tDataSnap) {
        Close();
        Open();
        return;
    }
    TClientDataSet::Refresh();
}

} // namespace ombrexa
