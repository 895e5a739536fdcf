#pragma once

#include "platform/core/datetime.h"

#include <QString>

#include <functional>

namespace ombrexa::VornUtilsComponentes {

// The components' copies of the SQL dialect rewriter. The price functions behave as MontaSQLTabelaPreco and
// MontaSubSelectPreco; ConverteSQLParaSQLServer closes up the blank after an aggregate name and parenthesises
// every join condition that does not begin with "(".
QString ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros);
void ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros,
                              QString &resultado);
QString MontaSQLTabelaPreco(const QString &sql, int revenda, bool parametros);
QString MontaSubSelectPreco(const QString &coluna, const QString &alias, int revenda);

// The components' copy of RemoveAcentos.
QString RemoveAcentos(const QString &texto);

bool AnoBissexto(int ano);
int DiasDoMes(int mes, int ano);
// Moves the date by whole months keeping the time of day. Moving back from a month's last days lands on the
// target month's last day.
TDateTime SomaMeses(int meses, TDateTime data);
TDateTime SomaAnos(int anos, TDateTime data);
// The date's year, a two-digit year read as 19xx above 49 and as 20xx otherwise.
int AnoDaData(TDateTime data);
int ContaCaracter(const QString &texto, QChar caractere);

// The zebra colour of the system's data grid as the platform stores colours (blue in the high byte).
constexpr quint32 kCorZebrada = 0xFFEFDF;
// One cell of the grid: on an even record number and a cell that is not selected, fills the cell with the zebra
// colour and runs the grid's default drawing, answering true; otherwise leaves the cell to the grid.
bool PintaLinhaZebrada(int numeroRegistro, bool selecionada, const std::function<void(quint32)> &preenche,
                       const std::function<void()> &desenhoPadrao);

} // namespace ombrexa::VornUtilsComponentes
