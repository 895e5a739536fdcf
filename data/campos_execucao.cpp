/*
 * Adds fields to datasets at run time through one shared helper that sets type, size, kind,
 * display label and component name. The float and look-up variants add their own settings after
 * that common set-up. The file also offers small text helpers: finding an item in a comma list,
 * capitalising words, and naming the platform's class for a field's type.
 */
#include "data/campos_execucao.h"

#include "platform/db/dataset.h"

namespace ombrexa {

namespace {

TField *Inclui(TDataSet &ds, const QString &nome, const QString &rotulo, TFieldType tipo, int tamanho,
               TFieldKind kind)
{
    // Size matters only for strings; the other kinds pass 0.
    TField *f = ds.AddCampo({nome, tipo, tamanho}, kind);
    f->SetDisplayLabel(rotulo);
    // The component name is the dataset's name plus the field name; for example, dataset
    // "cdsPedido" and field "TOTAL" give "cdsPedidoTOTAL".
    f->SetName(ds.objectName() + nome);
    return f;
}

} // namespace

TField *IncluiCampoInteiroCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo)
{
    return Inclui(MDataSet, Nome, Rotulo, TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
}

TField *IncluiCampoLargeIntCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo)
{
    return Inclui(MDataSet, Nome, Rotulo, TFieldType::ftLargeint, 0, TFieldKind::fkCalculated);
}

TField *IncluiCampoFloatCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Mascara,
                                  const QString &Rotulo, int Precisao)
{
    TField *f = Inclui(MDataSet, Nome, Rotulo, TFieldType::ftFloat, 0, TFieldKind::fkCalculated);
    // Precision and display mask only govern how the value is displayed.
    f->SetPrecision(Precisao);
    f->SetDisplayFormat(Mascara);
    return f;
}

TField *IncluiCampoStringCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo, int Tamanho)
{
    return Inclui(MDataSet, Nome, Rotulo, TFieldType::ftString, Tamanho, TFieldKind::fkCalculated);
}

TField *IncluiCampoDataCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo)
{
    return Inclui(MDataSet, Nome, Rotulo, TFieldType::ftDate, 0, TFieldKind::fkCalculated);
}

TField *IncluiCampoStringLookUp(TDataSet &MDataSet, TDataSet &LkMDataSet, const QString &Nome,
                                const QString &Rotulo, const QString &CampoChave, const QString &LkCampoChave,
                                const QString &LkCampoResultado, int Tamanho)
{
    TField *f = Inclui(MDataSet, Nome, Rotulo, TFieldType::ftString, Tamanho, TFieldKind::fkLookup);
    // The look-up dataset is held by pointer, so it must outlive the field's use of it.
    f->SetLookupDataSet(&LkMDataSet);
    f->SetKeyFields(CampoChave);
    f->SetLookupKeyFields(LkCampoChave);
    f->SetLookupResultField(LkCampoResultado);
    return f;
}

TField *IncluiCampoDataSet(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo)
{
    return Inclui(MDataSet, Nome, Rotulo, TFieldType::ftDataSet, 0, TFieldKind::fkData);
}

// Traced on "'A','B'" looking for "B": quotes are dropped and "A" closes at the comma. The quote
// after the comma is skipped, "B" builds up, and the closing quote at the end is not appended, so
// "B" matches. An empty list returns false.
bool EncontrouCampo(const QString &lista, const QString &Campo)
{
    QString item;
    const int n = lista.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = lista[i];
        const bool ultimo = i == n - 1;
        // The last character closes the final item; it is appended first unless it is the closing
        // quote.
        if (c == QLatin1Char(',') || ultimo) {
            if (ultimo && c != QLatin1Char('\''))
                item += c;
            if (item == Campo)
                return true;
            item.clear();
            ++i; // the blank or quote that follows a comma
        } else if (c != QLatin1Char('\'')) {
            item += c;
        }
    }
    return false;
}

QString EncontrouCampoSN(const QString &lista, const QString &Campo)
{
    return EncontrouCampo(lista, Campo) ? QStringLiteral("S") : QStringLiteral("N");
}

QString IniciaisMaiusculas(const QString &texto)
{
    if (texto.isEmpty())
        return QString();
    QString r;
    r.reserve(texto.size());
    r += texto.left(1).toUpper();
    for (int i = 1; i < texto.size(); ++i) {
        const QString c = texto.mid(i, 1);
        // Each character is judged by the original character before it, so only a blank starts a
        // new word; for example, "ana-MARIA souza" gives "Ana-maria Souza".
        r += texto[i - 1] == QLatin1Char(' ') ? c.toUpper() : c.toLower();
    }
    return r;
}

QString NomeClasseCampo(const TField &campo)
{
    // ftUnknown, and any type without a case here, gives "TField".
    switch (campo.DataType()) {
    case TFieldType::ftInteger: return QStringLiteral("TIntegerField");
    case TFieldType::ftLargeint: return QStringLiteral("TLargeintField");
    case TFieldType::ftFloat: return QStringLiteral("TFloatField");
    case TFieldType::ftBCD: return QStringLiteral("TFMTBCDField");
    case TFieldType::ftString: return QStringLiteral("TStringField");
    case TFieldType::ftDate: return QStringLiteral("TDateField");
    case TFieldType::ftTime: return QStringLiteral("TTimeField");
    case TFieldType::ftDateTime: return QStringLiteral("TSQLTimeStampField");
    case TFieldType::ftMemo: return QStringLiteral("TMemoField");
    case TFieldType::ftBlob: return QStringLiteral("TBlobField");
    case TFieldType::ftBoolean: return QStringLiteral("TBooleanField");
    case TFieldType::ftDataSet: return QStringLiteral("TDataSetField");
    case TFieldType::ftUnknown: break;
    }
    return QStringLiteral("TField");
}

} // namespace ombrexa
