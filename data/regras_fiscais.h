#pragma once

#include <QString>

namespace ombrexa {

class TdmFuncoesGerais;
class TdmFuncoesGeraisServer;
class TdmGeral;
class TdmGeralServer;

// The tax rules of the data modules (CFOP, tax codes, prices, ICMS, reform rows, fiscal settings of a branch) are
// built in fiscal/, above this folder. Each module keeps its methods, so callers go on writing
// dmFuncoesGeraisServer->GravaArquivoXML(...); the method hands over to the rules installed at the program's start
// (and by the test set-up). One interface per module; each operation receives the module it was called on.

class IRegrasFiscaisGeral {
public:
    virtual ~IRegrasFiscaisGeral() = default;
};

class IRegrasFiscaisGeralServer {
public:
    virtual ~IRegrasFiscaisGeralServer() = default;
};

class IRegrasFiscaisFuncoesGerais {
public:
    virtual ~IRegrasFiscaisFuncoesGerais() = default;
};

class IRegrasFiscaisFuncoesGeraisServer {
public:
    virtual ~IRegrasFiscaisFuncoesGeraisServer() = default;

    // "90" when the branch's normal UF is served by a virtual authorizer ("SV"), else empty.
    virtual QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) = 0;
    // The cancellation and event addresses of the branch's contingency UF for the current environment, written
    // into the settings object. Database errors raise.
    virtual void BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) = 0;
    // Writes pXml as {pPasta}/{pNome}-{pSufixo}.xml; never raises.
    virtual void GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta, const QString &pNome,
                                 const QString &pXml, const QString &pSufixo) = 0;
};

// The rules in force; a module left out keeps what was installed before it.
struct TRegrasFiscais {
    IRegrasFiscaisGeral *Geral = nullptr;
    IRegrasFiscaisGeralServer *GeralServer = nullptr;
    IRegrasFiscaisFuncoesGerais *FuncoesGerais = nullptr;
    IRegrasFiscaisFuncoesGeraisServer *FuncoesGeraisServer = nullptr;
};

void InstalaRegrasFiscais(const TRegrasFiscais &regras);
// Forgets every installed rule (tests).
void RemoveRegrasFiscais();

// The rules of each module; a call before installation raises "Regras fiscais não instaladas." so a program built
// without them fails loudly instead of answering defaults.
IRegrasFiscaisGeral &RegrasFiscaisGeral();
IRegrasFiscaisGeralServer &RegrasFiscaisGeralServer();
IRegrasFiscaisFuncoesGerais &RegrasFiscaisFuncoesGerais();
IRegrasFiscaisFuncoesGeraisServer &RegrasFiscaisFuncoesGeraisServer();

} // namespace ombrexa
