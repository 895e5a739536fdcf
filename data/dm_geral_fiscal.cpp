// The general module's tax operations, forwarded unchanged to its server twin.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "platform/db/dataset.h"

namespace ombrexa {



// Forwards to the server twin returned by Servidor(). The date crosses as a TDateTime here, unlike
// ItemEmPromocao and LancaEncerramentoItem, which convert dates to text first.
TPacoteDados TdmGeral::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                             const QString &PTipoProduto, TDateTime PDataEntSai)
{
    return Servidor()->BuscaUltimaNotaCompra(PEmpresa, PRevenda, PCodigoProduto, PTipoProduto, PDataEntSai);
}

// The benefit code lookup is forwarded with the same arguments in the same order, and the twin's
// text is returned unchanged.
QString TdmGeral::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                           const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                           int PIndicadorPresenca)
{
    return Servidor()->RetornaCodBenefFiscalRBC(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF,
                                                PNCM, PIndicadorPresenca);
}

bool TdmGeral::EncerrarOSPorSolicitacaoScania()
{
    return Servidor()->EncerrarOSPorSolicitacaoScania();
}


// The twin's boolean result is returned as is.
bool TdmGeral::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    return Servidor()->ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

// Takes the same note, item and order keys as SomaQuantidadePecPecaDuasTributacoes, with the used
// quantity last.
void TdmGeral::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                       const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                       int Contador, int ItemEstoque, int OrdemItemNf,
                                                       double quantidadeUtilizada)
{
    Servidor()->SubtraiQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                                        TipoTransacao, Contador, ItemEstoque, OrdemItemNf,
                                                        quantidadeUtilizada);
}

// Mirrors SubtraiQuantidadePecPecaDuasTributacoes key for key, with the returned quantity in the
// last position.
void TdmGeral::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                    const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                    int Contador, int ItemEstoque, int OrdemItemNf,
                                                    double quantidadeDevolvida)
{
    Servidor()->SomaQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                                     TipoTransacao, Contador, ItemEstoque, OrdemItemNf,
                                                     quantidadeDevolvida);
}

// TipoOperacao is forwarded as text without any check.
bool TdmGeral::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                                    int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                                    const QString &TipoOperacao)
{
    return Servidor()->Orcamento_OperacoesNaPecPecaDuasTrib(Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao,
                                                            NroLancamento, ItemEstoque, TipoOperacao);
}


// First step of the overload chain, which sets UsaTransacao to true.
double TdmGeral::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString &PCampo,
                               const QString &Opcao, double Quantidade)
{
    return MovimentaItem(PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade, true);
}

// Second step, which picks the connection module's SQL connection, or null when that module does
// not exist, so the twin can receive a null connection. cdsSelPecaDISPONIVELGetText reaches the
// twin along this path.
double TdmGeral::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString &PCampo,
                               const QString &Opcao, double Quantidade, bool UsaTransacao)
{
    return MovimentaItem(dmConexao ? dmConexao->SQLConnection : nullptr, PEmpresa, PRevenda, Codigo_Interno, PCampo,
                         Opcao, Quantidade, UsaTransacao);
}

// This is the only MovimentaItem overload that calls the twin; the other two funnel into it.
double TdmGeral::MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                               const QString &PCampo, const QString &Opcao, double Quantidade, bool UsaTransacao)
{
    return Servidor()->MovimentaItem(PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                                     UsaTransacao);
}

// The short form fills Vlr_Peca and Politica with 0 before delegating to the full form.
int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                                  const QString &OrigemContato)
{
    return Desconto_Individual(Item_Estoque, Pct_Desconto, 0, VerificarPermissaoItem, Nro_cliente, 0, OrigemContato);
}

// The full form passes all seven arguments to the twin in their declared order.
int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                                  int Nro_cliente, int Politica, const QString &OrigemContato)
{
    return Servidor()->Desconto_Individual(Item_Estoque, Pct_Desconto, Vlr_Peca, VerificarPermissaoItem, Nro_cliente,
                                           Politica, OrigemContato);
}

// The quantity to return is forwarded as a double.
bool TdmGeral::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                             double Quantidade)
{
    return Servidor()->DevolveItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento, Quantidade);
}

double TdmGeral::CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno)
{
    return Servidor()->CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno);
}

// Perc_Lote and pGeral are forwarded unchanged.
double TdmGeral::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral)
{
    return Servidor()->CalculaCustoFidelidade(PEmpresa, PRevenda, Codigo_Interno, Perc_Lote, pGeral);
}

int TdmGeral::ImpressoraRomaneio(int Item_Estoque)
{
    return Servidor()->ImpressoraRomaneio(Item_Estoque);
}

// The other arguments pass through unchanged. cdsSelPecaCalcFields calls this with "P", empty UF
// and NCM strings and presence 0. A longer item kind such as "PECA" would reach the twin as "P",
// and an empty one stays empty.
int TdmGeral::RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao, int Cliente,
                         int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio, const QString &NCM,
                         int PIndicadorPresenca, double EndClienteEmissaoNF)
{
    // The item kind is one character.
    return Servidor()->RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem.left(1),
                                  UFForaMunicipio, NCM, PIndicadorPresenca, EndClienteEmissaoNF);
}

// This overload goes to the twin's RetornaCodTributacaoBenef, passing vCodBeneficioFiscal by
// reference so the benefit code set by the twin reaches the caller.
int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                                   QString &vCodBeneficioFiscal, int pCodCliente, const QString &NCM,
                                   int PIndicadorPresenca)
{
    return Servidor()->RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, vCodBeneficioFiscal,
                                                 pCodCliente, NCM, PIndicadorPresenca);
}

// Without the benefit code, this goes to the twin's plain RetornaCodTributacao.
int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                                   int pCodCliente, const QString &NCM, int PIndicadorPresenca)
{
    return Servidor()->RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, pCodCliente, NCM,
                                            PIndicadorPresenca);
}

QString TdmGeral::RetornaCodigoCST(int PEmpresa, int PCodTributacao)
{
    return Servidor()->RetornaCodigoCST(PEmpresa, PCodTributacao);
}

QString TdmGeral::RetornaSubstituicao(int PEmpresa, int PCodTributacao)
{
    return Servidor()->RetornaSubstituicao(PEmpresa, PCodTributacao);
}

// The four percentage and base values are non-const references handed on to the twin, so whatever
// the twin sets reaches the caller.
void TdmGeral::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                                      int Cliente, int Tributacao, const QString &TipoItem,
                                      const QString &UFForaMunicipio, const QString &NCM, double &PctPISRefNCM,
                                      double &PctCOFINSRefNCM, double &PBasePISNCM, double &PBaseCOFINSNCM)
{
    Servidor()->RetornaPctPisPctCofins(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem,
                                       UFForaMunicipio, NCM, PctPISRefNCM, PctCOFINSRefNCM, PBasePISNCM,
                                       PBaseCOFINSNCM);
}

// The rounding option is forwarded as text, and the twin returns the rounded ISSQN.
double TdmGeral::ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN)
{
    return Servidor()->ArredondamentoISSQN(PArredondaISSQN, PBaseISSQN, PAliquotaISSQN);
}

bool TdmGeral::AchouSchemaNfe()
{
    return Servidor()->AchouSchemaNfe();
}

double TdmGeral::CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString &PTipoTransacao,
                                       double PValor)
{
    return Servidor()->CalculaPrecoAcrescimo(PEmpresa, PRevenda, PItemEstoque, PTipoTransacao, PValor);
}

// This is the client's route to the cost price. AtualizaSelPeca calls dmGeralServer directly
// instead, with an empty transaction type and customer 0.
double TdmGeral::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString &TipoTransacao,
                                   int pCliente)
{
    return Servidor()->CalculaPrecoCusto(Empresa, Revenda, ItemEstoque, TipoTransacao, pCliente);
}

bool TdmGeral::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento,
                                   int Nro_OS)
{
    // The only forwarder that adds an argument of its own: the module's cbMensagem member goes as
    // the twin's last parameter.
    return Servidor()->GravaPecaPendenteOS(Empresa, Revenda, Contato, Nro_Solicitacao, Nro_Lancamento, Nro_OS,
                                           cbMensagem);
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao, TDateTime PData)
{
    // The date is converted by TextoDataHora before it crosses to the twin.
    return Servidor()->ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, TextoDataHora(PData));
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao)
{
    // With no date given, the application's processing date is used.
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, m_apl->DataProcessamento());
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno)
{
    double preco = 0;
    // The promotional price is read into a local and discarded; only the integer result is
    // returned.
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, preco);
}

bool TdmGeral::ItemTributaIPI(int PEmpresa, int CodigoInterno)
{
    return Servidor()->ItemTributaIPI(PEmpresa, CodigoInterno);
}

double TdmGeral::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
{
    return Servidor()->BuscaAliquotaICMS(PCfop, pEmpresa, pRevenda);
}

bool TdmGeral::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, TDateTime pDataInicialMovimento,
                                     bool pEncerramento)
{
    // The initial movement date is converted to text before it crosses, as in ItemEmPromocao.
    return Servidor()->LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, TextoDataHora(pDataInicialMovimento),
                                             pEncerramento);
}

void TdmGeral::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres, QString &PConsFinal,
                                        const QString &PUFRevenda, bool &PEhZonaFrancaManaus)
{
    // The presence indicator, final-consumer flag and free-trade-zone flag are output references
    // set by the twin.
    Servidor()->RetornaIndPresEConsFinal(PEmpresa, PRevenda, PContato, PIndPres, PConsFinal, PUFRevenda,
                                         PEhZonaFrancaManaus);
}

QString TdmGeral::RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                               const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                               int PIndicadorPresenca)
{
    return Servidor()->RetornaCodBenefCredPresumido(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF,
                                                    PNCM, PIndicadorPresenca);
}

void TdmGeral::CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                         double &pAliqICMSEFetiva, double &pValCredPresumido)
{
    // The effective rate and the presumed credit come back through the two output references.
    Servidor()->CalculaValorCredPresumido(pBaseICMS, pAliqICMS, pValICMS, PCodFiscal, pAliqICMSEFetiva,
                                          pValCredPresumido);
}

} // namespace ombrexa

namespace ombrexa {

void TdmGeral::CalculaCustoFidelidadeDataset(TPacoteDados &pCds)
{
    // Takes the packet by non-const reference and hands that same reference to the twin.
    Servidor()->CalculaCustoFidelidadeDataset(pCds);
}

} // namespace ombrexa
