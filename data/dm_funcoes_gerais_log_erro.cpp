/*
 * Records one error in GER_LOG_ERRO on the shared connection, stamped with the application's
 * current date and time, with every value bound as a parameter.
 */
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/datetime.h"

#include <QDateTime>
#include <QVariant>

namespace ombrexa {

bool TdmFuncoesGerais::GravaLogErro(int PUsuario, const QString &PFormulario, const QString &PEMessage,
                                    const QString &PSQL, const QString &PMensagem, int PEmpresa, int PRevenda,
                                    const QString &pVornDMS)
{
    // Blank or whitespace-only texts are stored as null; a text with content keeps its original
    // spacing.
    const auto texto = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t); };
    // Company and branch are stored together or not at all. If either is below 1, both become
    // null, so company 3 with branch 0 stores neither.
    const bool semRevenda = PEmpresa < 1 || PRevenda < 1;
    // Exception texts and statements come from outside: they travel as parameters, never inside the statement.
    return dmConexao->ExecutaDML(
        QStringLiteral("insert into GER_LOG_ERRO (USUARIO, DTA_ERRO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, "
                       "REVENDA, VORN_DMS) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {PUsuario, FromDateTime(m_apl->DataHora(false, true)), texto(PFormulario), texto(PEMessage), texto(PSQL),
         texto(PMensagem), semRevenda ? QVariant() : QVariant(PEmpresa), semRevenda ? QVariant() : QVariant(PRevenda),
         pVornDMS});
}

} // namespace ombrexa
