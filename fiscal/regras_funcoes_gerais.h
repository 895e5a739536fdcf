#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the business client module (TdmFuncoesGerais). Each topic keeps its operations in a source file of its own.
class TRegrasFuncoesGerais : public IRegrasFiscaisFuncoesGerais {
public:
    // Interstate ICMS difference and income tax withheld.
    void VeSeCalcICMSOperInter(TdmFuncoesGerais &dm, const QString &PCliente, const QString &PCodCFOP,
                               const QString &Porigem, int PContato, double PValorLiq, double PValIPI,
                               QString &PUFCliente, bool &PCalcICMSOperInter, double &PPctParilhaICMSInter,
                               double &PAliqICMSUFDest, double &PAliqICMSUFEnvol, double &PAliqICMSCombPobre,
                               double &PValICMSPartilUFRem, double &PValICMSPartilUFDest,
                               double &PValICMSCombPobreza, double &PVBCUFDest, double &PBCFCP,
                               double &pPCT_FCP_DIFERIDO, double &pVAL_FCP_DIFERIDO, double &pVAL_FCP_EFETIVO,
                               double &pVAL_ICMS_Normal) override;
    void ConfereEnderecoEntrega(TdmFuncoesGerais &dm, const QString &PCliente, const QString &POrigem, int PContato,
                                QString &pUF_ClienteEntrega, QString &pConsumidorFinal_ClienteEntrega,
                                QString &pContribuinte_ClienteEntrega,
                                QString &pIndicadorPresencao_ClienteEntrega) override;
    void CalculaIrServico(TdmFuncoesGerais &dm, int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico,
                          const QString &PTipoCalculo, double PValTotal, double &PBaseTotalIR, double &PValorIrItem,
                          double &PValorTotalItem, double &PSomatorioIRItem, double &PAliquotaIrServico,
                          const QString &PArredondaTruncaIR) override;
    void CalcularIrPecas_PorItem(TdmFuncoesGerais &dm, const QString &PEmpresa, const QString &PTipoNota,
                                 const QString &PSomaICMSRetido, const QString &POrgaoPublico, int PProduto,
                                 int PCliente, double PValTotal, double PValIcmsRetido, QString &Pcategoria,
                                 QString &PDescCategoria, double &PBaseIRItem, double &PBaseTotalIR,
                                 double &PValorIrItem, double &PSomatorioIRItem, double &PAliquotaIRItem) override;
    void CalcularIrPecas_PorTotal(TdmFuncoesGerais &dm, const QString &PEmpresa, const QString &PTipoNota,
                                  const QString &PTipoServicoS, const QString &PSomaICMSRetido,
                                  const QString &POrgaoPublico, int PIdentificador, int PCliente,
                                  double &PValorIrItem) override;
};

} // namespace ombrexa
