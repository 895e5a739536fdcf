#pragma once

#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

namespace ombrexa {

class TClientDataSet;

// Small reading helpers shared by the tax rules; every value travels bound.
namespace fiscal {

std::unique_ptr<TClientDataSet> Consulta(const QString &sql, const QVariantList &parametros = {});
// The first row's column as trimmed text / number; empty or 0 without a row or for a null.
QString Texto(const TClientDataSet &cds, const char *campo);
double Numero(const TClientDataSet &cds, const char *campo);
bool Nulo(const TClientDataSet &cds, const char *campo);

// The customer's delivery state (trimmed) and category (0 when null); nothing without a customer row.
struct UFCategoria {
    QString uf;
    int categoria = 0;
};
std::optional<UFCategoria> UFCategoriaCliente(int cliente);

// The NCM as the number the range columns hold; a text that is no number raises EConvertError (the statement that
// wrote it into its text failed the same way).
qlonglong NumeroNcm(const QString &ncm);

} // namespace fiscal
} // namespace ombrexa
