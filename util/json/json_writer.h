#pragma once

#include "platform/core/datetime.h"

#include <QString>

class QIODevice;

namespace ombrexa {

// Receives the characters of a JSON text. Append answers the count written, negative on failure.
class TJsonWriter {
public:
    virtual ~TJsonWriter() = default;
    virtual int Append(const QChar *buf, int count) = 0;
    virtual int Append(const char *latin1) = 0;
    virtual void Reset() = 0;
};

// Collects the text in a growing buffer.
class TJsonWriterString : public TJsonWriter {
public:
    TJsonWriterString();
    int Append(const QChar *buf, int count) override;
    int Append(const char *latin1) override;
    void Reset() override { m_buf.clear(); }
    QString GetString() const { return m_buf; }
    // Drops trailing line feeds, carriage returns and blanks.
    void TrimRight();

private:
    QString m_buf;
};

// Writes into a stream it does not own; Reset truncates the stream.
class TJsonWriterStream : public TJsonWriter {
public:
    explicit TJsonWriterStream(QIODevice &stream) : m_stream(stream) {}
    int Append(const char *latin1) override;
    void Reset() override;

protected:
    QIODevice &m_stream;
};

// One byte per character: the low 8 bits of each UTF-16 code unit, no code page.
class TJsonAnsiWriterStream : public TJsonWriterStream {
public:
    using TJsonWriterStream::TJsonWriterStream;
    using TJsonWriterStream::Append;
    int Append(const QChar *buf, int count) override;
};

// UTF-16 little-endian, without a byte-order mark.
class TJsonUnicodeWriterStream : public TJsonWriterStream {
public:
    using TJsonWriterStream::TJsonWriterStream;
    using TJsonWriterStream::Append;
    int Append(const QChar *buf, int count) override;
};

// Only counts the characters.
class TJsonWriterFake : public TJsonWriter {
public:
    int Append(const QChar *, int count) override { m_size += count; return count; }
    int Append(const char *latin1) override;
    void Reset() override { m_size = 0; }
    qint64 Size() const { return m_size; }

private:
    qint64 m_size = 0;
};

// 15 significant digits, "." as the decimal point, upper-case E without "+" for large and small magnitudes.
QString FloatToJsonText(double value);
// Up to four decimals, trailing zeros and a trailing point dropped.
QString CurrencyToJsonText(Currency value);

} // namespace ombrexa
