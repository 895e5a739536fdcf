#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the business client module (TdmFuncoesGerais). Each topic keeps its operations in a source file of its own.
class TRegrasFuncoesGerais : public IRegrasFiscaisFuncoesGerais {
public:
    // Additional-value apportionment, relief reasons and parts origin (funcoes_gerais_rateio_desoneracao.cpp).
    void RateioDadosAdicionais(TdmFuncoesGerais &dm, TDataSet &dtsTabelaRateio, int PContato, const QString &POrigem,
                               const QString &PEmpresa, const QString &PRevenda, double PTotalPecas,
                               const QString &QuantidadeQTde) override;
    bool ProcuraStringEmString(TdmFuncoesGerais &dm, const QString &pCampo, const QString &pCaracter) override;
    QString MotivosDesoneracaoAceitos(TdmFuncoesGerais &dm, const QString &sPCST) override;
    QString DescricaoMotivosDesoneracao(TdmFuncoesGerais &dm, const QString &sPLista) override;
    bool VerificaMotivoDesoneracaoPorCST(TdmFuncoesGerais &dm, const QString &sPCST,
                                         const QString &sPMotivoDesoneracao, QString &sPErro) override;
    bool CalculaPercentualOrigemPeca(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda, double &percentual,
                                     const QString &origem) override;
};

} // namespace ombrexa
