/*
 * Text helpers for fixed-width columns, masks, stripping punctuation and repeated blanks,
 * upper-casing, password strength and CNPJ check digits. Most functions work on a copy and return
 * it; SubstituiTexto instead edits its argument in place. NaListaAspas uses LiteralSQL to build
 * the quoted form it searches for.
 */
#include "util/formatacao.h"

#include "util/filtros_sql.h"
#include "util/texto.h"

#include <QStringList>

namespace ombrexa {

QString FormataColuna(const QString &texto, int tamanho, QChar alinhamento)
{
    // '>', 'R' and 'D' (any case) right-align; any other value left-aligns. The text is cut to
    // tamanho first, and a negative tamanho counts as 0. Example: "ab" in width 5 gives "   ab"
    // right-aligned and "ab   " left-aligned.
    const QChar a = alinhamento.toUpper();
    const QString cortado = texto.left(std::max(tamanho, 0));
    if (a == QLatin1Char('>') || a == QLatin1Char('R') || a == QLatin1Char('D'))
        return QString(std::max<qsizetype>(0, tamanho - texto.size()), QLatin1Char(' ')) + cortado.trimmed();
    return cortado.leftJustified(std::max(tamanho, 0), QLatin1Char(' '), true);
}

QString AplicaMascara(const QString &valor, const QString &mascara)
{
    QString r = mascara;
    QString v = valor.trimmed().left(mascara.size());
    // A '#' mask fills left to right: each '#' takes the next character, and any '#' left over
    // becomes a blank.
    if (mascara.contains(QLatin1Char('#'))) {
        qsizetype k = 0;
        for (QChar &c : r) {
            if (c == QLatin1Char('#'))
                c = k < v.size() ? v[k++] : QLatin1Char(' ');
        }
        return r;
    }
    // Digit masks fill from the right. With '9', every 9 and every blank of the mask is a slot,
    // shown blank when unused. With '0', the zeros are slots kept as padding, and a negative
    // integer loses its sign, which is then written over the first mask position. Example: "123"
    // with "000.000" gives "000.123"; "12" with "99-99" gives "  -12".
    QChar vaga;
    bool negativo = false;
    if (mascara.contains(QLatin1Char('9'))) {
        r.replace(QLatin1Char('9'), QLatin1Char(' '));
        vaga = QLatin1Char(' ');
    } else if (mascara.contains(QLatin1Char('0'))) {
        vaga = QLatin1Char('0');
        bool inteiro = false;
        const qlonglong numero = v.toLongLong(&inteiro);
        if (inteiro && numero < 0) {
            negativo = true;
            v = v.mid(1);
        }
    } else {
        // A mask with no '#', '9' or '0' is returned unchanged and the value is ignored.
        return r;
    }
    qsizetype k = v.size() - 1;
    for (qsizetype i = r.size() - 1; i >= 0 && k >= 0; --i) {
        if (r[i] == vaga)
            r[i] = v[k--];
    }
    if (negativo && !r.isEmpty())
        r[0] = QLatin1Char('-');
    return r;
}

QString RetiraFormatacao(const QString &texto)
{
    QString r;
    for (const QChar c : texto) {
        if (!QStringLiteral("./\\-,:").contains(c))
            r += c;
    }
    return r;
}

QString RetiraEspacosDuplos(const QString &texto, bool apara)
{
    QString r = texto;
    // Repeated until no pair is left, so a run of blanks of any length becomes one.
    while (r.contains(QLatin1String("  ")))
        r.replace(QLatin1String("  "), QLatin1String(" "));
    return apara ? r.trimmed() : r;
}

QString LimpaVirgulas(const QString &texto)
{
    QString r = texto.trimmed();
    // Only one comma is removed at each end, after trimming.
    if (r.startsWith(QLatin1Char(',')))
        r.remove(0, 1);
    if (r.endsWith(QLatin1Char(',')))
        r.chop(1);
    return r.trimmed();
}

void SubstituiTexto(const QString &velho, const QString &novo, QString &texto)
{
    // An empty velho does nothing; matching is case-sensitive.
    if (!velho.isEmpty() && texto.contains(velho))
        texto.replace(velho, novo, Qt::CaseSensitive);
}

QString ExtraiCampoWide(const QString &texto, int n, QChar separador)
{
    const QStringList pecas = texto.split(separador);
    // n is 1-based; 0, negatives or a position past the last piece give an empty text.
    return n >= 1 && n <= pecas.size() ? pecas.at(n - 1) : QString();
}

QString RetiraEspeciais(const QString &texto)
{
    return RetiraCaracteresEspeciais(texto, QString(), false);
}

QString ConverteMaiusculas(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        // Code points 97–122 and 224–252 move down by 32, for example 'a' to 'A' and 'ç' to 'Ç';
        // other characters stay as they are.
        if ((u >= 97 && u <= 122) || (u >= 224 && u <= 252))
            c = QChar(static_cast<char16_t>(u - 32));
    }
    return r;
}

namespace {

bool TemAlgum(const QString &texto, const QString &conjunto)
{
    for (const QChar c : texto) {
        if (conjunto.contains(c))
            return true;
    }
    return false;
}

} // namespace

bool TemCaracterEspecial(const QString &texto)
{
    return TemAlgum(texto, QStringLiteral("!-,.@#$%¨&*()_;:?/\\]}{[=+"));
}

bool TemNumero(const QString &texto)
{
    return TemAlgum(texto, QStringLiteral("0123456789"));
}

bool TemMaiuscula(const QString &texto)
{
    return TemAlgum(texto, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

bool TemMinuscula(const QString &texto)
{
    return TemAlgum(texto, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
}

int ClassificaSenha(const QString &senha)
{
    // Six characters or fewer score 25. Seven start at 10 and eight or more at 20, plus 20 for
    // each class present: special, digit, upper case, lower case. A score of 100 gives 2, 70 or
    // more gives 1, and anything else 0. So seven characters reach at most 90 and 1, while eight
    // with all four classes give 2.
    int pontos = 25;
    if (senha.size() > 6) {
        pontos = senha.size() == 7 ? 10 : 20;
        for (const bool tem : {TemCaracterEspecial(senha), TemNumero(senha), TemMaiuscula(senha), TemMinuscula(senha)})
            pontos += tem ? 20 : 0;
    }
    if (pontos == 100)
        return 2;
    return pontos > 69 ? 1 : 0;
}

bool NaListaAspas(const QString &valor, const QString &lista)
{
    // A substring search for the quoted value, so '1' is found in "'1','2'" but not in "'10'".
    return lista.contains(LiteralSQL(valor));
}

bool EhMarcaLeap(const QString &marca, bool incluiFiat)
{
    return marca == QLatin1String("LEAP") || (incluiFiat && marca == QLatin1String("FIAT"));
}

namespace {

int DigitoCNPJ(const QString &digitos)
{
    // Weights 2 to 9 apply from the rightmost digit leftwards, starting again at 2 after 9. A
    // remainder below 2 gives digit 0; otherwise the digit is 11 minus the remainder.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

bool ValidaCNPJ(const QString &cnpj)
{
    // Shorter input is padded with leading zeros; longer input stays over 14 characters and fails.
    // Only ASCII digits pass the character test, since isDigit alone also accepts digits of other
    // scripts.
    const QString c = cnpj.rightJustified(14, QLatin1Char('0'));
    if (c.size() != 14)
        return false;
    for (const QChar ch : c) {
        if (!ch.isDigit() || ch.unicode() > '9')
            return false;
    }
    const int d1 = DigitoCNPJ(c.left(12));
    // The second digit is computed over the first twelve digits followed by the first check digit.
    const int d2 = DigitoCNPJ(c.left(12) + QString::number(d1));
    return c[12].digitValue() == d1 && c[13].digitValue() == d2;
}

} // namespace ombrexa
