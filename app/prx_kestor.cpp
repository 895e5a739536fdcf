#include "app/prx_kestor.h"

#include "app/aplicacao.h"
#include "app/conexao_datasnap.h"
#include "platform/core/exception.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/sql_dataset_vorn.h"
#include "util/json/dataset/json_dataset.h"

#include <QObject>
#include <algorithm>
#include <initializer_list>

namespace ombrexa {

TDSProviderConnection *RemoteServerPadrao = nullptr;
QString TecnologiaPadrao;
QString BancoDadosPadrao;
TdmConexaoServerClient *ConexaoSCPadrao = nullptr;
int MenuTipoTelaPadrao = 0;
bool TipoTelaMPadrao = false;
QString DirArquivosExportacaoPadrao;

// The server methods in declaration order; one command field each.
#define OMBREXA_METODOS_SERVIDOR(X)                                                                                 \
    X(DSServerModuleCreate) X(sdsPadraoBeforeOpen) X(DSServerModuleDestroy) X(dspGravaRegistroGetTableName)        \
    X(tmrSessoesTimer) X(SQLConnection1BeforeDisconnect) X(SQLConnectionAfterConnect) X(sdsPadraoAfterOpen)        \
    X(sdsConsultaAfterOpen) X(sdsAgendaAfterOpen) X(dspExecutaDMLParamDSAfterExecute) X(cdsPadraoAfterPost)        \
    X(cdsPadraoAfterCancel) X(cdsPadraoAfterDelete) X(tmrMemoriaTimer) X(RemoveListaConexao) X(SQLConnection)      \
    X(AtribuiConexao) X(ConectaBanco) X(HabilitaMonitor) X(MostraMonitor) X(SetaConexao) X(EmTransacao)            \
    X(SetMensagemErro) X(IncluiSessaoUsuario) X(RemoveSessaoAtiva) X(RetornaIDSessaoUsuario) X(ExecutaDML)         \
    X(ExecutaDMLParam) X(ExecutaSQLString) X(ExecutaSQLInteger) X(ExecutaSQLFloat) X(IniciaTransacao)              \
    X(ComitaTransacao) X(RollbackTransacao) X(GetMensagemErro) X(VerificaAtividadeCliente) X(CriadmServer)         \
    X(FechaSds) X(ApplyUpdatesMem) X(RetornaIDBD) X(SetChaveSdsConsulta) X(RetornaIDGeralBD) X(ExecutaDireto)      \
    X(GravaBanco) X(AS_ApplyUpdates) X(AS_GetRecords) X(AS_DataRequest) X(AS_GetProviderNames) X(AS_GetParams)     \
    X(AS_RowRequest) X(AS_Execute)

// One owned command per server method, generated from the name list. Each field stays null until
// that method's first call, when Prepara creates it. Later calls reuse the same prepared command
// until the proxy is destroyed.
struct TdmConexaoServerClient::Comandos {
// Token pasting names the field after the method, e.g. ExecutaDML gives FExecutaDMLCommand, which
// the COMANDO macro below relies on.
#define OMBREXA_CAMPO(m) std::unique_ptr<TDBXCommand> F##m##Command;
    OMBREXA_METODOS_SERVIDOR(OMBREXA_CAMPO)
#undef OMBREXA_CAMPO
};

namespace {

// Scalar wrappers that keep the parameter lists passed to Envia short.
IJsonObject Texto(const QString &v) { return TJsonObject::CreateString(v); }
IJsonObject Inteiro(qint64 v) { return TJsonObject::CreateInt(v); }
IJsonObject Logico(bool v) { return TJsonObject::CreateBoolean(v); }

// An object passed as the Sender of an event: its class and name, or null.
IJsonObject Objeto(const QObject *o)
{
    // A missing Sender is sent as an empty IJsonObject rather than an object with empty fields.
    if (!o)
        return IJsonObject();
    IJsonObject j = TJsonObject::Create();
    // Only identity goes over the wire, never the object itself: the meta-object class name, read
    // as Latin-1, and the objectName.
    j->AsObject()->PutO(QStringLiteral("classe"), Texto(QString::fromLatin1(o->metaObject()->className())));
    j->AsObject()->PutO(QStringLiteral("nome"), Texto(o->objectName()));
    return j;
}

// A dataset travels as its rows (DataSetJSON), null when missing.
IJsonObject Dados(TDataSet *ds)
{
    // A null dataset gives an empty IJsonObject. An inactive one still sends a string, only an
    // empty one, so the server can tell the two cases apart.
    if (!ds)
        return IJsonObject();
    return Texto(ds->Active() ? DataSetParaJSON(*ds) : QString());
}

IJsonObject Aplicacao(const TAplicacao *apl)
{
    // Only these five values of the application describe it to the server; a null application
    // sends an empty IJsonObject.
    if (!apl)
        return IJsonObject();
    IJsonObject j = TJsonObject::Create();
    j->AsObject()->PutO(QStringLiteral("Usuario"), Inteiro(apl->Usuario()));
    j->AsObject()->PutO(QStringLiteral("Empresa"), Inteiro(apl->Empresa()));
    j->AsObject()->PutO(QStringLiteral("Revenda"), Inteiro(apl->Revenda()));
    j->AsObject()->PutO(QStringLiteral("BancoDados"), Texto(apl->BancoDados()));
    j->AsObject()->PutO(QStringLiteral("DataBase"), Texto(apl->DataBase()));
    return j;
}

void Exige(bool ok, const TDBXCommand &c, int posicao, const char *tipo)
{
    // The message names the command text, the position and the expected kind. For example, a
    // boolean read at position 2 that finds an integer reports that position 2 is not "um valor
    // lógico".
    if (!ok)
        throw Exception(QStringLiteral("Resposta inválida do servidor multicamadas em %1: a posição %2 não é %3.")
                            .arg(c.Text())
                            .arg(posicao)
                            .arg(QString::fromUtf8(tipo)));
}

// The value at a read position, checked against the JSON types the declared type accepts.
IJsonObject Le(const TDBXCommand &c, int p, std::initializer_list<TJsonType> tipos, const char *descricao)
{
    // The parameter is read after execution, and any type outside the accepted list throws through
    // Exige.
    const IJsonObject v = c.Parametro(p);
    Exige(std::find(tipos.begin(), tipos.end(), JsonTypeOf(v)) != tipos.end(), c, p, descricao);
    return v;
}

// Each reader accepts only the JSON types its C++ type can hold.
bool LeLogico(const TDBXCommand &c, int p) { return Le(c, p, {stBoolean}, "um valor lógico")->AsBoolean(); }
qint64 LeInteiro(const TDBXCommand &c, int p) { return Le(c, p, {stInt}, "um número inteiro")->AsInteger(); }
// Integer and currency answers are also accepted here and converted by AsDouble, so an integer 5
// is read as 5.0.
double LeNumero(const TDBXCommand &c, int p)
{
    return Le(c, p, {stInt, stDouble, stCurrency}, "um número")->AsDouble();
}
// Unlike the other readers, this one accepts a JSON null, which comes back as a null QString.
QString LeTexto(const TDBXCommand &c, int p)
{
    const IJsonObject v = Le(c, p, {stString, stNull}, "um texto");
    return JsonTypeOf(v) == stNull ? QString() : v->AsString();
}

// Sets the parameters by position, from 0, and executes the command with them.
void Envia(TDBXCommand &c, std::initializer_list<IJsonObject> valores)
{
    // Positions follow the list order from 0. For example, {Texto, Logico} sets positions 0 and 1
    // and calls ExecuteUpdate(2), which is why callers read their outputs from position 2 onward.
    int posicao = 0;
    for (const IJsonObject &v : valores)
        c.SetParametro(posicao++, v);
    c.ExecuteUpdate(posicao);
}

} // namespace

// m_comandos is allocated in the initializer list, before the check. The check throws when the
// connection is null or not yet open, so a proxy can never hold a closed connection at
// construction.
TdmConexaoServerClient::TdmConexaoServerClient(TDBXConnection *ADBXConnection, bool AInstanceOwner)
    : FDBXConnection(ADBXConnection), FInstanceOwner(AInstanceOwner), m_comandos(std::make_unique<Comandos>())
{
    if (!FDBXConnection || !FDBXConnection->Connected())
        throw Exception(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

// Defaulted here, where Comandos is a complete type, so the unique_ptr can destroy it along with
// every command it created.
TdmConexaoServerClient::~TdmConexaoServerClient() = default;

// The command name is "TdmConexaoServer." plus the stringified method name from COMANDO. Creation,
// the DataSnap server-method type and Prepare happen only on the first call for each field.
TDBXCommand &TdmConexaoServerClient::Prepara(std::unique_ptr<TDBXCommand> &campo, const char *metodo)
{
    if (!campo) {
        campo = FDBXConnection->CreateCommand(QStringLiteral("TdmConexaoServer.") + QString::fromLatin1(metodo));
        campo->SetCommandType(QStringLiteral("DataSnap.ServerMethod"));
        campo->Prepare();
    }
    return *campo;
}

// This checks the name against each entry of the list in declaration order and never prepares
// anything. It returns null both for an unknown name and for a method that has not been called yet
// on this proxy.
const TDBXCommand *TdmConexaoServerClient::Comando(const QString &metodo) const
{
#define OMBREXA_BUSCA(m)                                                                                            \
    if (metodo == QLatin1String(#m))                                                                                \
        return m_comandos->F##m##Command.get();
    OMBREXA_METODOS_SERVIDOR(OMBREXA_BUSCA)
#undef OMBREXA_BUSCA
    return nullptr;
}

// The command of the method this macro stands in, ready for its parameters.
#define COMANDO(m) TDBXCommand &c = Prepara(m_comandos->F##m##Command, #m)

// Methods whose only parameter is the event's Sender or the dataset.
#define OMBREXA_EVENTO_SENDER(m)                                                                                    \
    void TdmConexaoServerClient::m(QObject *Sender)                                                                 \
    {                                                                                                               \
        COMANDO(m);                                                                                                 \
        Envia(c, {Objeto(Sender)});                                                                                 \
    }
// The dataset travels as the text built by Dados, never as a live object.
#define OMBREXA_EVENTO_DATASET(m)                                                                                   \
    void TdmConexaoServerClient::m(TDataSet *DataSet)                                                               \
    {                                                                                                               \
        COMANDO(m);                                                                                                 \
        Envia(c, {Dados(DataSet)});                                                                                 \
    }
// Methods without parameters answering a Boolean.
#define OMBREXA_LOGICO_SEM_PARAMETRO(m)                                                                             \
    bool TdmConexaoServerClient::m()                                                                                \
    {                                                                                                               \
        COMANDO(m);                                                                                                 \
        c.ExecuteUpdate(0);                                                                                         \
        return LeLogico(c, 0);                                                                                      \
    }
// These methods send no parameters and read nothing back, so a server error can surface only
// through ExecuteUpdate itself.
#define OMBREXA_SEM_PARAMETRO(m)                                                                                    \
    void TdmConexaoServerClient::m()                                                                                \
    {                                                                                                               \
        COMANDO(m);                                                                                                 \
        c.ExecuteUpdate(0);                                                                                         \
    }
// The second macro argument is only the parameter's name in the generated signature; the value
// goes out at position 0.
#define OMBREXA_TEXTO_PARA_NADA(m, nome)                                                                            \
    void TdmConexaoServerClient::m(const QString &nome)                                                             \
    {                                                                                                               \
        COMANDO(m);                                                                                                 \
        Envia(c, {Texto(nome)});                                                                                    \
    }

// Each line expands to a complete member function definition, so these methods have no
// hand-written body.
OMBREXA_EVENTO_SENDER(DSServerModuleCreate)
OMBREXA_EVENTO_DATASET(sdsPadraoBeforeOpen)
OMBREXA_EVENTO_SENDER(DSServerModuleDestroy)
OMBREXA_EVENTO_SENDER(tmrSessoesTimer)
OMBREXA_EVENTO_SENDER(SQLConnection1BeforeDisconnect)
OMBREXA_EVENTO_SENDER(SQLConnectionAfterConnect)
OMBREXA_EVENTO_DATASET(sdsPadraoAfterOpen)
OMBREXA_EVENTO_DATASET(sdsConsultaAfterOpen)
OMBREXA_EVENTO_DATASET(sdsAgendaAfterOpen)
OMBREXA_EVENTO_DATASET(cdsPadraoAfterPost)
OMBREXA_EVENTO_DATASET(cdsPadraoAfterCancel)
OMBREXA_EVENTO_DATASET(cdsPadraoAfterDelete)
OMBREXA_EVENTO_SENDER(tmrMemoriaTimer)
OMBREXA_LOGICO_SEM_PARAMETRO(EmTransacao)
OMBREXA_LOGICO_SEM_PARAMETRO(IniciaTransacao)
OMBREXA_LOGICO_SEM_PARAMETRO(ComitaTransacao)
OMBREXA_LOGICO_SEM_PARAMETRO(RollbackTransacao)
OMBREXA_SEM_PARAMETRO(RemoveSessaoAtiva)
OMBREXA_SEM_PARAMETRO(VerificaAtividadeCliente)
OMBREXA_SEM_PARAMETRO(CriadmServer)
OMBREXA_TEXTO_PARA_NADA(SetMensagemErro, sPfMensagemErro)
OMBREXA_TEXTO_PARA_NADA(FechaSds, pNomeSds)
OMBREXA_TEXTO_PARA_NADA(SetChaveSdsConsulta, pChave)
OMBREXA_TEXTO_PARA_NADA(GravaBanco, pJson)

void TdmConexaoServerClient::dspGravaRegistroGetTableName(QObject *Sender, TDataSet *DataSet, QString &TableName)
{
    // TableName is in/out: it is sent at position 2 and replaced by what the server leaves at that
    // same position.
    COMANDO(dspGravaRegistroGetTableName);
    Envia(c, {Objeto(Sender), Dados(DataSet), Texto(TableName)});
    TableName = LeTexto(c, 2);
}

void TdmConexaoServerClient::dspExecutaDMLParamDSAfterExecute(QObject *Sender, QVariant &OwnerData)
{
    // OwnerData goes out at position 1 and is overwritten from position 1 after execution.
    COMANDO(dspExecutaDMLParamDSAfterExecute);
    Envia(c, {Objeto(Sender), VarianteParaJson(OwnerData)});
    OwnerData = JsonParaVariante(c.Parametro(1));
}

void TdmConexaoServerClient::RemoveListaConexao(int iPfConexao)
{
    COMANDO(RemoveListaConexao);
    // The connection number goes out as an integer at position 0, and no answer is read back.
    Envia(c, {Inteiro(iPfConexao)});
}

TSQLConnection *TdmConexaoServerClient::SQLConnection()
{
    COMANDO(SQLConnection);
    // When the proxy owns what it returns, the connection from the previous call is destroyed
    // here, before execution. After this point, even a null answer or a thrown exception leaves no
    // earlier connection held.
    if (FInstanceOwner)
        m_conexaoRetornada.reset();
    c.ExecuteUpdate(0);
    const IJsonObject v = c.Parametro(0);
    // A null answer returns nullptr, and any other non-object answer throws.
    if (JsonTypeOf(v) == stNull)
        return nullptr;
    Exige(JsonTypeOf(v) == stObject, c, 0, "um objeto");
    auto conexao = std::make_unique<TSQLConnection>();
    conexao->SetDriverName(v->AsObject()->GetS(QStringLiteral("DriverName")));
    const IJsonObject params = v->AsObject()->GetO(QStringLiteral("Params"));
    // Params is optional: when it is missing or not an array, the connection keeps empty params,
    // and each array item is read as a string.
    if (JsonTypeOf(params) == stArray)
        for (int i = 0; i < params->AsArray()->Length(); ++i)
            conexao->Params() << params->AsArray()->GetS(i);
    // Without instance ownership, the caller receives and must delete the new connection.
    if (!FInstanceOwner)
        return conexao.release();
    m_conexaoRetornada = std::move(conexao);
    return m_conexaoRetornada.get();
}

QString TdmConexaoServerClient::AtribuiConexao()
{
    COMANDO(AtribuiConexao);
    c.ExecuteUpdate(0);
    // The single answer is at position 0, since nothing is sent.
    return LeTexto(c, 0);
}

bool TdmConexaoServerClient::ConectaBanco(bool bPfConecta, QString &pBancoDados, QString &pDriverBanco,
                                          QString &pDataBase, QString &pEspelhado)
{
    COMANDO(ConectaBanco);
    // Positions 0 to 4 are inputs, and the four strings at 1 to 4 are read back into the caller's
    // variables. The boolean result comes after them, at position 5.
    Envia(c, {Logico(bPfConecta), Texto(pBancoDados), Texto(pDriverBanco), Texto(pDataBase), Texto(pEspelhado)});
    pBancoDados = LeTexto(c, 1);
    pDriverBanco = LeTexto(c, 2);
    pDataBase = LeTexto(c, 3);
    pEspelhado = LeTexto(c, 4);
    return LeLogico(c, 5);
}

void TdmConexaoServerClient::HabilitaMonitor(bool pAtivar)
{
    COMANDO(HabilitaMonitor);
    Envia(c, {Logico(pAtivar)});
}

bool TdmConexaoServerClient::MostraMonitor(const QString &pID, QByteArray &pFileStr)
{
    COMANDO(MostraMonitor);
    // Position 1 is sent empty as a slot for the file bytes the server fills. The result follows
    // at position 2.
    Envia(c, {Texto(pID), IJsonObject()});
    pFileStr = JsonParaBytes(c.Parametro(1));
    return LeLogico(c, 2);
}

void TdmConexaoServerClient::SetaConexao(TAplicacao *apl)
{
    COMANDO(SetaConexao);
    // A null application is sent as an empty IJsonObject, built by Aplicacao.
    Envia(c, {Aplicacao(apl)});
}

void TdmConexaoServerClient::IncluiSessaoUsuario(int Usuario, const QString &pExeName)
{
    COMANDO(IncluiSessaoUsuario);
    // The user and the executable name go out at positions 0 and 1, and nothing is read back.
    Envia(c, {Inteiro(Usuario), Texto(pExeName)});
}

double TdmConexaoServerClient::RetornaIDSessaoUsuario()
{
    COMANDO(RetornaIDSessaoUsuario);
    c.ExecuteUpdate(0);
    // The session id is read as a double, so an integer answer is accepted too.
    return LeNumero(c, 0);
}

bool TdmConexaoServerClient::ExecutaDML(const QString &sPfComando, bool pClonaConexao)
{
    COMANDO(ExecutaDML);
    Envia(c, {Texto(sPfComando), Logico(pClonaConexao)});
    // The result sits at position 2, right after the two inputs.
    return LeLogico(c, 2);
}

bool TdmConexaoServerClient::ExecutaDMLParam(TSQLDataSet &sdsPfDataset)
{
    COMANDO(ExecutaDMLParam);
    // The dataset is flattened into {CommandText, Params:[{Name, Value}, ...]} in the dataset's
    // own parameter order.
    IJsonObject objeto = TJsonObject::Create();
    objeto->AsObject()->PutO(QStringLiteral("CommandText"), Texto(sdsPfDataset.CommandText()));
    IJsonObject parametros = TJsonObject::Create(stArray);
    for (const TParam &p : sdsPfDataset.Params()) {
        IJsonObject item = TJsonObject::Create();
        item->AsObject()->PutO(QStringLiteral("Name"), Texto(p.nome));
        item->AsObject()->PutO(QStringLiteral("Value"), VarianteParaJson(p.valor));
        parametros->AsArray()->Add(item);
    }
    objeto->AsObject()->PutO(QStringLiteral("Params"), parametros);
    Envia(c, {objeto});
    const IJsonObject volta = c.Parametro(0);
    // Returned values are copied back by index, not by name, and stop at the shorter of the two
    // lists. For example, 3 returned items against 2 dataset params update only the first 2.
    if (JsonTypeOf(volta) == stObject) {
        const IJsonObject lista = volta->AsObject()->GetO(QStringLiteral("Params"));
        if (JsonTypeOf(lista) == stArray)
            for (int i = 0; i < lista->AsArray()->Length() && i < sdsPfDataset.Params().Count(); ++i)
                sdsPfDataset.Params()[i].valor =
                    JsonParaVariante(lista->AsArray()->GetO(i)->AsObject()->GetO(QStringLiteral("Value")));
    }
    // Position 1 holds the boolean result, after the single input object.
    return LeLogico(c, 1);
}

QString TdmConexaoServerClient::ExecutaSQLString(const QString &sPfComando)
{
    COMANDO(ExecutaSQLString);
    Envia(c, {Texto(sPfComando)});
    return LeTexto(c, 1);
}

int TdmConexaoServerClient::ExecutaSQLInteger(const QString &sPfComando)
{
    COMANDO(ExecutaSQLInteger);
    Envia(c, {Texto(sPfComando)});
    // The server's 64-bit integer is narrowed to int by static_cast.
    return static_cast<int>(LeInteiro(c, 1));
}

double TdmConexaoServerClient::ExecutaSQLFloat(const QString &sPfComando)
{
    COMANDO(ExecutaSQLFloat);
    Envia(c, {Texto(sPfComando)});
    // The command text is the only input, so the numeric answer sits at position 1.
    return LeNumero(c, 1);
}

QString TdmConexaoServerClient::GetMensagemErro()
{
    COMANDO(GetMensagemErro);
    c.ExecuteUpdate(0);
    // The server's stored error message is at position 0. InstalaExecucaoRemota reads it after a
    // failed ExecutaDML.
    return LeTexto(c, 0);
}

bool TdmConexaoServerClient::ApplyUpdatesMem(const QVariant &pDelta, const QString &pTabela, int pMaxErro,
                                             const QString &pChave)
{
    COMANDO(ApplyUpdatesMem);
    Envia(c, {VarianteParaJson(pDelta), Texto(pTabela), Inteiro(pMaxErro), Texto(pChave)});
    // Four inputs occupy positions 0 to 3, so the boolean result is at position 4.
    return LeLogico(c, 4);
}

QString TdmConexaoServerClient::RetornaIDBD()
{
    COMANDO(RetornaIDBD);
    c.ExecuteUpdate(0);
    // The database id comes back as text at position 0.
    return LeTexto(c, 0);
}

double TdmConexaoServerClient::RetornaIDGeralBD()
{
    COMANDO(RetornaIDGeralBD);
    c.ExecuteUpdate(0);
    return LeNumero(c, 0);
}

bool TdmConexaoServerClient::ExecutaDireto(const QString &sPfComando)
{
    COMANDO(ExecutaDireto);
    Envia(c, {Texto(sPfComando)});
    // The result sits at position 1, after the command text.
    return LeLogico(c, 1);
}

QVariant TdmConexaoServerClient::AS_ApplyUpdates(const QString &ProviderName, const QVariant &DeltaStream,
                                                 int MaxErrors, int &ErrorCount, QByteArray &OwnerDataStream)
{
    COMANDO(AS_ApplyUpdates);
    // Position 3 is an empty slot for ErrorCount, which is read back as an integer. The owner-data
    // bytes at 4 are rewritten, and the returned variant is at 5.
    Envia(c, {Texto(ProviderName), VarianteParaJson(DeltaStream), Inteiro(MaxErrors), IJsonObject(),
              BytesParaJson(OwnerDataStream)});
    ErrorCount = static_cast<int>(LeInteiro(c, 3));
    OwnerDataStream = JsonParaBytes(c.Parametro(4));
    return JsonParaVariante(c.Parametro(5));
}

QVariant TdmConexaoServerClient::AS_GetRecords(const QString &ProviderName, int Count, int &RecsOut, int Options,
                                               const QString &CommandText, QByteArray &ParamReader,
                                               QByteArray &OwnerDataStream)
{
    COMANDO(AS_GetRecords);
    // Position 2 is an empty slot for RecsOut. ParamReader at 5 and OwnerDataStream at 6 are
    // overwritten, and the records come from 7.
    Envia(c, {Texto(ProviderName), Inteiro(Count), IJsonObject(), Inteiro(Options), Texto(CommandText),
              BytesParaJson(ParamReader), BytesParaJson(OwnerDataStream)});
    RecsOut = static_cast<int>(LeInteiro(c, 2));
    ParamReader = JsonParaBytes(c.Parametro(5));
    OwnerDataStream = JsonParaBytes(c.Parametro(6));
    return JsonParaVariante(c.Parametro(7));
}

QVariant TdmConexaoServerClient::AS_DataRequest(const QString &ProviderName, const QVariant &DataStream)
{
    COMANDO(AS_DataRequest);
    Envia(c, {Texto(ProviderName), VarianteParaJson(DataStream)});
    // The answer follows the two inputs, at position 2.
    return JsonParaVariante(c.Parametro(2));
}

QString TdmConexaoServerClient::AS_GetProviderNames()
{
    COMANDO(AS_GetProviderNames);
    c.ExecuteUpdate(0);
    // The provider names come back as one text at position 0.
    return LeTexto(c, 0);
}

QVariant TdmConexaoServerClient::AS_GetParams(const QString &ProviderName, QByteArray &OwnerDataStream)
{
    COMANDO(AS_GetParams);
    Envia(c, {Texto(ProviderName), BytesParaJson(OwnerDataStream)});
    // OwnerDataStream is in/out at position 1, and the returned variant sits at position 2.
    OwnerDataStream = JsonParaBytes(c.Parametro(1));
    return JsonParaVariante(c.Parametro(2));
}

QVariant TdmConexaoServerClient::AS_RowRequest(const QString &ProviderName, const QVariant &RowStream,
                                               int RequestType, QByteArray &OwnerDataStream)
{
    COMANDO(AS_RowRequest);
    // OwnerDataStream is rewritten from position 3, and the returned variant sits at position 4.
    Envia(c, {Texto(ProviderName), VarianteParaJson(RowStream), Inteiro(RequestType), BytesParaJson(OwnerDataStream)});
    OwnerDataStream = JsonParaBytes(c.Parametro(3));
    return JsonParaVariante(c.Parametro(4));
}

void TdmConexaoServerClient::AS_Execute(const QString &ProviderName, const QString &CommandText,
                                        QByteArray &ParamReader, QByteArray &OwnerDataStream)
{
    COMANDO(AS_Execute);
    // No value is returned; both byte buffers are overwritten from positions 2 and 3.
    Envia(c, {Texto(ProviderName), Texto(CommandText), BytesParaJson(ParamReader), BytesParaJson(OwnerDataStream)});
    ParamReader = JsonParaBytes(c.Parametro(2));
    OwnerDataStream = JsonParaBytes(c.Parametro(3));
}

void InstalaExecucaoRemota(TDBXConnection *conexao)
{
    // A null connection removes the hook, so dataset statements no longer run on the server.
    if (!conexao) {
        TSQLDataSetVorn::ExecutaDMLRemoto = nullptr;
        return;
    }
    // A proxy per statement, freed when the statement is done; its two calls are ExecutaDML and, on a false
    // result, GetMensagemErro.
    TSQLDataSetVorn::ExecutaDMLRemoto = [conexao](const QString &comando, QString &erro) {
        // The lambda keeps only the raw pointer, so the connection must stay alive until the hook
        // is cleared. Because the proxy is new for each call, its commands are prepared again
        // every time, and a connection that has been closed meanwhile makes the constructor throw.
        TdmConexaoServerClient xPbConexaoSC(conexao);
        if (xPbConexaoSC.ExecutaDML(comando, false))
            return true;
        erro = xPbConexaoSC.GetMensagemErro();
        return false;
    };
}

} // namespace ombrexa
