#pragma once

#include "platform/db/dataset.h"

#include <QPointer>
#include <functional>

namespace ombrexa {

// The link of one data-aware control to one field of a dataset: tells the control when the record or the dataset
// changed (OnDataChange) and asks it for its text before the record is posted while it is marked modified
// (OnUpdateData). The link chains itself into the dataset's events and gives them back when destroyed, so links
// on one dataset are destroyed in the reverse order of their creation (as controls of one form are).
class TFieldLink {
public:
    TFieldLink() = default;
    ~TFieldLink();
    TFieldLink(const TFieldLink &) = delete;
    TFieldLink &operator=(const TFieldLink &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *ds);
    QString FieldName() const { return m_campo; }
    void SetFieldName(const QString &nome);
    // The bound field; nullptr without dataset, while closed or when no field has the name.
    TField *Field() const;
    bool Editing() const;
    // False for a read-only field or without a field.
    bool CanModify() const;
    // Puts the dataset into edit mode unless it is editing or inserting already.
    void Edit();
    void Modified() { m_modificado = true; }
    bool IsModified() const { return m_modificado; }
    void Reset();

    std::function<void()> OnDataChange;
    std::function<void()> OnUpdateData;

private:
    void Liga();
    void Desliga();
    void Mudou();

    QPointer<TDataSet> m_dataSet;
    QString m_campo;
    bool m_modificado = false;
    TDataSet::Evento m_afterScroll, m_afterOpen, m_afterCancel, m_afterPost, m_beforePost;
};

} // namespace ombrexa
