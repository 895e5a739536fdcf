#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa::teste {

// The columns of an invoice row the update task reads and writes, with their types, and its key, for tests that
// stand the invoice-row tables in for views, extension tables and rules of a dealership's own database.
inline constexpr char kColunasLinha[] =
    "EMPRESA integer not null, REVENDA integer not null, NUMERO_NOTA_FISCAL integer not null, "
    "SERIE_NOTA_FISCAL varchar(5) not null, TIPO_TRANSACAO varchar(10) not null, CONTADOR integer not null, "
    "ORDEM integer not null";
inline constexpr char kChaveLinha[] = "EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM";

// Each key column with a prefix ("old." for a trigger's old row, "B." for a table's alias).
inline QStringList ChaveLinhaDe(const QString &prefixo)
{
    QStringList colunas;
    for (const QString &coluna : QString::fromLatin1(kChaveLinha).split(QStringLiteral(", ")))
        colunas << prefixo + coluna;
    return colunas;
}

// "a.EMPRESA = b.EMPRESA and ..." over the whole key.
inline QString MesmaLinha(const char *a, const char *b)
{
    QStringList condicoes;
    for (const QString &coluna : QString::fromLatin1(kChaveLinha).split(QStringLiteral(", ")))
        condicoes << QStringLiteral("%1.%3 = %2.%3").arg(QLatin1String(a), QLatin1String(b), coluna);
    return condicoes.join(QStringLiteral(" and "));
}

} // namespace ombrexa::teste
