/*
 * Sends commission movements to a remote API over HTTP and gathers what it rejects as lines of
 * text. ImportarMovimento turns each dataset row into a JSON item through ValorItem and
 * CpfRegistro, and records in dicCpChave which CPF each item index belongs to. It posts the body
 * through Requisicao and hands the reply to TrataRetorno, which fills lstErros, using
 * AnotaErroDeItem to group per-item errors under their CPF. ExcluirMovimento deletes a process by
 * its identifier. Both clear lstErros first and report success as lstErros being empty.
 */
#include "business/humanus_api.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/dataset.h"
#include "platform/web/http_cliente.h"
#include "util/requisicao_http.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace ombrexa {

namespace {

bool TemCpf(const QString &texto)
{
    // Matches when the text holds any character other than zero or space, so "000 000" or an empty
    // string counts as having no CPF.
    static const QRegularExpression algoMaisQueZeros(QStringLiteral("[^0 ]+"));
    return algoMaisQueZeros.match(texto).hasMatch();
}

IJsonObject Analisa(const QString &texto)
{
    return TJsonObject::ParseString(texto, true, false);
}

} // namespace

IHumanusAPI &THumanusAPI::AddValorDefault(const QString &nome, const QVariant &valor)
{
    IJsonObject json;
    // Dates and times become strings via TextoDoValor; every integer or floating type becomes a
    // currency value; anything else is sent as its string form.
    switch (valor.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: json = TJsonObject::CreateString(TextoDoValor(valor)); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: json = TJsonObject::CreateCurrency(Currency::FromDouble(valor.toDouble())); break;
    default: json = TJsonObject::CreateString(valor.toString()); break;
    }
    // Defaults are appended, never replaced: registering a name twice keeps both entries, and
    // ValorItem returns the first one.
    jsValorDefault.append({nome, json});
    return *this;
}

IJsonObject THumanusAPI::ValorItem(TDataSet &ds, const QString &campo) const
{
    const TField *f = ds.FindField(campo);
    // A missing column and a null value are treated alike: the first default registered under that
    // field name is used, otherwise JSON null.
    if (!f || f->IsNull()) {
        for (const auto &[nome, valor] : jsValorDefault)
            if (nome == campo)
                return valor;
        return TJsonObject::Create(stNull);
    }
    // A present value takes its JSON type from the field type: dates as the field's text, integer
    // types as 64-bit ints, float and BCD as doubles, the rest as text.
    switch (f->DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: return TJsonObject::CreateString(f->AsString());
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: return TJsonObject::CreateInt(f->AsLargeInt());
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: return TJsonObject::CreateDouble(f->AsFloat());
    default: return TJsonObject::CreateString(f->AsString());
    }
}

QString THumanusAPI::CpfRegistro(TDataSet &ds) const
{
    // The row's own CPF column wins when it holds anything but zeros and spaces.
    if (const TField *cpf = ds.FindField(QStringLiteral("CPF")); cpf && TemCpf(cpf->AsString()))
        return cpf->AsString();
    const TField *usuario = ds.FindField(QStringLiteral("USUARIO"));
    // Without a user code there is nothing to look up, and the item is sent with an empty CPF.
    if (!usuario || usuario->AsString().trimmed().isEmpty())
        return QString();
    if (!dmConexao)
        throw Exception(QStringLiteral("Conexão com o banco de dados não iniciada."));
    const QVariantList codigo{usuario->AsString().trimmed()};
    // A user who sells in several branches may have a row in each: the highest CPF among them, so the answer does
    // not depend on the order the database returns the rows in.
    const QString vendedor = dmConexao->ExecutaSQLString(
        QStringLiteral("select max(CPF) from FAT_VENDEDOR where USUARIO = ? and CPF is not null"), codigo);
    if (!vendedor.trimmed().isEmpty())
        return vendedor;
    // Last resort is the user's own record; COALESCE turns a null CPF there into 0.
    return dmConexao->ExecutaSQLString(QStringLiteral("select COALESCE(CPF, 0) from GER_USUARIO where USUARIO = ?"),
                                       codigo);
}

QString THumanusAPI::Requisicao(const QString &rota, const QString &metodo, const QString &corpo)
{
    TAplicacao *apl = Aplicacao();
    if (!apl)
        throw Exception(QStringLiteral("Configurações da aplicação não iniciadas."));
    // Company and branch are appended to the route: rota "Humanus/ImportarMovimento" with company
    // 1 and branch 2 gives "Humanus/ImportarMovimento/1/2".
    const QString caminho = QStringLiteral("%1/%2/%3").arg(rota).arg(apl->Empresa()).arg(apl->Revenda());
    QString retorno;
    int status = 0;
    try {
        retorno = RequisicaoAutenticada(apl->APIVornDMS(), caminho, metodo, corpo, apl->LoginUsuario(),
                                        apl->sPbSenhaUsuario(), apl->Usuario());
        status = UltimoStatusHTTP();
    } catch (const EHttpErro &e) {
        retorno = QString::fromUtf8(e.Corpo());
        status = static_cast<int>(e.Status());
    }
    static const QRegularExpression sucesso(QStringLiteral("^2\\d\\d$"));
    // Any status outside 200–299 raises an Exception carrying the reply body, or "Erro <status>"
    // when the body is blank.
    if (!sucesso.match(QString::number(status)).hasMatch())
        throw Exception(retorno.trimmed().isEmpty() ? QStringLiteral("Erro %1").arg(status) : retorno);
    return retorno;
}

// An error named after an item ("itensMovimento[2].valor") joins the line of that item's CPF, or starts it.
// Messages keep their accents: their JSON form is written without escaping non-ASCII characters.
void THumanusAPI::AnotaErroDeItem(const QString &nome, IJsonObject valor)
{
    static const QRegularExpression prefixo(QStringLiteral("^[^\\.]+"));
    // When the error value is a non-empty array, only its last element is kept.
    if (JsonTypeOf(valor) == stArray && valor->AsArray()->Length() > 0)
        valor = valor->AsArray()->GetO(valor->AsArray()->Length() - 1);
    const QString erro = valor ? valor->AsJSon(false, false) : QStringLiteral("null");
    // The lookup key is the name up to the first dot, so "itensMovimento[2].valor" finds
    // "itensMovimento[2]"; a name with no recorded item becomes its own line.
    const auto rotulo = dicCpChave.constFind(prefixo.match(nome).captured());
    if (rotulo == dicCpChave.cend()) {
        lstErros << erro;
        return;
    }
    bool anexou = false;
    // Every existing line containing the label gets the error appended, not just the first one.
    for (QString &linha : lstErros)
        if (linha.contains(*rotulo)) {
            linha += QStringLiteral(", ") + erro;
            anexou = true;
        }
    if (!anexou)
        lstErros << *rotulo + QStringLiteral(": ") + erro;
}

void THumanusAPI::TrataRetorno(const QString &retorno)
{
    if (retorno.trimmed().isEmpty())
        return;
    QString texto = retorno;
    // A reply that is itself a JSON string is unwrapped once, then parsed again as the real
    // content.
    if (const IJsonObject comoTexto = Analisa(texto); JsonTypeOf(comoTexto) == stString)
        texto = comoTexto->AsString();
    bool tratado = false;
    const IJsonObject json = Analisa(texto);
    TJsonTableString *membros = JsonTypeOf(json) == stObject ? json->AsObject() : nullptr;
    // A reply that is not a JSON object is kept whole as a single error line.
    if (!membros) {
        lstErros << texto;
    } else if (IJsonObject naoImportados; membros->Find(QStringLiteral("naoImportados"), naoImportados)
                                          && JsonTypeOf(naoImportados) == stArray) {
        TJsonArray *itens = naoImportados->AsArray();
        for (int i = 0; i < itens->Length(); ++i) {
            const IJsonObject item = itens->GetO(i);
            // Non-object elements are skipped; the rest give "CPF <cpf>: <menssagem>", with the
            // cpf written in its JSON form.
            if (JsonTypeOf(item) != stObject)
                continue;
            const IJsonObject cpf = item->AsObject()->GetO(QStringLiteral("cpf"));
            lstErros << QStringLiteral("CPF %1: %2")
                            .arg(cpf ? cpf->AsJSon(false, false) : QStringLiteral("null"),
                                 item->AsObject()->GetS(QStringLiteral("menssagem")));
        }
        // Marks the reply as handled so that an empty naoImportados list adds no line and does not
        // fall through to the raw-text error below.
        tratado = true;
    } else if (IJsonObject erros; membros->Find(QStringLiteral("errors"), erros) && JsonTypeOf(erros) == stObject) {
        for (TJsonAvlIterator it(erros->AsObject()); it.MoveNext();)
            AnotaErroDeItem(it.Current()->name, it.Current()->value);
    } else if (IJsonObject erro; membros->Find(QStringLiteral("error"), erro)) {
        // The error member is used as text when it has any; otherwise its JSON form becomes the
        // message.
        const QString valor = erro ? erro->AsString() : QString();
        const QString mensagem = valor.trimmed().isEmpty() ? (erro ? erro->AsJSon(false, false) : QStringLiteral("null")) : valor;
        if (!mensagem.trimmed().isEmpty())
            lstErros << mensagem;
    }
    // Any other non-empty reply that produced no line, including an errors or error branch that
    // added nothing, is reported whole as a failure.
    if (lstErros.isEmpty() && !tratado && !texto.isEmpty())
        lstErros << texto;
}

bool THumanusAPI::ImportarMovimento(const QString &identificacaoProcesso, TDataSet *registroMov)
{
    // All three members are reset so nothing from a previous call survives. nmArq is set before
    // the emptiness check, so an empty dataset still names the file but returns false with no
    // error line.
    nmArq.clear();
    lstErros.clear();
    dicCpChave.clear();
    try {
        if (!registroMov)
            throw Exception(QStringLiteral("Registros não informados."));
        nmArq = identificacaoProcesso + QStringLiteral(".txt");
        if (registroMov->IsEmpty())
            return false;
        const IJsonObject corpo = TJsonObject::Create(stObject);
        corpo->PutS(QStringLiteral("identificacaoProcesso"), identificacaoProcesso);
        const IJsonObject itens = TJsonObject::Create(stArray);
        // Each pair maps a JSON member name to the dataset column it is read from.
        static const QList<QPair<const char *, const char *>> membros{
            {"codigoFolha", "COD_PGTO"},     {"competencia", "COMPETENCIA"},
            {"rubrica", "VERBA"},            {"dataLancamento", "DT_LANCAMENTO"},
            {"lotacao", "COD_LOTACAO"},      {"centroCusto", "COD_CENTRO_CUSTO"},
            {"referencia", "CP_REFERENCIA"}, {"valor", "VALOR_COMISSAO"}};
        int indice = 0;
        // indice advances with every row so that it equals the item's position in the array, the
        // index that error names refer to.
        for (registroMov->First(); !registroMov->Eof(); registroMov->Next(), ++indice) {
            const IJsonObject item = TJsonObject::Create(stObject);
            for (const auto &[membro, campo] : membros)
                item->AsObject()->PutO(QString::fromLatin1(membro), ValorItem(*registroMov, QString::fromLatin1(campo)));
            const QString cpf = CpfRegistro(*registroMov);
            item->PutS(QStringLiteral("cpf"), cpf);
            itens->AsArray()->Add(item);
            dicCpChave.insert(QStringLiteral("itensMovimento[%1]").arg(indice), QStringLiteral("CPF: ") + cpf);
        }
        corpo->PutO(QStringLiteral("itensMovimento"), itens);
        corpo->PutB(QStringLiteral("continuaProcesso"), true);
        TrataRetorno(Requisicao(QStringLiteral("Humanus/ImportarMovimento"), QStringLiteral("POST"), corpo->AsJSon()));
    } catch (const std::exception &e) {
        // Every failure becomes an error line, including the missing-dataset check and a non-2xx
        // status from Requisicao. The library's own Exception gives its Message, and other
        // exceptions their what() text.
        const auto *nossa = dynamic_cast<const Exception *>(&e);
        lstErros << (nossa ? nossa->Message() : QString::fromLocal8Bit(e.what()));
    }
    return lstErros.isEmpty();
}

bool THumanusAPI::ExcluirMovimento(const QString &identificacaoProcesso)
{
    lstErros.clear();
    try {
        const IJsonObject corpo = TJsonObject::Create(stObject);
        corpo->PutS(QStringLiteral("identificacaoProcesso"), identificacaoProcesso);
        // The reply of a delete is not read: only its status counts.
        Requisicao(QStringLiteral("Humanus/ExcluirMovimento"), QStringLiteral("DELETE"), corpo->AsJSon());
        // Empty text makes TrataRetorno return at once, so success here rests only on Requisicao
        // not throwing.
        TrataRetorno(QString());
    } catch (const std::exception &e) {
        const auto *nossa = dynamic_cast<const Exception *>(&e);
        lstErros << (nossa ? nossa->Message() : QString::fromLocal8Bit(e.what()));
    }
    if (!lstErros.isEmpty())
        lstErros.prepend(QStringLiteral("Ocorreram erros na execução:\r"));
    return lstErros.isEmpty();
}

std::shared_ptr<IHumanusAPI> CriaHumanusAPI()
{
    return std::make_shared<THumanusAPI>();
}

std::shared_ptr<ILayoutTXT> CriaLayoutTXTHumanus()
{
    // Columns are separated by semicolons, and each AddColuna names a header, the source field and
    // a width.
    auto layout = CriaLayoutTXT(QStringLiteral(";"));
    layout->AddColuna(QStringLiteral("Número de Matrícula"), QStringLiteral("USUARIO"), 10, QStringLiteral("0"))
        .AddColuna(QStringLiteral("Código da Empresa"), QStringLiteral("EMPRESA"), 3, QStringLiteral("0"))
        .AddColuna(QStringLiteral("Número da Filial"), QStringLiteral("REVENDA"), 4, QStringLiteral("0"))
        .AddColuna(QStringLiteral("Tipo de Pessoa"), QStringLiteral("TP_PESSOA"), 2, QStringLiteral("M"))
        .AddColuna(QStringLiteral("Código da Folha de Pagto."), QStringLiteral("COD_PGTO"), 4, QStringLiteral("0"))
        .AddColuna(QStringLiteral("Competência"), QStringLiteral("COMPETENCIA"), 6, QStringLiteral("0"))
        .AddColuna(QStringLiteral("Código da Rubrica"), QStringLiteral("VERBA"), 4, QStringLiteral("0"))
        .AddColuna(QStringLiteral("Data do Lançamento"), QStringLiteral("DT_LANCAMENTO"), 10, QString())
        .AddColuna(QStringLiteral("Código da Lotação"), QStringLiteral("COD_LOTACAO"), 17, QStringLiteral("X"))
        .AddColuna(QStringLiteral("Código do Centro de Custo"), QStringLiteral("COD_CENTRO_CUSTO"), 17, QString())
        .AddColuna(QStringLiteral("Campo de Referência"), QStringLiteral("CP_REFERENCIA"), 18, QString())
        .AddColuna(QStringLiteral("Campo de Valor"), QStringLiteral("VALOR_COMISSAO"), 18, QString());
    return layout;
}

} // namespace ombrexa
