/*
 * Builds the space warnings for the database's storage areas. Each area is checked against the
 * free-space threshold, and its used megabytes are summed in whole units. After the loop, that
 * total is compared with the system-wide maximum.
 */
#include "business/espaco_banco.h"

#include <cmath>

namespace ombrexa {

namespace {

// Percentages in the messages are written as the users read them: two decimals after a comma.
QString Percentual(double valor)
{
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QStringList AvisosEspacoBanco(const QList<TAreaBanco> &areas, int pctLivre, double tamanhoMaximoBD)
{
    QStringList avisos;
    // A threshold of zero or less returns an empty list before any area or the total is examined.
    if (pctLivre <= 0)
        return avisos;
    double total = 0;
    for (const TAreaBanco &area : areas) {
        // PercentualLivre is rounded to the nearest whole number before the test, so with pctLivre
        // 5 an area at 5.4% counts as nearly full, while 5.5% rounds to 6 and does not.
        const bool quaseCheia = std::lround(area.PercentualLivre) <= pctLivre;
        if (quaseCheia && area.AutoExtensivel == QLatin1String("NO")) {
            avisos << QStringLiteral("O tamanho da tablespace <%1> precisará ser aumentado em breve e a mesma não está "
                                     "definida como autoexpansível. Percentual de espaço livre [%2]. Em caso de "
                                     "dúvidas contate seu administrador do banco de dados.")
                          .arg(area.Nome, Percentual(area.PercentualLivre));
        } else if (quaseCheia && area.TamanhoMaximo > 0) {
            // The free share is recomputed from the area's maximum size, not taken from
            // PercentualLivre: 900 MB used of 1000 MB gives 10, and the area is only reported when
            // this too is at most pctLivre.
            const double livre = 100 - area.EspacoOcupado / area.TamanhoMaximo * 100;
            if (livre <= pctLivre)
                avisos << QStringLiteral("O tamanho da tablespace <%1> precisará ser aumentado em breve e a mesma já "
                                         "está com o seu tamanho máximo. Percentual de espaço livre [%2]. Em caso de "
                                         "dúvidas contate seu administrador do banco de dados.")
                              .arg(area.Nome, Percentual(livre));
        }
        // Every area adds to the total, warned or not, with its fraction dropped: 10.9 and 20.9 MB
        // add up to 30.
        total += std::trunc(area.EspacoOcupado);
    }
    if (tamanhoMaximoBD > 0) {
        // For example, 30 MB used of a 200 MB maximum leaves 85 percent free.
        const double livre = 100 - total * 100 / tamanhoMaximoBD;
        if (livre <= pctLivre)
            avisos << QStringLiteral("O tamanho máximo da base de dados definido em Empresas e Revendas, aba "
                                     "[Parâmetros], subaba [Troca de Senha/Banco de Dados] está para ser atingido. "
                                     "Percentual de espaço livre [%1]. Em caso de dúvidas contate seu administrador do "
                                     "banco de dados.")
                          .arg(Percentual(livre));
    }
    return avisos;
}

} // namespace ombrexa
