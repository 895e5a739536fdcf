// The providence forwarders that take the date as a date-time: the twin takes it as text in the process-wide
// format, as the text forms of sms_crm.cpp hand it over.

#include "data/dm_funcoes_gerais.h"
#include "data/ponte_dll.h"

namespace ombrexa {

bool TdmFuncoesGerais::GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                             int iPfUsuario, int iPfFormaContato, TDateTime tPfDtaProvidencia,
                                             const QString &sPfTexto)
{
    return GravaProvidenciaEmail(iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfUsuario, iPfFormaContato,
                                 TextoDataHora(tPfDtaProvidencia), sPfTexto);
}

bool TdmFuncoesGerais::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                           int iPfCodPais, int iPfDDD, int iPfCelular, int iPfFormaContato,
                                           TDateTime tPfDtaProvidencia, const QString &sPfTexto,
                                           const QString &sPfTipoSMS)
{
    return GravaProvidenciaSMS(iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfCodPais, iPfDDD, iPfCelular,
                               iPfFormaContato, TextoDataHora(tPfDtaProvidencia), sPfTexto, sPfTipoSMS);
}

} // namespace ombrexa
