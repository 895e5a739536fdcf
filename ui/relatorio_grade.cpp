/*
 * Paints a grid's active level onto a QPrinter, either directly or through a print preview or a
 * PDF file. Imprime computes the body, header and footer rectangles from the margins and draws the
 * header and footer titles on each page. A chart level is rendered once, scaled into the body. A
 * table is read into plain text rows and written in equal-width columns, breaking pages as needed.
 * PadraoRelatorio fills the header and footer with the standard lines, and ImprimeGridGrafico
 * applies them and previews, always leaving ScaleMode at smFit afterwards.
 */
#include "ui/relatorio_grade.h"

#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "ui/grade_niveis.h"
#include "ui/grid_tav.h"

#include <QAbstractItemModel>
#include <QChartView>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>

namespace ombrexa {

namespace {

// Margins are kept in thousandths of a millimetre, and 25400 of them make one inch.
constexpr qreal kMilesimosPorPolegada = 25400.0;

// Converts thousandths of a millimetre to device units using the device's vertical DPI; for
// example, 12700 at 600 dpi gives 12700 * 600 / 25400 = 300 units, or half an inch.
qreal Pontos(int milesimos, const QPaintDevice &d)
{
    return milesimos * d.logicalDpiY() / kMilesimosPorPolegada;
}

// The line height on the device being painted (a printer's resolution is many times the screen's).
qreal AlturaLinha(const QPainter &p)
{
    return QFontMetricsF(p.font(), p.device()).height() * 1.15;
}

// Every "[Página #]" in a header or footer line is replaced with the page number, so "Página:
// [Página #]" on page 3 reads "Página: 3".
QString Substitui(QString linha, int pagina)
{
    return linha.replace(QStringLiteral("[Página #]"), QString::number(pagina));
}

// One block of title lines from y downwards, in the given alignment.
void Titulos(QPainter &p, const QRectF &faixa, const QStringList &linhas, Qt::Alignment alinhamento, int pagina)
{
    // The lines are stacked from the top of the band, one line height apart; a band shorter than
    // the lines does not clip them.
    const qreal linha = AlturaLinha(p);
    qreal y = faixa.top();
    for (const QString &texto : linhas) {
        p.drawText(QRectF(faixa.left(), y, faixa.width(), linha), alinhamento | Qt::AlignVCenter,
                   Substitui(texto, pagina));
        y += linha;
    }
}

// The rows of a table view as the user sees them: visible columns in visual order, rows in view order.
struct Tabela {
    QStringList titulos;
    QList<QStringList> linhas;
};

// Visual positions are mapped to logical columns so that moved columns print where the user sees
// them, and hidden columns are skipped. Cell text comes from the model's display data, row by row
// in model order.
Tabela LeTabela(const QTableView &vista)
{
    Tabela t;
    const QAbstractItemModel *m = vista.model();
    const QHeaderView *h = vista.horizontalHeader();
    QList<int> colunas;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            colunas << c;
    }
    for (int c : colunas)
        t.titulos << m->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList linha;
        for (int c : colunas)
            linha << m->index(r, c).data().toString();
        t.linhas << linha;
    }
    return t;
}

} // namespace

// When this hook is set, Preview hands the link to it instead of opening the modal dialog.
std::function<void(TdxGridReportLink &)> TdxGridReportLink::Previa;

TdxGridReportLink::TdxGridReportLink(TcxGrid *componente, QObject *owner) : QObject(owner), m_grid(componente) {}

void TdxGridReportLink::Imprime(QPrinter &destino)
{
    // With a full page, painter coordinates start at the paper's edge, so the margins below are
    // measured from the paper itself.
    destino.setFullPage(true);
    QPainter p(&destino);
    // The painter stays inactive when the printer cannot start, for example when the PDF file
    // cannot be written.
    if (!p.isActive())
        throw EInOutError(QStringLiteral("Não foi possível iniciar a impressão."));
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPointSizeF(8);
    p.setFont(fonte);
    const QRectF folha(0, 0, destino.width(), destino.height());
    const TMargens &m = PrinterPage.Margins;
    // The body is the sheet minus the four margins; with the default Left and Right of 12700 at
    // 600 dpi, 300 units come off each side.
    const QRectF corpo(Pontos(m.Left, destino), Pontos(m.Top, destino),
                       folha.width() - Pontos(m.Left, destino) - Pontos(m.Right, destino),
                       folha.height() - Pontos(m.Top, destino) - Pontos(m.Bottom, destino));
    const qreal linha = AlturaLinha(p);
    // The header sits in the top margin, from a quarter inch below the paper's edge; the footer in the bottom one.
    const QRectF cabecalho(corpo.left(), Pontos(6350, destino), corpo.width(), corpo.top() - Pontos(6350, destino));
    // The footer starts half a line below the body and is three lines tall.
    const QRectF rodape(corpo.left(), corpo.bottom() + linha / 2, corpo.width(), linha * 3);
    int pagina = 1;
    // The lambda captures pagina by reference, so each call prints the current page number.
    const auto moldura = [&] {
        Titulos(p, cabecalho, PrinterPage.PageHeader.LeftTitle, Qt::AlignLeft, pagina);
        Titulos(p, cabecalho, PrinterPage.PageHeader.CenterTitle, Qt::AlignHCenter, pagina);
        Titulos(p, cabecalho, PrinterPage.PageHeader.RightTitle, Qt::AlignRight, pagina);
        Titulos(p, rodape, PrinterPage.PageFooter.LeftTitle, Qt::AlignLeft, pagina);
        Titulos(p, rodape, PrinterPage.PageFooter.CenterTitle, Qt::AlignHCenter, pagina);
        Titulos(p, rodape, PrinterPage.PageFooter.RightTitle, Qt::AlignRight, pagina);
    };
    moldura();
    qreal y = corpo.top();
    // The report title appears only on the first page and uses one and a half line heights.
    if (!ReportTitle.isEmpty()) {
        p.drawText(QRectF(corpo.left(), y, corpo.width(), linha), Qt::AlignHCenter | Qt::AlignVCenter, ReportTitle);
        y += linha * 1.5;
    }
    // When there is no grid or no active level, vista is null, neither cast matches, and only the
    // header and footer are printed.
    TcxGridLevel *nivel = m_grid ? m_grid->ActiveLevel() : nullptr;
    QWidget *vista = nivel ? nivel->GridView() : nullptr;
    if (auto *grafico = qobject_cast<TcxGridDBChartView *>(vista)) {
        QWidget *alvo = grafico->ChartView();
        const QSizeF tela = alvo->size();
        // Screen pixels are taken as 96 per inch, so at 600 dpi one pixel equals 6.25 device
        // units. smAdjust with ScaleFactor 100 therefore prints the chart at its screen size.
        // smFit takes the smaller of the two ratios, so the chart fits the area and keeps its
        // proportions.
        const qreal porPixel = destino.logicalDpiX() / 96.0;
        const QRectF area(corpo.left(), y, corpo.width(), corpo.bottom() - y);
        qreal escala = PrinterPage.ScaleMode == smAdjust ? porPixel * PrinterPage.ScaleFactor / 100.0
                                                         : qMin(area.width() / tela.width(), area.height() / tela.height());
        p.save();
        p.translate(area.topLeft());
        p.scale(escala, escala);
        alvo->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.restore();
        // A chart prints on a single page; nothing follows it.
        return;
    }
    Tabela tabela;
    if (auto *grade = qobject_cast<TcxDBGridTAV *>(vista))
        tabela = LeTabela(*grade->View());
    else if (auto *tabelaVista = qobject_cast<QTableView *>(vista))
        tabela = LeTabela(*tabelaVista);
    // With no visible columns there is nothing to lay out, and the page keeps only its header,
    // footer and title.
    if (tabela.titulos.isEmpty())
        return;
    // Every column gets the same width; four columns across a 1800-unit body are 450 units each,
    // and longer text is clipped by the cell rectangle.
    const qreal largura = corpo.width() / tabela.titulos.size();
    // Each call writes one row at y, moves y down one line and then restores the non-bold font for
    // the next row.
    const auto escreveLinha = [&](const QStringList &celulas, bool negrito) {
        QFont f = p.font();
        f.setBold(negrito);
        p.setFont(f);
        for (int c = 0; c < celulas.size(); ++c)
            p.drawText(QRectF(corpo.left() + c * largura, y, largura, linha), Qt::AlignLeft | Qt::AlignVCenter,
                       celulas[c]);
        y += linha;
        f.setBold(false);
        p.setFont(f);
    };
    escreveLinha(tabela.titulos, true);
    for (const QStringList &celulas : tabela.linhas) {
        // The fit is checked before each data row. A new page repeats the header and footer, with
        // pagina already incremented, and the column titles, but not the report title.
        if (y + linha > corpo.bottom()) {
            destino.newPage();
            ++pagina;
            moldura();
            y = corpo.top();
            escreveLinha(tabela.titulos, true);
        }
        escreveLinha(celulas, false);
    }
}

void TdxGridReportLink::ExportaPDF(const QString &arquivo)
{
    // High resolution gives the PDF the printer's fine DPI, so Pontos and AlturaLinha scale with
    // it.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(arquivo);
    pdf.setCreator(QStringLiteral("Ombrexa"));
    Imprime(pdf);
}

void TdxGridReportLink::Preview()
{
    if (Previa) {
        Previa(*this);
        return;
    }
    QPrinter impressora(QPrinter::HighResolution);
    QPrintPreviewDialog previa(&impressora);
    // The dialog can request a repaint several times, for example after a page setup change, and
    // each request runs Imprime from the start.
    connect(&previa, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *destino) { Imprime(*destino); });
    previa.exec();
}

void PadraoRelatorio(TdxGridReportLink &pLink, const QString &pTitulo, const QString &pUsuario,
                     const QString &pEmpresa, const QString &pRevenda, const QString &pFiltro1,
                     const QString &pFiltro2, const QString &pFiltro3, const QString &pFiltro4,
                     const QString &pFiltro5)
{
    auto &pagina = pLink.PrinterPage;
    // Each extra filter line adds 3000 to the top margin: 25000 with neither, 28000 with pFiltro4,
    // and 31000 with pFiltro5 whether or not pFiltro4 is set.
    pagina.Margins.Top = !pFiltro5.isEmpty() ? 31000 : !pFiltro4.isEmpty() ? 28000 : 25000;
    pLink.ReportTitle.clear();
    QStringList &esquerda = pagina.PageHeader.LeftTitle;
    esquerda = {QStringLiteral("Empresa: ") + pEmpresa, QStringLiteral("Revenda: ") + pRevenda, pFiltro1, pFiltro2,
                pFiltro3};
    QStringList &centro = pagina.PageHeader.CenterTitle;
    // The centre column starts with two blanks and gets one more per extra filter, so the title
    // comes third, or later when pFiltro4 or pFiltro5 add left lines.
    centro = {QString(), QString()};
    for (const QString *filtro : {&pFiltro4, &pFiltro5})
        if (!filtro->isEmpty()) {
            esquerda << *filtro;
            centro << QString();
        }
    centro << pTitulo;
    pagina.PageHeader.RightTitle = {QStringLiteral("Página: [Página #]"),
                                    QStringLiteral("  Data: ") +
                                        AgoraLocal().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))};
    pagina.PageFooter.RightTitle = {pUsuario};
}

void ImprimeGridGrafico(TdxGridReportLink &pLink, TcxGridLevel *pLevelChart, const QString &pTitulo,
                        const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                        const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                        const QString &pFiltro4, const QString &pFiltro5)
{
    PadraoRelatorio(pLink, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1, pFiltro2, pFiltro3, pFiltro4, pFiltro5);
    // smAdjust is used only while the given chart level is the grid's active one; otherwise the
    // chart fits the page.
    if (pLink.Component() && pLevelChart && pLink.Component()->ActiveLevel() == pLevelChart)
        pLink.PrinterPage.ScaleMode = TdxGridReportLink::smAdjust;
    // On any exception ScaleMode returns to smFit before rethrowing, so it ends at smFit on every
    // path.
    try {
        pLink.Preview();
    } catch (...) {
        pLink.PrinterPage.ScaleMode = TdxGridReportLink::smFit;
        throw;
    }
    pLink.PrinterPage.ScaleMode = TdxGridReportLink::smFit;
}

} // namespace ombrexa
