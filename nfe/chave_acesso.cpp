/*
 * Modulo-11 check digits, and CNPJ/CPF texts padded with zeros to a fixed width.
 */
#include "nfe/chave_acesso.h"

#include "platform/core/exception.h"
#include "util/texto.h"

namespace ombrexa {

QString CalculaDigitoModulo11(const QString &Texto, int Limite, bool RetornaResto)
{
    int peso = 2;
    long long soma = 0;
    for (qsizetype i = Texto.size() - 1; i >= 0; --i) {
        const QChar c = Texto.at(i);
        if (c < u'0' || c > u'9')
            throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
        soma += static_cast<long long>(c.unicode() - u'0') * peso;
        // Weights cycle from the right: for "123" with Limite 9, 3·2 + 2·3 + 1·4 = 16, remainder
        // 5, so the digit is "6"; an empty text sums to 0 and gives "0".
        peso = peso >= Limite ? 2 : peso + 1;
    }
    const int resto = static_cast<int>(soma % 11);
    if (resto == 0 || resto == 1)
        return QStringLiteral("0");
    return QString::number(RetornaResto ? resto : 11 - resto);
}

QString FormataCNPJ(const QString &texto)
{
    return CompletaTexto(texto, 14, true, u'0');
}

QString FormataCPF(const QString &texto)
{
    return CompletaTexto(texto, 11, true, u'0');
}

} // namespace ombrexa
