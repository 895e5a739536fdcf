#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the business server twin. Each topic keeps its operations in a source file of its own
// (funcoes_gerais_server_*.cpp).
class TRegrasFuncoesGeraisServer : public IRegrasFiscaisFuncoesGeraisServer {
public:
    QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    void BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    void GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta, const QString &pNome,
                         const QString &pXml, const QString &pSufixo) override;
};

} // namespace ombrexa
