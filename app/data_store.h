#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "platform/core/datetime.h"

namespace ombrexa {

// A small value holder of the feature-switch cache: "T"/"F" or a text, stamped with the time of the last store.
class IDataStore {
public:
    virtual ~IDataStore() = default;
    virtual IDataStore &SetData(bool valor) = 0;
    virtual IDataStore &SetData(const QString &valor) = 0;
    virtual bool GetDataAsBoolean() const = 0;
    virtual QString GetDataAsString() const = 0;
    virtual TDateTime LastChange() const = 0;
};

class TDataStore : public IDataStore {
public:
    // A new holder is 480 hours old, so it always counts as stale.
    TDataStore();
    IDataStore &SetData(bool valor) override;
    IDataStore &SetData(const QString &valor) override;
    bool GetDataAsBoolean() const override { return m_dados == QLatin1String("T"); }
    QString GetDataAsString() const override { return m_dados; }
    TDateTime LastChange() const override { return m_ultimaMudanca; }

private:
    QString m_dados;
    TDateTime m_ultimaMudanca;
};

// Group key (a project code, or "PGER") -> entry name -> holder. Keys compare exactly.
using TCacheGerProjetos = QHash<QString, QHash<QString, std::shared_ptr<IDataStore>>>;
// The process-wide cache.
TCacheGerProjetos &CacheGerProjetos();

} // namespace ombrexa
