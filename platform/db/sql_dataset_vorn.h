#pragma once

#include "platform/db/client_dataset.h"

#include <functional>

namespace ombrexa {

class TSQLConnection;
class TSQLDataSet;

enum class TTecnologia { tDataSnap, tClientServer };

// The data modules' client dataset: reads through its provider like any client dataset and runs its own
// command text as a statement on its connection.
class TSQLDataSetVorn : public TClientDataSet {
    Q_OBJECT
public:
    explicit TSQLDataSetVorn(QObject *owner = nullptr);

    TTecnologia Tecnologia() const { return FTecnologia; }
    void SetTecnologia(TTecnologia t) { FTecnologia = t; }
    TSQLConnection *SQLConnection() const { return FSQLConnection; }
    void SetSQLConnection(TSQLConnection *c) { FSQLConnection = c; }

    // Runs the command text as written (no rewriter, no parameters); errors reach the caller.
    void ExecSQL(bool ExecDirect = false);
    // Two-tier: the client dataset's refresh, which refuses while changes are pending. Multi-tier: reopen.
    void Refresh();

    // The multi-tier path hands the statement to the connection server's ExecutaDML and reads its error text;
    // it is installed by the multi-tier proxy and absent in the two-tier program.
    static std::function<bool(const QString &comando, QString &erro)> ExecutaDMLRemoto;

private:
    TTecnologia FTecnologia = TTecnologia::tClientServer;
    TSQLConnection *FSQLConnection = nullptr;
};

} // namespace ombrexa
