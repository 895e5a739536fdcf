/*
 * Turns a JSON object tree into text and sends it to pluggable writers: a string buffer, a device
 * written one byte per character or as UTF-16 little-endian pairs, and a writer that only
 * measures. Write walks the tree through WriteValue, which formats numbers with FloatToJsonText
 * and CurrencyToJsonText and escapes strings through Out::Text. Out forwards every piece to the
 * writer, stops sending once an append returns a negative count, and hands back the last result as
 * Write's return value. A processing flag on each value marks what is being written, so a cycle is
 * cut instead of recursing forever.
 */
#include "util/json/json_writer.h"

#include "util/json/json_object.h"

#include <QFile>
#include <QIODevice>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ombrexa {

// ---- writers --------------------------------------------------------------------------------------------------

TJsonWriterString::TJsonWriterString()
{
    m_buf.reserve(32);
}

// Returns the count so callers can tell success apart from the stream writers' -1.
int TJsonWriterString::Append(const QChar *buf, int count)
{
    m_buf.append(buf, count);
    return count;
}

int TJsonWriterString::Append(const char *latin1)
{
    const int count = static_cast<int>(std::strlen(latin1));
    m_buf.append(QLatin1String(latin1, count));
    return count;
}

// Strips any run of trailing CR, LF and space characters; a buffer that is all blanks ends up
// empty.
void TJsonWriterString::TrimRight()
{
    qsizetype n = m_buf.size();
    while (n > 0 && (m_buf[n - 1] == u'\n' || m_buf[n - 1] == u'\r' || m_buf[n - 1] == u' '))
        --n;
    m_buf.truncate(n);
}

// Widens the Latin-1 text and calls through a base reference, so the derived class's QChar
// overload runs instead of being hidden by this overload's name.
int TJsonWriterStream::Append(const char *latin1)
{
    const QString text = QString::fromLatin1(latin1);
    TJsonWriter &self = *this;
    return self.Append(text.constData(), static_cast<int>(text.size()));
}

// Truncates file devices to zero length; other devices are only rewound to the start.
void TJsonWriterStream::Reset()
{
    if (auto *file = qobject_cast<QFileDevice *>(&m_stream))
        file->resize(0);
    m_stream.seek(0);
}

// Keeps only the low byte of each UTF-16 unit, so characters above 255 lose their high byte;
// SaveTo uses this writer only for escaped output. A short write returns -1.
int TJsonAnsiWriterStream::Append(const QChar *buf, int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(buf[i].unicode() & 0xFF);
    return m_stream.write(bytes) == count ? count : -1;
}

// Writes each unit low byte first, i.e. UTF-16 little-endian with no byte-order mark, and returns
// the character count rather than the byte count.
int TJsonUnicodeWriterStream::Append(const QChar *buf, int count)
{
    QByteArray bytes(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<char>(buf[i].unicode() & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(buf[i].unicode() >> 8);
    }
    return m_stream.write(bytes) == bytes.size() ? count : -1;
}

int TJsonWriterFake::Append(const char *latin1)
{
    // Only the length is passed on, so no text is handed over.
    return Append(nullptr, static_cast<int>(std::strlen(latin1)));
}

// ---- numbers --------------------------------------------------------------------------------------------------

QString FloatToJsonText(double value)
{
    // NaN and the infinities get bare tokens, which are not standard JSON numbers; zero of either
    // sign is written as "0".
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // %.14e gives 15 significant digits of the magnitude; the sign is added back further down.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 14);
    // Example: 1234.5 prints as 1.23450000000000e+03, which gives digits 123450000000000 and
    // exponent 3, and 12345 after trailing zeros are trimmed.
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray out;
    if (value < 0)
        out.append('-');
    // Exponents from -4 to 14 are written in plain notation; all others use one leading digit and
    // an upper-case E, e.g. 1e-5 becomes 1E-5.
    if (exponent >= 15 || exponent <= -5) {
        out.append(digits[0]);
        if (digits.size() > 1) {
            out.append('.');
            out.append(digits.mid(1));
        }
        out.append('E');
        out.append(QByteArray::number(exponent));
    } else if (exponent >= 0) {
        // Continuing the 12345 example with exponent 3: whole is 1234 and the rest follows the
        // point, giving 1234.5. Digits 1 with exponent 3 are padded to 1000.
        QByteArray whole = digits.left(exponent + 1);
        while (whole.size() < exponent + 1)
            whole.append('0');
        out.append(whole);
        if (digits.size() > exponent + 1) {
            out.append('.');
            out.append(digits.mid(exponent + 1));
        }
    } else {
        // Exponent -4 with digits 12 gives 0.00012: three zeros after the point, then the digits.
        out.append("0.");
        out.append(QByteArray(-exponent - 1, '0'));
        out.append(digits);
    }
    return QString::fromLatin1(out);
}

QString CurrencyToJsonText(Currency value)
{
    const qint64 scaled = value.Scaled();
    // The value is split below as scaled / 10000 and scaled % 10000. Negating in unsigned
    // arithmetic keeps the smallest qint64 from overflowing.
    const quint64 magnitude = scaled < 0 ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    QString text = scaled < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 10000);
    // The fraction is zero-padded to four digits and then loses its trailing zeros: scaled -12345
    // becomes -1.2345, 15000 becomes 1.5 and 20000 becomes 2.
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

// ---- Write ----------------------------------------------------------------------------------------------------

namespace {

const char kHex[] = "0123456789abcdef";

// Remembers the last append result. After a negative result all further output is dropped, so the
// first failure is what Write returns.
class Out {
public:
    explicit Out(TJsonWriter &writer) : m_writer(writer) {}
    bool Failed() const { return m_last < 0; }
    int Last() const { return m_last; }

    void Put(const char *latin1)
    {
        if (!Failed())
            m_last = m_writer.Append(latin1);
    }
    void Put(const QChar *buf, qsizetype count)
    {
        // Empty runs are not sent, so they never overwrite the last result with zero.
        if (!Failed() && count > 0)
            m_last = m_writer.Append(buf, static_cast<int>(count));
    }
    void Put(const QString &text) { Put(text.constData(), text.size()); }

    // Sends each run of plain characters in one append, with escape sequences between the runs;
    // a"b goes out as a, then \", then b.
    void Text(const QString &text, bool escape)
    {
        const QChar *s = text.constData();
        const qsizetype n = text.size();
        qsizetype run = 0; // start of the pending run of characters written as they are
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i].unicode();
            char esc[8] = {};
            if (escape) {
                switch (c) {
                case '\b': std::strcpy(esc, "\\b"); break;
                case '\t': std::strcpy(esc, "\\t"); break;
                case '\n': std::strcpy(esc, "\\n"); break;
                case '\f': std::strcpy(esc, "\\f"); break;
                case '\r': std::strcpy(esc, "\\r"); break;
                case '"': std::strcpy(esc, "\\\""); break;
                case '\\': std::strcpy(esc, "\\\\"); break;
                case '/': std::strcpy(esc, "\\/"); break;
                default:
                    if (c < 32 || (c >= 128 && c <= 255))
                        std::snprintf(esc, sizeof esc, "\\u00%c%c", kHex[c >> 4], kHex[c & 15]);
                    else if (c > 255)
                        std::snprintf(esc, sizeof esc, "\\u%c%c%c%c", kHex[c >> 12], kHex[(c >> 8) & 15],
                                      kHex[(c >> 4) & 15], kHex[c & 15]);
                }
            } else if (c == 0) {
                // Without escaping, only NUL, quote and backslash are escaped; other characters,
                // control characters included, pass through unchanged.
                std::strcpy(esc, "\\u0000");
            } else if (c == '"') {
                std::strcpy(esc, "\\\"");
            } else if (c == '\\') {
                std::strcpy(esc, "\\\\");
            }
            if (esc[0]) {
                Put(s + run, i - run);
                Put(esc);
                run = i + 1;
            }
        }
        Put(s + run, n - run);
    }

    // Starts a new CRLF line indented by two spaces per level.
    void Indent(int level)
    {
        Put("\r\n");
        for (int i = 0; i < level; ++i)
            Put("  ");
    }

private:
    TJsonWriter &m_writer;
    int m_last = 0;
};

void WriteValue(TJsonObject *value, Out &out, bool indent, bool escape, int &level);

// An absent member pointer is written as null.
void WriteMember(const IJsonObject &value, Out &out, bool indent, bool escape, int &level)
{
    if (value)
        WriteValue(value.get(), out, indent, escape, level);
    else
        out.Put("null");
}

// A member or element that is a method, or leads back into a value being written, is left out.
bool Skipped(const IJsonObject &value)
{
    return value && (value->IsType(stMethod) || value->GetProcessing());
}

void WriteValue(TJsonObject *value, Out &out, bool indent, bool escape, int &level)
{
    // Containers skip values already in progress before getting here, so this only catches one
    // passed in directly, which is written as null.
    if (value->GetProcessing()) {
        out.Put("null");
        return;
    }
    // Stays set for the whole nested write, so any path that leads back to this value is cut.
    value->SetProcessing(true);
    switch (value->GetDataType()) {
    case stNull: out.Put("null"); break;
    case stBoolean: out.Put(value->AsBoolean() ? "true" : "false"); break;
    case stInt: out.Put(QString::number(value->AsInteger())); break;
    case stDouble: out.Put(FloatToJsonText(value->AsDouble())); break;
    case stCurrency: out.Put(CurrencyToJsonText(value->AsCurrency())); break;
    case stString:
        out.Put("\"");
        out.Text(value->AsString(), escape);
        out.Put("\"");
        break;
    case stObject: {
        const TJsonTableString *table = value->AsObject();
        // Empty tables are written compactly. A non-empty one whose members are all skipped still
        // gets the full opening and closing layout.
        if (table->IsEmpty()) {
            out.Put("{}");
            break;
        }
        out.Put("{");
        // With indent, each member goes on its own line one level deeper, and the closing brace
        // returns to the outer level.
        if (indent)
            ++level;
        bool first = true;
        TJsonAvlIterator it(table);
        while (it.MoveNext()) {
            const TJsonAvlEntry *e = it.Current();
            if (Skipped(e->value))
                continue;
            // A comma is written only between members that were actually written, so skipped
            // members leave no stray commas.
            if (!first)
                out.Put(",");
            first = false;
            if (indent)
                out.Indent(level);
            out.Put("\"");
            out.Text(e->name, escape);
            // Indented output puts a space after the colon.
            out.Put(indent ? "\": " : "\":");
            WriteMember(e->value, out, indent, escape, level);
        }
        if (indent) {
            --level;
            out.Indent(level);
        }
        out.Put("}");
        break;
    }
    case stArray: {
        const TJsonArray *array = value->AsArray();
        if (array->Length() == 0) {
            out.Put("[]");
            break;
        }
        out.Put("[");
        // Arrays take a single line break after the bracket. The elements follow on that line with
        // bare commas, and no line break comes before the closing bracket.
        if (indent) {
            ++level;
            out.Indent(level);
        }
        bool first = true;
        for (int i = 0; i < array->Length(); ++i) {
            const IJsonObject el = array->GetO(i);
            if (Skipped(el))
                continue;
            if (!first)
                out.Put(",");
            first = false;
            WriteMember(el, out, indent, escape, level);
        }
        if (indent)
            --level;
        out.Put("]");
        break;
    }
    // A method passed in directly writes nothing at all.
    case stMethod: break;
    }
    value->SetProcessing(false);
}

} // namespace

// level is the starting indentation depth. Returns the last append result, which is negative once
// any append failed.
int TJsonObject::Write(TJsonWriter &writer, bool indent, bool escape, int level)
{
    Out out(writer);
    WriteValue(this, out, indent, escape, level);
    return out.Last();
}

QString TJsonObject::AsJSon(bool indent, bool escape) const
{
    TJsonWriterString writer;
    // The const_cast is needed because writing sets and clears the processing flags; a result of
    // zero or less gives an empty string.
    if (const_cast<TJsonObject *>(this)->Write(writer, indent, escape, 0) <= 0)
        return {};
    return writer.GetString();
}

qint64 TJsonObject::SaveTo(QIODevice &stream, bool indent, bool escape)
{
    std::unique_ptr<TJsonWriterStream> writer;
    // Escaped output is pure ASCII, so one byte per character is enough; unescaped output needs
    // the UTF-16 writer.
    if (escape)
        writer = std::make_unique<TJsonAnsiWriterStream>(stream);
    else
        writer = std::make_unique<TJsonUnicodeWriterStream>(stream);
    // On failure the partial output is discarded: files are truncated and other devices are
    // rewound.
    if (Write(*writer, indent, escape, 0) < 0) {
        writer->Reset();
        return 0;
    }
    // Returns the device's whole size rather than a count of the bytes written.
    return stream.size();
}

qint64 TJsonObject::SaveTo(const QString &fileName, bool indent, bool escape)
{
    QFile file(fileName);
    // Opening with truncation replaces any earlier content; 0 is returned when the file cannot be
    // opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    return SaveTo(file, indent, escape);
}

qint64 TJsonObject::CalcSize(bool indent, bool escape)
{
    TJsonWriterFake writer;
    // The fake writer measures the output without keeping any text; 0 is returned on failure.
    if (Write(writer, indent, escape, 0) < 0)
        return 0;
    return writer.Size();
}

} // namespace ombrexa
