#pragma once

#include "docservices/connector/conector_nfe.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace ombrexa::teste {

// Replaces entries of the connector table for one test and puts the real table back afterwards.
class ConectorTrocado {
public:
    ConectorTrocado() : m_antes(ConectorNfe()) {}
    ~ConectorTrocado() { ConectorNfe() = m_antes; }
    ConectorTrocado(const ConectorTrocado &) = delete;
    ConectorTrocado &operator=(const ConectorTrocado &) = delete;
    TConectorNfe *operator->() { return &ConectorNfe(); }

private:
    TConectorNfe m_antes;
};

inline std::string S(const QString &t)
{
    return t.toStdString();
}

// Base64 of a gzip stream of the text's UTF-8 bytes, as the authority compacts an NFC-e.
QString CompactaBase64GZip(const QByteArray &dados);

// An envelope with the given elements (name, raw value) in order.
QString Envelope(std::initializer_list<std::pair<const char *, QString>> elementos);

} // namespace ombrexa::teste
