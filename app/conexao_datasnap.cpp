/*
 * Carries commands and provider calls to a multitier server over HTTP with JSON bodies, and
 * converts values between QVariant and JSON. A TDBXCommand collects positional parameters;
 * ExecuteUpdate posts them as one JSON array to the URL its connection builds, and the answer
 * array becomes the values Parametro reads back. TDSProviderConnection passes parameter lists,
 * record requests and change deltas through its proxy's AS_ calls, and rebuilds a fetched packet
 * into a client dataset with its columns in the order the packet writes them. Binary values travel
 * as Base64 strings.
 */
#include "app/conexao_datasnap.h"

#include "app/prx_kestor.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/web/http_cliente.h"
#include "util/json/base64.h"
#include "util/json/dataset/json_para_dataset.h"

#include <QDate>
#include <algorithm>
#include <QDateTime>

namespace ombrexa {

namespace {

QString TextoDoErro(const TRespostaHttp &resposta)
{
    // Uses the server's "error" member when the body parses as an object that has one; any other
    // body yields a message carrying the HTTP status.
    const IJsonObject corpo = TJsonObject::ParseString(QString::fromUtf8(resposta.Corpo), false);
    if (JsonTypeOf(corpo) == stObject && corpo->AsObject()->Exists(QStringLiteral("error")))
        return corpo->AsObject()->GetS(QStringLiteral("error"));
    return QStringLiteral("O servidor multicamadas respondeu com o código %1.").arg(resposta.Status);
}

} // namespace

TDBXCommand::TDBXCommand(TDBXConnection &conexao, QString texto) : m_conexao(conexao), m_texto(std::move(texto)) {}

void TDBXCommand::SetParametro(int posicao, const IJsonObject &valor)
{
    // Grows the list so positions can be set in any order; positions skipped stay
    // default-constructed and are sent that way.
    if (m_enviados.size() <= posicao)
        m_enviados.resize(posicao + 1);
    m_enviados[posicao] = valor;
}

IJsonObject TDBXCommand::Parametro(int posicao) const
{
    // Only meaningful after ExecuteUpdate; a position past the end of the answer array throws,
    // naming the command text.
    if (posicao >= m_resposta.size())
        throw Exception(QStringLiteral("Resposta incompleta do servidor multicamadas em %1: falta a posição %2.")
                            .arg(m_texto)
                            .arg(posicao));
    return m_resposta[posicao];
}

void TDBXCommand::ExecuteUpdate(int quantosEnviados)
{
    // Sends exactly the first quantosEnviados parameters and pads when fewer were set: with
    // positions 0 and 2 set and quantosEnviados 4, four items go out, with 1 and 3 empty.
    if (m_enviados.size() < quantosEnviados)
        m_enviados.resize(quantosEnviados);
    IJsonObject corpo = TJsonObject::Create(stArray);
    for (int i = 0; i < quantosEnviados; ++i)
        corpo->AsArray()->Add(m_enviados[i]);
    // Cleared before the request, so a call that throws leaves no answer from the previous one for
    // Parametro to read.
    m_resposta.clear();
    const QString url = m_conexao.Url(m_texto);
    TTemposHttp tempos;
    // Only the total time limit comes from the connection; the other timings keep their
    // TTemposHttp defaults.
    tempos.TotalMs = m_conexao.TempoLimiteMs;
    const TRespostaHttp resposta = RequisicaoHttp(QStringLiteral("POST"), url, corpo->AsJSon().toUtf8(),
                                                  {QStringLiteral("Content-Type: application/json")}, tempos);
    // Any status other than 200 throws with TextoDoErro's text. A 200 response whose body is not a
    // JSON array throws as well.
    if (resposta.Status != 200)
        throw Exception(TextoDoErro(resposta));
    const IJsonObject lida = TJsonObject::ParseString(QString::fromUtf8(resposta.Corpo), true);
    if (JsonTypeOf(lida) != stArray)
        throw Exception(QStringLiteral("Resposta inválida do servidor multicamadas em %1.").arg(m_texto));
    for (int i = 0; i < lida->AsArray()->Length(); ++i)
        m_resposta << lida->AsArray()->GetO(i);
}

std::unique_ptr<TDBXCommand> TDBXConnection::CreateCommand(const QString &texto)
{
    // Counts every command this connection has made.
    ++m_criados;
    return std::make_unique<TDBXCommand>(*this, texto);
}

QString TDBXConnection::Url(const QString &texto) const
{
    QString contexto = DatasnapContext;
    if (!contexto.isEmpty() && !contexto.endsWith(QLatin1Char('/')))
        contexto += QLatin1Char('/');
    return QStringLiteral("http://%1:%2/%3%4").arg(HostName).arg(Port).arg(contexto, texto);
}

// Remote server --------------------------------------------------------------------------------------------------

namespace {

// Parameter values in order as a JSON array (empty when there are none).
QByteArray ValoresParametros(const TParams &parametros)
{
    // No parameters send an empty value, not "[]".
    if (parametros.Count() == 0)
        return QByteArray();
    IJsonObject lista = TJsonObject::Create(stArray);
    for (const TParam &p : parametros)
        lista->AsArray()->Add(VarianteParaJson(p.valor));
    return lista->AsJSon().toUtf8();
}

} // namespace

void TDSProviderConnection::Executa(const QString &provedor, const QString &comando, const TParams &parametros)
{
    QByteArray valores = ValoresParametros(parametros);
    QByteArray dono;
    // dono goes out empty, and whatever the call leaves in it is not used.
    m_proxy.AS_Execute(provedor, comando, valores, dono);
}

void TDSProviderConnection::BuscaRegistros(TClientDataSet &cds, const QString &provedor, const QString &comando,
                                           const TParams *parametros)
{
    int recebidos = 0;
    QByteArray valores = parametros ? ValoresParametros(*parametros) : QByteArray();
    QByteArray dono;
    const QString pacote = m_proxy.AS_GetRecords(provedor, -1, recebidos, 0, comando, valores, dono).toString();
    // cds is closed before the first read, so it holds nothing from an earlier fetch even when the
    // packet has no columns.
    cds.Close();
    // JSON objects keep their members in hash order: the columns take the order in which the first row writes
    // them, as the provider's statement gave them.
    TClientDataSet leitura;
    JsonParaDataSet(leitura, pacote);
    QVector<TFieldDef> campos = leitura.FieldDefs();
    // Each column is ranked by where its quoted name followed by a colon first appears in the
    // lowercased packet, so names match regardless of case. For {"B":1,"a":2} the order is B, a. A
    // name never found ranks at -1, ahead of all others, and the stable sort keeps ties in their
    // read order.
    const QString texto = pacote.toLower();
    std::stable_sort(campos.begin(), campos.end(), [&texto](const TFieldDef &a, const TFieldDef &b) {
        return texto.indexOf(QLatin1Char('"') + a.nome.toLower() + QStringLiteral("\":")) <
               texto.indexOf(QLatin1Char('"') + b.nome.toLower() + QStringLiteral("\":"));
    });
    // A packet with no columns leaves cds as an empty dataset with no fields.
    if (campos.isEmpty()) {
        cds.CreateDataSet();
        return;
    }
    // The second read fills cds with the same packet, using the sorted definitions.
    JsonParaDataSet(cds, pacote, &campos);
}

namespace {

QString TipoAlteracao(TUpdateKind tipo)
{
    // ukInsert maps to "I" and ukDelete to "E"; ukModify, or any value outside the enum, maps to
    // "A".
    switch (tipo) {
    case TUpdateKind::ukInsert:
        return QStringLiteral("I");
    case TUpdateKind::ukDelete:
        return QStringLiteral("E");
    case TUpdateKind::ukModify:
        break;
    }
    return QStringLiteral("A");
}

IJsonObject Valores(const QVector<QVariant> &valores)
{
    IJsonObject lista = TJsonObject::Create(stArray);
    for (const QVariant &v : valores)
        lista->AsArray()->Add(VarianteParaJson(v));
    return lista;
}

// {"campos": [names], "alteracoes": [{"tipo": "I"|"A"|"E", "novos": [...], "originais": [...]}]}
QString DeltaParaJson(const TDelta &delta)
{
    IJsonObject raiz = TJsonObject::Create();
    IJsonObject campos = TJsonObject::Create(stArray);
    for (const TFieldDef &def : delta.campos)
        campos->AsArray()->Add(def.nome);
    raiz->AsObject()->PutO(QStringLiteral("campos"), campos);
    IJsonObject alteracoes = TJsonObject::Create(stArray);
    for (const TAlteracao &a : delta.alteracoes) {
        IJsonObject item = TJsonObject::Create();
        item->AsObject()->PutO(QStringLiteral("tipo"), TJsonObject::CreateString(TipoAlteracao(a.tipo)));
        item->AsObject()->PutO(QStringLiteral("novos"), Valores(a.novos));
        item->AsObject()->PutO(QStringLiteral("originais"), Valores(a.originais));
        alteracoes->AsArray()->Add(item);
    }
    raiz->AsObject()->PutO(QStringLiteral("alteracoes"), alteracoes);
    return raiz->AsJSon();
}

} // namespace

int TDSProviderConnection::AplicaAlteracoes(TClientDataSet &cds, const QString &provedor, int maxErros)
{
    // With no pending changes it returns 0 without calling the server.
    if (cds.ChangeCount() == 0)
        return 0;
    int erros = 0;
    QByteArray dono;
    m_proxy.AS_ApplyUpdates(provedor, DeltaParaJson(cds.Delta()), maxErros, erros, dono);
    // The change log is merged only when the server reports zero errors; otherwise the changes
    // stay pending in cds.
    if (erros == 0)
        cds.MergeChangeLog();
    return erros;
}

// Value conversions ----------------------------------------------------------------------------------------------

IJsonObject VarianteParaJson(const QVariant &valor)
{
    // Invalid and null values both become a default IJsonObject.
    if (!valor.isValid() || valor.isNull())
        return IJsonObject();
    // The listed integer types go through toLongLong. Types not listed, such as ULongLong, fall to
    // the default case and are sent as strings.
    switch (valor.metaType().id()) {
    case QMetaType::Bool:
        return TJsonObject::CreateBoolean(valor.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return TJsonObject::CreateInt(valor.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return TJsonObject::CreateDouble(valor.toDouble());
    case QMetaType::QDate:
        return TJsonObject::CreateString(valor.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return TJsonObject::CreateString(valor.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        return BytesParaJson(valor.toByteArray());
    default:
        return TJsonObject::CreateString(valor.toString());
    }
}

QVariant JsonParaVariante(const IJsonObject &valor)
{
    // Currency comes back as a double, and objects and arrays as their JSON text. Any other type,
    // including null, gives an invalid QVariant.
    switch (JsonTypeOf(valor)) {
    case stBoolean:
        return valor->AsBoolean();
    case stInt:
        return valor->AsInteger();
    case stDouble:
    case stCurrency:
        return valor->AsDouble();
    case stString:
        return valor->AsString();
    case stObject:
    case stArray:
        return valor->AsJSon();
    default:
        return QVariant();
    }
}

IJsonObject BytesParaJson(const QByteArray &valor)
{
    // Empty bytes become a null value, and JsonParaBytes turns that back into empty bytes.
    if (valor.isEmpty())
        return IJsonObject();
    return TJsonObject::CreateString(QString::fromLatin1(CodificaBase64Bytes(valor.constData(), valor.size())));
}

QByteArray JsonParaBytes(const IJsonObject &valor)
{
    // Anything that is not a string decodes to an empty array.
    if (JsonTypeOf(valor) != stString)
        return QByteArray();
    return DecodificaBase64Bytes(valor->AsString().toLatin1());
}

} // namespace ombrexa
