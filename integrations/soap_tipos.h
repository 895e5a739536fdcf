#pragma once

// Building blocks of the typed SOAP messages: optional fields with their "_Specified" flag, and the writers and
// readers of a field by its C++ type (text, integers, nested objects with Escreve/Le, lists of them).

#include "integrations/soap_invocador.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <pugixml.hpp>

// An optional field: the setter also raises the flag, and only flagged fields are written.
#define OMBREXA_SOAP_OPCIONAL(Tipo, nome)                                                                        \
public:                                                                                                           \
    const Tipo &nome() const { return F##nome; }                                                                  \
    void Set##nome(const Tipo &valor)                                                                             \
    {                                                                                                             \
        F##nome = valor;                                                                                          \
        F##nome##_Specified = true;                                                                               \
    }                                                                                                             \
    bool nome##_Specified() const { return F##nome##_Specified; }                                                 \
                                                                                                                  \
private:                                                                                                          \
    Tipo F##nome{};                                                                                               \
    bool F##nome##_Specified = false;

namespace ombrexa {

// The element as raw XML text, without a declaration.
QString TextoXml(const pugi::xml_node &no);
// Every child element of pai whose local name is nome, in order.
QList<pugi::xml_node> FilhosSoap(const pugi::xml_node &pai, const char *nome);

inline void EscreveCampoSoap(pugi::xml_node &pai, const char *nome, const QString &valor)
{
    pai.append_child(nome).text().set(valor.toUtf8().constData());
}
inline void EscreveCampoSoap(pugi::xml_node &pai, const char *nome, qint64 valor)
{
    EscreveCampoSoap(pai, nome, QString::number(valor));
}
inline void EscreveCampoSoap(pugi::xml_node &pai, const char *nome, qint32 valor)
{
    EscreveCampoSoap(pai, nome, qint64(valor));
}
inline void EscreveCampoSoap(pugi::xml_node &pai, const char *nome, const QDateTime &valor)
{
    EscreveCampoSoap(pai, nome, valor.toString(Qt::ISODate));
}
template <class T>
void EscreveCampoSoap(pugi::xml_node &pai, const char *nome, const T &valor)
{
    pugi::xml_node filho = pai.append_child(nome);
    valor.Escreve(filho);
}
// A list goes out as one element per item, each named after the field.
template <class T>
void EscreveCampoSoap(pugi::xml_node &pai, const char *nome, const QList<T> &itens)
{
    for (const T &item : itens)
        EscreveCampoSoap(pai, nome, item);
}

// Readers answer whether the element was there; the caller raises the flag.
bool LeCampoSoap(const pugi::xml_node &pai, const char *nome, QString &valor);
bool LeCampoSoap(const pugi::xml_node &pai, const char *nome, qint32 &valor);
template <class T>
bool LeCampoSoap(const pugi::xml_node &pai, const char *nome, T &valor)
{
    const pugi::xml_node no = FilhoSoap(pai, nome);
    if (no)
        valor.Le(no);
    return bool(no);
}
// An absent list reads as an empty one.
template <class T>
bool LeCampoSoap(const pugi::xml_node &pai, const char *nome, QList<T> &itens)
{
    itens.clear();
    for (const pugi::xml_node &no : FilhosSoap(pai, nome)) {
        T item;
        item.Le(no);
        itens << item;
    }
    return !itens.isEmpty();
}

} // namespace ombrexa
