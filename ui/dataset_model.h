#pragma once

#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

namespace ombrexa {

// A column of a grid view: its component name, the dataset field it shows, its caption and an optional numeric
// display format (",0.00": thousands separators, two decimals).
struct TColunaView {
    QString nome;
    QString campo;
    QString titulo;
    QString mascara;
    bool somenteLeitura = false;
};

// A Qt table model over a dataset: one row per record in the dataset's order, one column per view column (every
// field when no column is given). Boolean fields show as check boxes; a check box of a column that is not read-only
// writes through the dataset at once (edit, set, post). The model keeps a copy of the rows: call Atualiza() after
// the dataset changed behind it.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PapelCampo = Qt::UserRole + 1;   // header: field name of the column

    explicit TDataSetModel(QObject *parent = nullptr);

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *ds);
    void Atualiza();
    // For a dataset that only grows at its end (a log): the rows it gained since the last look are read and come in
    // as rows inserted, so a view measures only those; the rows read before are not read again (a change to one of
    // them needs Atualiza()). Fewer rows or other fields are taken as Atualiza() takes them. Answers the first row
    // that came in (the row count when none did).
    int Acrescenta();

    const QVector<TColunaView> &Colunas() const { return m_colunas; }
    // Inserts a view column at the position (appends when out of range).
    void AdicionaColuna(const TColunaView &coluna, int posicao = -1);
    void RemoveColunas();
    void SetSomenteLeitura(int coluna, bool v);
    void SetMascara(int coluna, const QString &mascara);
    void SetTitulo(int coluna, const QString &titulo);
    int IndiceColuna(const QString &nomeOuCampo) const;
    QString CampoDaColuna(int coluna) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The value of a cell as the dataset holds it.
    QVariant Valor(int linha, int coluna) const;
    // The shown text of a cell.
    QString Texto(int linha, int coluna) const;

private:
    int IndiceCampo(int coluna) const;
    bool EhLogico(int coluna) const;

    QPointer<TDataSet> m_dataSet;
    QVector<TColunaView> m_colunas;
    QVector<QVector<QVariant>> m_linhas;
    QStringList m_campos;
    QVector<int> m_tipos;
};

// The text of a number in a display format such as ",0.00" or "0.000", with "," decimals and "." thousands.
QString FormataNumero(double valor, const QString &mascara);

} // namespace ombrexa
