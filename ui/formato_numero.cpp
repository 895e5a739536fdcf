/*
 * Turns numbers into text through digit-placeholder masks and reads Brazilian number text back.
 * FormataMascara picks the mask section by sign, and FormataSecao strips the literal prefix and
 * suffix, counts required and optional places, rounds, pads, trims and calls AgrupaMilhares. The
 * separators are fixed characters and never come from the locale.
 */
#include "ui/formato_numero.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ombrexa {

namespace {

bool EhMarcador(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

// Example: "###,###,##0.00" with 1234.5 gives minInt 1, thousands on and exactly two decimals, so
// the rounded text "1234.50" is grouped to "1.234" and the result is "1.234,50".
QString FormataSecao(double valor, const QString &secao)
{
    qsizetype ini = 0;
    while (ini < secao.size() && !EhMarcador(secao[ini]))
        ++ini;
    qsizetype fim = secao.size();
    while (fim > ini && !EhMarcador(secao[fim - 1]))
        --fim;
    const QString prefixo = secao.left(ini);
    const QString sufixo = secao.mid(fim);
    const QString corpo = secao.mid(ini, fim - ini);

    const qsizetype ponto = corpo.indexOf(u'.');
    const QString parteInt = ponto < 0 ? corpo : corpo.left(ponto);
    const QString parteDec = ponto < 0 ? QString() : corpo.mid(ponto + 1);
    const auto minInt = parteInt.count(u'0');
    const bool milhar = parteInt.contains(u',');
    const auto minDec = parteDec.count(u'0');
    const auto maxDec = minDec + parteDec.count(u'#');

    const double escala = std::pow(10.0, static_cast<double>(maxDec));
    // A tiny nudge keeps binary fractions such as 1.005 on the side their decimal text is on.
    const double arredondado = std::round(std::fabs(valor) * escala * (1 + 1e-15)) / escala;
    QString texto = QString::number(arredondado, 'f', static_cast<int>(maxDec));
    // QString::number always writes "." and no grouping, so this text splits cleanly into integer
    // and decimal digits.
    QString inteiro = texto.section(u'.', 0, 0);
    QString decimais = maxDec > 0 ? texto.section(u'.', 1, 1) : QString();
    while (decimais.size() > minDec && decimais.endsWith(u'0'))
        decimais.chop(1);
    // With no required integer digit, a zero integer part vanishes: 0.5 with "#.##" gives decimals
    // "50", trimmed to "5", and the text ",5".
    if (inteiro == QStringLiteral("0") && minInt == 0)
        inteiro.clear();
    while (inteiro.size() < minInt)
        inteiro.prepend(u'0');
    if (milhar)
        inteiro = AgrupaMilhares(inteiro);
    QString numero = inteiro;
    if (!decimais.isEmpty())
        numero += u',' + decimais;
    return prefixo + numero + sufixo;
}

} // namespace

QString AgrupaMilhares(const QString &inteiro)
{
    QString saida;
    const auto n = inteiro.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A dot goes before each digit that has a multiple of three digits after it: "1234567"
        // gets dots before indexes 1 and 4.
        if (i > 0 && (n - i) % 3 == 0)
            saida += u'.';
        saida += inteiro[i];
    }
    return saida;
}

QString FormataMascara(double valor, const QString &mascara)
{
    const QStringList secoes = mascara.split(u';');
    if (valor < 0 && secoes.size() > 1 && !secoes[1].isEmpty())
        return FormataSecao(-valor, secoes[1]);
    const QString texto = FormataSecao(valor, secoes[0]);
    // A negative amount that rounds to zero shows no sign.
    const bool soZeros = std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit() && c != u'0'; });
    // The "-" goes before any prefix, so -3 with "R$ 0.00" gives "-R$ 3,00".
    return valor < 0 && !soZeros ? u'-' + texto : texto;
}

bool TextoParaNumero(const QString &texto, double &valor)
{
    QString t = texto.trimmed();
    // Any "." is rejected, so "1.234,5" fails instead of being read with thousands; on failure
    // valor keeps its old value.
    if (t.isEmpty() || t.contains(u'.') || t.count(u',') > 1)
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        valor = v;
    return ok;
}

} // namespace ombrexa
