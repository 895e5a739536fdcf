/*
 * Presents a dataset as a table by copying its field names, types and rows into m_campos, m_tipos
 * and m_linhas; painting reads only these copies. Atualiza reloads everything, while Acrescenta
 * adds only the rows that are new. With no TColunaView defined, every field is a column in dataset
 * order. Once columns are added, only they are shown, each mapped to its field by name without
 * regard to case. Text follows Brazilian Portuguese conventions, with masks applied to numbers,
 * and boolean cells are the only editable ones, as check boxes.
 */
#include "ui/dataset_model.h"

#include "platform/db/dataset.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace ombrexa {

QString FormataNumero(double valor, const QString &mascara)
{
    // The decimals are the characters after the first "." of the mask, and a "," turns on
    // thousands grouping. The mask ",0.00" shows 1234.5 as "1.234,50"; the mask "0.0" shows it as
    // "1234,5".
    const int ponto = mascara.indexOf(QLatin1Char('.'));
    const int decimais = ponto < 0 ? 0 : static_cast<int>(mascara.size()) - ponto - 1;
    QLocale local(QLocale::Portuguese, QLocale::Brazil);
    if (!mascara.contains(QLatin1Char(',')))
        local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(valor, 'f', decimais);
}

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetDataSet(TDataSet *ds)
{
    m_dataSet = ds;
    Atualiza();
}

void TDataSetModel::Atualiza()
{
    beginResetModel();
    m_linhas.clear();
    m_campos.clear();
    m_tipos.clear();
    // A missing or inactive dataset leaves the model empty.
    if (m_dataSet && m_dataSet->Active()) {
        const TPacoteDados pacote = m_dataSet->Data();
        for (const TFieldDef &d : pacote.campos) {
            m_campos << d.nome;
            m_tipos << static_cast<int>(d.tipo);
        }
        m_linhas = pacote.linhas;
    }
    endResetModel();
}

int TDataSetModel::Acrescenta()
{
    const int antes = static_cast<int>(m_linhas.size());
    // A dataset that is inactive, has fewer rows than the copy or has different fields is reloaded
    // in full, and the call answers 0. Otherwise it answers the former row count, which is the
    // index of the first new row.
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->RecordCount() < antes ||
        m_dataSet->FieldNames() != m_campos) {
        Atualiza();
        return 0;
    }
    // Only the rows that came in are read: a log of thousands of lines is drawn a few times a second while it grows.
    const int depois = m_dataSet->RecordCount();
    if (depois > antes) {
        beginInsertRows(QModelIndex(), antes, depois - 1);
        for (int linha = antes; linha < depois; ++linha)
            m_linhas.append(m_dataSet->ValoresLinha(linha));
        endInsertRows();
    }
    return antes;
}

void TDataSetModel::AdicionaColuna(const TColunaView &coluna, int posicao)
{
    beginResetModel();
    // A position outside 0..count appends the column.
    if (posicao < 0 || posicao > m_colunas.size())
        m_colunas.append(coluna);
    else
        m_colunas.insert(posicao, coluna);
    endResetModel();
}

void TDataSetModel::RemoveColunas()
{
    beginResetModel();
    m_colunas.clear();
    endResetModel();
}

void TDataSetModel::SetSomenteLeitura(int coluna, bool v)
{
    if (coluna >= 0 && coluna < m_colunas.size())
        m_colunas[coluna].somenteLeitura = v;
}

void TDataSetModel::SetMascara(int coluna, const QString &mascara)
{
    if (coluna >= 0 && coluna < m_colunas.size())
        m_colunas[coluna].mascara = mascara;
}

void TDataSetModel::SetTitulo(int coluna, const QString &titulo)
{
    if (coluna >= 0 && coluna < m_colunas.size()) {
        m_colunas[coluna].titulo = titulo;
        Q_EMIT headerDataChanged(Qt::Horizontal, coluna, coluna);
    } else if (m_dataSet && m_dataSet->Active()) {
        if (TField *f = m_dataSet->FindField(m_campos.value(coluna))) {
            f->SetDisplayLabel(titulo);
            Q_EMIT headerDataChanged(Qt::Horizontal, coluna, coluna);
        }
    }
}

int TDataSetModel::IndiceColuna(const QString &nomeOuCampo) const
{
    // Defined column names are matched exactly first; field names are matched afterwards without
    // regard to case. Without defined columns only the second loop can match.
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas[i].nome == nomeOuCampo)
            return i;
    for (int i = 0; i < columnCount(); ++i)
        if (CampoDaColuna(i).compare(nomeOuCampo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TDataSetModel::CampoDaColuna(int coluna) const
{
    if (m_colunas.isEmpty())
        return m_campos.value(coluna);
    // An index beyond the defined columns gives no field, so IndiceCampo answers -1 and the cell
    // is empty.
    return coluna >= 0 && coluna < m_colunas.size() ? m_colunas[coluna].campo : QString();
}

int TDataSetModel::IndiceCampo(int coluna) const
{
    const QString campo = CampoDaColuna(coluna);
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos[i].compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TDataSetModel::EhLogico(int coluna) const
{
    const int c = IndiceCampo(coluna);
    return c >= 0 && m_tipos[c] == static_cast<int>(TFieldType::ftBoolean);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_colunas.isEmpty() ? static_cast<int>(m_campos.size()) : static_cast<int>(m_colunas.size());
}

QVariant TDataSetModel::Valor(int linha, int coluna) const
{
    const int c = IndiceCampo(coluna);
    if (c < 0 || linha < 0 || linha >= m_linhas.size())
        return {};
    return m_linhas[linha].value(c);
}

QString TDataSetModel::Texto(int linha, int coluna) const
{
    const QVariant v = Valor(linha, coluna);
    // Boolean cells show no text; their state is given through CheckStateRole.
    if (!v.isValid() || v.isNull() || EhLogico(coluna))
        return QString();
    const QString mascara = m_colunas.isEmpty() ? QString() : m_colunas[coluna].mascara;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A datetime at exactly midnight shows only its date, e.g. "05/03/2024" instead of
        // "05/03/2024 00:00:00".
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Without a mask a number shows up to 15 significant digits with a decimal comma.
        return mascara.isEmpty() ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'g', 15)
                                 : FormataNumero(v.toDouble(), mascara);
    default:
        // Other values, such as integers or numeric strings, also take the mask when they convert
        // to a number.
        if (!mascara.isEmpty()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                return FormataNumero(d, mascara);
        }
        return v.toString();
    }
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Texto(index.row(), index.column());
    // The value itself, for painting rules that compare numbers rather than shown texts.
    if (role == Qt::EditRole)
        return Valor(index.row(), index.column());
    if (role == Qt::CheckStateRole && EhLogico(index.column()))
        return Valor(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check box of a boolean column accepts edits, and only while the column is not
    // read-only.
    if (!index.isValid() || role != Qt::CheckStateRole || !EhLogico(index.column()) || !m_dataSet)
        return false;
    if (!m_colunas.isEmpty() && m_colunas[index.column()].somenteLeitura)
        return false;
    const bool marcado = value.toInt() == Qt::Checked;
    // RecNo counts from 1 and model rows from 0. The field is posted into the dataset first, then
    // the cached row is updated, so the view changes without a reload.
    m_dataSet->SetRecNo(index.row() + 1);
    m_dataSet->Edit();
    m_dataSet->FieldByName(CampoDaColuna(index.column()))->SetValue(marcado);
    m_dataSet->Post();
    m_linhas[index.row()][IndiceCampo(index.column())] = marcado;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && EhLogico(index.column()) &&
        (m_colunas.isEmpty() || !m_colunas[index.column()].somenteLeitura))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers show no text.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant() : QAbstractTableModel::headerData(section, orientation, role);
    // PapelCampo answers the field behind any column, whatever the column's title.
    if (role == PapelCampo)
        return CampoDaColuna(section);
    if (role != Qt::DisplayRole)
        return {};
    if (!m_colunas.isEmpty())
        return section < m_colunas.size() ? m_colunas[section].titulo : QString();
    if (m_dataSet && m_dataSet->Active()) {
        if (TField *f = m_dataSet->FindField(m_campos.value(section)))
            return f->DisplayLabel();
    }
    return m_campos.value(section);
}

} // namespace ombrexa
