#pragma once

#include <QString>

#include "platform/core/datetime.h"

class QAbstractButton;
class QModelIndex;
class QStyleOptionViewItem;
class QTreeView;
class QWidget;

namespace ombrexa {

class TdmFuncoesGerais;
class TdmFuncoesGeraisServer;
class TdmGeral;
class TdmGeralServer;
class TMessageCallback;
class TcxDBGridTAV;
class TcxGridDBChartView;
class TcxGridLevel;
class TdxGridReportLink;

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

    // DANFE files of the branch's image folder and the gatehouse release of a vehicle proposal.
    virtual bool GravaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PArquivoOrigem, int PCliente,
                                   const QString &Pnota, const QString &PSerie) = 0;
    virtual bool VisualizaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PNomeArquivo) = 0;
    virtual bool PortariaLiberada(TdmFuncoesGerais &dm, int pProposta, int pEmpresa, int pRevenda,
                                  TDateTime &pDtLiberacao) = 0;
    // Chart, grid and print helpers of the report screens (widgets of ui/).
    virtual void CorDiasEstoque(TdmFuncoesGerais &dm, const QString &pColuna, const QModelIndex &pAViewInfo,
                                QStyleOptionViewItem &pACanvas) = 0;
    virtual void AbreFormLegenda(TdmFuncoesGerais &dm, const QString &pCaption, QWidget *pPanel) = 0;
    virtual void ConfiguraGrafico(TdmFuncoesGerais &dm, TcxGridLevel *pLevel, int pItem) = 0;
    virtual void TipoGrafico(TdmFuncoesGerais &dm, const QString &pTipo, int pContador, TcxGridDBChartView *pView) = 0;
    virtual void AgrupaExpandeGrid(TdmFuncoesGerais &dm, QAbstractButton *pBotao, QTreeView *pView) = 0;
    virtual QString RetornarIndiceCxGridTAV(TdmFuncoesGerais &dm, QString &AscDesc, bool &IndiceDefault,
                                            TcxDBGridTAV &Grade) = 0;
    virtual void ImprimeGridGrafico(TdmFuncoesGerais &dm, TdxGridReportLink &pLink, TcxGridLevel *pLevelChart,
                                    const QString &pTitulo, const QString &pUsuario, const QString &pEmpresa,
                                    const QString &pRevenda, const QString &pFiltro1, const QString &pFiltro2,
                                    const QString &pFiltro3, const QString &pFiltro4, const QString &pFiltro5) = 0;
    virtual void PadraoRelatorio(TdmFuncoesGerais &dm, TdxGridReportLink &pLink, const QString &pTitulo,
                                 const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                                 const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                                 const QString &pFiltro4, const QString &pFiltro5) = 0;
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

    // Fiscal printer control file, grid layouts and price history.
    // True when the register may print; every refusal but a missing printer row is told through the callback.
    virtual bool ImpressoraFiscalOK(TdmFuncoesGeraisServer &dm, const QString &PCaixa,
                                    TMessageCallback *cbPfMensagem) = 0;
    // The printer's last Z reduction as texts; "0" counters and the date-time 0 when none is recorded.
    virtual void RetornaDadosUltimaRedZKestor(TdmFuncoesGeraisServer &dm, const QString &Pimpressora,
                                              QString &PDataReducao, QString &PUltimaContadorReducaoZ,
                                              QString &PUltimaContadorCOO, QString &PUltimaContadorCRO,
                                              QString &PUltimaVendaBruta) = 0;
    virtual bool PodeRecomporArquivoEcfSC(TdmFuncoesGeraisServer &dm, int PContadorReducaoZ, int PContadorCRO,
                                          double PVendaBruta, const QString &PConteudo,
                                          const QString &PSerieOuValor, const QString &PImpressora) = 0;
    // Rewrites the control file; a missing file or a failed write raises and leaves the old file in place.
    virtual void AtualizaVendaBrutaEcf(TdmFuncoesGeraisServer &dm, const QString &PPastaArqCriptECF,
                                       const QString &PSerieECF, double PGrandeTotal) = 0;
    // Layouts of a grid view per user, unit and counter in GER_GRID_USUARIO; database errors raise.
    virtual void GravaPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit,
                                 TcxDBGridTAV &pView, int iLcPContador, const QString &sLcPDesConfiguracao) = 0;
    virtual void RestauraPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit,
                                    TcxDBGridTAV &pView, int pContador) = 0;
    // The public price of the processing date; false on any failure (told through the callback unless bPfAgenda).
    virtual bool GravaPrecoHistorico(TdmFuncoesGeraisServer &dm, int pEmpresa, int pItemEstoque, double pPreco,
                                     TMessageCallback *cbPfMensagem, bool bPfAgenda) = 0;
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
