/*
 * Writes dataset records as separated text lines. Each TColuna turns one field of the current
 * record into text: a float or BCD value is formatted, a missing or empty value falls back to the
 * column's default, the result may be left-padded, and it is cut to the column's width. TLayoutTxt
 * keeps its columns in the order they were added. TextoLayoutTxt joins one record's values with
 * the separator. Both GeraArquivo overloads walk the records and write CP1252 bytes; the file
 * overload first creates the folder and truncates the file, then hands the open file to the device
 * overload.
 */
#include "business/layout_txt.h"

#include "platform/core/exception.h"
#include "platform/core/padrao_numerico.h"
#include "platform/db/campo.h"
#include "platform/db/dataset.h"
#include "util/cp1252.h"
#include "util/datas.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace ombrexa {

namespace {

bool CampoFlutuante(const TField &campo)
{
    // Only these two types get decimal formatting; every other field is written as its own text.
    return campo.DataType() == TFieldType::ftFloat || campo.DataType() == TFieldType::ftBCD;
}

// Two decimals with the system's comma, whatever the machine's locale.
QString DuasCasas(double valor)
{
    return AplicaPadraoNumerico(valor, QStringLiteral("0.00")).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString SemVirgulas(QString texto)
{
    // Strips the decimal comma so a padded number keeps its two decimals as plain digits: "12,50"
    // becomes "1250".
    return texto.remove(QLatin1Char(','));
}

} // namespace

QString TextoDoValor(const QVariant &valor)
{
    // Invalid and null values both give empty text, which ValorColuna treats as "use the default".
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (valor.typeId()) {
    case QMetaType::Double:
    // 'g' with 15 significant digits drops trailing zeros: 2.5 gives "2,5" and 3.0 gives "3".
    case QMetaType::Float: return QString::number(valor.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case QMetaType::QDate: return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        // A datetime at exactly midnight is written as a date only.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    // Integers, strings and every other type use QVariant's own conversion.
    default: return valor.toString();
    }
}

namespace {

bool DefaultFlutuante(const QVariant &valor)
{
    return valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float;
}

// A pad of several characters may overshoot the width: then only the last Tamanho characters stay.
QString PreencheEsquerda(QString texto, const QString &pad, int tamanho)
{
    // An empty pad would never grow the text, so it returns the text unchanged. Text already at or
    // over the width is also returned whole and is cut later by ValorColuna.
    if (pad.isEmpty() || texto.size() >= tamanho)
        return texto;
    while (texto.size() < tamanho)
        texto.prepend(pad);
    // Worked case: text "7", pad "00", width 4 gives "007", then "00007", and right(4) leaves
    // "0007".
    return texto.right(tamanho);
}

double ValorNumerico(const QString &texto)
{
    // Accepts a comma or a dot as the decimal mark; text that is not a number converts to 0.
    return texto.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

QString ValorColuna(const TColuna &coluna, const TDataSet &dataset)
{
    // A field the dataset does not have gives empty text, so the column's default is used.
    const TField *campo = dataset.FindField(coluna.FieldName);
    const QString texto = campo ? campo->AsString() : QString();
    QString valor;
    // Without a pad the field's value is written as it is. With a pad only a positive number is
    // written; anything else falls back to the default.
    if (coluna.strPad.isEmpty()) {
        if (!texto.isEmpty()) {
            // Only a positive fraction (the value less its whole part, cut toward zero) takes two decimals: -1.5
            // has a negative one and is written as the field's own text, with the system's comma.
            const double numero = campo->AsFloat();
            if (!CampoFlutuante(*campo))
                valor = texto;
            else if (numero - std::trunc(numero) > 0)
                valor = DuasCasas(numero);
            else
                valor = TextoDoValor(numero);
        }
        // Reached with empty text only when the field is missing or empty.
        if (valor.isEmpty())
            valor = TextoDoValor(coluna.ValorDefault);
    } else {
        // Zero, negative values and text that IsNumber rejects all skip to the padded default.
        if (!texto.isEmpty() && IsNumber(texto) && ValorNumerico(texto) > 0)
            valor = PreencheEsquerda(CampoFlutuante(*campo) ? SemVirgulas(DuasCasas(campo->AsFloat())) : texto,
                                     coluna.strPad, coluna.Tamanho);
        if (valor.isEmpty()) {
            // A float default is also written with two decimals and no comma: 0.0 gives "0,00",
            // then "000", which is then padded.
            const QString padrao = DefaultFlutuante(coluna.ValorDefault)
                                       ? SemVirgulas(DuasCasas(coluna.ValorDefault.toDouble()))
                                       : TextoDoValor(coluna.ValorDefault);
            valor = PreencheEsquerda(padrao, coluna.strPad, coluna.Tamanho);
        }
    }
    // Every value is cut to the column width; a negative width counts as 0 and gives empty text.
    return valor.left(std::max(coluna.Tamanho, 0));
}

} // namespace

TColuna::TColuna(const QString &pNomeColuna, const QString &pFieldName, int pTamanho, const QVariant &pValorDefault,
                 const QString &pStrPad)
    : NomeColuna(pNomeColuna), FieldName(pFieldName), Tamanho(pTamanho), strPad(pStrPad),
      ValorDefault(pValorDefault)
{
}

QString TColuna::AsJSON() const
{
    return AsJSONObject()->AsJSon();
}

IJsonObject TColuna::AsJSONObject() const
{
    return TJsonObjectHelper::ToJson(*this);
}

void TColuna::AssignFromJSON(const QString &json)
{
    TJsonObjectHelper::FromJson(*this, json);
}

TLayoutTxt::TLayoutTxt(const QString &pSeparador) : Separador(pSeparador) {}

ILayoutTXT &TLayoutTxt::AddColuna(const QString &Coluna, const QString &FieldName, int Tamanho,
                                  const QString &strPad, const QVariant &ValorDefault)
{
    colunas.push_back(std::make_unique<TColuna>(Coluna, FieldName, Tamanho, ValorDefault, strPad));
    return *this;
}

ILayoutTXT &TLayoutTxt::AddColuna(const QString &Coluna, const QString &FieldName, int Tamanho,
                                  const QString &strPad)
{
    return AddColuna(Coluna, FieldName, Tamanho, strPad, QVariant());
}

TColuna *TLayoutTxt::ColunaPorID(int Index) const
{
    // An index outside 0..Count()-1 gives nullptr instead of touching the vector.
    return Index >= 0 && Index < Count() ? colunas[static_cast<size_t>(Index)].get() : nullptr;
}

TColuna *TLayoutTxt::ColunaPorFieldName(const QString &FieldName) const
{
    return PrimeiraColuna(&TColuna::FieldName, FieldName);
}

TColuna *TLayoutTxt::ColunaPorNomeColuna(const QString &NomeColuna) const
{
    return PrimeiraColuna(&TColuna::NomeColuna, NomeColuna);
}

// The member pointer picks which name to compare. Both sides are upper-cased, and when names
// repeat, the first column added wins.
TColuna *TLayoutTxt::PrimeiraColuna(QString TColuna::*membro, const QString &nome) const
{
    const QString alvo = nome.toUpper();
    for (const auto &c : colunas)
        if ((*c.*membro).toUpper() == alvo)
            return c.get();
    return nullptr;
}

QString TLayoutTxt::TextoLayout() const
{
    // One line per column, "name - width posição(ões)". A width under 2 takes the singular word.
    QString texto = QStringLiteral("LAYOUT\r\n");
    for (const auto &c : colunas)
        texto += QStringLiteral("%1 - %2 %3\r\n")
                     .arg(c->NomeColuna)
                     .arg(c->Tamanho)
                     .arg(c->Tamanho < 2 ? QStringLiteral("posição") : QStringLiteral("posições"));
    return texto;
}

QString TLayoutTxt::TextoLayoutTxt(const TDataSet &dataset) const
{
    QStringList valores;
    for (const auto &c : colunas)
        valores << ValorColuna(*c, dataset);
    // With no columns the line is empty but is still written, followed by CR LF.
    return valores.join(Separador);
}

bool TLayoutTxt::GeraArquivo(TDataSet *dataset, QIODevice &arquivo)
{
    if (!dataset || dataset->IsEmpty())
        return false;
    // Moves the caller's dataset cursor, starting from the first record.
    for (dataset->First(); !dataset->Eof(); dataset->Next()) {
        const QByteArray linha = CodificaCp1252(TextoLayoutTxt(*dataset) + QStringLiteral("\r\n"));
        // A short write throws EInOutError with the device's error text. Lines written before it
        // stay in the file.
        if (arquivo.write(linha) != linha.size())
            throw EInOutError(QStringLiteral("Erro ao gravar o arquivo: %1").arg(arquivo.errorString()));
    }
    return true;
}

bool TLayoutTxt::GeraArquivo(TDataSet *dataset, const QString &Arquivo)
{
    // Native separators are normalised first so the suffix and folder are read the same on every
    // platform.
    const QFileInfo info(QDir::fromNativeSeparators(Arquivo));
    if (info.suffix().isEmpty())
        throw Exception(QStringLiteral("Arquivo inválido!"));
    const QString pasta = info.path().isEmpty() ? QDir::currentPath() : info.absolutePath();
    // mkpath creates every missing folder level; it fails only when the folder cannot be created.
    if (!QDir().mkpath(pasta))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    QFile arquivo(info.absoluteFilePath());
    // Truncate discards any earlier contents of an existing file.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    return GeraArquivo(dataset, arquivo);
}

std::shared_ptr<ILayoutTXT> CriaLayoutTXT(const QString &Separador)
{
    return std::make_shared<TLayoutTxt>(Separador);
}

} // namespace ombrexa
