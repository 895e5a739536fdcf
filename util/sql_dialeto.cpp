/*
 * Rewrites SQL text with string searches rather than a parser. MontaSQLTabelaPreco replaces the
 * four price columns of PEC_ITEM_ESTOQUE with a look-up in the price table that the revenda's
 * parameters name, falling back to the column's own value. ConverteSQL runs it first and, only for
 * the SQLSERVER target, then joins aggregate names to their parentheses, parenthesises join
 * conditions, turns aggregates over correlated sub-selects into joined derived tables, casts the
 * operands of "||" and swaps type and function names. The steps insert temporary markers (XXX,
 * $$$, masked aggregate names, PONTO_DE_SUBSTITUICAO) that later steps rely on and remove, so the
 * order of calls matters. NomesParametros separately lists the :name parameters of a command.
 */
#include "util/sql_dialeto.h"

#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace ombrexa {

namespace {

// Keywords are matched in ASCII upper case only, which keeps every position in the upper-case copy valid in the
// original text.
QString Up(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return r;
}

// Case-insensitive indexOf; both strings are upper-cased again on every call.
qsizetype PosI(const QString &parte, const QString &texto, qsizetype de = 0)
{
    return Up(texto).indexOf(Up(parte), de);
}

bool ContemI(const QString &texto, const QString &parte)
{
    return PosI(parte, texto) >= 0;
}

// Characters that continue a name; used to tell whole names from parts of longer ones.
bool Identificador(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Replaces ignoring case, left to right without rescanning what was written. aceita, when given, decides per
// occurrence (by its position) whether it is replaced.
QString TrocaI(const QString &texto, const QString &velho, const QString &novo, bool todas = true,
               const std::function<bool(qsizetype)> &aceita = {})
{
    if (velho.isEmpty())
        return texto;
    const QString ut = Up(texto);
    const QString uv = Up(velho);
    QString r;
    qsizetype de = 0;
    qsizetype busca = 0;
    for (;;) {
        // Matches are found in the upper-case copy, but the copied pieces come from texto, so text
        // outside a match keeps its case; positions agree because Up keeps lengths. With old "
        // DATE " and new " DATETIME ", "a Date b date" gives "a DATETIME b date", since the second
        // has no blank after it.
        const qsizetype p = ut.indexOf(uv, busca);
        if (p < 0)
            break;
        if (aceita && !aceita(p)) {
            // A refused occurrence moves the search on by one character, so an overlapping later
            // occurrence is still tried.
            busca = p + 1;
            continue;
        }
        r += texto.mid(de, p - de);
        r += novo;
        de = busca = p + velho.size();
        if (!todas)
            break;
    }
    r += texto.mid(de);
    return r;
}

// Unlike TrocaI, case-sensitive and only the first occurrence.
QString TrocaPrimeira(const QString &texto, const QString &velho, const QString &novo)
{
    const qsizetype p = texto.indexOf(velho);
    if (velho.isEmpty() || p < 0)
        return texto;
    return texto.left(p) + novo + texto.mid(p + velho.size());
}

// The ")" that balances the "(" at abre, or -1.
qsizetype Fecha(const QString &texto, qsizetype abre)
{
    // For "f(a(b))" and abre 1 the levels go 1, 2, 1, 0, answering 6.
    if (abre < 0)
        return -1;
    int nivel = 0;
    for (qsizetype i = abre; i < texto.size(); ++i) {
        if (texto[i] == QLatin1Char('('))
            ++nivel;
        else if (texto[i] == QLatin1Char(')') && --nivel == 0)
            return i;
    }
    return -1;
}

// The first ")" from de on at which the closing parentheses outnumber the opening ones, or -1.
qsizetype FechaExcedente(const QString &texto, qsizetype de)
{
    // Finds where a sub-select ends: from its SELECT in "(SELECT max(x) FROM t) + 1", the ")"
    // after t is answered, while the one after x is balanced by its own "(".
    int nivel = 0;
    for (qsizetype i = de; i < texto.size(); ++i) {
        if (texto[i] == QLatin1Char('('))
            ++nivel;
        else if (texto[i] == QLatin1Char(')') && --nivel < 0)
            return i;
    }
    return -1;
}

// The "(" that balances the ")" at fecha, scanning back, or -1.
qsizetype AbreDe(const QString &texto, qsizetype fecha)
{
    int nivel = 0;
    for (qsizetype i = fecha; i >= 0; --i) {
        if (texto[i] == QLatin1Char(')'))
            ++nivel;
        else if (texto[i] == QLatin1Char('(') && --nivel == 0)
            return i;
    }
    return -1;
}

QString TrimDireita(const QString &texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto[n - 1].isSpace())
        --n;
    return texto.left(n);
}

// Its name qualifies a bare price column, and its presence in the statement is what turns the
// price rewrite on.
const QString kTabelaItem = QStringLiteral("PEC_ITEM_ESTOQUE");

// ---------------------------------------------------------------------------------------------------------------
// Price columns

// The alias written before the first qualified use at ponto (the position of the "."): the whole run of name
// characters before it.
QString AliasAntes(const QString &texto, qsizetype ponto)
{
    // In "select I.PRECO_GARANTIA" the "." is preceded by I, so the alias is I; a "." with no name
    // characters before it gives an empty alias.
    qsizetype inicio = ponto;
    while (inicio > 0 && Identificador(texto[inicio - 1]))
        --inicio;
    return texto.mid(inicio, ponto - inicio);
}

// Replaces alias + sufixo (ignoring case) only where the alias stands as a whole name.
QString TrocaQualificado(const QString &texto, const QString &alias, const QString &sufixo, const QString &novo)
{
    return TrocaI(texto, alias + sufixo, novo, true,
                  [&texto](qsizetype p) { return p == 0 || !(Identificador(texto[p - 1]) || texto[p - 1] == '.'); });
}

// GarantiaComSeparador starts the qualified rewrite only from a use followed by ",", and then
// replaces uses followed by a blank or a ",".
enum class Qualificado { Simples, GarantiaComSeparador };

QString ExpandeColuna(QString texto, const QString &coluna, Qualificado modo, int janela, int revenda)
{
    // Qualified use.
    const QString busca = modo == Qualificado::Simples ? QLatin1Char('.') + coluna : QLatin1Char('.') + coluna + QLatin1Char(',');
    // Only the first qualified use sets the alias; uses under another alias stay as written.
    const qsizetype ponto = texto.indexOf(busca);
    if (ponto >= 0) {
        const QString alias = AliasAntes(texto, ponto);
        if (!alias.isEmpty()) {
            const QString consulta = MontaSubSelectPreco(coluna, alias, revenda);
            if (modo == Qualificado::Simples) {
                // The XXX suffix marks each inserted look-up; it keeps the look-up's own trailing
                // column name from matching the bare patterns below and is removed at the end.
                texto = TrocaQualificado(texto, alias, QLatin1Char('.') + coluna, consulta + QStringLiteral("XXX"));
            } else {
                texto = TrocaQualificado(texto, alias, QLatin1Char('.') + coluna + QLatin1Char(' '),
                                         consulta + QStringLiteral("XXX "));
                texto = TrocaQualificado(texto, alias, QLatin1Char('.') + coluna + QLatin1Char(','),
                                         consulta + QStringLiteral("XXX,"));
            }
        }
    }

    // Bare use, unless the expanded column already carries its name as an explicit alias.
    const QString marca = QLatin1Char(' ') + coluna + QStringLiteral("XXX");
    const qsizetype pm = texto.indexOf(marca);
    // seguinte holds up to janela characters after the first marker; when they start with the
    // column name, the expanded column already carries that name as an explicit alias, as in ")
    // PRECO_GARANTIAXXX PRECO_GARANTIA,", and that alias must not be expanded as a bare use.
    const QString seguinte = pm >= 0 ? texto.mid(pm + marca.size(), janela).trimmed() : QString();
    const QString nuaBranco = QLatin1Char(' ') + coluna + QLatin1Char(' ');
    const QString nuaVirgula = QLatin1Char(' ') + coluna + QLatin1Char(',');
    if ((texto.contains(nuaBranco) || texto.contains(nuaVirgula)) && !seguinte.startsWith(coluna)) {
        const QString consulta = MontaSubSelectPreco(coluna, QString(), revenda);
        // Bare uses get the look-up qualified with PEC_ITEM_ESTOQUE, as MontaSubSelectPreco is
        // given no alias.
        texto = TrocaI(texto, nuaBranco, consulta + QStringLiteral("XXX "));
        texto = TrocaI(texto, nuaVirgula, consulta + QStringLiteral("XXX,"));
    }

    // A look-up in the select list keeps the column's name as alias; inside a condition or ordering it loses it.
    for (qsizetype p = texto.indexOf(marca); p >= 0; p = texto.indexOf(marca)) {
        // Each pass removes one marker, so the loop ends. Followed by "," or FROM, the look-up is
        // in the select list and keeps " COLUNA" as its alias; elsewhere, as in "coalesce(...)
        // PRECO_GARANTIAXXX > 0", the name goes too, leaving "coalesce(...)  > 0".
        const QString depois = texto.mid(p + marca.size()).trimmed();
        const bool nomeado = depois.startsWith(QLatin1Char(',')) || Up(depois).startsWith(QLatin1String("FROM"));
        texto = texto.left(p + 1) + (nomeado ? coluna : QString()) + texto.mid(p + marca.size());
    }
    return texto;
}

// Order matters: MontaSQLTabelaPreco expands them by index, each with its own mode and window.
const std::array<QString, 4> kColunasPreco = {QStringLiteral("PRECO_PUBLICO_ATUAL"), QStringLiteral("PRECO_GARANTIA"),
                                               QStringLiteral("PRECO_ALTERNATIVO"), QStringLiteral("PRECO_A_VISTA")};

// ---------------------------------------------------------------------------------------------------------------
// SQL Server rewrite

const std::array<QString, 5> kAgregados = {QStringLiteral("MAX"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                            QStringLiteral("MIN"), QStringLiteral("COUNT")};

// Masked spelling that hides an aggregate from later searches: MAX becomes SUBSTITUIMA; the two
// letters keep the five masks distinct, so each maps back to its own aggregate.
QString Mascara(const QString &agregado)
{
    return QStringLiteral("SUBSTITUI") + agregado.left(2);
}

// Without componentes, " MAX (" or ",MAX (" loses the blank before "("; with componentes, " MAX "
// loses its trailing blank. Each replacement shortens the text, so repeating until no form is left
// ends: " SUM   x" in componentes mode takes three passes to become " SUMx".
QString FechaAgregados(QString texto, bool componentes)
{
    QStringList formas;
    for (const QString &a : kAgregados) {
        if (componentes) {
            formas << QLatin1Char(' ') + a + QLatin1Char(' ') << QLatin1Char(',') + a + QLatin1Char(' ');
        } else {
            formas << QLatin1Char(' ') + a + QStringLiteral(" (") << QLatin1Char(',') + a + QStringLiteral(" (");
        }
    }
    auto algumaForma = [&formas](const QString &t) {
        const QString u = Up(t);
        for (const QString &f : formas) {
            if (u.contains(f))
                return true;
        }
        return false;
    };
    while (algumaForma(texto)) {
        for (const QString &f : formas) {
            QString junta = f;
            junta.remove(componentes ? f.size() - 1 : f.size() - 2, 1);
            texto = TrocaI(texto, f, junta);
        }
    }
    return texto;
}

// Earliest position of any of palavras as plain substrings of the upper-case text, or -1.
qsizetype PrimeiraDe(const QString &texto, std::initializer_list<const char *> palavras)
{
    const QString u = Up(texto);
    qsizetype menor = -1;
    for (const char *p : palavras) {
        const qsizetype i = u.indexOf(QLatin1String(p));
        if (i >= 0 && (menor < 0 || i < menor))
            menor = i;
    }
    return menor;
}

// For each " ON ", the text through ON moves to m and the condition after it is wrapped in
// parentheses up to the next LEFT, RIGTH, INNER, FULL, WHERE or ",". "a JOIN b ON a.x=b.x WHERE c"
// becomes "a JOIN b ON (a.x=b.x) WHERE c".
QString ParentesaJuncoes(QString texto, bool componentes)
{
    QString m;
    for (qsizetype p = Up(texto).indexOf(QLatin1String(" ON ")); p >= 0; p = Up(texto).indexOf(QLatin1String(" ON "))) {
        m += texto.left(p + 3).trimmed();
        texto = texto.mid(p + 3);
        const QString resto = texto.trimmed();
        // A condition already in parentheses is left as is; with componentes its leading blank is
        // dropped.
        if (resto.startsWith(QLatin1Char('('))) {
            if (componentes)
                texto = resto;
            continue;
        }
        // Without componentes, a condition is wrapped only when another join or a WHERE follows
        // it; one running to the end of the text is left.
        if (!componentes && PrimeiraDe(resto, {"LEFT ", "RIGTH ", "INNER ", "FULL ", "WHERE "}) < 0)
            continue;
        texto = QStringLiteral(" (") + resto;
        const qsizetype fim = PrimeiraDe(texto, {"LEFT", "RIGTH", "INNER", "FULL", "WHERE", ","});
        if (fim >= 0) {
            m += QLatin1Char(' ') + texto.left(fim).trimmed() + QStringLiteral(") ");
            texto = texto.mid(fim).trimmed();
        } else {
            // No end word follows: the parenthesis is closed at the end of the text.
            texto += QStringLiteral(") ");
        }
    }
    return m + texto;
}

// Names of the tables of a FROM list, each replaced by its alias where one follows.
QStringList AliasesDoFrom(const QString &lista)
{
    // Tokens split at blanks and commas; a parenthesised group, found with Fecha, becomes a single
    // "(" token, and an unbalanced one ends the scan.
    QStringList tokens;
    QString atual;
    auto fechaToken = [&] {
        if (!atual.isEmpty())
            tokens << atual;
        atual.clear();
    };
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QChar c = lista[i];
        if (c.isSpace()) {
            fechaToken();
        } else if (c == QLatin1Char(',')) {
            fechaToken();
            tokens << QStringLiteral(",");
        } else if (c == QLatin1Char('(')) {
            fechaToken();
            const qsizetype f = Fecha(lista, i);
            tokens << QStringLiteral("(");
            i = f < 0 ? lista.size() : f;
        } else {
            atual += c;
        }
    }
    fechaToken();

    // After "," or JOIN the next word is a table name and the word after it replaces it as alias;
    // words after ON are skipped until the next join word, and AS is ignored. "PEC_A A, PEC_B left
    // join PEC_C C on C.X = A.X" gives A, PEC_B, C.
    QStringList aliases;
    bool esperaTabela = true;
    bool emCondicao = false;
    bool aliasDado = true;
    for (const QString &t : tokens) {
        const QString u = Up(t);
        if (t == QLatin1String(",") || u == QLatin1String("JOIN")) {
            esperaTabela = true;
            emCondicao = false;
        } else if (u == QLatin1String("LEFT") || u == QLatin1String("RIGHT") || u == QLatin1String("RIGTH")
                   || u == QLatin1String("INNER") || u == QLatin1String("FULL") || u == QLatin1String("OUTER")
                   || u == QLatin1String("CROSS")) {
            emCondicao = false;
        } else if (u == QLatin1String("ON")) {
            emCondicao = true;
        } else if (emCondicao || u == QLatin1String("AS")) {
            continue;
        } else if (t == QLatin1String("(")) {
            // A derived table adds no name, and setting aliasDado keeps the word after it from
            // being taken as an alias.
            esperaTabela = false;
            aliasDado = true;
        } else if (esperaTabela) {
            aliases << t;
            esperaTabela = false;
            aliasDado = false;
        } else if (!aliasDado) {
            aliases.last() = t;
            aliasDado = true;
        }
    }
    return aliases;
}

// The first qualifier in a condition text that names none of the sub-select's own tables.
QString AliasExterno(const QString &condicao, const QStringList &aliases)
{
    // Words inside single-quoted literals are skipped, and a word counts as a qualifier only when
    // "." follows it directly. With aliases P, "P.ITEM = I.ITEM and X = 1" gives I.
    bool emLiteral = false;
    for (qsizetype i = 0; i < condicao.size(); ++i) {
        const QChar c = condicao[i];
        if (c == QLatin1Char('\'')) {
            emLiteral = !emLiteral;
            continue;
        }
        if (emLiteral || !(c.isLetter() || c == QLatin1Char('_')))
            continue;
        if (i > 0 && (Identificador(condicao[i - 1]) || condicao[i - 1] == QLatin1Char('.')))
            continue;
        qsizetype f = i;
        while (f < condicao.size() && Identificador(condicao[f]))
            ++f;
        if (f < condicao.size() && condicao[f] == QLatin1Char('.')) {
            const QString nome = condicao.mid(i, f - i);
            bool proprio = false;
            for (const QString &a : aliases)
                proprio = proprio || Up(a) == Up(nome);
            if (!proprio)
                return nome;
        }
        i = f - 1;
    }
    return {};
}

// One WHERE condition and whether an AND followed it, which tells ConverteSubSelect how much text
// to remove with it.
struct Condicao {
    QString texto;
    bool seguidaDeAnd = false;
};

// The WHERE conditions split at top-level "AND " (a sub-select inside a condition keeps its own ANDs).
QList<Condicao> Condicoes(const QString &where)
{
    // "a=1 AND b=2" gives "a=1 " followed by AND, then "b=2"; an AND inside parentheses or ending
    // a name such as BRAND does not split.
    QList<Condicao> r;
    const QString u = Up(where);
    int nivel = 0;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < where.size(); ++i) {
        const QChar c = where[i];
        if (c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char(')'))
            --nivel;
        else if (nivel == 0 && u.mid(i, 4) == QLatin1String("AND ") && (i == 0 || !Identificador(where[i - 1]))) {
            r.append({where.mid(inicio, i - inicio), true});
            i += 3;
            inicio = i + 1;
        }
    }
    r.append({where.mid(inicio), false});
    return r;
}

// Looks for an aggregate name or its mask after a blank or "(" anywhere in the expression, as
// plain substrings.
bool ContemAgregado(const QString &expressao)
{
    const QString e = QLatin1Char(' ') + Up(expressao);
    for (const QString &a : kAgregados) {
        if (e.contains(QLatin1Char(' ') + a) || e.contains(QLatin1Char('(') + a))
            return true;
        if (e.contains(QLatin1Char(' ') + Mascara(a)) || e.contains(QLatin1Char('(') + Mascara(a)))
            return true;
    }
    return false;
}

// Holds the sub-select's place in the outer text until it becomes Tn.VALOR.
const QString kMarcador = QStringLiteral(" PONTO_DE_SUBSTITUICAO ");

// Turns the aggregate over a correlated sub-select (the first occurrence of agregado in r) into a grouped
// derived table joined after the outer table. Leaves r untouched and answers false when the statement does not
// fit: no correlation with an outer alias, or no place to join the derived table.
bool ConverteSubSelect(QString &r, const QString &agregado, int n)
{
    // Example used below: "SUM((SELECT P.QTD FROM PEC P WHERE P.ITEM = I.ITEM))" with n 1. The
    // SELECT after the aggregate runs to the ")" that closes its enclosing parenthesis, so s is
    // the sub-select and novo reads "SUM(( PONTO_DE_SUBSTITUICAO ))".
    const QString ur = Up(r);
    const qsizetype pa = ur.indexOf(agregado);
    const qsizetype ps = ur.indexOf(QLatin1String("SELECT"), pa);
    const qsizetype fim = ps < 0 ? -1 : FechaExcedente(r, ps);
    if (fim < 0)
        return false;
    QString s = r.mid(ps, fim - ps);
    QString novo = r.left(ps) + kMarcador + r.mid(fim);
    const qsizetype marcador = ps;

    // The aggregated expression gets the column name VALOR.
    const QString corpo = s.mid(6).trimmed();
    const qsizetype pf = Up(corpo).indexOf(QLatin1String(" FROM"));
    if (pf < 0)
        return false;
    QString e = corpo.left(pf + 1);
    // The select list runs to " FROM"; one containing "(" is cut after the ")" matching its first
    // "(". In the example e is "P.QTD ", and s becomes "SELECT P.QTD  VALOR FROM PEC P WHERE
    // P.ITEM = I.ITEM".
    if (e.contains(QLatin1Char('('))) {
        const qsizetype f = Fecha(corpo, corpo.indexOf(QLatin1Char('(')));
        if (f < 0)
            return false;
        e = corpo.left(f + 1);
    }
    s = TrocaPrimeira(s, e, e + QStringLiteral(" VALOR "));

    const qsizetype pFrom = Up(s).indexOf(QLatin1String(" FROM "));
    const qsizetype pWhere = Up(s).indexOf(QLatin1String(" WHERE "), pFrom);
    if (pFrom < 0 || pWhere < 0)
        return false;
    // The FROM list lies between FROM and WHERE, and the appended blank closes its last token; in
    // the example the aliases are P and the outer alias w is I.
    const QStringList aliases = AliasesDoFrom(s.mid(pFrom + 6, pWhere - pFrom - 6).trimmed() + QLatin1Char(' '));
    const QString w = AliasExterno(s.mid(pWhere + 7).trimmed(), aliases);
    if (w.isEmpty())
        return false;
    const QString uw = Up(w);
    // Each converted sub-select gets its own derived-table name from n: T1, T2 and so on.
    const QString tn = QStringLiteral("T%1").arg(n);

    // Conditions correlated with the outer alias move into the join condition.
    QString j;
    for (const Condicao &cond : Condicoes(s.mid(pWhere + 6))) {
        QString c = cond.texto;
        const QString uc = Up(c);
        // Conditions holding their own sub-select stay inside.
        if (uc.contains(QLatin1String("SELECT")))
            continue;
        // Only conditions that mention the outer alias as " I." or "=I." move into the join; the
        // rest stay in the sub-select.
        qsizetype pw = uc.indexOf(QLatin1Char(' ') + uw + QLatin1Char('.'));
        if (pw < 0)
            pw = uc.indexOf(QLatin1Char('=') + uw + QLatin1Char('.'));
        if (pw < 0)
            continue;
        ++pw;
        const qsizetype eq = c.indexOf(QLatin1Char('='));
        // A correlated condition must be a plain equality: one with no "=", or with "<>", "!=",
        // "<=" or ">=", abandons the conversion.
        if (eq <= 0 || QStringLiteral("<>!").contains(c[eq - 1]))
            return false;
        // k is the side without the outer reference: in " P.ITEM = I.ITEM" the "=" lies before "
        // I.", so k is P.ITEM.
        const QString k = (eq < pw ? c.left(eq) : c.mid(eq + 1)).trimmed();
        if (k.isEmpty())
            return false;

        // WHERE is located anew because s shrinks with every removed condition.
        const qsizetype depoisWhere = Up(s).indexOf(QLatin1String(" WHERE ")) + 6;
        // A condition followed by AND leaves with that AND (the blank after it stays).
        const qsizetype pc = s.indexOf(c, depoisWhere);
        if (pc < 0)
            return false;
        s.remove(pc, c.size() + (cond.seguidaDeAnd ? 3 : 0));

        // In the join condition k is requalified with the derived table, so " P.ITEM = I.ITEM"
        // becomes " T1.ITEM = I.ITEM"; an unqualified k gets the T1. prefix.
        if (!k.contains(QLatin1Char('.'))) {
            if (c.contains(QLatin1Char('=') + k))
                c = TrocaPrimeira(c, QLatin1Char('=') + k, QLatin1Char('=') + tn + QLatin1Char('.') + k);
            else
                c = TrocaPrimeira(c, QLatin1Char(' ') + k, QLatin1Char(' ') + tn + QLatin1Char('.') + k);
        } else {
            c = TrocaPrimeira(c, k, tn + k.mid(k.indexOf(QLatin1Char('.'))));
        }
        j = j.isEmpty() ? c : j + QStringLiteral(" and ") + c;

        // k joins the select list so the join can match on it; a DISTINCT starting before position
        // 11 stays right after select. With an aggregated select list, k is also added to an
        // existing GROUP BY or starts one.
        const qsizetype pd = Up(s).indexOf(QLatin1String("DISTINCT"));
        if (pd >= 0 && pd < 11) {
            s = QStringLiteral("select distinct ") + k + QLatin1Char(',') + s.mid(pd + 8);
        } else {
            s = QStringLiteral("select ") + k + (cond.seguidaDeAnd ? QStringLiteral(",") : QStringLiteral(", "))
                + s.mid(6);
        }
        if (ContemAgregado(e)) {
            if (ContemI(s, QStringLiteral("GROUP")) && ContemI(s, QStringLiteral("BY")))
                s = s + QStringLiteral(", ") + k;
            else
                s = s.trimmed() + QStringLiteral(" Group by ") + k;
        }
    }
    if (j.isEmpty())
        return false;

    // Clean-up of a WHERE or AND left without condition.
    s = s.trimmed();
    // In the example s now reads "select P.ITEM,  P.QTD  VALOR FROM PEC P WHERE" and loses the
    // trailing WHERE; a WHERE or AND just before GROUP is cut the same way.
    for (const QLatin1String palavra : {QLatin1String("WHERE"), QLatin1String("AND")}) {
        const qsizetype t = s.size() - palavra.size();
        if (t > 0 && Up(s).endsWith(palavra) && s[t - 1].isSpace()) {
            s.truncate(t);
            break;
        }
    }
    const qsizetype pg = Up(s).indexOf(QLatin1String("GROUP"));
    if (pg > 0) {
        const QString antes = TrimDireita(s.left(pg));
        for (const QLatin1String palavra : {QLatin1String("WHERE"), QLatin1String("AND")}) {
            const qsizetype t = antes.size() - palavra.size();
            if (t > 0 && Up(antes).endsWith(palavra) && antes[t - 1].isSpace()) {
                s.remove(t, palavra.size());
                break;
            }
        }
    }
    // In the example this gives " left outer join (select P.ITEM,  P.QTD  VALOR FROM PEC P ) T1 on
    // ( T1.ITEM = I.ITEM)".
    s = QStringLiteral(" left outer join (") + s + QStringLiteral(") ") + tn + QStringLiteral(" on (") + j
        + QLatin1Char(')');

    // The derived table joins right after the outer table's entry in the FROM list that follows.
    novo.replace(marcador, kMarcador.size(), tn + QStringLiteral(".VALOR"));
    // The marker has become T1.VALOR, giving "SUM((T1.VALOR))"; the outer alias is searched from
    // the marker's position on, past where the sub-select stood.
    const QString un = Up(novo);
    const qsizetype de = marcador;
    const qsizetype pe = un.indexOf(QLatin1Char(' ') + uw + QLatin1Char(' '), de);
    qsizetype insercao = -1;
    // When ON follows " I ", the join goes after the parenthesised condition that ParentesaJuncoes
    // placed there.
    if (pe >= 0 && un.mid(pe + uw.size() + 2, 2).trimmed() == QLatin1String("ON")) {
        const qsizetype abre = novo.indexOf(QLatin1Char('('), pe + uw.size() + 2);
        const qsizetype fecha = Fecha(novo, abre);
        if (fecha < 0)
            return false;
        insercao = fecha + 1;
    } else {
        // After " W " (blank kept before the join), or before a line end, a comma or the end of the text.
        for (const QChar depois : {QLatin1Char(' '), QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char(',')}) {
            const qsizetype p = un.indexOf(QLatin1Char(' ') + uw + depois, de);
            if (p >= 0 && (insercao < 0 || p < insercao))
                insercao = p;
        }
        if (insercao >= 0) {
            insercao += 1 + uw.size();
            // Skipping one blank puts the join after "I ", so "PEC_ITEM_ESTOQUE I WHERE" receives
            // it just before WHERE.
            if (novo[insercao] == QLatin1Char(' '))
                ++insercao;
        } else if (un.endsWith(QLatin1Char(' ') + uw) && un.size() - uw.size() - 1 >= de) {
            insercao = novo.size();
        }
    }
    if (insercao < 0)
        return false;
    novo.insert(insercao, s);
    r = novo;
    return true;
}

// Looks only at the first occurrence of the name, as a substring, allowing blanks before the "(".
bool SeguidoDeParentese(const QString &r, const QString &agregado)
{
    const qsizetype p = Up(r).indexOf(agregado);
    if (p < 0)
        return false;
    qsizetype q = p + agregado.size();
    while (q < r.size() && r[q] == QLatin1Char(' '))
        ++q;
    return q < r.size() && r[q] == QLatin1Char('(');
}

// Each inner pass looks at the first occurrence of every aggregate: one whose argument reaches a
// SELECT is a candidate, and any other is masked so the next search finds a later one. The last
// candidate in kAgregados order goes to ConverteSubSelect and is masked whether or not it
// converts. When no unmasked aggregate with "(" is left, the masks are undone, and another round
// follows if anything was converted.
QString SubSelectsEmJuncoes(QString texto)
{
    int n = 0;
    bool convertido = true;
    // Every round masks or converts one aggregate, so the loop ends; the bound only guards against the unforeseen.
    int rodadas = 0;
    while (convertido && rodadas < 100000) {
        convertido = false;
        QString r = texto;
        auto algum = [&r] {
            for (const QString &a : kAgregados) {
                if (SeguidoDeParentese(r, a))
                    return true;
            }
            return false;
        };
        while (algum() && ++rodadas < 100000) {
            int o = -1;
            for (int i = 0; i < static_cast<int>(kAgregados.size()); ++i) {
                const QString &x = kAgregados[i];
                const qsizetype p = Up(r).indexOf(x);
                if (p < 0)
                    continue;
                const QString a = r.mid(p + x.size()).trimmed();
                if (!a.startsWith(QLatin1Char('(')))
                    continue;
                const QString ua = Up(a);
                const qsizetype ps = ua.indexOf(QLatin1String("SELECT"));
                bool converte = false;
                if (ps >= 0) {
                    const qsizetype pf = a.indexOf(QLatin1Char(')'));
                    const QString antes = a.left(ps);
                    // A SELECT counts when it comes before the first ")", as in "SUM((SELECT", or
                    // behind at least two unclosed "(" with no FROM before it; "MAX(x) FROM ..."
                    // inside a sub-select has its ")" first and is masked.
                    converte = (pf < 0 || ps < pf)
                        || (antes.count(QLatin1Char('(')) - antes.count(QLatin1Char(')')) >= 2
                            && !Up(antes).contains(QLatin1String("FROM")));
                }
                if (converte)
                    o = i;
                else
                    r.replace(p, x.size(), Mascara(x));
            }
            // No candidate: every aggregate looked at was masked, so the next test sees fewer of
            // them.
            if (o < 0)
                continue;
            const QString &agregado = kAgregados[o];
            if (ConverteSubSelect(r, agregado, n + 1)) {
                ++n;
                convertido = true;
            }
            const qsizetype p = Up(r).indexOf(agregado);
            r.replace(p, agregado.size(), Mascara(agregado));
        }
        // Masks are undone once per round, after all searching by name is over.
        for (const QString &a : kAgregados)
            r.replace(Mascara(a), a);
        texto = r;
    }
    return texto;
}

// The text is split at "||" and each operand next to one is wrapped in cast(... as varchar(1000)),
// so that after TrocasFinais turns "||" into "+" the operands are joined as text. "SELECT A || B
// FROM T" becomes "SELECT cast(A as varchar(1000))||cast(B as varchar(1000))FROM T".
QString Concatenacao(const QString &texto)
{
    const QStringList pecas = texto.split(QStringLiteral("||"));
    const QString comoTexto = QStringLiteral(" as varchar(1000))");
    QString m;
    for (qsizetype i = 0; i < pecas.size(); ++i) {
        if (i == pecas.size() - 1) {
            // The last operand.
            const QString p = pecas[i].trimmed();
            const QString up = Up(p);
            // A last operand that is a COALESCE or a parenthesised group is cast whole, up to its
            // matching ")", and the rest is copied after it.
            if (up.startsWith(QLatin1String("COALESCE")) || p.startsWith(QLatin1Char('('))) {
                const qsizetype f = Fecha(p, p.indexOf(QLatin1Char('(')));
                if (f >= 0) {
                    m += QStringLiteral("cast (") + p.left(f + 1) + comoTexto + QLatin1Char(' ') + p.mid(f + 1).trimmed();
                    continue;
                }
            }
            const qsizetype virgula = p.indexOf(QLatin1Char(','));
            const QString antesVirgula = virgula >= 0 ? p.left(virgula) : p;
            // Already cast before any ",": copied unchanged.
            if (Up(antesVirgula).contains(QLatin1String("CAST"))) {
                m += antesVirgula + p.mid(antesVirgula.size()).trimmed();
                continue;
            }
            QString operando;
            QString resto;
            // A quoted literal runs to its closing quote; any other operand ends at the first
            // blank or ")", whichever comes first.
            if (p.startsWith(QLatin1Char('\''))) {
                const qsizetype q = p.indexOf(QLatin1Char('\''), 1);
                operando = q < 0 ? p : p.left(q + 1);
                resto = p.mid(operando.size());
            } else {
                const qsizetype branco = p.indexOf(QLatin1Char(' '));
                const qsizetype limite = branco < 0 ? p.size() : branco;
                const qsizetype fecha = p.indexOf(QLatin1Char(')'));
                operando = p.left(fecha >= 0 && fecha < limite ? fecha : limite);
                resto = p.mid(operando.size());
            }
            m += QStringLiteral("cast(") + operando + comoTexto + resto.trimmed();
            continue;
        }

        // An operand followed by "||": the words before its last one are copied (the first cast when it is the
        // right operand of the previous "||"), the last word is cast as the left operand of the next.
        QString p = pecas[i].trimmed();
        // "( " is closed up so an opening parenthesis stays with the word after it.
        p.replace(QStringLiteral("( "), QStringLiteral("("));
        while (p.contains(QLatin1Char(' '))) {
            const QString up = Up(p);
            const bool coalesce = up.startsWith(QLatin1String("COALESCE"));
            const qsizetype fimCoalesce = coalesce ? Fecha(p, p.indexOf(QLatin1Char('('))) : -1;
            // A leading COALESCE group is copied whole and the scan continues after it.
            if (coalesce && fimCoalesce >= 0) {
                m += p.left(fimCoalesce + 1);
                p = p.mid(fimCoalesce + 1);
                continue;
            }
            // Splitting stops when the rest is a single call whose argument holds blanks: it ends
            // in ")", has no "," or UNION, has more than one ")" after its first blank,
            // outnumbering the "(" there, and no blank comes before the "(" matching its last ")".
            // That text is then handled below as the operand.
            if (p.endsWith(QLatin1Char(')')) && !p.contains(QLatin1Char(',')) && !up.contains(QLatin1String("UNION"))) {
                const QString depois = p.mid(p.indexOf(QLatin1Char(' ')) + 1);
                const qsizetype fechas = depois.count(QLatin1Char(')'));
                if (fechas > depois.count(QLatin1Char('(')) && fechas > 1) {
                    const qsizetype abre = AbreDe(p, p.size() - 1);
                    if (abre >= 0 && !p.left(abre).contains(QLatin1Char(' ')))
                        break;
                }
            }
            const qsizetype branco = p.indexOf(QLatin1Char(' '));
            const QString palavra = p.left(branco + 1);
            const QString pecaAntes = p;
            p = p.mid(branco + 1);
            const QString up2 = Up(palavra);
            // Only the first word after a "||" is cast, as the right operand of that "||"; words
            // holding CAST, CASE or a quote are copied, and in a piece starting with COALESCE a
            // word is copied when the piece holds exactly one quote.
            bool cast = m.endsWith(QLatin1String("||")) && !up2.contains(QLatin1String("CAST"))
                && !up2.contains(QLatin1String("CASE"));
            if (cast)
                cast = coalesce ? pecaAntes.count(QLatin1Char('\'')) != 1 : !palavra.contains(QLatin1Char('\''));
            if (!cast) {
                m += palavra;
                continue;
            }
            const QString w = palavra.left(branco);
            // A trailing ")" stays outside the cast: "X)" becomes " cast(X as varchar(1000))) ".
            if (w.endsWith(QLatin1Char(')')))
                m += QStringLiteral(" cast(") + w.chopped(1) + QStringLiteral(" as varchar(1000))) ");
            else
                m += QStringLiteral(" cast(") + w + QStringLiteral(" as varchar(1000)) ");
        }
        // The last word becomes the left operand of the next "||": text already cast or starting
        // with CHAR or VARCHAR, or holding one quote, is not cast again.
        const QString u = Up(p);
        if (p.isEmpty())
            m += QStringLiteral("||"); // a COALESCE group copied whole leaves no word to cast
        else if (u.contains(QLatin1String("CAST")) || u.startsWith(QLatin1String("CHAR")) || u.startsWith(QLatin1String("VARCHAR")))
            m += p + QStringLiteral("||");
        else if (p.contains(QLatin1Char('('))) {
            // The cast goes inside the first "(": "(A" becomes "(cast(A as varchar(1000))||".
            const qsizetype a = p.indexOf(QLatin1Char('('));
            m += p.left(a + 1) + QStringLiteral("cast(") + p.mid(a + 1) + comoTexto + QStringLiteral("||");
        } else if (p.count(QLatin1Char('\'')) == 1)
            m += p + QStringLiteral("||");
        else
            m += QStringLiteral("cast(") + p + comoTexto + QStringLiteral("||");
    }
    return m;
}

// Names are swapped only in the blank, "(", "||" or "+" contexts listed, so words that merely
// contain them are left. "||" becomes "+" afterwards, so the "||SUBSTR" forms must be replaced
// first.
QString TrocasFinais(QString texto)
{
    static const std::array<std::pair<const char *, const char *>, 14> trocas = {{
        {" DATE ", " DATETIME "},
        {" DATE)", " DATETIME)"},
        {"CURRENT_DATE", "CURRENT_TIMESTAMP"},
        {" NUMBER ", " NUMERIC "},
        {" NUMBER)", " NUMERIC)"},
        {" NUMBER(", " NUMERIC("},
        {" SUBSTR(", " SUBSTRING( "},
        {" SUBSTR ", " SUBSTRING  "},
        {"(SUBSTR(", "(SUBSTRING("},
        {"(SUBSTR ", "(SUBSTRING "},
        {"||SUBSTR ", "||SUBSTRING "},
        {"||SUBSTR(", "||SUBSTRING("},
        {"+SUBSTR ", "+SUBSTRING "},
        {"+SUBSTR(", "+SUBSTRING("},
    }};
    for (const auto &[velho, novo] : trocas)
        texto = TrocaI(texto, QLatin1String(velho), QLatin1String(novo));
    texto.replace(QStringLiteral("||"), QStringLiteral("+"));
    return texto.trimmed();
}

} // namespace

QString MontaSubSelectPreco(const QString &coluna, const QString &alias, int revenda)
{
    // An empty alias reads the columns from PEC_ITEM_ESTOQUE.
    const QString p = alias.isEmpty() ? kTabelaItem + QLatin1Char('.') : alias + QLatin1Char('.');
    // Picks PRECO from PEC_TABELA_PRECO_ITEM for the item's EMPRESA and ITEM_ESTOQUE, in the table
    // whose TABELA equals the column of the same name in PEC_PARAMETRO for that EMPRESA and the
    // given REVENDA; coalesce falls back to the item's own column, and the result is aliased with
    // the column name. Text holding this look-up contains " PEC_TABELA_PRECO_ITEM ZZY ", which
    // MontaSQLTabelaPreco returns unchanged.
    return QStringLiteral(" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join "
                          "PEC_PARAMETRO PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        "
                          "and PPZ.REVENDA = ")
        + QString::number(revenda) + QStringLiteral("                       and PPZ.") + coluna
        + QStringLiteral(" = ZZY.TABELA") + QStringLiteral(")") + QStringLiteral("           where ZZY.EMPRESA      = ")
        + p + QStringLiteral("EMPRESA") + QStringLiteral("             and ZZY.ITEM_ESTOQUE = ") + p
        + QStringLiteral("ITEM_ESTOQUE),") + p + coluna + QStringLiteral(") ") + coluna;
}

QString MontaSQLTabelaPreco(const QString &sql, int revenda, bool parametros)
{
    // The clause after the last GROUP BY is left as written.
    QString texto = sql;
    QString cauda;
    const qsizetype g = Up(sql).lastIndexOf(QLatin1String(" GROUP BY"));
    if (g >= 0) {
        texto = sql.left(g + 1);
        cauda = sql.mid(g + 1);
    }
    // Returned unchanged when it does not use PEC_ITEM_ESTOQUE, when it holds any ":" while
    // parametros is false, or when it already uses the price table as PTP or ZZY.
    if (!texto.contains(QLatin1Char(' ') + kTabelaItem) || (texto.contains(QLatin1Char(':')) && !parametros)
        || texto.contains(QLatin1String(" PEC_TABELA_PRECO_ITEM PTP "))
        || texto.contains(QLatin1String(" PEC_TABELA_PRECO_ITEM ZZY ")))
        return sql;

    // Line-break pairs become one blank so blank-delimited patterns match across lines; a lone
    // line feed or carriage return is not changed here.
    texto.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));

    auto temDoisBrancos = [&texto] {
        const QString u = Up(texto);
        return u.contains(QLatin1String("  PRECO_PUBLICO_ATUAL")) || u.contains(QLatin1String("  PRECO_GARANTIA "))
            || u.contains(QLatin1String("  PRECO_ALTERNATIVO ")) || u.contains(QLatin1String("  PRECO_A_VISTA "));
    };
    // Runs of blanks before a price name shrink by one blank per pass until a single blank is
    // left.
    while (temDoisBrancos()) {
        for (const QString &c : kColunasPreco)
            texto = TrocaI(texto, QStringLiteral("  ") + c, QLatin1Char(' ') + c);
    }

    // A price name right after ")" is the alias of an expression and is not expanded.
    for (const QString &c : kColunasPreco) {
        texto = TrocaI(texto, QLatin1Char(')') + c, QStringLiteral(") ") + c);
        // $$$ hides such a name from the " COLUNA " and " COLUNA," searches of ExpandeColuna; it
        // is removed again once all four columns are expanded.
        texto = TrocaI(texto, QStringLiteral(") ") + c, QStringLiteral(") $$$") + c);
    }

    // The windows are how many characters ExpandeColuna inspects after a marker for an explicit
    // alias.
    texto = ExpandeColuna(texto, kColunasPreco[0], Qualificado::Simples, 100, revenda);
    texto = ExpandeColuna(texto, kColunasPreco[1], Qualificado::GarantiaComSeparador, 30, revenda);
    texto = ExpandeColuna(texto, kColunasPreco[2], Qualificado::Simples, 30, revenda);
    texto = ExpandeColuna(texto, kColunasPreco[3], Qualificado::Simples, 30, revenda);

    for (const QString &c : kColunasPreco)
        texto = TrocaI(texto, QStringLiteral(") $$$") + c, QStringLiteral(") ") + c);
    // The GROUP BY tail cut off above is appended unchanged.
    return texto + cauda;
}

namespace detalhe {

QString ConverteSQL(const QString &sql, const QString &bancoDados, int revenda, bool parametros,
                    bool variacaoComponentes)
{
    QString texto = MontaSQLTabelaPreco(sql, revenda, parametros);
    // Any other database name, compared ignoring ASCII case, gets the price rewrite only.
    if (Up(bancoDados) != QLatin1String("SQLSERVER"))
        return texto;
    texto = FechaAgregados(texto, variacaoComponentes);
    texto = ParentesaJuncoes(texto, variacaoComponentes);
    texto = SubSelectsEmJuncoes(texto);
    // Remaining line feeds become blanks before the "||" handling, which splits words at blanks.
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (texto.contains(QLatin1String("||")))
        texto = Concatenacao(texto);
    return TrocasFinais(texto);
}

} // namespace detalhe

void ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros,
                              QString &resultado)
{
    // Both overloads run ConverteSQL with variacaoComponentes false.
    resultado = detalhe::ConverteSQL(sql, bancoDados, revenda, parametros, false);
}

QString ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros)
{
    return detalhe::ConverteSQL(sql, bancoDados, revenda, parametros, false);
}

QStringList NomesParametros(const QString &comando)
{
    QStringList nomes;
    const int n = comando.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = comando[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int fim = comando.indexOf(c, i + 1);
            i = fim < 0 ? n : fim;
        } else if (c == QLatin1Char('/') && i + 1 < n && comando[i + 1] == QLatin1Char('*')) {
            const int fim = comando.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? n : fim + 1;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && comando[i + 1] == QLatin1Char(':')) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (comando[j].isLetterOrNumber() || comando[j] == QLatin1Char('_')))
                ++j;
            const QString nome = comando.mid(i + 1, j - i - 1);
            if (!nome.isEmpty() && !nomes.contains(nome, Qt::CaseInsensitive))
                nomes << nome;
            // i = j-1 so the loop's ++i lands on the first character after the name; a ":"
            // followed by no name character adds nothing.
            i = j - 1;
        }
    }
    return nomes;
}

} // namespace ombrexa
