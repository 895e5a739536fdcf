/*
 * Forwarders to the shared SQL-dialect and text helpers, plus calendar arithmetic and a zebra
 * painter for grid cells. SomaMeses uses DiasDoMes, and DiasDoMes uses AnoBissexto, to keep the
 * day valid in the target month; SomaAnos is SomaMeses in steps of twelve.
 */
#include "util/vorn_utils_componentes.h"

#include "util/sql_dialeto.h"
#include "util/texto.h"

#include <cmath>

namespace ombrexa::VornUtilsComponentes {

QString ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros)
{
    return detalhe::ConverteSQL(sql, bancoDados, revenda, parametros, true);
}

void ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros,
                              QString &resultado)
{
    resultado = detalhe::ConverteSQL(sql, bancoDados, revenda, parametros, true);
}

QString MontaSQLTabelaPreco(const QString &sql, int revenda, bool parametros)
{
    return ombrexa::MontaSQLTabelaPreco(sql, revenda, parametros);
}

QString MontaSubSelectPreco(const QString &coluna, const QString &alias, int revenda)
{
    return ombrexa::MontaSubSelectPreco(coluna, alias, revenda);
}

QString RemoveAcentos(const QString &texto)
{
    return ombrexa::RemoveAcentos(texto);
}

bool AnoBissexto(int ano)
{
    return ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
}

int DiasDoMes(int mes, int ano)
{
    static const int dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12)
        return 0;
    return mes == 2 && AnoBissexto(ano) ? 29 : dias[mes - 1];
}

TDateTime SomaMeses(int meses, TDateTime data)
{
    const QDate inicio = DateOf(data);
    const int s = meses < 0 ? -1 : 1;
    // C++ division truncates toward zero, so the month can leave 1..12 and is wrapped by one year:
    // March with meses = -3 gives month 0, corrected to December of the previous year; November
    // with 14 gives month 13, so January two years on.
    int ano = inicio.year() + meses / 12;
    int mes = inicio.month() + meses % 12;
    if (mes < 1 || mes > 12) {
        ano += s;
        mes -= 12 * s;
    }
    // A day beyond the target month is clamped, e.g. January 31 plus one month is February 28, or
    // 29 in a leap year.
    int dia = std::min(inicio.day(), DiasDoMes(mes, ano));
    if (s < 0) {
        // The test reads the already clamped day: April 30 minus one month gives day 30, pushed to
        // March 31.
        const bool fimDeMes = inicio.month() != 2 ? (dia == 30 || dia == 31) : (dia == 28 || dia == 29);
        if (fimDeMes)
            dia = DiasDoMes(mes, ano);
    }
    // The time of day is kept as a magnitude and applied away from zero, so it is subtracted when
    // the day number is negative.
    const double fracao = std::fabs(data - std::trunc(data));
    const double dias = ToDateTime(QDate(ano, mes, dia));
    return dias >= 0 ? dias + fracao : dias - fracao;
}

TDateTime SomaAnos(int anos, TDateTime data)
{
    return SomaMeses(anos * 12, data);
}

int AnoDaData(TDateTime data)
{
    const int ano = DateOf(data).year();
    if (ano >= 100)
        return ano;
    // Example: 49 gives 2049 and 50 gives 1950.
    return ano > 49 ? 1900 + ano : 2000 + ano;
}

int ContaCaracter(const QString &texto, QChar caractere)
{
    return static_cast<int>(texto.count(caractere));
}

bool PintaLinhaZebrada(int numeroRegistro, bool selecionada, const std::function<void(quint32)> &preenche,
                       const std::function<void()> &desenhoPadrao)
{
    // Either callback may be empty; a true answer still tells the grid the cell is handled.
    if (numeroRegistro % 2 != 0 || selecionada)
        return false;
    if (preenche)
        preenche(kCorZebrada);
    if (desenhoPadrao)
        desenhoPadrao();
    return true;
}

} // namespace ombrexa::VornUtilsComponentes
