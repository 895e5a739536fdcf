#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

// The exports of the NF-e connector as the service objects reach them. By default each entry calls the
// connector of platform/closed; tests put a failing or recording function in one entry and restore the table.
struct TConectorNfe {
    std::function<void(QString &, const QString &, const QString &, const QString &, int, int, const QString &,
                       const QString &, const QString &, const QString &, const QString &)>
        ConsultaNfe;
    std::function<void(QString &, const QString &, const QString &, const QString &, int, int, const QString &,
                       const QString &, const QString &, const QString &)>
        ConsultaStatus;
    std::function<void(QString &, const QString &, const QString &, const QString &, int, int, const QString &,
                       const QString &, const QString &, const QString &, const QString &)>
        EventoNfe;
    std::function<void(QString &, const QString &, const QString &, const QString &, int, int, const QString &,
                       const QString &, const QString &, const QString &, const QString &)>
        InutilizaNfe;
    std::function<void(QString &, const QString &, const QString &, const QString &, int, int, qint64, const QString &,
                       const QString &, const QString &, const QString &, const QString &)>
        DistribuicaoNFe;
    std::function<void(QString &, const QString &, const QString &, const QString &, int, int, qint64, const QString &,
                       const QString &, const QString &, const QString &, const QString &)>
        DistribuicaoCTe;
    std::function<void(QString &, int, int, const QString &, const QString &, const QString &, const QString &)>
        DistribuicaoDome;
    std::function<void(QString &, const QString &, const QString &, const QString &, const QString &,
                       const QString &, double, double, const QString &, const QString &, const QString &,
                       const QString &, const QString &, QString &, QString &)>
        IniciaVendaTolvSat;
    std::function<void(QString &, const QString &, const QString &, QString &)> ConciliarCFeMFE;
    std::function<void(QString &, const QString &, const QString &)> AcessoInternet;
};

// The table the service objects use, process-wide; not guarded by a lock (tests change it between calls only).
TConectorNfe &ConectorNfe();
// The table of the real connector.
TConectorNfe ConectorNfePadrao();

} // namespace ombrexa
