// The chart, grid and print helpers of the report screens hand over to the widgets of ui/.

#include "fiscal/regras_funcoes_gerais.h"
#include "ui/grade_niveis.h"
#include "ui/relatorio_grade.h"

namespace ombrexa
{

// Each method here passes its arguments unchanged to the free function of the same name and
// ignores the module argument; the ombrexa:: qualifier is required because an unqualified name
// inside a member function would find the member itself first.
void TRegrasFuncoesGerais::CorDiasEstoque(TdmFuncoesGerais & /*dm*/, const QString &pColuna,
                                          const QModelIndex &pAViewInfo, QStyleOptionViewItem &pACanvas)
{
    ombrexa::CorDiasEstoque(pColuna, pAViewInfo, pACanvas);
}

void TRegrasFuncoesGerais::AbreFormLegenda(TdmFuncoesGerais & /*dm*/, const QString &pCaption, QWidget *pPanel)
{
    ombrexa::AbreFormLegenda(pCaption, pPanel);
}

// The chart level pointer and item index go through as given; no null or range check on them
// happens at this level.
void TRegrasFuncoesGerais::ConfiguraGrafico(TdmFuncoesGerais & /*dm*/, TcxGridLevel *pLevel, int pItem)
{
    ombrexa::ConfiguraGrafico(pLevel, pItem);
}

void TRegrasFuncoesGerais::TipoGrafico(TdmFuncoesGerais & /*dm*/, const QString &pTipo, int pContador,
                                       TcxGridDBChartView *pView)
{
    ombrexa::TipoGrafico(pTipo, pContador, pView);
}

void TRegrasFuncoesGerais::AgrupaExpandeGrid(TdmFuncoesGerais & /*dm*/, QAbstractButton *pBotao, QTreeView *pView)
{
    ombrexa::AgrupaExpandeGrid(pBotao, pView);
}

// AscDesc, IndiceDefault and Grade are passed by reference, so anything the helper writes into
// them reaches the caller along with the returned string.
QString TRegrasFuncoesGerais::RetornarIndiceCxGridTAV(TdmFuncoesGerais & /*dm*/, QString &AscDesc, bool &IndiceDefault,
                                                      TcxDBGridTAV &Grade)
{
    return ombrexa::RetornarIndiceCxGridTAV(AscDesc, IndiceDefault, Grade);
}

// The five filter texts keep their order, and unlike PadraoRelatorio below this call also hands
// over the chart level pLevelChart.
void TRegrasFuncoesGerais::ImprimeGridGrafico(TdmFuncoesGerais & /*dm*/, TdxGridReportLink &pLink,
                                              TcxGridLevel *pLevelChart, const QString &pTitulo,
                                              const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                                              const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                                              const QString &pFiltro4, const QString &pFiltro5)
{
    ombrexa::ImprimeGridGrafico(pLink, pLevelChart, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1, pFiltro2, pFiltro3,
                                pFiltro4, pFiltro5);
}

// Takes the same title, user, company, branch and filter texts as ImprimeGridGrafico, only without
// a chart level.
void TRegrasFuncoesGerais::PadraoRelatorio(TdmFuncoesGerais & /*dm*/, TdxGridReportLink &pLink, const QString &pTitulo,
                                           const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                                           const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                                           const QString &pFiltro4, const QString &pFiltro5)
{
    ombrexa::PadraoRelatorio(pLink, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1, pFiltro2, pFiltro3, pFiltro4,
                             pFiltro5);
}

} // namespace ombrexa
