#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace ombrexa {

class TDataSet;

enum class TFieldType { ftUnknown, ftString, ftInteger, ftLargeint, ftFloat, ftBCD, ftDate, ftTime, ftDateTime, ftMemo, ftBlob, ftBoolean,
                        ftDataSet };
enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// Provider flags: which statements a field takes part in when changes are applied.
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = unsigned;

// A column of a dataset. Values are read from and written to the dataset's current record buffer.
class TField {
public:
    TField(TDataSet *dataSet, QString nome, TFieldType tipo, int tamanho = 0);

    const QString &FieldName() const { return m_nome; }
    // Component name of a field made at run time (the dataset's name followed by the field name).
    QString Name() const { return m_componente; }
    void SetName(const QString &n) { m_componente = n; }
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
    // Precision of numeric fields (digits); display format and edit mask as the platform writes them.
    int Precision() const { return m_precisao; }
    void SetPrecision(int p) { m_precisao = p; }
    QString DisplayFormat() const { return m_formato; }
    void SetDisplayFormat(const QString &f) { m_formato = f; }
    QString EditMask() const { return m_mascara; }
    void SetEditMask(const QString &m) { m_mascara = m; }
    bool Required() const { return m_obrigatorio; }
    void SetRequired(bool v) { m_obrigatorio = v; }
    // The text shown when the field's constraint refuses a value; report screens also mark fields that never
    // go to a text export with it.
    QString ConstraintErrorMessage() const { return m_mensagemRestricao; }
    void SetConstraintErrorMessage(const QString &m) { m_mensagemRestricao = m; }

    // Lookup fields: the value is LookupResultField of the LookupDataSet row whose LookupKeyFields equal this
    // dataset's KeyFields (names separated by ";"); empty when the look-up dataset is closed or has no match.
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet *d) { m_lookupDataSet = d; }
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &k) { m_keyFields = k; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &k) { m_lookupKeyFields = k; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &r) { m_lookupResultField = r; }

    // The text shown for the value: OnGetText when set, else AsString.
    std::function<QString(const TField &)> OnGetText;
    QString DisplayText() const { return OnGetText ? OnGetText(*this) : AsString(); }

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
    QString m_componente;
    int m_precisao = 0;
    QString m_formato;
    QString m_mascara;
    bool m_obrigatorio = false;
    QString m_mensagemRestricao;
    TDataSet *m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

// Field definition: what a dataset is created from.
struct TFieldDef {
    QString nome;
    TFieldType tipo = TFieldType::ftString;
    int tamanho = 0;
    bool operator==(const TFieldDef &) const = default;
};

TFieldType TipoDoVariant(const QVariant &valor);
// Field type of a Qt meta type (the column types the drivers report).
TFieldType TipoDoMetaTipo(int metaTipo);
QString NomeDoTipo(TFieldType tipo);

} // namespace ombrexa
