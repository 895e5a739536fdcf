/*
 * Holds feature-switch values with the time of their last store, and gives out the one
 * process-wide cache, created on first use.
 */
#include "app/data_store.h"

#include "platform/core/programa.h"

namespace ombrexa {

TDataStore::TDataStore() : m_ultimaMudanca(ToDateTime(AgoraLocal().addSecs(-480 * 3600))) {}

IDataStore &TDataStore::SetData(bool valor)
{
    return SetData(valor ? QStringLiteral("T") : QStringLiteral("F"));
}

IDataStore &TDataStore::SetData(const QString &valor)
{
    m_dados = valor;
    // Every store sets a new stamp, even when the value is unchanged.
    m_ultimaMudanca = ToDateTime(AgoraLocal());
    return *this;
}

TCacheGerProjetos &CacheGerProjetos()
{
    static TCacheGerProjetos cache;
    return cache;
}

} // namespace ombrexa
