/*
 * Converts between lists of record keys and the separated texts or SQL conditions that carry them.
 * Inside a key, fields are joined by the internal marker kSeparadorChave. SeparaCamposChave turns
 * the caller's field separator into that marker while cutting records. AgrupaCamposChave joins
 * records and turns the marker back into the caller's separator, so the two work as a pair.
 * SQLEmpresaRevenda writes each company and branch value through ValorSQL.
 */
#include "business/chaves_registros.h"

#include "util/filtros_sql.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

const QString kSeparadorChave = QStringLiteral("<|>");

QString ValorSQL(const QString &valor)
{
    // Only an optional minus followed by digits counts as a number; "1.5", " 7" or an empty value
    // go through LiteralSQL.
    static const QRegularExpression numero(QStringLiteral("^-?\\d+$"));
    if (numero.match(valor).hasMatch())
        return valor;
    return LiteralSQL(valor);
}

} // namespace

QStringList SeparaCamposChave(const QString &XStr, const QString &SeparadorRegistros, bool aspasSimples,
                              const QString &SeparadorCampos)
{
    QStringList lista;
    QString resto = XStr.trimmed();
    if (resto.isEmpty())
        return lista;
    // An empty field separator leaves the piece as it is, since replacing an empty text would
    // insert the marker everywhere.
    const auto chave = [&](QString peca) {
        if (!SeparadorCampos.isEmpty())
            peca.replace(SeparadorCampos, kSeparadorChave);
        return peca;
    };
    // An empty record separator means no cutting: the loop is skipped and the whole text becomes
    // one record.
    qsizetype p = SeparadorRegistros.isEmpty() ? -1 : resto.indexOf(SeparadorRegistros);
    while (p >= 0) {
        if (aspasSimples) {
            // From the second character up to and including the separator's first, its length dropped again:
            // with a one-character separator the record's surrounding quotes go.
            QString peca = chave(resto.mid(1, p + 1)).remove(QLatin1Char('\''));
            // Traced for "'A','B'" with ",": p is 3, mid(1, 4) gives "A','", removing quotes gives
            // "A,", and the chop leaves "A".
            peca.chop(SeparadorRegistros.size());
            lista << peca;
        } else {
            lista << chave(resto.left(p));
        }
        resto = resto.mid(p + SeparadorRegistros.size());
        p = resto.indexOf(SeparadorRegistros);
    }
    // The last record always loses every quote, whatever aspasSimples says. Without aspasSimples,
    // the earlier records keep theirs.
    lista << chave(resto).remove(QLatin1Char('\''));
    return lista;
}

QString AgrupaCamposChave(const QStringList &XStrs, const QString &separadorRegistros, bool entreAspas,
                          const QString &separadorCampos)
{
    QString texto = XStrs.join(separadorRegistros);
    texto.replace(kSeparadorChave, separadorCampos);
    if (!entreAspas)
        return texto;
    // This is checked after the join, so an empty list gives an empty text rather than a lone pair
    // of quotes.
    if (XStrs.isEmpty())
        return QString();
    // Each record separator is wrapped in quotes and the whole text is then enclosed, so ["A","B"]
    // with "," becomes "'A','B'".
    if (!separadorRegistros.isEmpty())
        texto.replace(separadorRegistros, QLatin1Char('\'') + separadorRegistros + QLatin1Char('\''));
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa, const QString &PCampoRevenda,
                          int Opcao, const QString &Separador)
{
    // An empty Separador keeps the whole list as one item. An empty list gives no items at all.
    const QStringList itens = PListaEmpresas.isEmpty() || Separador.isEmpty()
                                  ? (PListaEmpresas.isEmpty() ? QStringList() : QStringList{PListaEmpresas})
                                  : PListaEmpresas.split(Separador);
    QStringList partes;
    for (const QString &item : itens) {
        // Only the first dot splits. "1.10" with Opcao 0 gives "(EMP = 1 and REV = 10)". An item
        // without a dot passes an empty branch to ValorSQL.
        const qsizetype ponto = item.indexOf(QLatin1Char('.'));
        const QString empresa = ValorSQL(ponto < 0 ? item : item.left(ponto));
        if (Opcao == 0)
            partes << QLatin1Char('(') + PCampoEmpresa + QStringLiteral(" = ") + empresa + QStringLiteral(" and ") +
                          PCampoRevenda + QStringLiteral(" = ") + ValorSQL(ponto < 0 ? QString() : item.mid(ponto + 1)) +
                          QLatin1Char(')');
        else
            partes << empresa;
    }
    if (Opcao == 0)
        return partes.join(QStringLiteral(" or "));
    const QString empresas = partes.join(QLatin1Char(','));
    return Opcao == 1 ? PCampoEmpresa + QStringLiteral(" in (") + empresas + QLatin1Char(')') : empresas;
}

} // namespace ombrexa
