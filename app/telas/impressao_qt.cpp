#include "app/telas/impressao_qt.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ombrexa {

void VisualizaRelatorio(const QString &titulo, const TPintaRelatorio &pinta)
{
    QPrinter impressora(QPrinter::HighResolution);
    QPrintPreviewDialog previa(&impressora);
    previa.setWindowTitle(titulo);
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&pinta](QPrinter *destino) { pinta(*destino); });
    previa.exec();
}

void GeraPDFRelatorio(const QString &arquivo, const QString &titulo, const TPintaRelatorio &pinta)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(arquivo);
    pdf.setDocName(titulo);
    pdf.setCreator(QStringLiteral("Ombrexa"));
    pinta(pdf);
}

} // namespace ombrexa
