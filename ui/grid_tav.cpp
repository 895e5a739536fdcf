/*
 * Shows a dataset's records in a table view and keeps per-user layouts for it. Records flow from
 * the dataset through TDataSetModel into TFiltroBusca, which filters them by the find panel's
 * text, sorts them by one or more keys and shades alternate rows, and on into the view. Moving the
 * current row writes its record number back to the dataset, and SincronizaLinhaAtual does the
 * reverse. A layout is the <VIEW> text of visible columns, widths and sort, followed by a
 * <CONFIGURACAO> block of style colours and the chart caption setting. It is stored in
 * GER_GRID_USUARIO under user, form, view and counter, either through a DataSnap proxy or directly
 * through the SQL connection. After the first show, RestauraConfiguracaoPadrao keeps a copy of the
 * view's layout as built and then applies counter 0's stored layout; LimpaConfiguracao later puts
 * that kept copy back.
 */
#include "ui/grid_tav.h"

#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/core/dialogos.h"
#include "platform/db/client_dataset.h"
#include "platform/core/exception.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "ui/dataset_model.h"
#include "ui/form_pai.h"
#include "ui/grade_niveis.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ombrexa {

// Colours ------------------------------------------------------------------------------------------------------

namespace {

// Pairs a colour value with its name, for turning colours into text and back.
struct CorNomeada {
    TColor cor;
    const char *nome;
};

// Marks a system-colour index by setting the top byte. CorQt turns any value with that byte set
// into an invalid QColor.
constexpr TColor Sistema(int i) { return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(i)); }

// Searched from the top by both conversions below. For a value that appears more than once,
// ColorToString returns the first name listed.
const CorNomeada kCores[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {clNone, "clNone"}, {clDefault, "clDefault"},
    {Sistema(0), "clScrollBar"}, {Sistema(1), "clBackground"}, {Sistema(2), "clActiveCaption"},
    {Sistema(3), "clInactiveCaption"}, {Sistema(4), "clMenu"}, {Sistema(5), "clWindow"},
    {Sistema(6), "clWindowFrame"}, {Sistema(7), "clMenuText"}, {Sistema(8), "clWindowText"},
    {Sistema(9), "clCaptionText"}, {Sistema(10), "clActiveBorder"}, {Sistema(11), "clInactiveBorder"},
    {Sistema(12), "clAppWorkSpace"}, {Sistema(13), "clHighlight"}, {Sistema(14), "clHighlightText"},
    {Sistema(15), "clBtnFace"}, {Sistema(16), "clBtnShadow"}, {Sistema(17), "clGrayText"},
    {Sistema(18), "clBtnText"}, {Sistema(19), "clInactiveCaptionText"}, {Sistema(20), "clBtnHighlight"},
    {Sistema(21), "cl3DDkShadow"}, {Sistema(22), "cl3DLight"}, {Sistema(23), "clInfoText"},
    {Sistema(24), "clInfoBk"}, {Sistema(26), "clHotLight"}, {Sistema(27), "clGradientActiveCaption"},
    {Sistema(28), "clGradientInactiveCaption"}, {Sistema(29), "clMenuHighlight"}, {Sistema(30), "clMenuBar"},
};

// Tag names for the title, group, row and total-title colours, in that order. StringConfigAuxiliar
// and AplicaConfiguracao both index this array in step with their own four-colour arrays.
const char *const kTagsCor[] = {"COR-BKG-TITULO", "COR-BKG-GRUPO", "COR-BKG-LINHA", "COR-BKG-TOTTITULO"};

} // namespace

// Reads the value as blue-green-red from the high byte down. For example, 0x00332211 gives red
// 0x11, green 0x22 and blue 0x33. Default, none and system colours give an invalid colour, which
// callers treat as "leave the style alone".
QColor CorQt(TColor cor)
{
    if (cor == clDefault || cor == clNone || (static_cast<quint32>(cor) & 0xFF000000u))
        return {};
    return QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF);
}

// A value missing from the table becomes "$" and eight upper-case hex digits. For example,
// 0x00F2E4D7 becomes "$00F2E4D7", which StringToColor reads back to the same value.
QString ColorToString(TColor cor)
{
    for (const auto &c : kCores)
        if (c.cor == cor)
            return QString::fromLatin1(c.nome);
    return QLatin1Char('$') + QStringLiteral("%1").arg(static_cast<quint32>(cor), 8, 16, QLatin1Char('0')).toUpper();
}

// Accepts a name from the table (case ignored), "$" or "0x" followed by hex digits, or a decimal
// number. The output is written only on success.
bool StringToColor(const QString &texto, TColor &cor)
{
    const QString t = texto.trimmed();
    for (const auto &c : kCores)
        if (t.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) {
            cor = c.cor;
            return true;
        }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Values from INT32_MIN up to UINT32_MAX are accepted and kept as their 32 bits. For example,
    // "-1" gives 0xFFFFFFFF.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return false;
    cor = static_cast<TColor>(static_cast<quint32>(v));
    return true;
}

// Find filter --------------------------------------------------------------------------------------------------

// The find panel's search: words separated by blanks ("double quotes" keep a phrase together), matched without
// regard to case against the shown text of every column. A row passes when it holds at least one plain word (when
// there are plain words), every word marked "+" and none marked "-"; "Caption:word" looks in that column only.
class TFiltroBusca : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Builds the search terms and re-runs the filter. A quote only switches phrase mode and is
    // never part of a term, so `ab"c d"e` yields one term "abc de". Runs of blanks produce no
    // empty terms.
    void DefineBusca(const QString &texto)
    {
        m_termos.clear();
        QString atual;
        bool aspas = false;
        auto fecha = [&] {
            if (!atual.isEmpty())
                m_termos << atual;
            atual.clear();
        };
        for (const QChar c : texto) {
            if (c == QLatin1Char('"'))
                aspas = !aspas;
            else if (c.isSpace() && !aspas)
                fecha();
            else
                atual += c;
        }
        fecha();
        invalidateFilter();
    }

    // Background colours for even and odd rows of the filtered view; an invalid colour leaves the
    // source model's background unchanged.
    QColor corLinhaPar, corLinhaImpar;
    // The sort columns of the source model, in priority order.
    QVector<QPair<int, Qt::SortOrder>> chaves;

    // A sort from outside, such as a header click, replaces the keys with that one column; a
    // column below zero clears them. Keys are left as they are while OrdenaPorChaves is sorting.
    void sort(int column, Qt::SortOrder order) override
    {
        if (!m_ordenandoChaves) {
            chaves.clear();
            if (column >= 0)
                chaves.append({column, order});
        }
        QSortFilterProxyModel::sort(column, order);
    }

    // Restores the source order first, then sorts by the first key. With a single key this uses
    // that key's own order. With several keys it asks for ascending order, because lessThan
    // already applies each key's direction. The flag keeps the sort override from discarding the
    // keys.
    void OrdenaPorChaves()
    {
        m_ordenandoChaves = true;
        QSortFilterProxyModel::sort(-1);
        if (!chaves.isEmpty())
            QSortFilterProxyModel::sort(chaves.first().first,
                                        chaves.size() == 1 ? chaves.first().second : Qt::AscendingOrder);
        m_ordenandoChaves = false;
    }

protected:
    // Every sort key in turn, each in its own order (the proxy is asked in ascending order).
    bool lessThan(const QModelIndex &esquerda, const QModelIndex &direita) const override
    {
        // With one key or none, the proxy's own comparison on the sort column is enough.
        if (chaves.size() < 2)
            return QSortFilterProxyModel::lessThan(esquerda, direita);
        auto *m = static_cast<const TDataSetModel *>(sourceModel());
        for (const auto &[coluna, ordem] : chaves) {
            const QVariant a = m->Valor(esquerda.row(), coluna);
            const QVariant b = m->Valor(direita.row(), coluna);
            // A key on which the two rows are equal, or cannot be ordered, passes the decision to
            // the next key. Take keys (column 2 ascending, column 0 descending): rows tied on
            // column 2 are ordered by column 0, highest first.
            const QPartialOrdering o = QVariant::compare(a, b);
            if (o == QPartialOrdering::Less)
                return ordem == Qt::AscendingOrder;
            if (o == QPartialOrdering::Greater)
                return ordem == Qt::DescendingOrder;
        }
        // All keys equal: the rows count as equal, so neither goes first.
        return false;
    }

protected:
    // Take "abc +def -ghi". The row must contain "def", must not contain "ghi", and, since "abc"
    // is the only plain term, must contain "abc".
    bool filterAcceptsRow(int linha, const QModelIndex &) const override
    {
        if (m_termos.isEmpty())
            return true;
        auto *m = static_cast<const TDataSetModel *>(sourceModel());
        bool temSimples = false, algumSimples = false;
        for (QString termo : m_termos) {
            QChar sinal;
            // A lone "+" or "-" has no sign taken off, so it is searched as a plain one-character
            // term.
            if ((termo.startsWith(QLatin1Char('+')) || termo.startsWith(QLatin1Char('-'))) && termo.size() > 1) {
                sinal = termo.at(0);
                termo = termo.mid(1);
            }
            int coluna = -1;
            const int doisPontos = termo.indexOf(QLatin1Char(':'));
            // The part before the colon counts as a caption only when it matches a column header,
            // case ignored. Otherwise the whole term, colon included, is searched in every column.
            if (doisPontos > 0) {
                const QString titulo = termo.left(doisPontos);
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->headerData(c, Qt::Horizontal).toString().compare(titulo, Qt::CaseInsensitive) == 0) {
                        coluna = c;
                        termo = termo.mid(doisPontos + 1);
                        break;
                    }
            }
            bool achou = false;
            for (int c = 0; c < m->columnCount() && !achou; ++c)
                if (coluna < 0 || c == coluna)
                    achou = !termo.isEmpty() && m->Texto(linha, c).contains(termo, Qt::CaseInsensitive);
            if (sinal == QLatin1Char('+') && !achou)
                return false;
            if (sinal == QLatin1Char('-') && achou)
                return false;
            if (sinal.isNull()) {
                temSimples = true;
                algumSimples = algumSimples || achou;
            }
        }
        // Rows pass when there are no plain terms, or when at least one plain term was found.
        return !temSimples || algumSimples;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole) {
            // The parity is taken from the row's position in the filtered view, not from its
            // record number, so the shading stays alternate after filtering. Row 0 uses the even
            // colour.
            const QColor &cor = index.row() % 2 ? corLinhaImpar : corLinhaPar;
            if (cor.isValid())
                return cor;
        }
        return QSortFilterProxyModel::data(index, role);
    }

private:
    QStringList m_termos;
    bool m_ordenandoChaves = false;
};

// Grid ---------------------------------------------------------------------------------------------------------

TcxDBGridTAV::TcxDBGridTAV(QWidget *parent)
    : QWidget(parent), m_busca(new QLineEdit(this)), m_tempoBusca(new QTimer(this)), m_view(new QTableView(this)),
      m_modelo(new TDataSetModel(this)), m_filtro(new TFiltroBusca(this))
{
    // Takes the proxy unit's process-wide defaults before anything else reads Tecnologia or the
    // connections.
    TomaPadroes();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_busca->setObjectName(QStringLiteral("FindPanel"));
    m_busca->setPlaceholderText(QStringLiteral("Digite o texto a pesquisar..."));
    m_busca->setVisible(false);
    layout->addWidget(m_busca);
    layout->addWidget(m_view);
    m_view->setObjectName(QStringLiteral("cxGridDBTableView"));
    m_filtro->setSourceModel(m_modelo);
    m_view->setModel(m_filtro);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setVisible(true);

    // Each keystroke restarts the single-shot timer, so the filter is applied 500 ms after the
    // last change to the text.
    m_tempoBusca->setSingleShot(true);
    m_tempoBusca->setInterval(500);
    connect(m_busca, &QLineEdit::textChanged, m_tempoBusca, qOverload<>(&QTimer::start));
    connect(m_tempoBusca, &QTimer::timeout, this, [this] { AplicaBusca(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                TDataSet *ds = DataSet();
                // Only a browsing dataset is moved, so a record being edited or inserted keeps its
                // position.
                if (!atual.isValid() || !ds || ds->State() != TDataSetState::dsBrowse)
                    return;
                // Record numbers count from 1, and source rows from 0.
                ds->SetRecNo(m_filtro->mapToSource(atual).row() + 1);
            });

    cxEstiloTitulo.nome = QStringLiteral("cxEstiloTitulo");
    cxEstiloGrupo.nome = QStringLiteral("cxEstiloGrupo");
    cxEstiloLinha.nome = QStringLiteral("cxEstiloLinha");
    cxEstiloTotalTitulo.nome = QStringLiteral("cxEstiloTotalTitulo");
    cxEstiloGraficoLegenda.nome = QStringLiteral("cxEstiloGraficoLegenda");
    cxEstiloZebrado.nome = QStringLiteral("cxEstiloZebrado");
    cxEstiloZebrado.cor = 0x00F2E4D7;
    cxEstiloNormal.nome = QStringLiteral("cxEstiloNormal");
    cxEstiloNormal.cor = clWhite;
    // Sets the odd-row colour once. SetarVariaveisPadrao then calls it again through
    // AjustaPropriedadesDefault with the same value.
    SetZebrar(false);
    SetarVariaveisPadrao();
}

TcxDBGridTAV::~TcxDBGridTAV() = default;

QString TcxDBGridTAV::NomeView() const { return m_view->objectName(); }
void TcxDBGridTAV::SetNomeView(const QString &nome) { m_view->setObjectName(nome); }
TDataSet *TcxDBGridTAV::DataSet() const { return m_modelo->DataSet(); }

void TcxDBGridTAV::SetDataSet(TDataSet *ds)
{
    m_modelo->SetDataSet(ds);
    SincronizaLinhaAtual();
}

void TcxDBGridTAV::Atualiza()
{
    m_modelo->Atualiza();
    SincronizaLinhaAtual();
}

// Selects the proxy row of the dataset's current record. If the filter hides that record, the
// index is invalid and the selection stays as it was.
void TcxDBGridTAV::SincronizaLinhaAtual()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const QModelIndex origem = m_modelo->index(ds->RecNo() - 1, 0);
    const QModelIndex alvo = m_filtro->mapFromSource(origem);
    if (alvo.isValid()) {
        // Blocking the selection model's signals keeps the current-row handler from writing the
        // same record number back to the dataset.
        const QSignalBlocker bloqueio(m_view->selectionModel());
        m_view->selectionModel()->setCurrentIndex(alvo, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    }
}

void TcxDBGridTAV::AdicionaColuna(const TColunaView &coluna, int posicao)
{
    m_modelo->AdicionaColuna(coluna, posicao);
}

void TcxDBGridTAV::SetPainelBuscaVisivel(bool v) { m_busca->setVisible(v); }
QString TcxDBGridTAV::TextoBusca() const { return m_busca->text(); }

void TcxDBGridTAV::SetTextoBusca(const QString &texto)
{
    m_busca->setText(texto);
}

void TcxDBGridTAV::AplicaBusca()
{
    m_tempoBusca->stop();
    m_filtro->DefineBusca(m_busca->text());
}

// Record numbers, counted from 1, of the rows that pass the filter, in the order shown.
QList<int> TcxDBGridTAV::RegistrosFiltrados() const
{
    QList<int> r;
    for (int i = 0; i < m_filtro->rowCount(); ++i)
        r << m_filtro->mapToSource(m_filtro->index(i, 0)).row() + 1;
    return r;
}

int TcxDBGridTAV::LinhasVisiveis() const { return m_filtro->rowCount(); }

void TcxDBGridTAV::DefineOrdenacao(const QList<QPair<QString, Qt::SortOrder>> &colunas)
{
    // Column names the model does not know are skipped, so an empty or wholly unknown list clears
    // the sort.
    m_filtro->chaves.clear();
    for (const auto &[nome, ordem] : colunas) {
        const int c = m_modelo->IndiceColuna(nome);
        if (c >= 0)
            m_filtro->chaves.append({c, ordem});
    }
    // A single key sorts as a header click would, several through the proxy's own comparison.
    m_filtro->OrdenaPorChaves();
    QHeaderView *h = m_view->horizontalHeader();
    h->setSortIndicatorShown(!m_filtro->chaves.isEmpty());
    if (!m_filtro->chaves.isEmpty()) {
        // The indicator is set with the header's signals blocked, so that setting it sends no
        // signal.
        const QSignalBlocker bloqueio(h);
        h->setSortIndicator(m_filtro->chaves.first().first, m_filtro->chaves.first().second);
    }
}

// A column's position among the sort keys, 0 being the highest priority, or -1 when the grid is
// not sorted by it.
int TcxDBGridTAV::IndiceOrdenacao(int coluna) const
{
    for (int i = 0; i < m_filtro->chaves.size(); ++i)
        if (m_filtro->chaves[i].first == coluna)
            return i;
    return -1;
}

// Columns the grid is not sorted by report ascending order.
Qt::SortOrder TcxDBGridTAV::OrdemColuna(int coluna) const
{
    const int i = IndiceOrdenacao(coluna);
    return i < 0 ? Qt::AscendingOrder : m_filtro->chaves[i].second;
}

void TcxDBGridTAV::SetZebrar(bool v)
{
    m_zebrar = v;
    // Only odd rows change here; the even-row colour comes from the row style in
    // AjustaPropriedadesDefault.
    m_filtro->corLinhaImpar = CorQt(v ? cxEstiloZebrado.cor : cxEstiloNormal.cor);
    m_view->viewport()->update();
}

// Styles -------------------------------------------------------------------------------------------------------

void TcxDBGridTAV::SetarVariaveisPadrao()
{
    cxEstiloTitulo.cor = clDefault;
    cxEstiloGrupo.cor = clDefault;
    cxEstiloLinha.cor = clDefault;
    cxEstiloTotalTitulo.cor = clDefault;
    cxEstiloGraficoLegenda.tag = 0;
    AjustaPropriedadesDefault(false);
}

void TcxDBGridTAV::AjustaPropriedadesDefault(bool bLcReiniciaCores)
{
    if (bLcReiniciaCores) {
        // With true, this repeats SetarVariaveisPadrao's resets, apart from its call back into
        // this method.
        cxEstiloTitulo.cor = cxEstiloGrupo.cor = cxEstiloLinha.cor = cxEstiloTotalTitulo.cor = clDefault;
        cxEstiloGraficoLegenda.tag = 0;
    }
    const QColor titulo = CorQt(cxEstiloTitulo.cor);
    // A default title colour clears the header's style sheet rather than painting a colour.
    m_view->horizontalHeader()->setStyleSheet(
        titulo.isValid() ? QStringLiteral("QHeaderView::section { background-color: %1; }").arg(titulo.name())
                         : QString());
    m_filtro->corLinhaPar = CorQt(cxEstiloLinha.cor);
    SetZebrar(m_zebrar);
    AplicaLegendaGrafico();
}

TcxGridDBChartView *TcxDBGridTAV::Grafico() const { return static_cast<TcxGridDBChartView *>(m_grafico.data()); }

void TcxDBGridTAV::SetGrafico(TcxGridDBChartView *grafico)
{
    m_grafico = grafico;
    AplicaLegendaGrafico();
}

void TcxDBGridTAV::AplicaLegendaGrafico()
{
    using P = TcxValueCaptionPosition;
    // Per setting: column, bar, pie, and line and area diagrams.
    static const P posicoes[5][4] = {
        {P::None, P::None, P::None, P::None},
        {P::Center, P::Center, P::Center, P::Center},
        {P::InsideBase, P::Center, P::OutsideEnd, P::Below},
        {P::InsideEnd, P::InsideEnd, P::InsideEnd, P::Above},
        {P::OutsideEnd, P::OutsideEnd, P::OutsideEndWithLeaderLines, P::Left},
    };
    const int tag = cxEstiloGraficoLegenda.tag;
    TcxGridDBChartView *grafico = Grafico();
    // Chart settings run from 0 to 4. A value outside that range, or a grid with no chart, leaves
    // the chart's captions as they are.
    if (!grafico || tag < 0 || tag > 4)
        return;
    const P *p = posicoes[tag];
    grafico->SetValueCaptionPosition(TcxChartDiagram::cdColumn, p[0]);
    grafico->SetValueCaptionPosition(TcxChartDiagram::cdBar, p[1]);
    grafico->SetValueCaptionPosition(TcxChartDiagram::cdPie, p[2]);
    grafico->SetValueCaptionPosition(TcxChartDiagram::cdLine, p[3]);
    // Line and area diagrams share the fourth position of each row.
    grafico->SetValueCaptionPosition(TcxChartDiagram::cdArea, p[3]);
}

// Looks only at the text from "<CONFIGURACAO>" onwards. For example,
// "<COR-BKG-LINHA>$00F2E4D7</COR-BKG-LINHA>" gives "$00F2E4D7" for that tag. A missing block, a
// missing tag or a missing closing tag gives "0" for LEG-BKG-VALOR and "clDefault" for the
// colours, both of which AplicaConfiguracao can convert.
QString TcxDBGridTAV::ObtemTagConfiguracao(const QString &StrStream, const QString &sLcTagIni)
{
    const int inicio = StrStream.indexOf(QLatin1String("<CONFIGURACAO>"));
    const QString parte = inicio < 0 ? QString() : StrStream.mid(inicio);
    const QString abre = QLatin1Char('<') + sLcTagIni + QLatin1Char('>');
    const QString fecha = QLatin1String("</") + sLcTagIni + QLatin1Char('>');
    const int a = parte.indexOf(abre);
    const int f = a < 0 ? -1 : parte.indexOf(fecha, a + abre.size());
    if (a < 0 || f < 0)
        return sLcTagIni == QLatin1String("LEG-BKG-VALOR") ? QStringLiteral("0") : QStringLiteral("clDefault");
    return parte.mid(a + abre.size(), f - a - abre.size());
}

// Writes the block that ObtemTagConfiguracao reads: one line per colour in kTagsCor order, then
// the chart caption setting, each line ending in CR LF.
QString TcxDBGridTAV::StringConfigAuxiliar() const
{
    const QString crlf = QStringLiteral("\r\n");
    const TColor cores[] = {cxEstiloTitulo.cor, cxEstiloGrupo.cor, cxEstiloLinha.cor, cxEstiloTotalTitulo.cor};
    QString t = QStringLiteral("<CONFIGURACAO>") + crlf;
    for (int i = 0; i < 4; ++i)
        t += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(kTagsCor[i]), ColorToString(cores[i])) + crlf;
    t += QStringLiteral("<LEG-BKG-VALOR>%1</LEG-BKG-VALOR>").arg(cxEstiloGraficoLegenda.tag) + crlf;
    t += QStringLiteral("</CONFIGURACAO>") + crlf;
    return t;
}

void TcxDBGridTAV::AfterRestoreConf()
{
    if (AfterRestore)
        AfterRestore(*this);
}

// View layout --------------------------------------------------------------------------------------------------

namespace {

// A column's layout key is its own name when it has one, otherwise the name of its field.
QString ChaveColuna(const TDataSetModel &m, int c)
{
    if (c < m.Colunas().size() && !m.Colunas()[c].nome.isEmpty())
        return m.Colunas()[c].nome;
    return m.CampoDaColuna(c);
}

} // namespace

// Lists the columns in on-screen order and leaves hidden ones out. For example, it may give
// "<VIEW>name", then "COLUNA=CODIGO|80" and "COLUNA=NOME|200", then "ORDEM=NOME|A" and "</VIEW>",
// each line ending in CR LF.
QString TcxDBGridTAV::LayoutView() const
{
    const QString crlf = QStringLiteral("\r\n");
    const QHeaderView *h = m_view->horizontalHeader();
    QString t = QStringLiteral("<VIEW>") + NomeView() + crlf;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c))
            continue;
        t += QStringLiteral("COLUNA=%1|%2").arg(ChaveColuna(*m_modelo, c)).arg(h->sectionSize(c)) + crlf;
    }
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0)
        t += QStringLiteral("ORDEM=%1|%2")
                 .arg(ChaveColuna(*m_modelo, h->sortIndicatorSection()),
                      h->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("A") : QStringLiteral("D")) +
             crlf;
    t += QStringLiteral("</VIEW>") + crlf;
    return t;
}

void TcxDBGridTAV::AplicaLayoutView(const QString &layout)
{
    QHeaderView *h = m_view->horizontalHeader();
    // Every column is hidden first, so any column the layout does not list stays hidden. A layout
    // with no COLUNA lines hides them all.
    for (int c = 0; c < h->count(); ++c)
        h->setSectionHidden(c, true);
    int posicao = 0;
    const int fim = layout.indexOf(QLatin1String("<CONFIGURACAO>"));
    // Reading stops at the configuration block, so a stored layout can be passed in whole.
    const QStringList linhas = (fim < 0 ? layout : layout.left(fim)).split(QStringLiteral("\r\n"));
    for (const QString &linha : linhas) {
        if (linha.startsWith(QLatin1String("COLUNA="))) {
            const QStringList p = linha.mid(7).split(QLatin1Char('|'));
            int c = -1;
            for (int i = 0; i < m_modelo->columnCount() && c < 0; ++i)
                if (ChaveColuna(*m_modelo, i).compare(p.value(0), Qt::CaseInsensitive) == 0)
                    c = i;
            // An unknown key takes no position, so the listed columns that remain still close up
            // from the left.
            if (c < 0)
                continue;
            h->setSectionHidden(c, false);
            bool ok = false;
            const int largura = p.value(1).toInt(&ok);
            if (ok && largura > 0)
                h->resizeSection(c, largura);
            // Each listed column moves into the next position in turn, so the listed order becomes
            // the on-screen order.
            h->moveSection(h->visualIndex(c), posicao++);
        } else if (linha.startsWith(QLatin1String("ORDEM="))) {
            const QStringList p = linha.mid(6).split(QLatin1Char('|'));
            // Every column whose key matches is sorted by in turn, so when keys repeat the last
            // match decides the sort.
            for (int i = 0; i < m_modelo->columnCount(); ++i)
                if (ChaveColuna(*m_modelo, i).compare(p.value(0), Qt::CaseInsensitive) == 0) {
                    h->setSortIndicatorShown(true);
                    m_view->sortByColumn(i, p.value(1) == QLatin1String("D") ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder);
                }
        }
    }
}

void TcxDBGridTAV::SetarPadraoGraficoTAV(TcxGridDBChartView &AView)
{
    AView.SetLegendaVisivel(false);
    AView.SetToolBoxBorda(false);
    AView.SetCustomizeButton(true);
    AView.SetDiagramSelector(true);
    // Only the nearest enclosing TcxGrid gets its tabs on top.
    for (QWidget *w = AView.parentWidget(); w; w = w->parentWidget())
        if (auto *grade = qobject_cast<TcxGrid *>(w)) {
            grade->SetDetailTabsPosition(TcxGridDetailTabsPosition::dtpTop);
            return;
        }
}

// Per-user layouts ---------------------------------------------------------------------------------------------

void TcxDBGridTAV::EncontraFormPai()
{
    // The search is skipped only when both the name and the form are already known. A name set
    // beforehand is never replaced by the form's own name.
    if (!NomeFormPai.isEmpty() && FormPai)
        return;
    if (QWidget *form = FormDoControle(*this)) {
        FormPai = form;
        if (NomeFormPai.isEmpty())
            NomeFormPai = form->objectName();
    }
}

QString TcxDBGridTAV::MensagemErro(int operacao) const
{
    static const char *const pt[] = {"Erro ao gravar as configurações da grade!\n",
                                     "Erro ao restaurar as configurações da grade!\n",
                                     "Erro ao restaurar a configuração padrão da grade!\n",
                                     "Erro ao limpar as configurações da grade!\n"};
    static const char *const es[] = {"¡Error al grabar las configuraciones de la grada!\n",
                                     "¡Error al restaurar las configuraciones de la grada!\n",
                                     "¡Error al restaurar la configuración patrón de la grada!\n",
                                     "¡Error al limpiar las configuraciones de la grada!\n"};
    // The operation indexes both tables: 0 is saving, 1 restoring, 2 restoring the default and 3
    // clearing. Any other value is outside the tables.
    return QString::fromUtf8(m_idioma == 2 ? es[operacao] : pt[operacao]);
}

void TcxDBGridTAV::TomaPadroes()
{
    Tecnologia = TecnologiaPadrao;
    RemoteServer = RemoteServerPadrao;
    ConexaoServerClient = ConexaoSCPadrao;
}

bool TcxDBGridTAV::GravaPadraoGrid(bool bLcSomenteUpdate)
{
    try {
        // Takes the proxy unit's current process-wide values on every save, so later changes to
        // them take effect.
        TomaPadroes();
        EncontraFormPai();
        const bool multiCamadas = Tecnologia == QLatin1String("DATASNAP");
        // With nowhere for the statements to go, nothing is written and the caller gets false.
        if (multiCamadas ? (!RemoteServer || !ConexaoServerClient) : !m_conexao)
            return false;
        // Counter 0 is described as the default configuration; other counters take the view's name
        // in upper case.
        const QString descricao =
            m_contador == 0 ? (m_idioma == 2 ? QStringLiteral("CONFIGURACIÓN PATRÓN") : QStringLiteral("CONFIGURAÇÃO PADRÃO"))
                            : NomeView().toUpper();
        const QString configuracao = LayoutView() + StringConfigAuxiliar();
        const QString chave = QStringLiteral(" where USUARIO = ? and NOME_UNIT = ? and NOME_GRID = ? and CONTADOR = ?");
        // The form and view names are stored in upper case, matching the key that
        // RestauraPadraoGrid queries with.
        const QVariantList valoresChave{m_usuario, NomeFormPai.toUpper(), NomeView().toUpper(), m_contador};
        if (multiCamadas) {
            auto remoto = [&](const QString &sql, const QVariantList &valores) {
                TParams parametros;
                for (const QVariant &v : valores)
                    parametros.Add(QString(), v);
                RemoteServer->Executa(QStringLiteral("dspDBGridTAV"), sql, parametros);
            };
            // An update changes only a row that already exists; no row is added.
            if (bLcSomenteUpdate) {
                remoto(QStringLiteral("update GER_GRID_USUARIO set CONFIGURACAO = ?") + chave,
                       QVariantList{configuracao} + valoresChave);
                return true;
            }
            // The delete reports failure by its result, which is not looked at; the names are quoted with their
            // quotes doubled.
            auto cita = [](QString t) {
                return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            };
            ConexaoServerClient->ExecutaDML(QStringLiteral("delete from GER_GRID_USUARIO where USUARIO   = ") +
                                                QString::number(m_usuario) + QStringLiteral(" and NOME_UNIT = ") +
                                                cita(NomeFormPai.toUpper()) + QStringLiteral(" and NOME_GRID = ") +
                                                cita(NomeView().toUpper()) + QStringLiteral(" and CONTADOR  = ") +
                                                QString::number(m_contador),
                                            false);
            // The insert goes through the provider, while the delete above goes through
            // ConexaoServerClient.
            remoto(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, "
                                  "CONTADOR, DES_CONFIGURACAO) values (?, ?, ?, ?, ?, ?)"),
                   {m_usuario, NomeFormPai.toUpper(), NomeView().toUpper(), configuracao, m_contador, descricao});
            return true;
        }
        TSQLDataSet sdsAux;
        sdsAux.SetSQLConnection(m_conexao);
        sdsAux.SetNoMetadata(true);
        auto executa = [&](const QString &sql, const QVariantList &valores) {
            // The statement is closed and its parameters cleared before each use, so positional
            // values from the previous statement never carry over.
            sdsAux.Close();
            sdsAux.SetCommandText(sql);
            sdsAux.Params().Clear();
            for (const QVariant &v : valores)
                sdsAux.Params().Add(QString(), v);
            sdsAux.ExecSQL();
            sdsAux.Params().Clear();
        };
        if (bLcSomenteUpdate) {
            executa(QStringLiteral("update GER_GRID_USUARIO set CONFIGURACAO = ?") + chave,
                    QVariantList{configuracao} + valoresChave);
        } else {
            // Delete followed by insert leaves one row per key, holding the current layout.
            executa(QStringLiteral("delete from GER_GRID_USUARIO") + chave, valoresChave);
            executa(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, "
                                   "CONTADOR, DES_CONFIGURACAO) values (?, ?, ?, ?, ?, ?)"),
                    {m_usuario, NomeFormPai.toUpper(), NomeView().toUpper(), configuracao, m_contador, descricao});
        }
        return true;
    } catch (const Exception &e) {
        // Any failure comes back as the save message followed by the original text.
        throw Exception(MensagemErro(0) + e.Message());
    }
}

void TcxDBGridTAV::AplicaConfiguracao(const QString &configuracao)
{
    // Starts from the default colours and chart setting. AjustaPropriedadesDefault is only called
    // after every tag has been read.
    SetarVariaveisPadrao();
    TColor *cores[] = {&cxEstiloTitulo.cor, &cxEstiloGrupo.cor, &cxEstiloLinha.cor, &cxEstiloTotalTitulo.cor};
    for (int i = 0; i < 4; ++i) {
        const QString texto = ObtemTagConfiguracao(configuracao, QLatin1String(kTagsCor[i]));
        // A value that cannot be converted stops the restore with EConvertError. Colours read
        // before it are already stored but have not been applied to the view.
        if (!StringToColor(texto, *cores[i]))
            throw EConvertError(QStringLiteral("'%1' is not a valid color value").arg(texto));
    }
    bool ok = false;
    cxEstiloGraficoLegenda.tag = ObtemTagConfiguracao(configuracao, QStringLiteral("LEG-BKG-VALOR")).toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value")
                                .arg(ObtemTagConfiguracao(configuracao, QStringLiteral("LEG-BKG-VALOR"))));
    // Styles are applied before the columns, and AplicaLayoutView ignores the configuration block.
    AjustaPropriedadesDefault(false);
    AplicaLayoutView(configuracao);
}

bool TcxDBGridTAV::RestauraPadraoGrid()
{
    bool resultado = false;
    try {
        TomaPadroes();
        EncontraFormPai();
        TParams parametros;
        // The same four key values, in the same order, that GravaPadraoGrid stores under.
        for (const QVariant &v : QVariantList{m_usuario, NomeFormPai.toUpper(), NomeView().toUpper(), m_contador})
            parametros.Add(QString(), v);
        const QString consulta = QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where USUARIO = ? and "
                                                "NOME_UNIT = ? and NOME_GRID = ? and CONTADOR = ?");
        TClientDataSet cds;
        TSQLDataSet sdsAux;
        // Stays null when there is no source to read from, which makes the method return false.
        TDataSet *linhas = nullptr;
        // Without a connection there is nothing to restore, which is no error: AfterRestore still runs below.
        if (Tecnologia == QLatin1String("DATASNAP")) {
            if (RemoteServer) {
                RemoteServer->BuscaRegistros(cds, QStringLiteral("dspDBGridTAV"), consulta, &parametros);
                linhas = &cds;
            }
        } else if (m_conexao && m_conexao->Connected()) {
            sdsAux.SetSQLConnection(m_conexao);
            sdsAux.SetNoMetadata(true);
            sdsAux.SetCommandText(consulta);
            sdsAux.Params() = parametros;
            sdsAux.Open();
            linhas = &sdsAux;
        }
        if (linhas) {
            // With no stored row, the grid's current layout and styles are kept.
            if (!linhas->IsEmpty())
                AplicaConfiguracao(linhas->Fields(0)->AsString());
            linhas->Close();
            resultado = true;
        }
    } catch (const Exception &e) {
        throw Exception(MensagemErro(1) + e.Message());
    }
    // Reached only when nothing was thrown, whether or not a source was read.
    AfterRestoreConf();
    return resultado;
}

void TcxDBGridTAV::RestauraConfiguracaoPadrao()
{
    // Runs once for each view name: the marker is added only after a successful restore.
    const QString marca = QLatin1Char('<') + NomeView() + QLatin1Char('>');
    if (sPvListaAbasCriadas.contains(marca))
        return;
    try {
        // Keeps the layout as it stands before the restore, between start and end markers, for
        // LimpaConfiguracao to bring back.
        sPvConfiguracoes += QStringLiteral("<INICIO-%1>").arg(NomeView()) + LayoutView() +
                            QStringLiteral("<FIM-%1>").arg(NomeView());
        const int salvo = m_contador;
        // The default layout is stored under counter 0. The grid's own counter is put back on both
        // success and failure.
        m_contador = 0;
        try {
            RestauraPadraoGrid();
        } catch (...) {
            m_contador = salvo;
            throw;
        }
        m_contador = salvo;
        sPvListaAbasCriadas += marca;
    } catch (const Exception &e) {
        throw Exception(MensagemErro(2) + e.Message());
    }
}

// Returns the view to the layout kept by RestauraConfiguracaoPadrao and resets the colours and
// chart setting. If no layout was kept, it does nothing.
void TcxDBGridTAV::LimpaConfiguracao()
{
    try {
        const QString inicio = QStringLiteral("<INICIO-%1>").arg(NomeView());
        const QString fim = QStringLiteral("<FIM-%1>").arg(NomeView());
        const int a = sPvConfiguracoes.indexOf(inicio);
        const int f = a < 0 ? -1 : sPvConfiguracoes.indexOf(fim, a);
        if (a < 0 || f < 0)
            return;
        // The kept text has no configuration block, so only the columns and the sort are restored
        // from it.
        AplicaLayoutView(sPvConfiguracoes.mid(a + inicio.size(), f - a - inicio.size()));
        cxEstiloTitulo.cor = cxEstiloGrupo.cor = cxEstiloLinha.cor = cxEstiloTotalTitulo.cor = clDefault;
        cxEstiloGraficoLegenda.tag = 0;
        AjustaPropriedadesDefault(false);
    } catch (const Exception &e) {
        throw Exception(MensagemErro(3) + e.Message());
    }
}

void TcxDBGridTAV::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Prepared once the view has been drawn; an error there reaches the user as an error message.
    if (RestauraConfig)
        QMetaObject::invokeMethod(this, [this] {
            try {
                RestauraConfiguracaoPadrao();
            } catch (const Exception &e) {
                Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
            }
        }, Qt::QueuedConnection);
}

} // namespace ombrexa
