#pragma once

// Small readers shared by the customer-relations operations of this folder.

#include "data/mensagem_callback.h"
#include "platform/db/dataset.h"

#include <QDateTime>

namespace ombrexa::crm {

inline QString TextoCampo(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

inline int InteiroCampo(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

inline QDate DataCampo(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDateTime().date();
}

// The first and last second of a day, the bounds the contact counts and visit lists use.
inline QDateTime InicioDia(const QDate &dia)
{
    return QDateTime(dia, QTime(0, 0, 0));
}

inline QDateTime FimDia(const QDate &dia)
{
    return QDateTime(dia, QTime(23, 59, 59));
}

// A message to the user when the caller gave a callback (batch runs may not).
inline void Envia(TMessageCallback *cb, const QString &texto)
{
    if (cb)
        cb->Texto(texto);
}

} // namespace ombrexa::crm
