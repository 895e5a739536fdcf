/*
 * Small helpers for fiscal code. Queries go through AbreConsultaConexao, and statements through
 * the connection module, raising EDatabaseError on failure. The field readers return empty text,
 * zero or false for an empty dataset instead of reading the field.
 */
#include "fiscal/apoio_consultas.h"

#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

std::unique_ptr<TClientDataSet> ConsultaFiscal(const QString &sql, const QVariantList &parametros)
{
    return AbreConsultaConexao(sql, parametros);
}

void ExecutaFiscal(const QString &sql, const QVariantList &parametros)
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    if (!dmConexao->ExecutaDML(sql, parametros))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

// An empty dataset returns before the field lookup, so a wrong field name goes unnoticed until a
// row exists.
QString TextoCampo(const TClientDataSet &cds, const QString &campo)
{
    if (cds.IsEmpty())
        return QString();
    return cds.FieldByName(campo)->AsString().trimmed();
}

double NumeroCampo(const TClientDataSet &cds, const QString &campo)
{
    if (cds.IsEmpty())
        return 0;
    return cds.FieldByName(campo)->AsFloat();
}

bool SimCampo(const TClientDataSet &cds, const QString &campo)
{
    return TextoCampo(cds, campo) == QLatin1String("S");
}

} // namespace ombrexa
