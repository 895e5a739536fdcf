/*
 * Converts values both ways between Qt variants and the byte buffers of a prepared Firebird
 * statement. Decodifica walks the output buffer column by column, turning each typed slot into a
 * QVariant and reading blobs through the attachment. Vincula works in two passes. The first pass
 * measures text that may outgrow its VARYING parameter and has the input message rebuilt once if
 * any did. The second pass converts each value, writes it at its offset and sets its null
 * indicator. Both share the connection's status d.st, so a failed engine call leaves its error
 * there for the caller.
 */
#include "platform/db/valores_firebird.h"

#include "platform/db/alargamento_parametros.h"
#include "platform/db/comando_firebird.h"
#include "platform/db/driver_firebird_dados.h"

#include <QDateTime>
#include <QStringEncoder>

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ombrexa::firebird {

using namespace Firebird;

namespace {

// ISC_DATE values count days from this date, so reading adds them to it and writing measures days
// back to it.
const QDate kDataBase(1858, 11, 17);

// Gives an exact power of ten for exponents 0 to 18 and falls back to std::pow outside that range.
// Scaled integers use it for the divisor, so NUMERIC(10,2) with escala -2 asks for 10^2 = 100.
double Potencia10(int expoente)
{
    static const double tabela[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
                                     1e14, 1e15, 1e16, 1e17, 1e18};
    return expoente >= 0 && expoente <= 18 ? tabela[expoente] : std::pow(10.0, expoente);
}

// Reads the whole blob named by the 8-byte id at the given address and appends its bytes to dados.
bool LeBlob(DriverFirebird::Dados &d, ITransaction *t, const unsigned char *id, QByteArray &dados)
{
    Status &st = d.st;
    ISC_QUAD quad = Le<ISC_QUAD>(id);
    IBlob *blob = d.anexo->openBlob(st(), t, &quad, 0, nullptr);
    if (st.Falhou())
        return false;
    char pedaco[32768];
    // Segments arrive in pieces of at most sizeof pedaco bytes, and the loop ends only when the
    // engine reports RESULT_NO_DATA.
    while (true) {
        unsigned lidos = 0;
        const int r = blob->getSegment(st(), sizeof pedaco, pedaco, &lidos);
        // On any failing call the blob is released rather than left open, and false returns with
        // the error still in d.st.
        if (st.Falhou()) {
            blob->release();
            return false;
        }
        if (r == IStatus::RESULT_NO_DATA)
            break;
        dados.append(pedaco, static_cast<qsizetype>(lidos));
    }
    blob->close(st());
    if (st.Falhou()) {
        blob->release();
        return false;
    }
    return true;
}

// Creates a blob in transaction t, writes dados into it and stores the new blob id at destino.
// Empty data gives an empty blob.
bool GravaBlob(DriverFirebird::Dados &d, ITransaction *t, const QByteArray &dados, unsigned char *destino)
{
    Status &st = d.st;
    ISC_QUAD id{};
    IBlob *blob = d.anexo->createBlob(st(), t, &id, 0, nullptr);
    if (st.Falhou())
        return false;
    for (qsizetype feito = 0; feito < dados.size();) {
        // Each segment is capped at 32768 bytes. For example, 70000 bytes go out as 32768, 32768
        // and 4464.
        const unsigned parte = static_cast<unsigned>(std::min<qsizetype>(dados.size() - feito, 32768));
        blob->putSegment(st(), parte, dados.constData() + feito);
        if (st.Falhou()) {
            blob->release();
            return false;
        }
        feito += parte;
    }
    blob->close(st());
    if (st.Falhou()) {
        blob->release();
        return false;
    }
    // The id is written only after a successful close, so a failed write leaves destino as it was.
    Escreve(destino, id);
    return true;
}

// Counts both an invalid variant and a typed null as SQL NULL.
bool Nulo(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Text bound to a number or a date must read as one: taking it as zero or as no date would store a value
// nobody gave. Surrounding blanks are ignored. Text bound to any other type is left as it is (convertido stays
// empty) and counts as converted.
bool Converte(QStringView texto, unsigned tipo, int escala, QVariant &convertido)
{
    texto = texto.trimmed();
    bool ok = false;
    switch (tipo) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A scaled column takes a fraction, which the second pass of Vincula multiplies out. With
        // escala -2, the text "12.50" becomes the double 12.5 and then the stored integer 1250.
        if (escala < 0)
            convertido = texto.toDouble(&ok);
        else
            convertido = texto.toLongLong(&ok);
        return ok;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        convertido = texto.toDouble(&ok);
        return ok;
    case SQL_TYPE_DATE:
        convertido = QDate::fromString(texto, Qt::ISODate);
        return convertido.toDate().isValid();
    case SQL_TYPE_TIME:
        convertido = QTime::fromString(texto, Qt::ISODateWithMs);
        return convertido.toTime().isValid();
    // Tries a full date-time first. Text holding only a date then falls back to midnight of that
    // day.
    case SQL_TIMESTAMP: {
        QDateTime momento = QDateTime::fromString(texto, Qt::ISODateWithMs);
        if (!momento.isValid())
            momento = QDate::fromString(texto, Qt::ISODate).startOfDay();
        convertido = momento;
        return momento.isValid();
    }
    default:
        return true;
    }
}

// Points into the variant's own storage, so the pointer is usable only while v lives. It is null
// for anything that is not a QString.
const QString *Texto(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? static_cast<const QString *>(v.constData()) : nullptr;
}

// What a value other than text sends to a text parameter: bytes as they are to a one-byte set (NONE and OCTETS
// compare them bytewise), the text they spell to any other; anything else as its text.
QByteArray Bytes(const QVariant &v, unsigned charset)
{
    if (v.typeId() == QMetaType::QByteArray && BytesPorCaractere(charset) == 1)
        return v.toByteArray();
    return v.toString().toUtf8();
}

// UTF-8 takes at most three bytes per UTF-16 unit.
bool CabeSemMedir(const QString *texto, unsigned comprimento)
{
    // A null texto never counts as fitting, so every value other than a string is measured. For
    // example, 100 UTF-16 units need at most 300 bytes, which fits a room of 400 without encoding
    // first.
    return texto && static_cast<size_t>(texto->size()) * 3 <= comprimento;
}

} // namespace

// Fills linha with one QVariant per output column of p, in column order.
bool Decodifica(DriverFirebird::Dados &d, const Preparado &p, ITransaction *t, QVector<QVariant> &linha)
{
    const unsigned char *b = p.bufferSaida.data();
    linha.resize(static_cast<qsizetype>(p.colunas.size()));
    for (size_t i = 0; i < p.colunas.size(); ++i) {
        const Coluna &c = p.colunas[i];
        // A nonzero null indicator yields a null QVariant that still carries the column's Qt type.
        if (Le<short>(b + c.deslocamentoNulo) != 0) {
            linha[i] = QVariant(QMetaType(c.meta));
            continue;
        }
        const unsigned char *v = b + c.deslocamento;
        QVariant valor;
        switch (c.tipo) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const bool varia = c.tipo == SQL_VARYING;
            const char *texto = reinterpret_cast<const char *>(v) + (varia ? sizeof(short) : 0);
            // A VARYING value starts with a 16-bit length, read as unsigned. A CHAR value always
            // fills its full declared length, trailing blanks included.
            const qsizetype n = varia ? static_cast<unsigned short>(Le<short>(v)) : c.comprimento;
            if (c.meta == QMetaType::QByteArray)
                valor = QByteArray(texto, n);
            else
                valor = QString::fromUtf8(texto, n);
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const qint64 n = c.tipo == SQL_SHORT ? Le<qint16>(v) : c.tipo == SQL_LONG ? Le<qint32>(v) : Le<qint64>(v);
            // A negative scale makes the stored integer a decimal. For example, 12345 with escala
            // -2 becomes 12345 / 100 = 123.45 as a double.
            if (c.escala < 0)
                valor = double(n) / Potencia10(-c.escala);
            else if (c.tipo == SQL_INT64)
                valor = qlonglong(n);
            else
                valor = int(n);
            break;
        }
        case SQL_FLOAT:
            valor = double(Le<float>(v));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            valor = Le<double>(v);
            break;
        case SQL_TYPE_DATE:
            valor = kDataBase.addDays(Le<ISC_DATE>(v));
            break;
        case SQL_TYPE_TIME:
            // ISC_TIME counts tenths of a millisecond, so dividing by 10 gives milliseconds. For
            // example, 432000000 becomes 43200000 ms, which is 12:00.
            valor = QTime::fromMSecsSinceStartOfDay(static_cast<int>(Le<ISC_TIME>(v) / 10));
            break;
        case SQL_TIMESTAMP: {
            const ISC_TIMESTAMP ts = Le<ISC_TIMESTAMP>(v);
            valor = QDateTime(kDataBase.addDays(ts.timestamp_date),
                              QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10)));
            break;
        }
        case SQL_BOOLEAN:
            valor = *v != 0;
            break;
        case SQL_BLOB: {
            QByteArray dados;
            // A blob that cannot be read stops the row at once; the columns already decoded stay
            // in linha.
            if (!LeBlob(d, t, v, dados))
                return false;
            valor = dados;
            break;
        }
        // Types not handled here come back as an invalid QVariant.
        default:
            break;
        }
        linha[i] = valor;
    }
    return true;
}

// valores must have an entry for every parameter of p, since both passes index it by parameter
// position.
bool Vincula(DriverFirebird::Dados &d, Preparado &p, const QVariantList &valores, ITransaction *t, QSqlError &erro)
{
    // Text goes as UTF-8 of whatever length; the room of a parameter grows once for a longer value. Text that
    // surely fits is encoded straight into the message; only text that may not is measured first.
    std::vector<unsigned> &comprimentos = p.comprimentos;
    std::vector<QByteArray> &textos = p.textos;
    comprimentos.resize(p.parametros.size());
    textos.resize(p.parametros.size());
    bool cresce = false;
    for (size_t i = 0; i < p.parametros.size(); ++i) {
        // Each call starts from the declared length, and the cached encoding in textos is cleared
        // so nothing from an earlier execution is reused.
        comprimentos[i] = p.parametros[i].comprimento;
        textos[i].clear();
        if (p.parametros[i].tipo != SQL_VARYING || Nulo(valores[i]))
            continue;
        const QString *texto = Texto(valores[i]);
        if (CabeSemMedir(texto, comprimentos[i]))
            continue;
        // A string is encoded as UTF-8. Any other value goes through Bytes, and the result is kept
        // so the second pass copies it without encoding again.
        textos[i] = texto ? texto->toUtf8() : Bytes(valores[i], p.parametros[i].charset);
        const unsigned n = static_cast<unsigned>(textos[i].size());
        // A value longer than the largest VARCHAR fails with Firebird's own truncation error
        // codes, before anything is written.
        if (n > kMaiorVarchar) {
            erro = d.st.Erro(
                QSqlError(QStringLiteral("Parâmetros incorretos"),
                          QStringLiteral("arithmetic exception, numeric overflow, or string truncation - "
                                         "string right truncation"),
                          QSqlError::StatementError, QStringLiteral("-802")),
                {isc_arith_except, isc_string_truncation});
            return false;
        }
        // Rooms only grow here, and all new lengths are collected before the single MontaEntrada
        // call rebuilds the message.
        if (n > comprimentos[i]) {
            comprimentos[i] = n;
            cresce = true;
        }
    }
    if (cresce && !d.MontaEntrada(p, comprimentos, erro))
        return false;
    // The buffer is taken only after a possible rebuild, since MontaEntrada may reallocate it.
    unsigned char *b = p.bufferEntrada.data();
    for (size_t i = 0; i < p.parametros.size(); ++i) {
        const Coluna &c = p.parametros[i];
        QVariant convertido;
        const QVariant *fonte = &valores[i];
        bool nulo = Nulo(*fonte);
        const QString *texto = nulo ? nullptr : Texto(*fonte);
        if (texto) {
            // Text bound to a number, a date or a time must parse, and the error shows the
            // offending text. Text for any other type stays as it is.
            if (!Converte(*texto, c.tipo, c.escala, convertido)) {
                erro = d.st.Erro(QSqlError(QStringLiteral("Parâmetros incorretos"),
                                                  QStringLiteral("conversion error from string \"%1\"").arg(*texto),
                                                  QSqlError::StatementError, QStringLiteral("-413")),
                                        {isc_convert_error});
                return false;
            }
            if (convertido.isValid())
                fonte = &convertido;
        }
        const QVariant &valor = *fonte;
        unsigned char *v = b + c.deslocamento;
        if (!nulo) {
            switch (c.tipo) {
            case SQL_VARYING: {
                char *destino = reinterpret_cast<char *>(v + sizeof(short));
                qsizetype n = textos[i].size();
                // Measured above unless it surely fits (the room only ever grows in between).
                if (CabeSemMedir(texto, c.comprimento))
                    n = QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                            .appendToBuffer(destino, *texto) - destino;
                else
                    std::memcpy(destino, textos[i].constData(), static_cast<size_t>(n));
                // The 16-bit length prefix is written after the bytes, so it holds the actual byte
                // count rather than the character count.
                Escreve(v, static_cast<short>(n));
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                // qRound64 keeps an inexact product such as 1.15 × 100 = 114.99999… from
                // truncating to 114; the value written is 115.
                const qint64 n = c.escala < 0 ? qRound64(valor.toDouble() * Potencia10(-c.escala))
                                              : valor.toLongLong();
                if (c.tipo == SQL_SHORT)
                    Escreve(v, static_cast<qint16>(n));
                else if (c.tipo == SQL_LONG)
                    Escreve(v, static_cast<qint32>(n));
                else
                    Escreve(v, n);
                break;
            }
            case SQL_FLOAT:
                Escreve(v, static_cast<float>(valor.toDouble()));
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                Escreve(v, valor.toDouble());
                break;
            case SQL_TYPE_DATE: {
                const QDate data = valor.toDate();
                // A value that does not give a valid date, time or timestamp is bound as NULL
                // instead of failing.
                nulo = !data.isValid();
                if (!nulo)
                    Escreve(v, static_cast<ISC_DATE>(kDataBase.daysTo(data)));
                break;
            }
            case SQL_TYPE_TIME: {
                const QTime hora = valor.toTime();
                nulo = !hora.isValid();
                if (!nulo)
                    Escreve(v, static_cast<ISC_TIME>(hora.msecsSinceStartOfDay()) * 10);
                break;
            }
            case SQL_TIMESTAMP: {
                // A QDate bound to a timestamp becomes midnight of that day.
                const QDateTime momento = valor.typeId() == QMetaType::QDate ? valor.toDate().startOfDay()
                                                                             : valor.toDateTime();
                nulo = !momento.isValid();
                if (!nulo) {
                    ISC_TIMESTAMP ts;
                    ts.timestamp_date = static_cast<ISC_DATE>(kDataBase.daysTo(momento.date()));
                    ts.timestamp_time = static_cast<ISC_TIME>(momento.time().msecsSinceStartOfDay()) * 10;
                    Escreve(v, ts);
                }
                break;
            }
            case SQL_BOOLEAN:
                *v = valor.toBool() ? 1 : 0;
                break;
            case SQL_BLOB: {
                // A blob takes a byte array as it is and any other value as the UTF-8 of its text.
                const QByteArray dados =
                    valor.typeId() == QMetaType::QByteArray ? valor.toByteArray() : valor.toString().toUtf8();
                if (!GravaBlob(d, t, dados, v)) {
                    erro = d.st.Erro(QStringLiteral("Não foi possível gravar o blob"),
                                            QSqlError::StatementError);
                    return false;
                }
                break;
            }
            default:
                // Type codes without a case here stop binding with an error that names the code.
                erro = QSqlError(QStringLiteral("Parâmetros incorretos"),
                                 QStringLiteral("Tipo de parâmetro não suportado: %1").arg(c.tipo),
                                 QSqlError::StatementError);
                return false;
            }
        }
        // Every parameter gets its indicator, -1 for NULL and 0 otherwise, including those that
        // became NULL during conversion.
        Escreve(b + c.deslocamentoNulo, static_cast<short>(nulo ? -1 : 0));
    }
    return true;
}

} // namespace ombrexa::firebird
