/*
 * Builds client datasets from JSON arrays of row objects and unpacks the storage package around
 * them. JsonParaDataSet parses once to check the array, sets up fields from given definitions or
 * from the first row, and creates the dataset when it is inactive. It then hands the same text to
 * the client dataset mapping, which replaces the rows. JsonParaClientDataSet checks the package
 * members, then fills a fresh dataset with the "dataset" array written back to text.
 */
#include "util/json/dataset/json_para_dataset.h"

#include "platform/core/exception.h"
#include "util/json/dataset/json_dataset.h"

#include <limits>

namespace ombrexa {

namespace {

IJsonObject ListaDeRegistros(const QString &json)
{
    const IJsonObject linhas = TJsonObject::ParseString(json, true, false);
    if (JsonTypeOf(linhas) != stArray)
        throw EConvertError(QStringLiteral("O texto não é uma lista JSON de registros: %1").arg(json.left(100)));
    return linhas;
}

TFieldType TipoDoValor(const IJsonObject &valor)
{
    switch (JsonTypeOf(valor)) {
    case stInt: {
        // An integer that fits in 32 bits gives an integer field; a larger one, such as
        // 5000000000, gives a large integer. Doubles and currency give floats, Booleans stay
        // Boolean, and every other type, null included, gives text.
        const qint64 v = valor->AsInteger();
        const bool cabe = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
        return cabe ? TFieldType::ftInteger : TFieldType::ftLargeint;
    }
    case stDouble:
    case stCurrency: return TFieldType::ftFloat;
    case stBoolean: return TFieldType::ftBoolean;
    default: return TFieldType::ftString;
    }
}

// Fields in the member order of the first row; a text field is as long as the longest value of any row.
QVector<TFieldDef> CamposDaPrimeiraLinha(const IJsonObject &linhas)
{
    QVector<TFieldDef> campos;
    const TJsonArray *lista = linhas->AsArray();
    // If there are no rows, or the first element is not an object, there are no fields, and
    // JsonParaDataSet then returns without filling.
    if (lista->Length() == 0 || JsonTypeOf(lista->GetO(0)) != stObject)
        return campos;
    TJsonObjectIter it;
    if (it.First(lista->GetO(0))) {
        do {
            TFieldDef def{it.key, TipoDoValor(it.val), 0};
            if (def.tipo == TFieldType::ftString) {
                // Text length starts at 1 so an all-empty column still gets a usable size. The
                // longest GetS text across every object row then sets the size.
                def.tamanho = 1;
                for (int i = 0; i < lista->Length(); ++i)
                    if (JsonTypeOf(lista->GetO(i)) == stObject)
                        def.tamanho = std::max<int>(def.tamanho, int(lista->GetO(i)->AsObject()->GetS(it.key).size()));
            }
            campos.append(def);
        } while (it.Next());
    }
    return campos;
}

} // namespace

void JsonParaDataSet(TClientDataSet &dataSet, const QString &json, const QVector<TFieldDef> *definicoes)
{
    if (json.isEmpty())
        return;
    // This parse only checks the shape; the mapping parses the text again.
    const IJsonObject linhas = ListaDeRegistros(json);
    // Given definitions always rebuild the dataset, closing it first. Without them, fields already
    // present are kept, and members must match them by name.
    if (definicoes || dataSet.FieldCount() == 0) {
        dataSet.Close();
        dataSet.DefineCampos(definicoes ? *definicoes : CamposDaPrimeiraLinha(linhas));
    }
    if (dataSet.FieldCount() == 0)
        return;
    // CreateDataSet runs only on an inactive dataset; an open one keeps its rows until FromJson
    // empties them.
    if (!dataSet.Active())
        dataSet.CreateDataSet();
    TJsonRttiContext ctx;
    TJsonClassMapping<TClientDataSet>::FromJson(ctx, TJsonObject::CreateString(json), dataSet);
    // The cursor is left on the first row.
    dataSet.First();
}

void JsonParaClientDataSet(const QString &json, std::unique_ptr<TClientDataSet> &dataSet, QString &tabela,
                           QString &where, QString &acao)
{
    // Read as it came: turning the text into ASCII first would change every accented value of the rows.
    const IJsonObject pacote = TJsonObject::ParseString(json, true, false);
    if (JsonTypeOf(pacote) != stObject)
        throw EConvertError(QStringLiteral("O pacote de gravação não é um objeto JSON."));
    const TJsonTableString *membros = pacote->AsObject();
    if (!membros->Exists(QStringLiteral("tabela")) || !membros->Exists(QStringLiteral("dataset")))
        throw EConvertError(QStringLiteral("O pacote de gravação precisa dos membros \"tabela\" e \"dataset\"."));
    const IJsonObject linhas = membros->GetO(QStringLiteral("dataset"));
    if (JsonTypeOf(linhas) != stArray)
        throw EConvertError(QStringLiteral("O membro \"dataset\" do pacote de gravação não é uma lista."));
    tabela = membros->GetS(QStringLiteral("tabela"));
    where = membros->GetS(QStringLiteral("where"));
    acao = membros->GetS(QStringLiteral("acao"));
    auto novo = std::make_unique<TClientDataSet>();
    // The rows are written back as compact text and read again through JsonParaDataSet, so the
    // fields come from the first row.
    JsonParaDataSet(*novo, linhas->AsJSon(false, true));
    // The caller's pointer is replaced only after the fill succeeds; if an exception is raised, it
    // keeps its old dataset.
    dataSet = std::move(novo);
}

} // namespace ombrexa
