#pragma once

#include <exception>

namespace ombrexa {

// Copies the field definitions (name, type, size) and every row of a dataset into a new in-memory client dataset
// without owner, leaving both on their first row. False when anything fails; the copy, once created, belongs to
// the caller either way. Written over the dataset interface (DefineCampos, FieldDefs, Fields, First, Eof, Next,
// CreateDataSet, Append, Post), so util does not link the database layer.
template <class TCliente, class TOrigem>
bool CopiaDataSet(TCliente *&copia, TOrigem &origem)
{
    copia = nullptr;
    try {
        copia = new TCliente(nullptr);
        copia->DefineCampos(origem.FieldDefs());
        copia->CreateDataSet();
        for (origem.First(); !origem.Eof(); origem.Next()) {
            copia->Append();
            for (int i = 0; i < origem.FieldCount(); ++i)
                copia->Fields(i)->SetValue(origem.Fields(i)->Value());
            copia->Post();
        }
        origem.First();
        copia->First();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace ombrexa
