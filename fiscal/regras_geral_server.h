/*
 * Declares the general server-twin tax rule object behind IRegrasFiscaisGeralServer. Each override
 * takes the TdmGeralServer module first, and the class declares no instance fields, so
 * InstalaRegrasFiscaisPadrao can share one static instance. Many calls are look-ups keyed by
 * company and branch that answer a single value, with extra results written through non-const
 * references.
 */
#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the general server twin (TdmGeralServer). Each topic keeps its operations in a source file of its own.
class TRegrasGeralServer : public IRegrasFiscaisGeralServer {
public:
    // Last purchase's ICMS-ST and base-reduction benefit code.
    TPacoteDados BuscaUltimaNotaCompra(TdmGeralServer &dm, int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                       const QString &PTipoProduto, TDateTime PDataEntSai) override;
    // Takes exactly the parameter list of RetornaCodBenefCredPresumido, in the same order; both
    // answer text.
    QString RetornaCodBenefFiscalRBC(TdmGeralServer &dm, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                     const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                     int PIndicadorPresenca) override;
    // Takes only the module, so the answer rests on what dm holds.
    bool EncerrarOSPorSolicitacaoScania(TdmGeralServer &dm) override;
    // Dual taxation of service-order parts.
    bool ExclusaoItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                        int NroLancamento) override;
    // Tax codes, CFOP, rates and ISSQN rounding (geral_server_tributacao.cpp); cost price, promotions and presumed
    // credit (geral_server_precos.cpp); stock movement, discounts and loyalty cost (geral_server_estoque.cpp).
    int RetornaCFO(TdmGeralServer &dm, int Empresa, int Revenda, const QString &UF,
                           const QString &TipoTransacao, int Cliente, int Tributacao, const QString &TipoItem,
                           const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                           double EndClienteEmissaoNF) override;
    // Besides the int result, vCodigoBeneficioFiscal may be overwritten; it sits between the tax
    // code and the customer.
    int RetornaCodTributacaoBenef(TdmGeralServer &dm, int Empresa, int Revenda, const QString &TipoTransacao,
                                          int CodTributacao, QString &vCodigoBeneficioFiscal, int pCodCliente,
                                          const QString &NCM, int PIndicadorPresenca) override;
    // These two take the company and tax code only and answer text.
    QString RetornaCodigoCST(TdmGeralServer &dm, int PEmpresa, int PCodTributacao) override;
    QString RetornaSubstituicao(TdmGeralServer &dm, int PEmpresa, int PCodTributacao) override;
    // Shares RetornaCFO's leading parameters up to NCM but ends in four references, two rates then
    // two bases.
    void RetornaPctPisPctCofins(TdmGeralServer &dm, int Empresa, int Revenda, const QString &UF,
                                        const QString &TipoTransacao, int Cliente, int Tributacao,
                                        const QString &TipoItem, const QString &UFForaMunicipio, const QString &NCM,
                                        double &PctPISRefNCM, double &PctCOFINSRefNCM, double &PBasePISNCM,
                                        double &PBaseCOFINSNCM) override;
    bool ItemTributaIPI(TdmGeralServer &dm, int PEmpresa, int CodigoInterno) override;
    double BuscaAliquotaICMS(TdmGeralServer &dm, int PCfop, int pEmpresa, int pRevenda) override;
    double BuscaAliquotaFCPSTARecolher(TdmGeralServer &dm, int pEmpresa, int pRevenda, int PCFOP,
                                               const QString &PUFFornecedor) override;
    // The rounding mode arrives as text with base and rate; the result is a double.
    double ArredondamentoISSQN(TdmGeralServer &dm, const QString &PArredondaISSQN, double PBaseISSQN,
                                       double PAliquotaISSQN) override;
    bool AchouSchemaNfe(TdmGeralServer &dm) override;
    // The final-consumer output here is a QString, unlike the bool of the server twin's
    // RetornaIndicadorPresencaConsumidorFinal; PUFRevenda is an input placed among the three
    // outputs.
    void RetornaIndPresEConsFinal(TdmGeralServer &dm, int PEmpresa, int PRevenda, int PContato,
                                          int &PIndPres, QString &PConsFinal, const QString &PUFRevenda,
                                          bool &PEhZonaFrancaManaus) override;
    // Returns a double while five more values may be written: exempt, other, base, reduced ICMS
    // and the substitution flag.
    double CalculaICMSFSEE(TdmGeralServer &dm, const QString &PArredonda, const QString &PBCReduz,
                                   double PValor, double PAliq_ICMS, int PCodtributacao, double &PValIsento,
                                   double &PValOutros, double &PValBase, double &PICMS_Reduzido,
                                   bool &PSubstituicao) override;
    double CalculaPrecoCusto(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque,
                                     const QString &TipoTransacao, int pCliente) override;
    double CalculaPrecoAcrescimo(TdmGeralServer &dm, int PEmpresa, int PRevenda, int PItemEstoque,
                                         const QString &PTipoTransacao, double PValor) override;
    double CalculaCustoReposicao(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque) override;
    // The int result comes with PrecoPromocao written through a reference; the date is text.
    int ItemEmPromocao(TdmGeralServer &dm, int PEmpresa, int PRevenda, int CodigoInterno,
                               double &PrecoPromocao, const QString &PData) override;
    QString RetornaCodBenefCredPresumido(TdmGeralServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                                 int PCodTributacao, const QString &pTipoTransacao,
                                                 const QString &pUF, const QString &PNCM,
                                                 int PIndicadorPresenca) override;
    // Three ICMS figures and a fiscal code in; the effective rate and the presumed credit may be
    // written out.
    void CalculaValorCredPresumido(TdmGeralServer &dm, double pBaseICMS, double pAliqICMS, double pValICMS,
                                           int PCodFiscal, double &pAliqICMSEFetiva, double &pValCredPresumido) override;
    // The only call here that takes a connection pointer and a UsaTransacao switch, so the caller
    // chooses the connection passed in.
    double MovimentaItem(TdmGeralServer &dm, TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                 int Codigo_Interno, const QString &PCampo, const QString &Opcao, double Quantidade,
                                 bool UsaTransacao) override;
    bool LancaEncerramentoItem(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                       const QString &pDataInicialMovimento, bool pEncerramento) override;
    // Shares ExclusaoItemOS's keys in the same order and adds the quantity.
    bool DevolveItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                               int NroLancamento, double Quantidade) override;
    int Desconto_Individual(TdmGeralServer &dm, int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                    bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                    const QString &OrigemContato) override;
    double CalculaCustoFidelidade(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                          double Perc_Lote, bool pGeral) override;
    int ImpressoraRomaneio(TdmGeralServer &dm, int Item_Estoque) override;
    // The dataset variant takes a package by non-const reference, so it may change the caller's
    // package in place.
    void CalculaCustoFidelidadeDataset(TdmGeralServer &dm, TPacoteDados &pCds) override;
    // Takes the same service-order keys as DevolveItemOS plus the order number and a callback
    // pointer.
    bool GravaPecaPendenteOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                     int Nro_Lancamento, int Nro_OS, TMessageCallback *cbPfMensagem) override;
};

} // namespace ombrexa
