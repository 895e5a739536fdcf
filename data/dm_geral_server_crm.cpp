// Phone-exchange contacts and the CRM rescue user: the module keeps the call state, the services of integrations/
// do the work.

#include "data/dm_geral_server.h"
#include "data/servicos_crm.h"

namespace ombrexa {

bool TdmGeralServer::UtilizaIntegracaoCentralTelefonica()
{
    return ServicosCRMGeralServer().UtilizaIntegracaoCentralTelefonica(*this);
}

void TdmGeralServer::SetaLigacaoTelefonica(int DDD, int Numero)
{
    SetDDDLigacaoTelefonica(DDD);
    SetNroLigacaoTelefonica(Numero);
}

void TdmGeralServer::FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                            int Telefone, const QString &Origem)
{
    ServicosCRMGeralServer().FechaContatoLigacaoTel(*this, Empresa, Revenda, Cliente, Contato, DDD, Telefone,
                                                    Origem);
}

int TdmGeralServer::BuscaUsuarioResgate(int Empresa, int Revenda, int Usuario)
{
    return ServicosCRMGeralServer().BuscaUsuarioResgate(*this, Empresa, Revenda, Usuario);
}

} // namespace ombrexa
