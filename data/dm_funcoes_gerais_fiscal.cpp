// The business client module's tax-rule operations: forwarders to the twin and hand-overs to the rules of fiscal/
// (see regras_fiscais.h).

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "data/regras_fiscais.h"

namespace ombrexa
{

// Fiscal printer, grid layouts, price history, DANFE files and the gatehouse release.

bool TdmFuncoesGerais::ImpressoraFiscalOK(const QString &PCaixa)
{
    return Servidor()->ImpressoraFiscalOK(PCaixa, cbMensagem);
}

void TdmFuncoesGerais::RetornaDadosUltimaRedZKestor(const QString &Pimpressora, TDateTime &PDataReducao,
                                                    QString &PUltimaContadorReducaoZ, QString &PUltimaContadorCOO,
                                                    QString &PUltimaContadorCRO, QString &PUltimaVendaBruta)
{
    QString data = TextoDataHora(PDataReducao);
    Servidor()->RetornaDadosUltimaRedZKestor(Pimpressora, data, PUltimaContadorReducaoZ, PUltimaContadorCOO,
                                             PUltimaContadorCRO, PUltimaVendaBruta);
    PDataReducao = DataHoraDeTexto(data);
}

bool TdmFuncoesGerais::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                                const QString &PConteudo, const QString &PSerieOuValor,
                                                const QString &PImpressora)
{
    return Servidor()->PodeRecomporArquivoEcfSC(PContadorReducaoZ, PContadorCRO, PVendaBruta, PConteudo, PSerieOuValor,
                                                PImpressora);
}

void TdmFuncoesGerais::AtualizaVendaBrutaEcf(const QString &PPastaArqCriptECF, const QString &PSerieECF,
                                             double PGrandeTotal)
{
    Servidor()->AtualizaVendaBrutaEcf(PPastaArqCriptECF, PSerieECF, PGrandeTotal);
}

void TdmFuncoesGerais::GravaPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int iLcPContador,
                                       const QString &sLcPDesConfiguracao)
{
    Servidor()->GravaPadraoGrid(pUsuario, pUnit, pView, iLcPContador, sLcPDesConfiguracao);
}

void TdmFuncoesGerais::RestauraPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int pContador)
{
    Servidor()->RestauraPadraoGrid(pUsuario, pUnit, pView, pContador);
}

bool TdmFuncoesGerais::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda)
{
    return Servidor()->GravaPrecoHistorico(pEmpresa, pItemEstoque, pPreco, cbMensagem, bPfAgenda);
}

bool TdmFuncoesGerais::GravaArquivoDanfe(const QString &PArquivoOrigem, int PCliente, const QString &Pnota,
                                         const QString &PSerie)
{
    return RegrasFiscaisFuncoesGerais().GravaArquivoDanfe(*this, PArquivoOrigem, PCliente, Pnota, PSerie);
}

bool TdmFuncoesGerais::VisualizaArquivoDanfe(const QString &PNomeArquivo)
{
    return RegrasFiscaisFuncoesGerais().VisualizaArquivoDanfe(*this, PNomeArquivo);
}

bool TdmFuncoesGerais::PortariaLiberada(int pProposta, int pEmpresa, int pRevenda)
{
    TDateTime liberacao = 0;
    return PortariaLiberada(pProposta, pEmpresa, pRevenda, liberacao);
}

bool TdmFuncoesGerais::PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, TDateTime &pDtLiberacao)
{
    return RegrasFiscaisFuncoesGerais().PortariaLiberada(*this, pProposta, pEmpresa, pRevenda, pDtLiberacao);
}

int TdmFuncoesGerais::ShowModalVorn()
{
    return m_apl ? m_apl->ExibeFormularioWeb(this) : 0;
}

// Chart, grid and print helpers of the report screens.

void TdmFuncoesGerais::CorDiasEstoque(const QString &pColuna, const QModelIndex &pAViewInfo,
                                      QStyleOptionViewItem &pACanvas)
{
    RegrasFiscaisFuncoesGerais().CorDiasEstoque(*this, pColuna, pAViewInfo, pACanvas);
}

void TdmFuncoesGerais::AbreFormLegenda(const QString &pCaption, QWidget *pPanel)
{
    RegrasFiscaisFuncoesGerais().AbreFormLegenda(*this, pCaption, pPanel);
}

void TdmFuncoesGerais::ConfiguraGrafico(TcxGridLevel *pLevel, int pItem)
{
    RegrasFiscaisFuncoesGerais().ConfiguraGrafico(*this, pLevel, pItem);
}

void TdmFuncoesGerais::TipoGrafico(const QString &pTipo, int pContador, TcxGridDBChartView *pView)
{
    RegrasFiscaisFuncoesGerais().TipoGrafico(*this, pTipo, pContador, pView);
}

void TdmFuncoesGerais::AgrupaExpandeGrid(QAbstractButton *pBotao, QTreeView *pView)
{
    RegrasFiscaisFuncoesGerais().AgrupaExpandeGrid(*this, pBotao, pView);
}

QString TdmFuncoesGerais::RetornarIndiceCxGridTAV(QString &AscDesc, bool &IndiceDefault, TcxDBGridTAV &Grade)
{
    return RegrasFiscaisFuncoesGerais().RetornarIndiceCxGridTAV(*this, AscDesc, IndiceDefault, Grade);
}

void TdmFuncoesGerais::ImprimeGridGrafico(TdxGridReportLink &pLink, TcxGridLevel *pLevelChart, const QString &pTitulo,
                                          const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                                          const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                                          const QString &pFiltro4, const QString &pFiltro5)
{
    RegrasFiscaisFuncoesGerais().ImprimeGridGrafico(*this, pLink, pLevelChart, pTitulo, pUsuario, pEmpresa, pRevenda,
                                                    pFiltro1, pFiltro2, pFiltro3, pFiltro4, pFiltro5);
}

void TdmFuncoesGerais::PadraoRelatorio(TdxGridReportLink &pLink, const QString &pTitulo, const QString &pUsuario,
                                       const QString &pEmpresa, const QString &pRevenda, const QString &pFiltro1,
                                       const QString &pFiltro2, const QString &pFiltro3, const QString &pFiltro4,
                                       const QString &pFiltro5)
{
    RegrasFiscaisFuncoesGerais().PadraoRelatorio(*this, pLink, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1,
                                                 pFiltro2, pFiltro3, pFiltro4, pFiltro5);
}

} // namespace ombrexa
