/*
 * Turns lists of codes, split by commas, dots or given separators, into SQL WHERE fragments. Each
 * value goes through Valor, Numero or LiteralSQL, so only text matching a signed decimal number is
 * written bare; anything else becomes a quoted literal with doubled apostrophes. Clausula backs
 * MontaFiltroIn and MontaClausulaIn. SQLChaveComposta and MontaFiltroChaveComposta build equality
 * chains per key, and SQLEmpresaRevenda handles company.branch pairs. ConfereListaSQL and
 * EhListaSQL check lists that callers insert as they are.
 */
#include "util/filtros_sql.h"

#include "platform/core/exception.h"
#include "util/formatacao.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

// A value written bare: a number stays as it is, anything else becomes a quoted literal.
QString Numero(const QString &valor)
{
    // Accepts an optional sign, digits and an optional fraction after a dot; "1e3", ".5", " 1" and
    // "1,5" fail and are quoted.
    static const QRegularExpression numero(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    return numero.match(valor).hasMatch() ? valor : LiteralSQL(valor);
}

// An empty value counts as -1.
QString Valor(const QString &valor, bool texto)
{
    // Used for key parts and company codes, so a missing value still gives a valid comparison
    // against -1.
    if (valor.isEmpty())
        return QStringLiteral("-1");
    return texto ? LiteralSQL(valor) : Numero(valor);
}

QString Clausula(const QString &campo, const QString &lista, const QString &operador, int tamanhoGrupo, bool aspas,
                 bool igualdadeParaUm)
{
    QStringList valores;
    // Each item is trimmed. With aspas it loses every apostrophe and is wrapped in single quotes
    // again. Without aspas a non-numeric item becomes a literal, so an empty item between commas
    // gives ''.
    for (QString v : lista.split(QLatin1Char(','))) {
        v = v.trimmed();
        if (aspas)
            v.remove(QLatin1Char('\''));
        valores << v;
    }
    // Checked after splitting: a blank list gives an empty text, but a list of only commas still
    // gives empty items.
    if (lista.trimmed().isEmpty())
        return {};
    for (QString &v : valores)
        v = aspas ? QLatin1Char('\'') + v + QLatin1Char('\'') : Numero(v);

    // Only MontaFiltroIn asks for this, and a single value gives "(  (campo = v)  )".
    if (valores.size() == 1 && igualdadeParaUm)
        return QStringLiteral("(  (") + campo + QStringLiteral(" = ") + valores.first() + QStringLiteral(")  )");
    const QString abre = campo + QLatin1Char(' ') + operador + QStringLiteral(" (");
    // For a negated operator the groups are joined with "and", so "not in" over several groups
    // keeps its meaning.
    const QString junta = operador.toUpper().contains(QLatin1String("NOT")) ? QStringLiteral("and (") : QStringLiteral("or (");
    QString c = QStringLiteral(" (") + abre;
    // Values are appended with ", ". After every tamanhoGrupo-th value, LimpaVirgulas drops the
    // trailing comma and a new group opens. The last value closes its group before the group test,
    // so no empty group is left. Example: campo X, list "1,2,3", group 2 gives "( (X in (1, 2))
    // \nor (X in (3))  )". A tamanhoGrupo of 0 or less keeps one group.
    for (qsizetype k = 1; k <= valores.size(); ++k) {
        if (k == valores.size()) {
            c += valores.at(k - 1) + QStringLiteral(")) ");
            break;
        }
        c += valores.at(k - 1) + QStringLiteral(", ");
        if (tamanhoGrupo > 0 && k % tamanhoGrupo == 0)
            c = LimpaVirgulas(c) + QStringLiteral(")) ") + QLatin1Char('\n') + junta + abre;
    }
    return QStringLiteral("( ") + c + QStringLiteral(" )");
}

} // namespace

QString MontaFiltroIn(const QString &campo, const QString &lista, int tamanhoGrupo, bool aspas)
{
    return Clausula(campo, lista, QStringLiteral("in"), tamanhoGrupo, aspas, true);
}

QString MontaClausulaIn(const QString &campo, const QString &lista, const QString &operador, int tamanhoGrupo,
                        bool aspas)
{
    return Clausula(campo, lista, operador, tamanhoGrupo, aspas, false);
}

QString SQLChaveComposta(const QString &PLista, const QString &PCampos, const QString &SeparadorCampos,
                         const QString &SeparadorRegistros, const QString &PFormato)
{
    const QStringList campos = PCampos.split(QLatin1Char(';'));
    // Without PFormato, a field's type comes from a double quote in its name; with it, the format
    // list decides and quotes in the names are only removed.
    const QStringList formatos = PFormato.isEmpty() ? QStringList() : PFormato.split(QLatin1Char(';'));
    QStringList chaves;
    // Blank records are dropped, so an empty PLista gives "()" in every branch below.
    for (const QString &c : PLista.split(SeparadorRegistros)) {
        if (!c.trimmed().isEmpty())
            chaves << c.trimmed();
    }
    // The values of a key in field order, the last one taking the rest.
    auto valores = [&](const QString &chave) {
        QStringList v;
        QString resto = chave;
        for (qsizetype i = 0; i < campos.size(); ++i) {
            // Example: fields "A;B", separator "|" and key "1|2|3" give ["1", "2|3"]. Missing
            // values come out empty, so v always holds one entry per field.
            const qsizetype p = i + 1 < campos.size() ? resto.indexOf(SeparadorCampos) : -1;
            v << (p < 0 ? resto : resto.left(p)).trimmed();
            resto = p < 0 ? QString() : resto.mid(p + SeparadorCampos.size());
        }
        return v;
    };
    auto nome = [](QString campo) { return campo.remove(QLatin1Char('"')).trimmed(); };
    auto ehTexto = [](const QString &campo) { return campo.contains(QLatin1Char('"')); };

    QStringList condicoes;
    if (!formatos.isEmpty()) {
        for (const QString &chave : chaves) {
            const QStringList v = valores(chave);
            QStringList partes;
            for (qsizetype i = 0; i < campos.size(); ++i) {
                // Only "S" (trimmed, any case) marks text, and formats beyond the list count as
                // numbers. A text value loses its apostrophes and is quoted. A number value goes
                // through Valor, so an empty one becomes -1 and a non-number a literal.
                const bool texto = formatos.value(i).trimmed().toUpper() == QLatin1String("S");
                QString valor = v.value(i);
                partes << nome(campos.at(i)) + QStringLiteral(" = ")
                        + (texto ? QLatin1Char('\'') + valor.remove(QLatin1Char('\'')) + QLatin1Char('\'') : Valor(valor, false));
            }
            condicoes << partes.join(QStringLiteral(" and "));
        }
        return QLatin1Char('(') + condicoes.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }

    // With two fields, runs of consecutive keys sharing the same first value merge into one IN
    // list of second values, at most 951 per list. Keys are not sorted, so an interleaved order
    // gives more lists. Example: A;B with "1|5", "1|6", "2|7" gives "(A = 1 and B in (5,6) or A =
    // 2 and B in (7))".
    if (campos.size() == 2) {
        constexpr int kMaximoLista = 951;
        const QString c1 = nome(campos[0]);
        const QString c2 = nome(campos[1]);
        const bool t1 = ehTexto(campos[0]);
        const bool t2 = ehTexto(campos[1]);
        QString r;
        QString atual;
        int naLista = 0;
        for (const QString &chave : chaves) {
            const QStringList v = valores(chave);
            const QString abre = c1 + QStringLiteral(" = ") + Valor(v[0], t1) + QStringLiteral(" and ") + c2 + QStringLiteral(" in (");
            // atual holds the raw first value of the open list, compared before any quoting by
            // Valor.
            if (naLista > 0 && v[0] == atual && naLista < kMaximoLista) {
                r += QLatin1Char(',') + Valor(v[1], t2);
                ++naLista;
                continue;
            }
            if (naLista > 0)
                r += QStringLiteral(") or ");
            r += abre + Valor(v[1], t2);
            atual = v[0];
            naLista = 1;
        }
        if (naLista > 0)
            r += QLatin1Char(')');
        return QLatin1Char('(') + r + QLatin1Char(')');
    }

    // With one field or more than two: an equality per field joined by "and", and one group per
    // key joined by "or".
    for (const QString &chave : chaves) {
        const QStringList v = valores(chave);
        QStringList partes;
        for (qsizetype i = 0; i < campos.size(); ++i)
            partes << nome(campos.at(i)) + QStringLiteral(" = ") + Valor(v.value(i), ehTexto(campos.at(i)));
        condicoes << partes.join(QStringLiteral(" and "));
    }
    return QLatin1Char('(') + condicoes.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa, const QString &PCampoRevenda,
                          int Opcao)
{
    // A blank list becomes company 0, branch 0, so the filter is never empty.
    const QString lista = PListaEmpresas.trimmed().isEmpty() ? QStringLiteral("0.0") : PListaEmpresas;
    struct Par {
        QString empresa;
        QString revenda;
    };
    QList<Par> pares;
    for (const QString &item : lista.split(QLatin1Char(','))) {
        const qsizetype ponto = item.indexOf(QLatin1Char('.'));
        const QString e = (ponto < 0 ? item : item.left(ponto)).trimmed();
        const QString r = ponto < 0 ? QString() : item.mid(ponto + 1).trimmed();
        // A part without a dot gets branch -1. A branch holding an apostrophe is always quoted;
        // any other goes through Numero.
        pares.append({Valor(e, false), r.isEmpty() ? QStringLiteral("-1") : (r.contains(QLatin1Char('\'')) ? LiteralSQL(r) : Numero(r))});
    }
    // Grouping a single pair brings nothing, so option 2 falls back to the pairwise equalities.
    if (Opcao == 2 && pares.size() <= 1)
        Opcao = 0;

    // Option 1 ignores branches and keeps duplicate companies.
    if (Opcao == 1) {
        QStringList empresas;
        for (const Par &p : pares)
            empresas << p.empresa;
        return PCampoEmpresa + QStringLiteral(" in (") + empresas.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (Opcao == 2) {
        constexpr int kMaximoGrupo = 900;
        QString r;
        QStringList revendas;
        QString atual;
        // A group stays open while consecutive pairs share the company and it holds fewer than 900
        // branches; the last group's closing brackets are added after the loop. Example:
        // "1.2,1.3,2.4" gives "((E = 1 and R in (2,3)) or (E = 2 and R in (4)))".
        for (const Par &p : pares) {
            const QString abre = PCampoEmpresa + QStringLiteral(" = ") + p.empresa + QStringLiteral(" and ") + PCampoRevenda
                + QStringLiteral(" in (");
            if (revendas.isEmpty()) {
                r = QLatin1Char('(') + abre;
            } else if (p.empresa != atual || revendas.size() >= kMaximoGrupo) {
                r += revendas.join(QLatin1Char(',')) + QStringLiteral(")) or (") + abre;
                revendas.clear();
            }
            revendas << p.revenda;
            atual = p.empresa;
        }
        return QLatin1Char('(') + r + revendas.join(QLatin1Char(',')) + QStringLiteral(")))");
    }
    // Any Opcao other than 1 or 2 gives one bracketed pair per item, joined by "or" with no outer
    // brackets.
    QStringList condicoes;
    for (const Par &p : pares)
        condicoes << QLatin1Char('(') + PCampoEmpresa + QStringLiteral(" = ") + p.empresa + QStringLiteral(" and ")
                + PCampoRevenda + QStringLiteral(" = ") + p.revenda + QLatin1Char(')');
    return condicoes.join(QStringLiteral(" or "));
}

namespace {

// The platform's comma text: commas and blanks separate items, double quotes group (a doubled quote is one).
QStringList ItensTextoVirgula(const QString &texto)
{
    // Leading blanks are skipped. A quoted item runs to its closing quote and may hold commas and
    // blanks. An unquoted item ends at a comma or at any character up to the space code, so "1 2"
    // gives two items.
    QStringList itens;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    auto separador = [&](qsizetype k) { return k < n && (texto[k] == QLatin1Char(',') || texto[k].unicode() <= ' '); };
    while (i < n && texto[i].unicode() <= ' ')
        ++i;
    while (i < n) {
        QString item;
        if (texto[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (texto[i] == QLatin1Char('"')) {
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            while (i < n && !separador(i))
                item += texto[i++];
        }
        itens << item;
        while (i < n && texto[i].unicode() <= ' ')
            ++i;
        // Only one comma is used up per item: ",," leaves an empty item between the two, and a
        // comma at the very end adds an empty last item.
        if (i < n && texto[i] == QLatin1Char(',')) {
            ++i;
            if (i == n)
                itens << QString();
            while (i < n && texto[i].unicode() <= ' ')
                ++i;
        }
    }
    return itens;
}

} // namespace

QString MontaFiltroChaveComposta(const QStringList &campos, const QString &lista)
{
    // Each item is cut at dots into one value per field, the last field taking the rest, and each
    // value goes through Numero, so a missing part gives ''. Example: fields A, B and "1.2,3.4"
    // give "((A = 1 and B = 2 ) or ( A = 3 and B = 4))".
    QStringList itens;
    for (const QString &item : ItensTextoVirgula(lista)) {
        QString resto = item;
        QStringList partes;
        for (qsizetype i = 0; i < campos.size(); ++i) {
            const qsizetype p = i + 1 < campos.size() ? resto.indexOf(QLatin1Char('.')) : -1;
            const QString v = p < 0 ? resto : resto.left(p);
            resto = p < 0 ? QString() : resto.mid(p + 1);
            partes << campos.at(i) + QStringLiteral(" = ") + Numero(v);
        }
        itens << partes.join(QStringLiteral(" and "));
    }
    if (itens.isEmpty())
        return {};
    return QStringLiteral("((") + itens.join(QStringLiteral(" ) or ( ")) + QStringLiteral("))");
}

bool EhListaSQL(const QString &lista, bool soInteiros)
{
    // Both patterns are anchored and allow blanks around items, and an empty text fails both. In
    // codigos a quoted code may hold any character except a lone apostrophe, so a doubled one
    // passes.
    static const QRegularExpression inteiros(QStringLiteral("^\\s*[+-]?\\d+(\\s*,\\s*[+-]?\\d+)*\\s*$"));
    static const QRegularExpression codigos(
        QStringLiteral("^\\s*([+-]?\\d+|'([^']|'')*')(\\s*,\\s*([+-]?\\d+|'([^']|'')*'))*\\s*$"));
    return (soInteiros ? inteiros : codigos).match(lista).hasMatch();
}

void ConfereListaSQL(const QString &lista, const QString &descricao, bool soInteiros)
{
    if (EhListaSQL(lista, soInteiros))
        return;
    throw EConvertError(QStringLiteral("Lista de %1 inválida: [%2]. Informe %3 separados por vírgula.")
                            .arg(descricao, lista,
                                 soInteiros ? QStringLiteral("códigos numéricos")
                                            : QStringLiteral("números ou códigos entre aspas simples")));
}

QString LiteralSQL(const QString &valor)
{
    // Example: O'Brien becomes 'O''Brien', and an empty value gives ''.
    QString v = valor;
    return QLatin1Char('\'') + v.replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
}

bool EhIdentificadorSQL(const QString &nome)
{
    // Anchored, so blanks, dots, quotes or a schema prefix make the name fail.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return identificador.match(nome).hasMatch();
}

} // namespace ombrexa
