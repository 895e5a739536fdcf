#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

// Converters between the key texts of selected records (field values joined by "<|>") and SQL conditions or
// separated text lists.

// Records cut at SeparadorRegistros, their fields' SeparadorCampos written as "<|>"; with aspasSimples the quotes
// around each record are dropped.
QStringList SeparaCamposChave(const QString &XStr, const QString &SeparadorRegistros, bool aspasSimples,
                              const QString &SeparadorCampos);
QString AgrupaCamposChave(const QStringList &XStrs, const QString &separadorRegistros, bool entreAspas,
                          const QString &separadorCampos);
// Items "company.branch" separated by Separador: Opcao 0 one "(company and branch)" condition per item joined by
// "or"; 1 the companies in an "in" list; any other the companies joined by ",". A value that is no plain number
// is written as a quoted literal, so a list never changes the statement's shape.
QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa, const QString &PCampoRevenda,
                          int Opcao, const QString &Separador);

} // namespace ombrexa
