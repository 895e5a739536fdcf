#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ombrexa {

// String list with searches over "first-second" pairs, period lists for reports and numeric sorting.
class TStringLista : public QStringList {
public:
    using QStringList::QStringList;

    // Exact (case-sensitive) search; PIndex -1 when absent.
    bool Encontra(const QString &PString, int &PIndex) const;
    // True when either part of an item split at "-" (blanks skipped) equals PString. Characters after a second
    // "-" belong to the second part.
    bool EncontraGrupo(const QString &PString, int &PIndex) const;
    // The distinct texts of field PCampo (from 0) in row order; the first row's value is always added, so an empty
    // dataset gives one empty item. Nothing is added when the field does not exist. Works on any dataset with
    // First, Eof, Next, FieldCount and Fields(i)->AsString().
    template <class DataSet>
    void CarregaDataSet(DataSet &PDataSet, int PCampo);
    template <class DataSet>
    void CarregaQuery(DataSet &PQuery, int PCampo) { CarregaDataSet(PQuery, PCampo); }
    // The texts of PCampo1 laid out by the groups of PCampo2 (in order of appearance): the first group's non-empty
    // texts are the items; the n-th row of every later group appends Separador and its text to item n, or adds it
    // as a new item when there is none.
    template <class DataSet>
    void CarregaQueryGrupo(DataSet &PQuery, int PCampo1, int PCampo2, const QString &Separador);
    // "Diario": dates from PData1 to PData2 (dd/mm/yyyy) one day at a time, each with "- " and its comparison date
    // from PData3 on. Any other period: year-month texts from PData1 while not greater than PData2 (as text), one
    // month per step, compared from PData3 on. Unreadable dates raise EConvertError.
    void CarregaDatasGrupo(const QString &PData1, const QString &PData2, const QString &PData3, const QString &PPeriodo);
    // Every item (and both parts of an item with "-") from year-month to month-year form.
    void ConvAmPMa();
    // The comma-separated parts, each trimmed and without double quotes; an empty text gives one empty item.
    void CarregaDeStringVirgula(const QString &PString);
    // Ascending by integer value; an item that is not an integer stops the sorting of its part.
    void SortInt();
};

template <class DataSet>
void TStringLista::CarregaDataSet(DataSet &PDataSet, int PCampo)
{
    clear();
    if (PCampo < 0 || PCampo >= PDataSet.FieldCount())
        return;
    PDataSet.First();
    append(PDataSet.Eof() ? QString() : PDataSet.Fields(PCampo)->AsString());
    for (; !PDataSet.Eof(); PDataSet.Next()) {
        const QString valor = PDataSet.Fields(PCampo)->AsString();
        if (!contains(valor))
            append(valor);
    }
}

template <class DataSet>
void TStringLista::CarregaQueryGrupo(DataSet &PQuery, int PCampo1, int PCampo2, const QString &Separador)
{
    clear();
    if (PCampo1 < 0 || PCampo1 >= PQuery.FieldCount() || PCampo2 < 0 || PCampo2 >= PQuery.FieldCount())
        return;
    QStringList grupos;
    QList<int> linhasNoGrupo;
    for (PQuery.First(); !PQuery.Eof(); PQuery.Next()) {
        const QString grupo = PQuery.Fields(PCampo2)->AsString();
        const QString texto = PQuery.Fields(PCampo1)->AsString();
        qsizetype g = grupos.indexOf(grupo);
        if (g < 0) {
            grupos << grupo;
            linhasNoGrupo << 0;
            g = grupos.size() - 1;
        }
        const int n = linhasNoGrupo[g]++;
        if (g == 0) {
            if (!texto.isEmpty())
                append(texto);
        } else if (n < size()) {
            (*this)[n] += Separador + texto;
        } else {
            append(texto);
        }
    }
}

// List of 64-bit integers (menu codes, permissions).
class TIntList {
public:
    void Add(qint64 PValor);
    // PPosicao is 0 when absent.
    bool Find(qint64 PValor, int &PPosicao) const;
    // Removes the item and gives its value's low 32 bits. Raises EListError outside the list.
    int Delete(int PPosicao);
    int Count() const { return static_cast<int>(m_lista.size()); }
    // Raises EListError outside the list.
    qint64 GetInts(int PPosicao) const;
    // Does nothing outside the list.
    void SetInts(int PPosicao, qint64 valor);
    void Sort();
    void Clear() { m_lista.clear(); }

private:
    std::vector<qint64> m_lista;
};

} // namespace ombrexa
