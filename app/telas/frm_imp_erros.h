#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

namespace ombrexa {

class TClientDataSet;

// The log print: a landscape (or portrait) list of lines under a header with the company, the two titles, the
// print date and the page number, and the user in the footer. Previewed on screen or written to PDF.
class TfrmImpErros : public QObject {
    Q_OBJECT
public:
    explicit TfrmImpErros(QObject *owner = nullptr);
    ~TfrmImpErros() override;

    QString Titulo1;
    QString Titulo2;
    QString NumeroDN;
    // "L" landscape, anything else portrait.
    QString Orientacao = QStringLiteral("P");

    // The lines to print, 132 characters a row: a longer line goes on in the rows after it (broken at a blank where
    // one fits), so it is printed whole.
    TClientDataSet *cdsErros;
    void AdicionaLinha(const QString &linha);
    // The rows a line takes: joined again they give the line.
    static QStringList Quebra(const QString &linha);

    // Modal preview with print and PDF export.
    void Visualiza();
    // Writes the report to a PDF file; raises EInOutError when the file cannot be written.
    void GeraPDF(const QString &arquivo);

private:
    void Imprime(QPagedPaintDevice &destino);
    void Cabecalho(QPainter &p, const QRectF &pagina, int numero, qreal &y);

    QString m_arquivoTemporario;
};

} // namespace ombrexa
