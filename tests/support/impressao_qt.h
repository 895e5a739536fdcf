/*
 * Overloads gtest finds by name, so QString and QStringList values in assertion failures print as
 * quoted text.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QStringList &lista, std::ostream *os)
{
    *os << "{ ";
    for (const QString &t : lista)
        *os << '"' << t.toStdString() << "\" ";
    *os << '}';
}
