#pragma once

#include <QString>

namespace ombrexa {

class TdmGeral;
class TdmGeralServer;

// The customer-relations services of the general modules (phone-exchange contacts, the EIS branch link, the
// rescue user) are built in integrations/, above this folder. The modules keep their methods and hand over to the
// services installed at the program's start (and by the test set-up).

class IServicosCRMGeralServer {
public:
    virtual ~IServicosCRMGeralServer() = default;
    virtual bool UtilizaIntegracaoCentralTelefonica(TdmGeralServer &dm) = 0;
    virtual void FechaContatoLigacaoTel(TdmGeralServer &dm, int Empresa, int Revenda, int Cliente, int Contato,
                                        int DDD, int Telefone, const QString &Origem) = 0;
    virtual int BuscaUsuarioResgate(TdmGeralServer &dm, int Empresa, int Revenda, int Usuario) = 0;
};

class IServicosCRMGeral {
public:
    virtual ~IServicosCRMGeral() = default;
    virtual void AtualizaVinculoRevendaEIS(TdmGeral &dm, int EmpresaKestor, int RevendaKestor, int EmpresaEIS,
                                           int RevendaEIS) = 0;
};

struct TServicosCRM {
    IServicosCRMGeral *Geral = nullptr;
    IServicosCRMGeralServer *GeralServer = nullptr;
};

// A module left out keeps what was installed before it.
void InstalaServicosCRM(const TServicosCRM &servicos);
// Forgets every installed service (tests).
void RemoveServicosCRM();

// A call before installation raises "Serviços de CRM não instalados." so a program built without them fails
// loudly instead of answering defaults.
IServicosCRMGeral &ServicosCRMGeral();
IServicosCRMGeralServer &ServicosCRMGeralServer();

} // namespace ombrexa
