#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the general server twin (TdmGeralServer). Each topic keeps its operations in a source file of its own.
class TRegrasGeralServer : public IRegrasFiscaisGeralServer {
public:
    // Last purchase's ICMS-ST and base-reduction benefit code.
    TPacoteDados BuscaUltimaNotaCompra(TdmGeralServer &dm, int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                       const QString &PTipoProduto, TDateTime PDataEntSai) override;
    QString RetornaCodBenefFiscalRBC(TdmGeralServer &dm, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                     const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                     int PIndicadorPresenca) override;
    bool EncerrarOSPorSolicitacaoScania(TdmGeralServer &dm) override;
    // Dual taxation of service-order parts.
    bool ExclusaoItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                        int NroLancamento) override;
};

} // namespace ombrexa
