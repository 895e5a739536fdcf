#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace ombrexa {

class TcxGrid;
class TcxGridLevel;

// The print of a grid's active level (a table view as rows of text, a chart as its picture) with a page header
// of three parts, a footer and margins in thousandths of a millimetre. "[Página #]" in a header or footer line
// becomes the page number.
class TdxGridReportLink : public QObject {
    Q_OBJECT
public:
    enum TEscala { smFit, smAdjust };

    struct TMargens {
        int Top = 25000, Bottom = 12700, Left = 12700, Right = 12700;
    };
    struct TTitulos {
        QStringList LeftTitle, CenterTitle, RightTitle;
    };
    struct TPaginaImpressao {
        TMargens Margins;
        TTitulos PageHeader, PageFooter;
        // smFit fits the chart to the page; smAdjust prints it at ScaleFactor percent.
        TEscala ScaleMode = smFit;
        int ScaleFactor = 100;
    };

    explicit TdxGridReportLink(TcxGrid *componente, QObject *owner = nullptr);

    TcxGrid *Component() const { return m_grid; }
    TPaginaImpressao PrinterPage;
    QString ReportTitle;

    // Paints the pages on the device (a printer or a PDF writer).
    void Imprime(QPrinter &destino);
    void ExportaPDF(const QString &arquivo);
    // The modal preview; tests and unattended runs replace it through Previa.
    void Preview();
    static std::function<void(TdxGridReportLink &)> Previa;

private:
    TcxGrid *m_grid;
};

// The system's standard header and footer of a grid print: top margin 25000 (28000 with pFiltro4, 31000 with
// pFiltro5), company, branch and filter lines at the left, the title under blank lines in the centre, page and
// date at the right, the user in the footer.
void PadraoRelatorio(TdxGridReportLink &pLink, const QString &pTitulo, const QString &pUsuario,
                     const QString &pEmpresa, const QString &pRevenda, const QString &pFiltro1,
                     const QString &pFiltro2, const QString &pFiltro3, const QString &pFiltro4,
                     const QString &pFiltro5);

// The standard header, then the preview; a chart level (pLevelChart active) previews at its scale factor, and the
// page fits to the paper again afterwards.
void ImprimeGridGrafico(TdxGridReportLink &pLink, TcxGridLevel *pLevelChart, const QString &pTitulo,
                        const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                        const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                        const QString &pFiltro4, const QString &pFiltro5);

} // namespace ombrexa
