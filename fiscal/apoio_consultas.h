#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

namespace ombrexa {

class TClientDataSet;

// Small helpers of the tax rules over the connection module; every value travels as a bound parameter.

// The rows of a select (see AbreConsultaConexao); database errors raise.
std::unique_ptr<TClientDataSet> ConsultaFiscal(const QString &sql, const QVariantList &parametros = {});
// Runs a statement; a failure raises EDatabaseError with the driver's text.
void ExecutaFiscal(const QString &sql, const QVariantList &parametros = {});
// A column of the current row, trimmed; empty (or 0) when the dataset has no row or the value is null.
QString TextoCampo(const TClientDataSet &cds, const QString &campo);
double NumeroCampo(const TClientDataSet &cds, const QString &campo);
// The system's yes/no columns: only "S" is yes.
bool SimCampo(const TClientDataSet &cds, const QString &campo);

} // namespace ombrexa
