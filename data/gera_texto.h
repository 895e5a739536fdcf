#pragma once

#include <QList>
#include <QString>

namespace ombrexa {

class TDataSet;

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
