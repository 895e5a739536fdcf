#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QTableView;
class QTimer;

namespace ombrexa {

class TcxGridDBChartView;
class TDataSet;
class TDataSetModel;
class TFiltroBusca;
class TDSProviderConnection;
class TSQLConnection;
class TdmConexaoServerClient;
struct TColunaView;

// Colours as the platform keeps them: $00BBGGRR, plus the special values below and the system colours
// (0xFF000000 | index).
using TColor = qint32;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clWhite = 0x00FFFFFF;
// "clWhite" for a named colour, "$00F2E4D7" otherwise.
QString ColorToString(TColor cor);
// A colour to paint with; invalid for the default and the system colours (the platform's own look).
QColor CorQt(TColor cor);
// Names and numbers ("$00F2E4D7", "16777215") back to a colour; false when the text is neither.
bool StringToColor(const QString &texto, TColor &cor);

// A named style of the grid.
struct TcxStyle {
    QString nome;
    TColor cor = clDefault;
    int tag = 0;
};

// The system's data grid: one table view (the QTableView, named like the view) over a dataset, an optional find
// panel, named styles, zebra rows and per-user layouts of the view kept in GER_GRID_USUARIO.
//
// A layout (CONFIGURACAO) is the view's own layout lines followed by the colour tags:
//   "<CONFIGURACAO>" "<COR-BKG-TITULO>clDefault</COR-BKG-TITULO>" ... "</CONFIGURACAO>", CR LF after each.
// The user's default layout (Contador 0) is restored the first time the grid is shown while RestauraConfig is set.
class TcxDBGridTAV : public QWidget {
    Q_OBJECT
public:
    explicit TcxDBGridTAV(QWidget *parent = nullptr);
    ~TcxDBGridTAV() override;

    // View and data ------------------------------------------------------------------------------------------------
    QTableView *View() const { return m_view; }
    QString NomeView() const;
    void SetNomeView(const QString &nome);
    TDataSetModel *Modelo() const { return m_modelo; }
    TDataSet *DataSet() const;
    // Binds the view to a dataset (the view's rows follow its order; the current row is the dataset's record).
    void SetDataSet(TDataSet *ds);
    // Reloads the rows after the dataset changed.
    void Atualiza();
    void AdicionaColuna(const TColunaView &coluna, int posicao = -1);

    // Find panel: the rows whose shown texts match the search (see TFiltroBusca) stay visible; applied 500 ms
    // after typing, or at once with AplicaBusca.
    void SetPainelBuscaVisivel(bool v);
    QLineEdit *PainelBusca() const { return m_busca; }
    QString TextoBusca() const;
    void SetTextoBusca(const QString &texto);
    void AplicaBusca();
    // Record numbers (1-based, dataset order) of the rows that pass the search, in view order.
    QList<int> RegistrosFiltrados() const;
    int LinhasVisiveis() const;

    // Sort by several columns (fields or column names), the first given first; a click on a column header sorts by
    // that column alone. Each column's sort index (0 first, -1 unsorted) and order as the view sorts now.
    void DefineOrdenacao(const QList<QPair<QString, Qt::SortOrder>> &colunas);
    int IndiceOrdenacao(int coluna) const;
    Qt::SortOrder OrdemColuna(int coluna) const;

    // Settings ----------------------------------------------------------------------------------------------------
    int Usuario() const { return m_usuario; }
    void SetUsuario(int v) { m_usuario = v; }
    int Contador() const { return m_contador; }
    void SetContador(int v) { m_contador = v; }
    int Idioma() const { return m_idioma; }
    void SetIdioma(int v) { m_idioma = v; }
    TSQLConnection *SQLConnection() const { return m_conexao; }
    void SetSQLConnection(TSQLConnection *c) { m_conexao = c; }
    QString ArqExcelExporta, ArqHTMLExporta;
    // The data-access mode, the remote server and the proxy, taken from the proxy unit's process-wide values at
    // creation and at every store and restore: "DATASNAP" keeps the layouts through the provider "dspDBGridTAV".
    QString Tecnologia;
    TDSProviderConnection *RemoteServer = nullptr;
    TdmConexaoServerClient *ConexaoServerClient = nullptr;
    bool Zebrar() const { return m_zebrar; }
    void SetZebrar(bool v);
    std::function<void(TcxDBGridTAV &)> AfterRestore;

    // The owning form: the nearest window, dialog or MDI child above the grid (found when first needed).
    QString NomeFormPai;
    QWidget *FormPai = nullptr;
    bool RestauraConfig = true;

    // The chart view shown over the grid's data (a level beside the table): the styles give it the value
    // captions that cxEstiloGraficoLegenda's tag chooses (0 none to 4; any other tag leaves them).
    TcxGridDBChartView *Grafico() const;
    void SetGrafico(TcxGridDBChartView *grafico);

    // Styles ------------------------------------------------------------------------------------------------------
    TcxStyle cxEstiloTitulo, cxEstiloGrupo, cxEstiloLinha, cxEstiloTotalTitulo, cxEstiloGraficoLegenda,
        cxEstiloZebrado, cxEstiloNormal;

    // Layouts -----------------------------------------------------------------------------------------------------
    bool GravaPadraoGrid(bool bLcSomenteUpdate);
    bool RestauraPadraoGrid();
    void TomaPadroes();
    void RestauraConfiguracaoPadrao();
    void LimpaConfiguracao();
    void SetarVariaveisPadrao();
    void AjustaPropriedadesDefault(bool bLcReiniciaCores);
    static QString ObtemTagConfiguracao(const QString &StrStream, const QString &sLcTagIni);
    QString StringConfigAuxiliar() const;
    void AfterRestoreConf();
    // The view's own layout (visible columns in order with widths, sort) as stored ahead of the colour tags.
    QString LayoutView() const;
    // Hides every column, then shows the stored ones in their order with their widths.
    void AplicaLayoutView(const QString &layout);

    // The system's look of a chart view: no legend, a borderless tool box with the customise button and the
    // diagram selector, and the tabs of the grid that holds the view on top.
    static void SetarPadraoGraficoTAV(TcxGridDBChartView &AView);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void EncontraFormPai();
    void AplicaLegendaGrafico();
    void AplicaConfiguracao(const QString &configuracao);
    void SincronizaLinhaAtual();
    QString MensagemErro(int operacao) const;

    QLineEdit *m_busca;
    QTimer *m_tempoBusca;
    QTableView *m_view;
    TDataSetModel *m_modelo;
    TFiltroBusca *m_filtro;
    TSQLConnection *m_conexao = nullptr;
    QPointer<QWidget> m_grafico; // a TcxGridDBChartView
    int m_usuario = 0;
    int m_contador = 0;
    int m_idioma = 1;
    bool m_zebrar = false;
    QString sPvListaAbasCriadas;
    QString sPvConfiguracoes;
};

} // namespace ombrexa
