#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFont;
class QPagedPaintDevice;
class QPainter;

namespace ombrexa {

class TClientDataSet;

// The printed internal message: A4 portrait, a header with the company, the legal name, page and date, the title
// "Email´s do Correio Eletrônico do Vorn DMS", the message's heading lines, then one printed line per row of the
// line dataset, and the user's name at the foot of each page. Previewed on screen or written to PDF.
class TRelCorreio : public QObject {
    Q_OBJECT
public:
    // The width of the message field, in pixels of 96 to the inch.
    static constexpr int kLarguraCampo = 712;

    TRelCorreio(TClientDataSet &linhas, QObject *owner = nullptr);

    QString Titulo;
    QString De;
    QString Para;
    QString Assunto;
    QString EnviadoEm;

    // The text broken into lines that fit the message field: at its own line breaks, else at the last blank that
    // fits, else inside the word.
    static QStringList QuebraTexto(const QString &texto);
    static QFont FonteMensagem();

    void Visualiza();
    // Raises EInOutError when the file cannot be written.
    void GeraPDF(const QString &arquivo);
    void Imprime(QPagedPaintDevice &destino);

private:
    qreal Cabecalho(QPainter &p, int pagina);

    TClientDataSet &m_linhas;
};

} // namespace ombrexa
