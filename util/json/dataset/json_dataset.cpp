/*
 * Turns dataset rows into JSON text and fills a client dataset from such text. CamposParaJSON
 * builds one row object from the current record through FieldValue. DataSetParaJSONObjeto walks
 * the rows into a TDataSetJson, and Texto joins them without blanks. The object mapping writes
 * that text as one string value and reads it back through Assign, which parses dates, date-times
 * and blobs in the forms FieldValue writes. Reading first empties the dataset, then appends one
 * record per array element.
 */
#include "util/json/dataset/json_dataset.h"

#include "platform/core/exception.h"
#include "util/json/base64.h"
#include "util/json/json_conversions.h"
#include "util/json/json_writer.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Only A to Z are lowered, so accented letters in a field name stay as they are.
QString LowerAscii(const QString &name)
{
    QString lower = name;
    for (QChar &c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return lower;
}

// ISO 8601 local time with milliseconds and the machine's offset for that instant ("Z" when none).
QString IsoLocal(const QDateTime &value)
{
    // The value's date and time are read as a count of local milliseconds, and the difference from
    // LocalMsToUtcMs gives the offset in minutes. Example: an offset of −180 writes "-03:00", and
    // +330 writes "+05:30".
    const qint64 local = (value.date().toJulianDay() - 2440588) * kMsPerDay + value.time().msecsSinceStartOfDay();
    const qint64 offsetMinutes = (local - LocalMsToUtcMs(local)) / 60000;
    QString text = value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (offsetMinutes == 0)
        return text + u'Z';
    const qint64 magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return text + (offsetMinutes < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(magnitude / 60, 2, 10, QLatin1Char('0')).arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

// The member of one field, or nothing for the types that are not written.
IJsonObject FieldValue(const TField &field)
{
    // Integers are written as 64-bit numbers, float and BCD as doubles, dates as yyyy-MM-dd, blobs
    // as Base64 with its CR LF breaks, and an empty memo as a single blank. The empty value of the
    // default case makes the caller leave the field out.
    const QVariant v = field.Value();
    switch (field.DataType()) {
    case TFieldType::ftString: return TJsonObject::CreateString(v.toString());
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: return TJsonObject::CreateInt(v.toLongLong());
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: return TJsonObject::CreateDouble(v.toDouble());
    case TFieldType::ftDate: return TJsonObject::CreateString(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case TFieldType::ftDateTime: return TJsonObject::CreateString(IsoLocal(field.AsDateTime()));
    case TFieldType::ftBlob: {
        const QByteArray bytes = v.toByteArray();
        return TJsonObject::CreateString(QString::fromLatin1(CodificaBase64Bytes(bytes.constData(), bytes.size())));
    }
    case TFieldType::ftMemo: {
        const QString text = v.toString();
        return TJsonObject::CreateString(text.isEmpty() ? QStringLiteral(" ") : text);
    }
    default: return {};
    }
}

QString ArrayText(const QList<TLinhaJson> &linhas)
{
    // Rows are joined with commas and no blanks; an empty list gives "[]".
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (i > 0)
            text += u',';
        text += linhas[i].Texto();
    }
    return text + u']';
}

// Assigns one member to its field. Dates, date-times and blobs are read in the form the writer gives them.
void Assign(TField &field, const IJsonObject &value)
{
    // Every member is read as text first. A date-time or date that does not parse falls through to
    // SetAsString with that same text.
    const QString text = value->AsString();
    switch (field.DataType()) {
    case TFieldType::ftDateTime: {
        qint64 ms = 0;
        // The ISO text gives UTC milliseconds, which UnixMsToDateTime turns back into the local
        // clock.
        if (ISO8601ToUnixMs(text, ms)) {
            field.SetValue(FromDateTime(UnixMsToDateTime(ms)));
            return;
        }
        break;
    }
    case TFieldType::ftDate: {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid()) {
            field.SetValue(date);
            return;
        }
        break;
    }
    case TFieldType::ftBlob:
        field.SetValue(DecodificaBase64Bytes(text.toLatin1()));
        return;
    default: break;
    }
    field.SetAsString(text);
}

void Emptied(TClientDataSet &dataSet)
{
    // A pending edit or insert is handled by Delete first. An inactive dataset stops there; an
    // active one has its rows deleted from the first until it is empty.
    if (dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert)
        dataSet.Delete();
    if (!dataSet.Active())
        return;
    dataSet.First();
    while (!dataSet.IsEmpty())
        dataSet.Delete();
}

} // namespace

QString TLinhaJson::Texto() const
{
    // Each key goes through a JSON string so it is escaped the same way as values. A member
    // without a value prints null.
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < membros.size(); ++i) {
        if (i > 0)
            text += u',';
        text += TJsonObject::CreateString(membros[i].first)->AsJSon(false, true);
        text += u':';
        text += membros[i].second ? membros[i].second->AsJSon(false, true) : QStringLiteral("null");
    }
    return text + u'}';
}

void CamposParaJSON(const TDataSet &dataSet, TLinhaJson *linha, bool nulos)
{
    if (!linha)
        throw Exception(QStringLiteral("Error Message, not init JSONOject "));
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField &field = *dataSet.Fields(i);
        const QString name = LowerAscii(field.FieldName());
        // Null fields are skipped unless nulos is set, in which case they are written as null.
        // Fields whose type FieldValue does not write are left out either way.
        if (field.IsNull()) {
            if (nulos)
                linha->membros.append({name, TJsonObject::Create(stNull)});
            continue;
        }
        if (IJsonObject value = FieldValue(field))
            linha->membros.append({name, value});
    }
}

QString TDataSetJson::Texto() const
{
    // Without a name, the bare array is returned, such as [{"a":1}]. With name "x", it becomes
    // {"x":[{"a":1}]}.
    const QString array = ArrayText(linhas);
    if (nome.isEmpty())
        return array;
    return QStringLiteral("{") + TJsonObject::CreateString(nome)->AsJSon(false, true) + u':' + array + u'}';
}

TDataSetJson DataSetParaJSONObjeto(TDataSet &dataSet, const QString &nome, bool somenteLinha)
{
    TDataSetJson resultado;
    resultado.nome = nome;
    // Only the current record is written, and the cursor is not moved.
    if (somenteLinha) {
        TLinhaJson linha;
        CamposParaJSON(dataSet, &linha, true);
        resultado.linhas.append(linha);
        return resultado;
    }
    // RecNo is saved so that both the normal path and the failing path can put the cursor back.
    const int posicao = dataSet.RecNo();
    try {
        dataSet.First();
        // The body runs before the end is tested: a dataset without rows gives one row of nulls.
        do {
            TLinhaJson linha;
            CamposParaJSON(dataSet, &linha, true);
            resultado.linhas.append(linha);
            dataSet.Next();
        } while (!dataSet.Eof());
    } catch (...) {
        // The caller sees the first failure, not one of putting the cursor back.
        try {
            // A second failure here is swallowed so that the throw below rethrows the original
            // exception.
            dataSet.SetRecNo(posicao);
        } catch (...) {
        }
        throw;
    }
    dataSet.SetRecNo(posicao);
    return resultado;
}

QString DataSetParaJSON(TDataSet &dataSet, const QString &nome, bool somenteLinha)
{
    return DataSetParaJSONObjeto(dataSet, nome, somenteLinha).Texto();
}

IJsonObject TJsonClassMapping<TClientDataSet>::ToJson(TJsonRttiContext &, const TClientDataSet *dataSet,
                                                      const IJsonObject &, bool somenteLinhaDataSet)
{
    if (!dataSet)
        return {};
    // A dataset without fields is written as the string "[{}]", which FromJson treats as empty.
    if (dataSet->FieldCount() == 0)
        return TJsonObject::CreateString(QStringLiteral("[{}]"));
    // The cursor is put back where it was.
    QString text = DataSetParaJSON(const_cast<TClientDataSet &>(*dataSet), QString(), somenteLinhaDataSet);
    // CR LF pairs left in the text, such as those inside Base64 blob values, are removed so the
    // string value is one line; the decoder skips them anyway.
    text.remove(QStringLiteral("\r\n"));
    return TJsonObject::CreateString(text);
}

bool TJsonClassMapping<TClientDataSet>::FromJson(TJsonRttiContext &, const IJsonObject &json, TClientDataSet &dataSet)
{
    // A dataset without fields is left untouched, rows included. Otherwise every row goes before
    // the text is examined, so an empty, blank or "[{}]" text leaves an empty dataset.
    if (dataSet.FieldCount() == 0)
        return true;
    Emptied(dataSet);
    if (!json)
        return true;
    const QString text = json->AsString();
    QString compact = text;
    // Whitespace is stripped only for the "[{}]" test; the original text is what gets parsed.
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    if (text.trimmed().isEmpty() || compact == QLatin1String("[{}]"))
        return true;

    const IJsonObject rows = TJsonObject::ParseString(text, true, false);
    if (JsonTypeOf(rows) != stArray)
        throw EConvertError(QStringLiteral("O texto não é uma lista JSON de registros: %1").arg(text.left(100)));
    const TJsonArray *list = rows->AsArray();
    // Rows appended before a failing element stay posted.
    for (int i = 0; i < list->Length(); ++i) {
        const IJsonObject row = list->GetO(i);
        if (JsonTypeOf(row) != stObject)
            throw EConvertError(QStringLiteral("O registro %1 do texto JSON não é um objeto").arg(i + 1));
        dataSet.Append();
        bool assigned = false;
        try {
            TJsonObjectIter it;
            if (it.First(row)) {
                do {
                    // Members with no field of that name, and null members, are skipped. A row
                    // where nothing was assigned is cancelled instead of posted.
                    TField *field = dataSet.FindField(it.key);
                    if (!field || JsonTypeOf(it.val) == stNull)
                        continue;
                    Assign(*field, it.val);
                    assigned = true;
                } while (it.Next());
            }
        } catch (...) {
            dataSet.Cancel(); // no half-filled row stays behind
            throw;
        }
        if (assigned)
            dataSet.Post();
        else
            dataSet.Cancel();
    }
    return true;
}

} // namespace ombrexa
