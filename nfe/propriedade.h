#pragma once

#include <memory>
#include <utility>

// Accessors of the NF-e model's plain classes. A property X reads as X() and writes as SetX(v). Each macro leaves
// the class in its private section, so classes list their properties last.

// A property that only stores its value; zero, false or empty when the object is created.
#define OMBREXA_PROP(Tipo, Nome)                                                                                   \
public:                                                                                                            \
    Tipo Nome() const { return m_##Nome; }                                                                         \
    void Set##Nome(Tipo valor) { m_##Nome = std::move(valor); }                                                    \
                                                                                                                   \
private:                                                                                                           \
    Tipo m_##Nome{};

// A property that only stores its value, with a default other than zero.
#define OMBREXA_PROP_PADRAO(Tipo, Nome, Padrao)                                                                    \
public:                                                                                                            \
    Tipo Nome() const { return m_##Nome; }                                                                         \
    void Set##Nome(Tipo valor) { m_##Nome = std::move(valor); }                                                    \
                                                                                                                   \
private:                                                                                                           \
    Tipo m_##Nome{Padrao};

// A property whose write runs a rule; the setter is defined in the class's source file.
#define OMBREXA_PROP_REGRA(Tipo, Nome)                                                                             \
public:                                                                                                            \
    Tipo Nome() const { return m_##Nome; }                                                                         \
    void Set##Nome(const Tipo &valor);                                                                             \
                                                                                                                   \
private:                                                                                                           \
    Tipo m_##Nome{};

// A child object (or list) created with its owner and released with it; writing one replaces the held object's
// contents, so a pointer taken before stays valid. Held inside the owner: a note of many items is built with one
// allocation per item instead of one per group.
#define OMBREXA_FILHO(Tipo, Nome)                                                                                  \
public:                                                                                                            \
    Tipo *Nome() const { return &m_##Nome; }                                                                       \
    void Set##Nome(std::unique_ptr<Tipo> valor) { m_##Nome = valor ? std::move(*valor) : Tipo{}; }                 \
                                                                                                                   \
private:                                                                                                           \
    mutable Tipo m_##Nome{};

// A child object that its owner does not create: null until written.
#define OMBREXA_FILHO_OPCIONAL(Tipo, Nome)                                                                         \
public:                                                                                                            \
    Tipo *Nome() const { return m_##Nome.get(); }                                                                  \
    void Set##Nome(std::unique_ptr<Tipo> valor) { m_##Nome = std::move(valor); }                                   \
                                                                                                                   \
private:                                                                                                           \
    std::unique_ptr<Tipo> m_##Nome;
