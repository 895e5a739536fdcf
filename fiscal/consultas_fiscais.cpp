/*
 * Reads small facts for the tax rules. Consulta runs a select with bound values through
 * AbreConsultaConexao, and Texto, Numero and Nulo read a column of the dataset's current row,
 * answering empty, 0 or true when there are no rows. UFCategoriaCliente builds on them to read a
 * customer's delivery state and category, and NumeroNcm converts an NCM text for range
 * comparisons.
 */
#include "fiscal/consultas_fiscais.h"

#include "data/consulta_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

namespace ombrexa::fiscal {

std::unique_ptr<TClientDataSet> Consulta(const QString &sql, const QVariantList &parametros)
{
    return AbreConsultaConexao(sql, parametros);
}

QString Texto(const TClientDataSet &cds, const char *campo)
{
    return cds.IsEmpty() ? QString() : cds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

double Numero(const TClientDataSet &cds, const char *campo)
{
    return cds.IsEmpty() ? 0.0 : cds.FieldByName(QString::fromLatin1(campo))->AsFloat();
}

bool Nulo(const TClientDataSet &cds, const char *campo)
{
    return cds.IsEmpty() || cds.FieldByName(QString::fromLatin1(campo))->IsNull();
}

std::optional<UFCategoria> UFCategoriaCliente(int cliente)
{
    auto cds = Consulta(QStringLiteral("select UF_ENTREGA, COALESCE(CATEGORIA, 0) CATEGORIA from FAT_CLIENTE where "
                                       "CLIENTE = ?"),
                        {cliente});
    if (cds->IsEmpty())
        return std::nullopt;
    return UFCategoria{Texto(*cds, "UF_ENTREGA"), static_cast<int>(Numero(*cds, "CATEGORIA"))};
}

qlonglong NumeroNcm(const QString &ncm)
{
    bool ok = false;
    // Surrounding spaces are trimmed, but a dotted text such as 1234.56.78 is no number and
    // raises.
    const qlonglong numero = ncm.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("NCM [%1] inválido.").arg(ncm));
    return numero;
}

} // namespace ombrexa::fiscal
