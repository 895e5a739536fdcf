#pragma once

#include "platform/core/exception.h"

#include <memory>
#include <vector>

namespace ombrexa {

// Owning list of the NF-e model: keeps its items in the order added (document order), index 0 first, and releases
// them with itself.
template <class T>
class TLista {
public:
    int Count() const { return static_cast<int>(m_itens.size()); }

    // The item at a 0-based index; an index outside the list raises EListError.
    T *Items(int indice) const
    {
        if (indice < 0 || indice >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(indice));
        return m_itens[static_cast<size_t>(indice)].get();
    }

    T *Add(std::unique_ptr<T> item)
    {
        m_itens.push_back(std::move(item));
        return m_itens.back().get();
    }

    T *Add() { return Add(std::make_unique<T>()); }

    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<T>> m_itens;
};

} // namespace ombrexa
