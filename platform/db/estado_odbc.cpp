#include "platform/db/estado_odbc.h"

#include <sql.h>
#include <sqlext.h>

namespace ombrexa {

QString EstadoSqlOdbc(const QVariant &handle, bool conexao)
{
    // Qt hands an ODBC handle out as a QVariant holding the SQLHANDLE, a void pointer (named by its alias or not).
    if (!handle.isValid() ||
        (handle.metaType() != QMetaType::fromType<void *>() && qstrcmp(handle.typeName(), "SQLHANDLE") != 0))
        return QString();
    const SQLHANDLE h = *static_cast<const SQLHANDLE *>(handle.constData());
    if (!h)
        return QString();
    SQLCHAR estado[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER nativo = 0;
    SQLSMALLINT tamanho = 0;
    const SQLRETURN r = SQLGetDiagRec(conexao ? SQL_HANDLE_DBC : SQL_HANDLE_STMT, h, 1, estado, &nativo, nullptr, 0,
                                      &tamanho);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return QString();
    return QString::fromLatin1(reinterpret_cast<const char *>(estado));
}

} // namespace ombrexa
