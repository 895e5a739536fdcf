/*
 * Masks personal data according to the brand the running application reports, and trims customer
 * names and plates for a brand passed in by the caller. RetornaAnonimizado reads the brand on each
 * call through MarcaAtual and dispatches on the field type to helpers that strip separators, then
 * overwrite or cut positions. For a brand with no rule, most fields come back unchanged, but a
 * chassis comes back empty unless the brand is VW. AjustaNomeClienteLGPD and AjustaPlacaLGPD use
 * no application state.
 */
#include "business/anonimizacao.h"

#include "app/aplicacao.h"
#include "business/validacao.h"

namespace ombrexa {

namespace {

struct TMarcaAtual {
    QString marca;
    bool vwA = false;
    bool mitsSuzuki = false;
    bool leap = false;
};

// With no application object the brand stays empty and every flag is false. TipoMarca is only
// reached once the brand equals "VW", which needs the object.
TMarcaAtual MarcaAtual()
{
    TMarcaAtual m;
    if (Aplicacao())
        m.marca = Aplicacao()->Marca();
    m.vwA = m.marca == QLatin1String("VW") && Aplicacao()->TipoMarca() == QLatin1String("A");
    m.mitsSuzuki = m.marca == QLatin1String("MITS") || m.marca == QLatin1String("SUZU") ||
                   m.marca == QLatin1String("SUZ");
    m.leap = m.marca == QLatin1String("LEAP");
    return m;
}

QString SemSeparadores(QString texto, const QString &separadores)
{
    for (const QChar c : separadores)
        texto.remove(c);
    return texto;
}

QString PrimeiraPalavra(const QString &nome)
{
    const qsizetype branco = nome.indexOf(QLatin1Char(' '));
    return branco < 0 ? nome : nome.left(branco);
}

// A value already ending in "XX" is taken as masked and yields empty. Example for MITS with
// "12345678" (8 digits): "XX" + "34" + "-" + "56" + "XX" gives "XX34-56XX". For VW A with
// "912345678": "XXXXX-5678". Other brands get the digits with separators removed.
QString Telefone(const QString &valor, const TMarcaAtual &m)
{
    if (valor.isEmpty() || valor.endsWith(QLatin1String("XX")))
        return QString();
    // With a leading parenthesis, the first four characters are dropped before the separators are
    // stripped.
    QString digitos = valor.startsWith(QLatin1Char('(')) ? valor.mid(4) : valor;
    digitos = SemSeparadores(digitos, QStringLiteral("()- "));
    const auto d = [&](int de, int n) { return digitos.mid(de - 1, n); };
    if (m.mitsSuzuki)
        return digitos.size() == 8 ? QStringLiteral("XX") + d(3, 2) + QLatin1Char('-') + d(5, 2) + QStringLiteral("XX")
                                   : QStringLiteral("XXX") + d(4, 2) + QLatin1Char('-') + d(6, 2) + QStringLiteral("XX");
    if (m.vwA)
        return digitos.size() == 8 ? QStringLiteral("XXXX-") + d(5, 4) : QStringLiteral("XXXXX-") + d(6, 4);
    return digitos;
}

QString Cpf(const QString &valor, const TMarcaAtual &m)
{
    if (m.mitsSuzuki) {
        // Padding to 11 restores leading zeros. For example, "123.456.789-09" becomes
        // "123******09".
        const QString d = SemSeparadores(valor, QStringLiteral(".-/")).rightJustified(11, QLatin1Char('0'));
        return d.left(3) + QString(6, QLatin1Char('*')) + d.right(2);
    }
    if (m.leap) {
        // An unformatted CPF is formatted first, so the positions fall on the middle group and the check digits.
        QString cpf = valor.contains(QLatin1Char('.')) ? valor : FormataCNPJCPF(valor);
        for (const int p : {5, 6, 7, 13, 14})
            if (p <= cpf.size())
                cpf[p - 1] = QLatin1Char('*');
        return cpf;
    }
    if (m.vwA) {
        const QString d = SemSeparadores(valor, QStringLiteral(".-/"));
        // Only the last four digits survive; the rest become X before formatting.
        return FormataCNPJCPF(QString(qMax<qsizetype>(0, d.size() - 4), QLatin1Char('X')) + d.right(4));
    }
    return valor;
}

} // namespace

QString RetornaAnonimizado(const QString &sPbInformacao, TTipoCampoAnonimizacao iPbTipo)
{
    const TMarcaAtual m = MarcaAtual();
    const QString &v = sPbInformacao;
    switch (iPbTipo) {
    case tcaEndereco:
        return m.vwA ? QString() : v;
    case tcaNomes: {
        if (m.vwA)
            return PrimeiraPalavra(v);
        if (m.leap) {
            const qsizetype branco = v.indexOf(QLatin1Char(' '));
            // LEAP keeps the first word, the space and the next letter, so "Ana Souza" becomes
            // "Ana S".
            return branco < 0 ? v : v.left(branco + 2);
        }
        return v;
    }
    case tcaCPF:
        return Cpf(v, m);
    case tcaFoneCelular:
        return Telefone(v, m);
    case tcaPlacaVeiculo: {
        if (!m.vwA && !m.leap)
            return v;
        // For example, "ABC-1234" becomes "ABC1234", then "***-1234".
        const QString placa = SemSeparadores(v, QStringLiteral("- "));
        return QString(qMax<qsizetype>(0, placa.size() - 4), QLatin1Char('*')) + QLatin1Char('-') + placa.right(4);
    }
    case tcaChassi:
        if (m.mitsSuzuki)
            return v.left(2) + QString(12, QLatin1Char('*')) + v.mid(14, 2) + QLatin1Char('*');
        return m.marca == QLatin1String("VW") ? v : QString();
    }
    return v;
}

QString AjustaNomeClienteLGPD(const QString &pNome, const QString &sLcMarca)
{
    // Masks at most three ASCII letters or digits after the first space and drops everything past
    // the third. Other characters are copied. "Maria Silva" becomes "Maria ***".
    if (sLcMarca == QLatin1String("AUDI")) {
        const qsizetype branco = pNome.indexOf(QLatin1Char(' '));
        if (branco < 0)
            return pNome;
        QString resultado = pNome.left(branco + 1);
        int asteriscos = 0;
        for (qsizetype i = branco + 1; i < pNome.size() && asteriscos < 3; ++i) {
            const QChar c = pNome.at(i);
            const bool mascara = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                 (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                 (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
            resultado += mascara ? QLatin1Char('*') : c;
            asteriscos += mascara;
        }
        return resultado;
    }
    qsizetype inicio = 0;
    while (inicio < pNome.size() && pNome.at(inicio) == QLatin1Char(' '))
        ++inicio;
    QString resultado = PrimeiraPalavra(pNome.mid(inicio));
    // MBB appends the initial of the last word after trailing spaces are cut. "João da Silva"
    // becomes "João S.".
    if (sLcMarca == QLatin1String("MBB")) {
        QString semFinal = pNome;
        while (semFinal.endsWith(QLatin1Char(' ')))
            semFinal.chop(1);
        const qsizetype ultimo = semFinal.lastIndexOf(QLatin1Char(' '));
        if (ultimo >= 0)
            resultado += QLatin1Char(' ') + semFinal.at(ultimo + 1) + QLatin1Char('.');
    }
    return resultado;
}

QString AjustaPlacaLGPD(const QString &Placa)
{
    // Plates of four characters or fewer are returned as they are. "ABC1234" becomes "***1234".
    if (Placa.size() <= 4)
        return Placa;
    return QString(Placa.size() - 4, QLatin1Char('*')) + Placa.right(4);
}

} // namespace ombrexa
