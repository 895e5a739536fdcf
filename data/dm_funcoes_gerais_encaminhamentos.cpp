// Forwarders of the business client module to its server twin for tax look-ups.

#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"

namespace ombrexa {

double TdmFuncoesGerais::RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente,
                                          const QString &pUFRevenda)
{
    // Returns the twin's double unchanged, with no check or default applied on the client side.
    return Servidor()->RetornaAliqFCPST(pEmpresa, pRevenda, pCodCFO, pCodCliente, pUFRevenda);
}

void TdmFuncoesGerais::RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString &UF,
                                                  const QString &TipoTransacao, int CodCliente, int Tributacao,
                                                  const QString &TipoItem, const QString &UFForaMunicipio,
                                                  const QString &NCM, int PIndicadorPresenca, double &PBasePISRefNCM,
                                                  double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                                  double &PPctCofinsRefNCM)
{
    // The four trailing doubles are non-const references, so the twin writes the PIS and COFINS
    // bases and percentages straight into the caller's variables; every argument before them is an
    // input.
    Servidor()->RetornaBasePisCofinsRefNCM(Empresa, Revenda, UF, TipoTransacao, CodCliente, Tributacao, TipoItem,
                                           UFForaMunicipio, NCM, PIndicadorPresenca, PBasePISRefNCM,
                                           PBaseCOFINSRefNCM, PPctPisRefNCM, PPctCofinsRefNCM);
}

} // namespace ombrexa
