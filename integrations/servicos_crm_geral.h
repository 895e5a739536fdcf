/*
 * Two concrete service classes, each overriding an interface from data/servicos_crm.h. The server
 * class receives a TdmGeralServer on every call, and the client class a TdmGeral.
 */
#pragma once

#include "data/servicos_crm.h"

namespace ombrexa {

class TServicosCRMGeralServer : public IServicosCRMGeralServer {
public:
    bool UtilizaIntegracaoCentralTelefonica(TdmGeralServer &dm) override;
    void FechaContatoLigacaoTel(TdmGeralServer &dm, int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                int Telefone, const QString &Origem) override;
    int BuscaUsuarioResgate(TdmGeralServer &dm, int Empresa, int Revenda, int Usuario) override;
};

class TServicosCRMGeral : public IServicosCRMGeral {
public:
    void AtualizaVinculoRevendaEIS(TdmGeral &dm, int EmpresaKestor, int RevendaKestor, int EmpresaEIS,
                                   int RevendaEIS) override;
};

} // namespace ombrexa
