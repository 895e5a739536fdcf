#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <QVector>
#include <functional>

class QHeaderView;
class QPainter;
class QStyleOptionViewItem;

namespace ombrexa {

class TDataSet;
class TDataSetModel;
class TDSProviderConnection;
class TSQLConnection;
class TdmConexaoServerClient;

// The selection grid over a client dataset: a check-box column on the Boolean field "SEL", sorting by a click
// on a title (the sorted title gets "[*]"), frozen columns chosen with Ctrl and the right button on a title,
// captions renamed with the right button, Shift+E to export the rows to a ";"-separated text file (code page
// 1252), Shift+R to forget the stored layout, and the per-user column layout in GER_USUARIO_GRID, restored at the
// first paint and stored at every mouse release. Messages in Spanish with Idioma 2.
//
// Rows with an even record number are shaded (Zebrar) unless selected; with ImageListSelecao (image 0 not
// ticked, image 1 ticked) the "SEL" column shows the images in place of check boxes and a click anywhere in its
// cell ticks or unticks the record. The first FixedCols - 1 columns stay in place while the others scroll
// horizontally (an overlay view over the left edge, kept in step with the grid) and are drawn plainly: no
// shading, no images, no OnDrawColumnCell.
//
// The layout statements bind every value. Tecnologia, RemoteServer and ConexaoServerClient are the proxy unit's
// process-wide values at creation: under "DATASNAP" the layout is read through the provider "dspDBGridTAV" and
// written through the proxy's statements and transaction; otherwise through SQLConnection.
class TDBGridTAV : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridTAV(QWidget *parent = nullptr);
    ~TDBGridTAV() override;

    TDataSet *DataSet() const;
    // Shows every field of the dataset as a column (or the given fields in that order).
    void SetDataSet(TDataSet *ds, const QStringList &campos = {});
    TDataSetModel *Modelo() const { return m_modelo; }
    // Re-reads the rows after the dataset changed.
    void Atualiza();

    bool GridSelecao = false;
    bool Ordenar = true;
    bool Zebrar = true;
    bool GravarEstado = true;
    QString CamposOrdenacaoFixa;
    QString NomeFormPai;
    int Idioma = 1;
    int Usuario = 0;
    TSQLConnection *SQLConnection = nullptr;
    QString Tecnologia;
    TDSProviderConnection *RemoteServer = nullptr;
    TdmConexaoServerClient *ConexaoServerClient = nullptr;
    // Image 0 for a record that is not ticked, image 1 for a ticked one; fewer than two images keep check boxes.
    QVector<QPixmap> ImageListSelecao;

    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int n);
    // The view that shows the frozen columns over the grid's left edge; hidden while no column is frozen.
    QTableView *ColunasFixas() const { return m_fixas; }
    // Whether the column (model index) is one of the first FixedCols - 1 in the current order.
    bool ColunaFixa(int coluna) const;
    // NomeFormPai, else the name of the form the grid stands on (through panels, group boxes and tab pages); empty
    // outside any form.
    QString NomeLayout() const;
    QString Titulo(int coluna) const;
    void SetTitulo(int coluna, const QString &titulo);

    void MarcarTodos();
    void DesMarcarTodos();
    // Replaces the stored layout by the current one in one transaction; a failure keeps the previous layout.
    void GravaEstado();
    void LeEstado();
    void ApagaEstado();
    void ExportToTxt();
    bool Restaurado() const { return m_restaurado; }

    std::function<void(TDBGridTAV &, int)> OnTitleClick;
    // After the grid drew a cell of a column that is not frozen.
    std::function<void(TDBGridTAV &, QPainter &, const QStyleOptionViewItem &, const QModelIndex &)>
        OnDrawColumnCell;

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void keyReleaseEvent(QKeyEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex &indice, ScrollHint dica = EnsureVisible) override;

private:
    friend class TTituloGridTAV;
    friend class TDelegadoGridTAV;
    void SoltouTitulo(QHeaderView *cabecalho, QMouseEvent *evento);
    void ClicouTitulo(int coluna);
    bool ColunaDeImagens(int coluna) const;
    void AlternaSelecao(const QModelIndex &indice);
    // Shows in the overlay the frozen columns with the grid's widths and order, and places it over them.
    void AjustaFixas();
    void PosicionaFixas();
    bool EscreveExportacao(const QString &arquivo);
    void OrdenaColuna(int coluna);
    void MarcaTodos(bool valor);
    bool MultiCamadas() const;
    // Whether the layout statements have somewhere to run on the current path.
    bool TemDestino() const;
    // False when the proxy reports the statement failed; database errors of the direct path raise.
    bool ExecutaLayout(const QString &sql, const QVariantList &valores);
    bool ApagaLayout();
    QString Texto(const char *portugues, const char *espanhol) const;

    TDataSetModel *m_modelo;
    QTableView *m_fixas = nullptr;
    QPointer<TDataSet> m_dataSet;
    int m_fixedCols = 1;
    bool m_shift = false;
    bool m_ordenacaoPendente = false;
    bool m_restaurado = false;
    bool m_ajustando = false;
};

} // namespace ombrexa
