// The general twin's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "app/dm_conexao.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "data/regras_fiscais.h"
#include "platform/closed/vxgeral01.h"
#include "platform/closed/vxpecas01.h"
#include "platform/db/client_dataset.h"
#include "platform/db/dataset.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ombrexa {



// Hands the lookup to RegrasFiscaisGeralServer() with this module as the first argument and
// returns the TPacoteDados it produces unchanged. Every fiscal wrapper below follows the same
// shape: the module goes first, then the caller's arguments in their original order.
TPacoteDados TdmGeralServer::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                                   const QString &PTipoProduto, TDateTime PDataEntSai)
{
    return RegrasFiscaisGeralServer().BuscaUltimaNotaCompra(*this, PEmpresa, PRevenda, PCodigoProduto, PTipoProduto,
                                                            PDataEntSai);
}

// The returned text is whatever benefit code the rules derive from the client, tax code,
// transaction type, state, NCM and presence indicator. Nothing is checked or transformed here.
QString TdmGeralServer::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                 const QString &pTipoTransacao, const QString &pUF,
                                                 const QString &PNCM, int PIndicadorPresenca)
{
    return RegrasFiscaisGeralServer().RetornaCodBenefFiscalRBC(*this, pEmpresa, pRevenda, pCliente, PCodTributacao,
                                                               pTipoTransacao, pUF, PNCM, PIndicadorPresenca);
}

// There are no parameters, so the rules must read everything they need from the module passed as
// *this.
bool TdmGeralServer::EncerrarOSPorSolicitacaoScania()
{
    return RegrasFiscaisGeralServer().EncerrarOSPorSolicitacaoScania(*this);
}


// The boolean from the rules goes straight back to the caller.
bool TdmGeralServer::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    return RegrasFiscaisGeralServer().ExclusaoItemOS(*this, Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}


// AtualizaDLLGeral() runs first, and SessaoAtualDLL() is read only after it. The parts DLL
// therefore gets the session as it stands once the general DLL context has been refreshed.
void TdmGeralServer::EntregaContextoDLLs()
{
    AtualizaDLLGeral();
    // When dmConexao is null, the module's own m_conexao is handed over instead, so the parts DLL
    // still receives a connection.
    DLL_AtualizaTAplicacaoPecas01(DadosAplicacaoDLL(m_apl), dmConexao ? dmConexao->SQLConnection : m_conexao,
                                  SessaoAtualDLL());
}

// EndClienteEmissaoNF arrives as a double and passes to the rules unchanged, like every other
// argument. The returned int is the rules' result.
int TdmGeralServer::RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao, int Cliente,
                               int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio,
                               const QString &NCM, int PIndicadorPresenca, double EndClienteEmissaoNF)
{
    return RegrasFiscaisGeralServer().RetornaCFO(*this, Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao,
                                                 TipoItem, UFForaMunicipio, NCM, PIndicadorPresenca,
                                                 EndClienteEmissaoNF);
}

// vCodigoBeneficioFiscal is a non-const reference handed on to the rules, so a benefit code they
// set reaches the caller in addition to the returned tax code.
int TdmGeralServer::RetornaCodTributacaoBenef(int Empresa, int Revenda, const QString &TipoTransacao,
                                              int CodTributacao, QString &vCodigoBeneficioFiscal, int pCodCliente,
                                              const QString &NCM, int PIndicadorPresenca)
{
    return RegrasFiscaisGeralServer().RetornaCodTributacaoBenef(*this, Empresa, Revenda, TipoTransacao, CodTributacao,
                                                                vCodigoBeneficioFiscal, pCodCliente, NCM,
                                                                PIndicadorPresenca);
}

// Shortcut for callers that need only the tax code. It calls RetornaCodTributacaoBenef, which
// writes the benefit code into the local beneficio, and that text is dropped when the method
// returns.
int TdmGeralServer::RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                                         int pCodCliente, const QString &NCM, int PIndicadorPresenca)
{
    QString beneficio;
    return RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, beneficio, pCodCliente, NCM,
                                     PIndicadorPresenca);
}

// Keyed only by company and tax code, with no Revenda argument. RetornaSubstituicao below takes
// the same pair.
QString TdmGeralServer::RetornaCodigoCST(int PEmpresa, int PCodTributacao)
{
    return RegrasFiscaisGeralServer().RetornaCodigoCST(*this, PEmpresa, PCodTributacao);
}

QString TdmGeralServer::RetornaSubstituicao(int PEmpresa, int PCodTributacao)
{
    return RegrasFiscaisGeralServer().RetornaSubstituicao(*this, PEmpresa, PCodTributacao);
}

// Returns nothing. The results travel back only through the four trailing double references for
// PIS and COFINS percentages and bases.
void TdmGeralServer::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                                            int Cliente, int Tributacao, const QString &TipoItem,
                                            const QString &UFForaMunicipio, const QString &NCM, double &PctPISRefNCM,
                                            double &PctCOFINSRefNCM, double &PBasePISNCM, double &PBaseCOFINSNCM)
{
    RegrasFiscaisGeralServer().RetornaPctPisPctCofins(*this, Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao,
                                                      TipoItem, UFForaMunicipio, NCM, PctPISRefNCM, PctCOFINSRefNCM,
                                                      PBasePISNCM, PBaseCOFINSNCM);
}

bool TdmGeralServer::ItemTributaIPI(int PEmpresa, int CodigoInterno)
{
    return RegrasFiscaisGeralServer().ItemTributaIPI(*this, PEmpresa, CodigoInterno);
}

double TdmGeralServer::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
{
    return RegrasFiscaisGeralServer().BuscaAliquotaICMS(*this, PCfop, pEmpresa, pRevenda);
}

double TdmGeralServer::BuscaAliquotaFCPSTARecolher(int pEmpresa, int pRevenda, int PCFOP, const QString &PUFFornecedor)
{
    return RegrasFiscaisGeralServer().BuscaAliquotaFCPSTARecolher(*this, pEmpresa, pRevenda, PCFOP, PUFFornecedor);
}

double TdmGeralServer::ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN)
{
    return RegrasFiscaisGeralServer().ArredondamentoISSQN(*this, PArredondaISSQN, PBaseISSQN, PAliquotaISSQN);
}

bool TdmGeralServer::AchouSchemaNfe()
{
    return RegrasFiscaisGeralServer().AchouSchemaNfe(*this);
}

// Results come back only through PIndPres, PConsFinal and PEhZonaFrancaManaus. PUFRevenda is a
// read-only input.
void TdmGeralServer::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres,
                                              QString &PConsFinal, const QString &PUFRevenda,
                                              bool &PEhZonaFrancaManaus)
{
    RegrasFiscaisGeralServer().RetornaIndPresEConsFinal(*this, PEmpresa, PRevenda, PContato, PIndPres, PConsFinal,
                                                        PUFRevenda, PEhZonaFrancaManaus);
}

// Besides the returned double, five references carry further results back: PValIsento, PValOutros,
// PValBase, PICMS_Reduzido and PSubstituicao.
double TdmGeralServer::CalculaICMSFSEE(const QString &PArredonda, const QString &PBCReduz, double PValor,
                                       double PAliq_ICMS, int PCodtributacao, double &PValIsento, double &PValOutros,
                                       double &PValBase, double &PICMS_Reduzido, bool &PSubstituicao)
{
    return RegrasFiscaisGeralServer().CalculaICMSFSEE(*this, PArredonda, PBCReduz, PValor, PAliq_ICMS, PCodtributacao,
                                                      PValIsento, PValOutros, PValBase, PICMS_Reduzido,
                                                      PSubstituicao);
}

double TdmGeralServer::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString &TipoTransacao,
                                         int pCliente)
{
    return RegrasFiscaisGeralServer().CalculaPrecoCusto(*this, Empresa, Revenda, ItemEstoque, TipoTransacao,
                                                        pCliente);
}

double TdmGeralServer::CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque,
                                             const QString &PTipoTransacao, double PValor)
{
    return RegrasFiscaisGeralServer().CalculaPrecoAcrescimo(*this, PEmpresa, PRevenda, PItemEstoque, PTipoTransacao,
                                                            PValor);
}

double TdmGeralServer::CalculaCustoReposicao(int Empresa, int Revenda, int ItemEstoque)
{
    return RegrasFiscaisGeralServer().CalculaCustoReposicao(*this, Empresa, Revenda, ItemEstoque);
}

// PrecoPromocao is a reference, so a promotional price can come back alongside the returned int.
int TdmGeralServer::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao,
                                   const QString &PData)
{
    return RegrasFiscaisGeralServer().ItemEmPromocao(*this, PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, PData);
}

QString TdmGeralServer::RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                     const QString &pTipoTransacao, const QString &pUF,
                                                     const QString &PNCM, int PIndicadorPresenca)
{
    return RegrasFiscaisGeralServer().RetornaCodBenefCredPresumido(*this, pEmpresa, pRevenda, pCliente,
                                                                   PCodTributacao, pTipoTransacao, pUF, PNCM,
                                                                   PIndicadorPresenca);
}

// Returns nothing. The effective rate and the presumed-credit value come back through the two
// trailing references.
void TdmGeralServer::CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                               double &pAliqICMSEFetiva, double &pValCredPresumido)
{
    RegrasFiscaisGeralServer().CalculaValorCredPresumido(*this, pBaseICMS, pAliqICMS, pValICMS, PCodFiscal,
                                                         pAliqICMSEFetiva, pValCredPresumido);
}

// Unlike the other wrappers, this one takes the connection explicitly, along with the UsaTransacao
// flag. Both are passed through untouched, and the module's own connection is not substituted.
double TdmGeralServer::MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                                     const QString &PCampo, const QString &Opcao, double Quantidade, bool UsaTransacao)
{
    return RegrasFiscaisGeralServer().MovimentaItem(*this, PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao,
                                                    Quantidade, UsaTransacao);
}

bool TdmGeralServer::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                           const QString &pDataInicialMovimento, bool pEncerramento)
{
    return RegrasFiscaisGeralServer().LancaEncerramentoItem(*this, PEmpresa, PRevenda, Codigo_Interno,
                                                            pDataInicialMovimento, pEncerramento);
}

bool TdmGeralServer::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                                   double Quantidade)
{
    return RegrasFiscaisGeralServer().DevolveItemOS(*this, Empresa, Revenda, Contato, NroSolicitacao, NroLancamento,
                                                    Quantidade);
}

int TdmGeralServer::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                        bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                        const QString &OrigemContato)
{
    return RegrasFiscaisGeralServer().Desconto_Individual(*this, Item_Estoque, Pct_Desconto, Vlr_Peca,
                                                          VerificarPermissaoItem, Nro_cliente, Politica,
                                                          OrigemContato);
}

double TdmGeralServer::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote,
                                              bool pGeral)
{
    return RegrasFiscaisGeralServer().CalculaCustoFidelidade(*this, PEmpresa, PRevenda, Codigo_Interno, Perc_Lote,
                                                             pGeral);
}

int TdmGeralServer::ImpressoraRomaneio(int Item_Estoque)
{
    return RegrasFiscaisGeralServer().ImpressoraRomaneio(*this, Item_Estoque);
}

// cbPfMensagem is passed through as a raw pointer. This wrapper neither checks it nor keeps it.
bool TdmGeralServer::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                         int Nro_Lancamento, int Nro_OS, TMessageCallback *cbPfMensagem)
{
    return RegrasFiscaisGeralServer().GravaPecaPendenteOS(*this, Empresa, Revenda, Contato, Nro_Solicitacao,
                                                          Nro_Lancamento, Nro_OS, cbPfMensagem);
}

// Lists the folder holding the running executable, taken from
// QCoreApplication::applicationDirPath().
QString TdmGeralServer::ListaDLL()
{
    return ListaDLL(QCoreApplication::applicationDirPath());
}

// Builds a text report: one header line naming the folder, then one "name|date time" line for each
// .DLL or .BPL entry. Every line ends in a newline.
QString TdmGeralServer::ListaDLL(const QString &pasta)
{
    // toNativeSeparators prints the path in the platform's style, so on Windows "C:/app/bin"
    // appears as "C:\app\bin".
    QString lista = QStringLiteral("DLL pasta Client ") + QDir::toNativeSeparators(pasta) + QLatin1Char('\n');
    // Hidden and system entries are included, "." and ".." are excluded, and Unsorted leaves the
    // order of the lines to the file system.
    const QFileInfoList entradas =
        QDir(pasta).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &e : entradas) {
        // The suffix is upper-cased so "peca.dll", "Peca.Dll" and "PECA.DLL" all match. suffix()
        // is the text after the last dot, so "a.b.dll" gives ".DLL".
        const QString extensao = QLatin1Char('.') + e.suffix().toUpper();
        // A name like ".dll" has suffix "dll" and would pass the extension test, so names starting
        // with a dot are skipped first.
        if (e.fileName().startsWith(QLatin1Char('.')) ||
            (extensao != QLatin1String(".DLL") && extensao != QLatin1String(".BPL")))
            continue;
        // The file system's own time, as the listing gives it, without the local time zone.
        const QDateTime utc = e.lastModified().toUTC();
        // Rebuilding the value from the UTC date and time parts drops the UTC tag. For example, at
        // UTC-3 a file saved at 14:00 local time is shown as 17:00.
        const QDateTime semFuso(utc.date(), utc.time());
        // The date is formatted through ToDateTime and TextoDataHora, and the name and date are
        // joined with '|' so each line splits on that character.
        lista += e.fileName() + QLatin1Char('|') + TextoDataHora(ToDateTime(semFuso)) + QLatin1Char('\n');
    }
    // An empty or missing folder gives an empty entry list, so the result is then only the header
    // line.
    return lista;
}

} // namespace ombrexa

namespace ombrexa {

// pCds is a reference, so the rules work on the caller's dataset itself and nothing is returned.
void TdmGeralServer::CalculaCustoFidelidadeDataset(TPacoteDados &pCds)
{
    RegrasFiscaisGeralServer().CalculaCustoFidelidadeDataset(*this, pCds);
}

} // namespace ombrexa

namespace ombrexa {

// Forwards the cancel event to PadraoAfterCancel. The delete and post handlers below forward to
// their Padrao counterparts in the same way.
void TdmGeralServer::cdsPadraoAfterCacel(TDataSet &DataSet)
{
    PadraoAfterCancel(DataSet);
}

void TdmGeralServer::cdsPadraoAfterDelete(TDataSet &DataSet)
{
    PadraoAfterDelete(DataSet);
}

void TdmGeralServer::cdsPadraoAfterPost(TDataSet &DataSet)
{
    PadraoAfterPost(DataSet);
}

// The action returned by PadraoReconcileError decides what the client dataset does with the failed
// update. This handler adds no logic of its own.
TReconcileAction TdmGeralServer::cdsPadraoReconcileError(TClientDataSet &DataSet, TUpdateKind UpdateKind,
                                                         const TErroReconcile &E)
{
    return PadraoReconcileError(DataSet, UpdateKind, E);
}

} // namespace ombrexa
