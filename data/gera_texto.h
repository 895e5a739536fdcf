#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace ombrexa {

class TDataSet;

// The report screen's routine that loads the detail rows of the current master row and leaves the detail dataset
// on the first of them.
using GetFuncaoCarregaTabelaDetalhe = std::function<void()>;
// Text that the report module's exports append to every master line.
using TFunWriteLn = std::function<QString(TDataSet &pDataSet)>;

// Asks for the export file ("Seleciona Diretório de exportação "); an empty or cancelled answer shows the
// "Campo requerido não informado." warning and gives false.
bool PerguntaArquivoExportacao(QString &arquivo);

// The export's own folder-and-name dialog (TfrmBuscaDiretorioExportacao): the name typed or browsed, false when
// cancelled. The widget layer installs it when there is a display; without it the question goes to the dialog
// service's input box (which, headless, takes the default answer).
using TEscolheArquivoExportacao = std::function<bool(QString &arquivo)>;
void DefineEscolheArquivoExportacao(TEscolheArquivoExportacao escolhe);

// What the text export needs of a grid: its columns in order (only visible ones
// are written) and its dataset.
struct TColunaGrade {
    QString Titulo;
    QString Campo;
    bool Visivel = true;
};

struct TGradeTexto {
    QList<TColunaGrade> Colunas;
    TDataSet *DataSet = nullptr; // rows are written only for an open client dataset
};

// Writes a grid's visible columns to a text file in the 8-bit code page
// (cp1252): a title line and one line per row, every value followed by ";"
// unchanged (no quoting). Without a folder the user is asked for the file name.
class TGeraTexto {
public:
    static void GeraTexto(const TGradeTexto &grdAux, const QString &PArquivo);
    static void GeraTexto(const QString &PExtensao, const TGradeTexto &grdAux, const QString &PArquivo);
    // Answers the file written, or an empty text when the export stopped with its
    // warning.
    static QString GeraTexto(const TGradeTexto &grdAux, const QString &PArquivo, QString PDiretorio,
                             const QString &pExtensao);
};

} // namespace ombrexa
