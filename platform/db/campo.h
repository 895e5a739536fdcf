#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ombrexa {

class TDataSet;

enum class TFieldType { ftUnknown, ftString, ftInteger, ftLargeint, ftFloat, ftBCD, ftDate, ftTime, ftDateTime, ftMemo, ftBlob, ftBoolean };
enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// Provider flags: which statements a field takes part in when changes are applied.
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = unsigned;

// A column of a dataset. Values are read from and written to the dataset's current record buffer.
class TField {
public:
    TField(TDataSet *dataSet, QString nome, TFieldType tipo, int tamanho = 0);

    const QString &FieldName() const { return m_nome; }
    TFieldType DataType() const { return m_tipo; }
    int Size() const { return m_tamanho; }
    int Index() const { return m_indice; }
    TFieldKind FieldKind() const { return m_tipoCampo; }
    void SetFieldKind(TFieldKind k) { m_tipoCampo = k; }
    TDataSet *DataSet() const { return m_dataSet; }

    QString DisplayLabel() const { return m_rotulo.isEmpty() ? m_nome : m_rotulo; }
    void SetDisplayLabel(const QString &r) { m_rotulo = r; }
    int DisplayWidth() const { return m_largura; }
    void SetDisplayWidth(int w) { m_largura = w; }
    bool Visible() const { return m_visivel; }
    void SetVisible(bool v) { m_visivel = v; }
    bool ReadOnly() const { return m_somenteLeitura; }
    void SetReadOnly(bool v) { m_somenteLeitura = v; }
    TProviderFlags ProviderFlags() const { return m_flags; }
    void SetProviderFlags(TProviderFlags f) { m_flags = f; }

    QVariant Value() const;
    void SetValue(const QVariant &valor);
    // The value before the record was changed (null for an inserted record).
    QVariant OldValue() const;
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    void SetAsString(const QString &v) { SetValue(v); }
    void SetAsInteger(int v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDateTime(const QDateTime &v) { SetValue(v); }

    // Converts a value to this field's type; raises EConvertError with the platform's text when it can't.
    QVariant Converte(const QVariant &valor) const;

private:
    friend class TDataSet;
    TDataSet *m_dataSet;
    QString m_nome;
    TFieldType m_tipo;
    int m_tamanho;
    int m_indice = -1;
    TFieldKind m_tipoCampo = TFieldKind::fkData;
    QString m_rotulo;
    int m_largura = 0;
    bool m_visivel = true;
    bool m_somenteLeitura = false;
    TProviderFlags m_flags = pfInUpdate | pfInWhere;
};

// Field definition: what a dataset is created from.
struct TFieldDef {
    QString nome;
    TFieldType tipo = TFieldType::ftString;
    int tamanho = 0;
    bool operator==(const TFieldDef &) const = default;
};

TFieldType TipoDoVariant(const QVariant &valor);
QString NomeDoTipo(TFieldType tipo);

} // namespace ombrexa
