/*
 * TField holds no value of its own: Value, SetValue and OldValue reach the dataset's record buffer
 * through the field's index, and every write passes through Converte first, so the buffer only
 * gets values already in the field's type or null. The As* readers turn null into 0, 0.0, false,
 * an empty string or an invalid date-time. AsString writes dates as dd/MM/yyyy, and Converte reads
 * that same text back, so a date survives a trip through text. TipoDoMetaTipo and TipoDoVariant
 * pick a field type for a driver's column, and NomeDoTipo names one.
 */
#include "platform/db/campo.h"

#include "platform/core/exception.h"
#include "platform/db/dataset.h"

namespace ombrexa {

TField::TField(TDataSet *dataSet, QString nome, TFieldType tipo, int tamanho)
    : m_dataSet(dataSet), m_nome(std::move(nome)), m_tipo(tipo), m_tamanho(tamanho)
{
}

QVariant TField::Value() const
{
    // The index starts at -1, and TDataSet, as a friend, is the class that can set it.
    return m_dataSet->ValorCampo(m_indice);
}

void TField::SetValue(const QVariant &valor)
{
    m_dataSet->DefineValorCampo(m_indice, Converte(valor));
}

QVariant TField::OldValue() const
{
    return m_dataSet->ValorOriginal(m_indice);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    // An invalid QVariant and a typed null both count as null.
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (m_tipo) {
    case TFieldType::ftDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TFieldType::ftDateTime: {
        const QDateTime dt = v.toDateTime();
        // A timestamp at exactly 00:00:00 shows as a date only, so a date stored as a timestamp
        // reads like a date.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case TFieldType::ftFloat:
    // With 15 significant digits, 0.1 + 0.2 shows as "0.3" rather than with the binary rounding
    // noise of the 17th digit.
    case TFieldType::ftBCD: return QString::number(v.toDouble(), 'g', 15);
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

int TField::AsInteger() const
{
    // Unlike the other readers, this one goes through Converte. For an integer field, a text value
    // such as " 42 " is trimmed and parsed, and text that is not a number raises EConvertError
    // instead of reading as 0.
    return IsNull() ? 0 : Converte(Value()).toInt();
}

qint64 TField::AsLargeInt() const
{
    return IsNull() ? 0 : Value().toLongLong();
}

double TField::AsFloat() const
{
    return IsNull() ? 0.0 : Value().toDouble();
}

bool TField::AsBoolean() const
{
    return !IsNull() && Value().toBool();
}

QDateTime TField::AsDateTime() const
{
    if (IsNull())
        return QDateTime();
    const QVariant v = Value();
    // A plain QDate becomes midnight of that day.
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

QVariant TField::Converte(const QVariant &valor) const
{
    // Null in gives null out, so Clear never raises.
    if (!valor.isValid() || valor.isNull())
        return QVariant();
    bool ok = true;
    // The error is only built when a conversion fails.
    auto erro = [&]() {
        return EConvertError(QStringLiteral("'%1' não é um valor válido para o campo '%2'")
                                 .arg(valor.toString(), m_nome));
    };
    switch (m_tipo) {
    case TFieldType::ftInteger: {
        if (valor.typeId() == QMetaType::QString) {
            // Text is trimmed before parsing, and anything left over, as in "12a", fails.
            const int n = valor.toString().trimmed().toInt(&ok);
            if (!ok) throw erro();
            return n;
        }
        // Non-text values convert without a check, so one that does not convert gives 0 rather
        // than an error.
        return valor.toInt();
    }
    case TFieldType::ftLargeint: {
        const qint64 n = valor.toLongLong(&ok);
        if (!ok) throw erro();
        return n;
    }
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: {
        if (valor.typeId() == QMetaType::QString) {
            QString t = valor.toString().trimmed();
            // A decimal comma is accepted, so "1,5" gives 1.5. A grouped "1.234,56" becomes
            // "1.234.56", which fails.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            const double d = t.toDouble(&ok);
            if (!ok) throw erro();
            return d;
        }
        const double d = valor.toDouble(&ok);
        if (!ok) throw erro();
        return d;
    }
    case TFieldType::ftDate:
        if (valor.typeId() == QMetaType::QString) {
            const QDate d = QDate::fromString(valor.toString(), QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) throw erro();
            return d;
        }
        // A QDateTime is cut to its date, and any other type passes unchanged.
        return valor.typeId() == QMetaType::QDateTime ? QVariant(valor.toDateTime().date()) : valor;
    case TFieldType::ftDateTime:
        if (valor.typeId() == QMetaType::QString) {
            QDateTime dt = QDateTime::fromString(valor.toString(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            // Date-only text falls back to midnight, which matches what AsString writes for a
            // midnight timestamp.
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(valor.toString(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
            if (!dt.isValid()) throw erro();
            return dt;
        }
        return valor.typeId() == QMetaType::QDate ? QVariant(QDateTime(valor.toDate(), QTime(0, 0))) : valor;
    // A text field holds no more than its declared width, as a row buffer of that size would: the rest of a longer
    // value is dropped (a field without a width keeps everything).
    case TFieldType::ftString: return m_tamanho > 0 ? valor.toString().left(m_tamanho) : valor.toString();
    case TFieldType::ftMemo: return valor.toString();
    case TFieldType::ftBoolean: return valor.toBool();
    // Time, blob, unknown and dataset fields keep the value as given.
    default: return valor;
    }
}

TFieldType TipoDoMetaTipo(int metaTipo)
{
    switch (metaTipo) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt: return TFieldType::ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return TFieldType::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return TFieldType::ftFloat;
    case QMetaType::QDate: return TFieldType::ftDate;
    case QMetaType::QTime: return TFieldType::ftTime;
    case QMetaType::QDateTime: return TFieldType::ftDateTime;
    case QMetaType::QByteArray: return TFieldType::ftBlob;
    case QMetaType::Bool: return TFieldType::ftBoolean;
    // Any other meta type, QString among them, becomes a text field.
    default: return TFieldType::ftString;
    }
}

TFieldType TipoDoVariant(const QVariant &valor)
{
    return TipoDoMetaTipo(valor.typeId());
}

QString NomeDoTipo(TFieldType tipo)
{
    static const char *const nomes[] = {"Unknown", "String", "Integer", "Largeint", "Float", "BCD", "Date",
                                        "Time", "DateTime", "Memo", "Blob", "Boolean", "DataSet"};
    // The names follow the order of TFieldType, 13 for 13 enumerators, so a new enumerator needs
    // its name at the same place here.
    return QString::fromLatin1(nomes[static_cast<int>(tipo)]);
}

} // namespace ombrexa
