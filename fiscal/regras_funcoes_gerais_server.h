#pragma once

#include "data/regras_fiscais.h"

#include <functional>

namespace ombrexa {

// The tax rules of the business server twin. Each topic keeps its operations in a source file of its own
// (funcoes_gerais_server_*.cpp).
class TRegrasFuncoesGeraisServer : public IRegrasFiscaisFuncoesGeraisServer {
public:
    QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    void BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    void GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta, const QString &pNome,
                         const QString &pXml, const QString &pSufixo) override;

    // Public price, DIFAL switches, leads, margins and PIS/COFINS bases (funcoes_gerais_server_margens.cpp).
    double RetornaPrecoPublico(TdmFuncoesGeraisServer &dm, const QString &pValorizacao, bool pUsaPrecoMarkUp,
                                       int CodItem) override;
    void PovoaUsa4CasasDecimais(TdmFuncoesGeraisServer &dm) override;
    bool RetornaICMSSTPelaDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) override;
    bool CalculaStVeiculoNovoPorDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) override;
    bool RetornaFCPCompoeICMSSTDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) override;
    bool ExisteContatoLead(TdmFuncoesGeraisServer &dm, int iLcParamEmpresa, int iLcParamRevenda,
                                   int iLcParamContato) override;
    void AtualizaVMotors(TdmFuncoesGeraisServer &dm, int pAvaliacao, int pIDVMotors,
                                 const QString &pJSon) override;
    double BuscaPercMargemLucro(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                        int PCodTributacao, const QString &pTipoTransacao, const QString &pUF,
                                        const QString &PNCM, const QString &PItemOriginal) override;
    double RetornaAliqFCPST(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCodCFO,
                                    int pCodCliente, const QString &pUFRevenda) override;
    void RetornaBasePisCofinsRefNCM(TdmFuncoesGeraisServer &dm, int Empresa, int Revenda, const QString &UF,
                                            const QString &TipoTransacao, int Cliente, int Tributacao,
                                            const QString &TipoItem, const QString &UFForaMunicipio,
                                            const QString &NCM, int PIndicadorPresenca, double &PBasePISRefNCM,
                                            double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                            double &PPctCofinsRefNCM) override;
    QString BuscaTipoFamilia(TdmFuncoesGeraisServer &dm, const QString &sPfChassi) override;
    // Parts insertion with price and tax composition (funcoes_gerais_server_insercao_pecas.cpp). EnquadramentoIPI:
    // whether an IPI framing rule covers the operation (company, branch, transaction type, tax code, customer); the
    // framing rules' table is not kept by this library, so it answers false until that look-up is joined here.
    static std::function<bool(int, int, const QString &, int, int)> EnquadramentoIPI;
    void InsereSelecao(TdmFuncoesGeraisServer &dm, TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                       const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas) override;
    void InsereUmItem(TdmFuncoesGeraisServer &dm, int Ordem, int itemestoque, double quantidade, double valor,
                      double desconto, double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                      const TContextoInsercaoPecas &contexto) override;
};

} // namespace ombrexa
