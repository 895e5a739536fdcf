/*
 * Escapes values for XML request text and formats numbers with a fixed decimal point and zero
 * padding.
 */
#include "docservices/connector/xml_texto.h"

#include <cmath>

namespace ombrexa {

QString EscapaTextoXml(const QString &valor)
{
    QString saida;
    saida.reserve(valor.size());
    for (const QChar c : valor) {
        // Each character is handled once, so the '&' that an escape adds is never escaped again:
        // "a<b" gives "a&lt;b", not "a&amp;lt;b".
        if (c == u'&')
            saida += QStringLiteral("&amp;");
        else if (c == u'<')
            saida += QStringLiteral("&lt;");
        else if (c == u'>')
            saida += QStringLiteral("&gt;");
        else
            saida += c;
    }
    return saida;
}

QString EscapaAtributoXml(const QString &valor)
{
    QString saida = EscapaTextoXml(valor);
    // Quotes are replaced after the text escaping; the other order would turn &quot; into
    // &amp;quot;.
    saida.replace(u'"', QStringLiteral("&quot;"));
    return saida;
}

QString ElementoXml(const QString &tag, const QString &valor)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + EscapaTextoXml(valor) + QStringLiteral("</") + tag +
           QLatin1Char('>');
}

QString FormataValor(double valor, int decimais)
{
    return QString::number(valor, 'f', decimais);
}

QString FormataInteiro(qint64 valor, int digitos)
{
    // The sign is put back in front of the padded magnitude: -5 with three digits gives "-005",
    // not "0-5".
    const QString numero = QString::number(valor < 0 ? -valor : valor).rightJustified(digitos, QLatin1Char('0'));
    return valor < 0 ? QLatin1Char('-') + numero : numero;
}

} // namespace ombrexa
