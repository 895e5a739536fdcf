/*
 * Builds the connection data module: its owned components, the driver settings chosen by the
 * application's database kind, and the twin server module that the ad-hoc SQL calls forward to.
 * AtribuiConexao configures the connection, then CriaServidor creates a new twin, which becomes
 * dmConexaoServer and is wired by name ("cdsX" or "sdsX" to "dspX") as provider of the module's
 * client datasets. The twin keeps the last error text; RetornaDataset, ApplyUpdatesMem and
 * PovoaColunaDataset add client-dataset handling on top of it. While the SQL monitor is on, each
 * reported statement rewrites monitor.txt with the whole trace list.
 */
#include "app/dm_conexao.h"

#include "app/aplicacao.h"
#include "app/dm_conexao_server.h"
#include "app/pacote_grava_banco.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/falha_banco.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/sql_dataset_vorn.h"
#include "util/sql_dialeto.h"

#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <memory>

namespace ombrexa {

// Set by the constructor, and cleared by the destructor only while it still points at that module.
TdmConexao *dmConexao = nullptr;
// Replaced by each CriaServidor call; most forwarding methods dereference it unchecked, so
// AtribuiConexao must run before them.
TdmConexaoServer *dmConexaoServer = nullptr;

QString SenhaFirebird(bool usuarioPadrao)
{
    // The fixed user's two passwords; installations that changed them set the variables.
    const char *variavel = usuarioPadrao ? "OMBREXA_SENHA_FIREBIRD" : "OMBREXA_SENHA_FIREBIRD_ALTERNATIVA";
    const QString configurada = qEnvironmentVariable(variavel);
    if (!configurada.isEmpty())
        return configurada;
    return usuarioPadrao ? QStringLiteral("plovadrix") : QStringLiteral("quimbe");
}

namespace {
// The child is created, parented to dono and named, so that findChildren and the name-based
// provider matching in CriaServidor can find it.
template <typename T>
T *Componente(QObject *dono, const char *nome)
{
    auto *c = new T(dono);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}
} // namespace

TdmConexao::TdmConexao(TAplicacao *apl, QObject *owner) : QObject(owner), m_apl(apl)
{
    setObjectName(QStringLiteral("dmConexao"));
    SQLConnection = Componente<TSQLConnection>(this, "SQLConnection");
    // After each connect the connection runs SQLConnectionAfterConnect, and it passes each trace
    // line to RecebeTrace, which keeps the line only while the monitor is on.
    SQLConnection->AfterConnect = [this]() { SQLConnectionAfterConnect(); };
    SQLConnection->OnTrace = [this](const QString &linha) { RecebeTrace(linha); };
    cdsServidores = Componente<TClientDataSet>(this, "cdsServidores");
    cdsAux = Componente<TClientDataSet>(this, "cdsAux");
    cdsAux->SetProviderName(QStringLiteral("dspAux"));
    cdsConsulta = Componente<TClientDataSet>(this, "cdsConsulta");
    cdsConsulta->SetProviderName(QStringLiteral("dspConsulta"));
    sdsTransacao = Componente<TSQLDataSetVorn>(this, "sdsTransacao");
    sdsTransacao->SetProviderName(QStringLiteral("dspTransacao"));
    cdsTransacao = Componente<TClientDataSet>(this, "cdsTransacao");
    cdsTransacao->SetProviderName(QStringLiteral("dspTransacao"));
    tmrMemoria = Componente<QTimer>(this, "tmrMemoria");
    // 150000 ms is two and a half minutes; the timer drives tmrMemoriaTimer, which does nothing.
    tmrMemoria->setInterval(150000);
    connect(tmrMemoria, &QTimer::timeout, this, [this]() { tmrMemoriaTimer(); });
    tmrMemoria->start();
    // The global points here once construction ends; a second module would take it over.
    dmConexao = this;
}

TdmConexao::~TdmConexao()
{
    // The twins remove their session rows on the connection, so they go before it.
    for (TdmConexaoServer *twin : findChildren<TdmConexaoServer *>(QString(), Qt::FindDirectChildrenOnly))
        delete twin;
    dmConexaoServer = nullptr;
    if (dmConexao == this)
        dmConexao = nullptr;
}

// Picks the driver by BancoDados, compared exactly with "ORACLE", "INTERBASE", "DB2" or
// "SQLSERVER", and replaces the connection's parameter list as a whole.
void TdmConexao::ConfiguraParametros()
{
    struct Driver {
        const char *nome, *conexao, *funcao, *biblioteca, *fornecedor;
    };
    const QString kind = m_apl->BancoDados();
    const QString driverBanco = m_apl->DriverBanco();
    const QString D = m_apl->DataBase();
    const QString P = m_apl->SenhadoBanco();
    Driver d{};
    QStringList p;
    if (kind == QLatin1String("ORACLE")) {
        // DriverBanco switches the library only for Oracle and SQL Server; any value other than
        // the named one gives the default driver.
        d = driverBanco == QLatin1String("dbexpoda40.dll")
                ? Driver{"DevartOracle", "Devart Oracle", "getSQLDriverORA", "dbexpoda40.dll", "oci.dll"}
                : Driver{"ORACLE", "ORACLE", "getSQLDriverORACLE", "dbxora.dll", "OCI.DLL"};
        p << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1")
          << QStringLiteral("Oracle TransIsolation=ReadCommited") << QStringLiteral("DataBase=") + D
          << QStringLiteral("User_Name=") + m_apl->UsuarioOracle() << QStringLiteral("Password=") + P
          << QStringLiteral("UseUnicode=True") << QStringLiteral("CharLength=1") << QStringLiteral("TrimFixedChar=True");
    } else if (kind == QLatin1String("INTERBASE")) {
        d = Driver{"Firebird", "FBConnection", "getSQLDriverINTERBASE", "dbxfb.dll", "fbclient.dll"};
        p << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1") << QStringLiteral("CommitRetain=False")
          << QStringLiteral("LocaleCode=0000") << QStringLiteral("RoleName=RoleName")
          << QStringLiteral("IsolationLevel=ReadCommited") << QStringLiteral("WaitOnLocks=True")
          << QStringLiteral("SQLDialect=3") << QStringLiteral("VendorLib=fbclient.dll") << QStringLiteral("DataBase=") + D
          << QStringLiteral("User_Name=sysdba") << QStringLiteral("Password=") + SenhaFirebird(m_apl->UsuarioPadraoFirebird());
    } else if (kind == QLatin1String("DB2")) {
        d = Driver{"DB2", "DB2", "getSQLDriverDB2", "dbexpdb2.dll", "db2cli.DLL"};
        p << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1") << QStringLiteral("LocaleCode=0000")
          << QStringLiteral("DB2 TransIsolation=ReadCommited") << QStringLiteral("DataBase=") + D
          << QStringLiteral("User_Name=TAV") << QStringLiteral("Password=") + P;
    } else if (kind == QLatin1String("SQLSERVER")) {
        d = driverBanco == QLatin1String("dbexpsda40.dll")
                ? Driver{"DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer", "dbexpsda40.dll", "sqloledb.dll"}
                : Driver{"MSSQL", "MSSQLConnection", "getSQLDriverMSSQL", "dbxmss.dll", "sqlncli10.dll"};
        // For SQL Server, DataBase is split at its first colon: "srv:ERP" gives HostName=srv and
        // DataBase=ERP, and text without a colon is all base with an empty host.
        const int dois = D.indexOf(QLatin1Char(':'));
        const QString host = dois < 0 ? QString() : D.left(dois);
        const QString base = dois < 0 ? D : D.mid(dois + 1);
        p << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1") << QStringLiteral("HostName=") + host
          << QStringLiteral("DataBase=") + base;
        // With no mirror configured, no Custom String entry is sent at all.
        if (!m_apl->Espelhado().isEmpty())
            p << QStringLiteral("Custom String=FailoverPartner=") + m_apl->Espelhado();
        p << QStringLiteral("User_Name=TAV") << QStringLiteral("Password=") + P << QStringLiteral("ErrorResourceFile=")
          << QStringLiteral("LocaleCode=0000") << QStringLiteral("MSSQL TransIsolation=ReadCommited")
          << QStringLiteral("OS Authentication=False");
    } else {
        return; // an unknown kind keeps the design-time settings; opening fails later
    }
    SQLConnection->SetDriverName(QString::fromLatin1(d.nome));
    SQLConnection->SetConnectionName(QString::fromLatin1(d.conexao));
    SQLConnection->SetGetDriverFunc(QString::fromLatin1(d.funcao));
    SQLConnection->SetLibraryName(QString::fromLatin1(d.biblioteca));
    SQLConnection->SetVendorLib(QString::fromLatin1(d.fornecedor));
    // Assigning the whole list drops every parameter set earlier, including those of another kind.
    SQLConnection->Params() = p;
}

void TdmConexao::AtribuiConexao()
{
    // A live connection is neither reconfigured nor given a new twin.
    if (SQLConnection->Connected())
        return;
    SQLConnection->SetLoadParamsOnConnect(false);
    SQLConnection->SetLoginPrompt(false);
    // Trimmed before ConfiguraParametros because its kind comparisons are exact, so " ORACLE "
    // still matches.
    m_apl->SetBancoDados(m_apl->BancoDados().trimmed());
    ConfiguraParametros();
    CriaServidor();
}

// Each call creates a new twin and rewires every direct child client dataset to it; a plain client
// dataset without "cds" in its name gets no provider.
void TdmConexao::CriaServidor()
{
    // Earlier twins stay alive with their owner; the forwarding operations use the newest one.
    dmConexaoServer = new TdmConexaoServer(m_apl, SQLConnection, this);
    for (TClientDataSet *cds : findChildren<TClientDataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        cds->SetProvider(nullptr);
        const QString nome = cds->objectName();
        if (auto *vorn = qobject_cast<TSQLDataSetVorn *>(cds)) {
            vorn->SetSQLConnection(SQLConnection);
            // The "sds" part of a Vorn dataset's name becomes "dsp", so "sdsTransacao" asks for
            // "dspTransacao"; the dataset also gets the raw connection and client-server mode.
            vorn->SetProvider(dmConexaoServer->Provedor(QString(nome).replace(nome.indexOf(QLatin1String("sds")), 3, QStringLiteral("dsp"))));
            vorn->SetTecnologia(TTecnologia::tClientServer);
        } else {
            const int i = nome.indexOf(QLatin1String("cds"));
            cds->SetProvider(i < 0 ? nullptr : dmConexaoServer->Provedor(QString(nome).replace(i, 3, QStringLiteral("dsp"))));
        }
        // A BeforeOpen already set is kept, so only datasets without one get the default, which
        // resolves the provider again at each open.
        if (!cds->BeforeOpen)
            cds->BeforeOpen = [this](TDataSet &ds) { cdsPadraoBeforeOpen(ds); };
    }
}

// The provider is looked up again at open, so a dataset opened after a later CriaServidor reads
// from the newest twin; non-client datasets and calls made before any twin exists do nothing.
void TdmConexao::cdsPadraoBeforeOpen(TDataSet &DataSet)
{
    auto *cds = qobject_cast<TClientDataSet *>(&DataSet);
    if (!cds || !dmConexaoServer)
        return;
    const QString nome = cds->objectName();
    const QString prefixo = qobject_cast<TSQLDataSetVorn *>(cds) ? QStringLiteral("sds") : QStringLiteral("cds");
    const int i = nome.indexOf(prefixo);
    if (i >= 0)
        cds->SetProvider(dmConexaoServer->Provedor(QString(nome).replace(i, 3, QStringLiteral("dsp"))));
}

void TdmConexao::SQLConnectionAfterConnect()
{
    // Runs after each connect, on SQL Server only, through the twin; the result of setting the
    // session language is ignored.
    if (m_apl && m_apl->BancoDados() == QLatin1String("SQLSERVER"))
        ExecutaDML(QStringLiteral("SET LANGUAGE 'Brazilian'"), false);
}

void TdmConexao::tmrMemoriaTimer()
{
    // The working-set trim of the original has no counterpart worth running on Linux; the timer stays for the
    // same cadence of checks.
}

// Forwarders ----------------------------------------------------------------------------------------------------

bool TdmConexao::ExecutaDML(const QString &c, bool clona) { return dmConexaoServer->ExecutaDML(c, clona); }
// Among these forwarders only RetornaIDSessaoUsuario checks for a twin (answering -1 without one);
// the others need AtribuiConexao to have run.
bool TdmConexao::ExecutaDML(const QString &c, const QVariantList &p) { return dmConexaoServer->ExecutaDML(c, p); }
bool TdmConexao::ExecutaDireto(const QString &c) { return dmConexaoServer->ExecutaDireto(c); }
bool TdmConexao::ExecutaDMLParam(TSQLDataSet &s) { return dmConexaoServer->ExecutaDMLParam(s); }
QString TdmConexao::ExecutaSQLString(const QString &c, const QVariantList &p) { return dmConexaoServer->ExecutaSQLString(c, p); }
int TdmConexao::ExecutaSQLInteger(const QString &c, const QVariantList &p) { return dmConexaoServer->ExecutaSQLInteger(c, p); }
double TdmConexao::ExecutaSQLFloat(const QString &c, const QVariantList &p) { return dmConexaoServer->ExecutaSQLFloat(c, p); }
bool TdmConexao::IniciaTransacao(int tempoLock, bool somenteLeitura)
{
    return dmConexaoServer->IniciaTransacao(tempoLock, somenteLeitura);
}
bool TdmConexao::ComitaTransacao() { return dmConexaoServer->ComitaTransacao(); }
void TdmConexao::PreparaDataset(TSQLDataSet &sds) { dmConexaoServer->PreparaDataset(sds); }
bool TdmConexao::RollbackTransacao() { return dmConexaoServer->RollbackTransacao(); }
// Asks the connection itself rather than the twin, so it works before any twin exists.
bool TdmConexao::EmTransacao() const { return SQLConnection->InTransaction(); }
QString TdmConexao::GetMensagemErro() const { return dmConexaoServer->GetMensagemErro(); }
void TdmConexao::SetMensagemErro(const QString &s) { dmConexaoServer->SetMensagemErro(s); }
ErroBanco TdmConexao::GetErroBanco() const { return dmConexaoServer->GetErroBanco(); }

// The exception carries the twin's current message and database details, so it must be raised
// before another call overwrites them.
void TdmConexao::LancaErro() const
{
    throw EErroBanco(GetMensagemErro(), GetErroBanco());
}

// Falls back to 10 seconds when there is no application or its value is zero or negative.
int TdmConexao::TempoLock() const
{
    constexpr int kTempoLockPadrao = 10;
    return m_apl && m_apl->TempoLock() > 0 ? m_apl->TempoLock() : kTempoLockPadrao;
}

// Inside the caller's transaction the statement runs there, and commit or rollback is left to the
// caller; otherwise it opens its own transaction bounded by TempoLock, commits on success and
// rolls back on failure.
bool TdmConexao::ExecutaDMLEsperaLimitada(const QString &sPfComando, const QVariantList &parametros)
{
    if (EmTransacao())
        return ExecutaDML(sPfComando, parametros);
    if (!IniciaTransacao(TempoLock()))
        return false;
    // A failed commit is returned as false too.
    if (ExecutaDML(sPfComando, parametros))
        return ComitaTransacao();
    // The statement's error is the one that counts, whatever becomes of the rollback.
    const EErroBanco erro(GetMensagemErro(), GetErroBanco());
    RollbackTransacao();
    // Puts the statement's error back after the rollback, which may have replaced it with its own.
    dmConexaoServer->GuardaErro(erro);
    return false;
}

// Only a conflict that names a concurrent transaction id above zero is looked up; every other
// classification is returned as ClassificaErroBanco gave it.
TFalhaBanco TdmConexao::ClassificaFalhaBanco(const ErroBanco &erro)
{
    const TFalhaBanco falha = ClassificaErroBanco(erro);
    if (falha != TFalhaBanco::Conflito || erro.transacaoConcorrente <= 0)
        return falha;
    // The look-up leaves the connection's error as the caller left it.
    const EErroBanco anterior(GetMensagemErro(), GetErroBanco());
    // Counts the id in Firebird's monitoring table: for transacaoConcorrente 812, a count of 1
    // means that transaction is still running, so the row is still held and the result is
    // NotaEmUso.
    const bool aberta = ExecutaSQLInteger(QStringLiteral("select count(*) from MON$TRANSACTIONS where "
                                                          "MON$TRANSACTION_ID = ?"),
                                          {erro.transacaoConcorrente}) > 0;
    dmConexaoServer->GuardaErro(anterior);
    return aberta ? TFalhaBanco::NotaEmUso : TFalhaBanco::Conflito;
}
void TdmConexao::FechaSds(const QString &n) { dmConexaoServer->FechaSds(n); }
void TdmConexao::IncluiSessaoUsuario(int u) { dmConexaoServer->IncluiSessaoUsuario(u, NomeExecutavel()); }
void TdmConexao::RemoveSessaoAtiva() { dmConexaoServer->RemoveSessaoAtiva(); }
double TdmConexao::RetornaIDSessaoUsuario() const { return dmConexaoServer ? dmConexaoServer->RetornaIDSessaoUsuario() : -1; }

// Acts only when PEmTransacao is false: "I" starts a transaction with no lock limit, "C" commits
// and "R" rolls back; any other type does nothing, and every result is ignored.
void TdmConexao::TratarTransacao(const QString &PTipo, bool PEmTransacao)
{
    if (PEmTransacao)
        return;
    if (PTipo == QLatin1String("I"))
        IniciaTransacao();
    else if (PTipo == QLatin1String("C"))
        ComitaTransacao();
    else if (PTipo == QLatin1String("R"))
        RollbackTransacao();
}

// Result datasets -----------------------------------------------------------------------------------------------

bool TdmConexao::RetornaDataset(TClientDataSet *&PfcdsTemp, const QString &sPfComando, const QString &pTabela,
                                const QString &pChave, const QVariantList &parametros)
{
    // Opens the query through cdsConsulta, copies its data packet into a new dataset and closes
    // cdsConsulta again, so only the copy stays open.
    auto abre = [&]() {
        if (!pChave.isEmpty())
            dmConexaoServer->SetChaveSdsConsulta(pChave);
        cdsConsulta->Close();
        cdsConsulta->SetCommandText(sPfComando);
        cdsConsulta->Params().Clear();
        for (const QVariant &v : parametros)
            cdsConsulta->Params().Add(QString(), v);
        cdsConsulta->Open();
        auto *novo = new TClientDataSet(this);
        // Refused changes go to the installed handler; when none is installed, the update aborts.
        novo->OnReconcileError = [this](TClientDataSet &ds, TUpdateKind k, const TErroReconcile &e) {
            return TrataErroReconcile ? TrataErroReconcile(ds, k, e) : TReconcileAction::raAbort;
        };
        novo->AfterCancel = [this](TDataSet &ds) { cdsPadraoAfterCancel(ds); };
        if (!pTabela.isEmpty()) {
            novo->AfterPost = [this](TDataSet &ds) { cdsTempAfterPost(ds); };
            novo->AfterDelete = [this](TDataSet &ds) { cdsTempAfterDelete(ds); };
            // Aggregates serves as storage: entry 0 holds the table and entry 1 the key, read back
            // by the AfterPost and AfterDelete hooks; a key given without a table lands at entry
            // 0, where no hook reads it.
            novo->Aggregates() << pTabela;
        }
        if (!pChave.isEmpty())
            novo->Aggregates() << pChave;
        novo->SetData(cdsConsulta->Data());
        cdsConsulta->Close();
        // The new dataset has this module as parent, so it is freed with the module unless the
        // caller deletes it first, as RetornaCamposChave does.
        PfcdsTemp = novo;
    };
    try {
        abre();
        return true;
    } catch (const Exception &e) {
        // An error whose text contains "open dataset", in any case, is retried once after the twin
        // closes sdsConsulta; any other error, or a second failure, is stored on the twin and
        // gives false.
        if (e.Message().toUpper().contains(QLatin1String("OPEN DATASET"))) {
            try {
                dmConexaoServer->FechaSds(QStringLiteral("sdsConsulta"));
                abre();
                return true;
            } catch (const Exception &segunda) {
                cdsConsulta->Close();
                dmConexaoServer->GuardaErro(segunda);
                return false;
            }
        }
        cdsConsulta->Close();
        dmConexaoServer->GuardaErro(e);
        return false;
    }
}

bool TdmConexao::ApplyUpdatesMem(TClientDataSet *pCds, const QString &pTabela, int pMaxErro, const QString &pChave)
{
    // With no pending changes nothing is sent and the answer is true.
    if (pCds->ChangeCount() == 0)
        return true;
    const bool ok = dmConexaoServer->ApplyUpdatesMem(pCds->Delta(), pTabela, pMaxErro, pChave);
    // The change log is merged only when the twin accepts the delta, so a refused delta stays
    // pending.
    if (ok)
        pCds->MergeChangeLog();
    return ok;
}

// Writes each post at once with a maximum of 0 errors, using the table and optional key that
// RetornaDataset stored in Aggregates.
void TdmConexao::cdsTempAfterPost(TDataSet &DataSet)
{
    auto &cds = static_cast<TClientDataSet &>(DataSet);
    const QString tabela = cds.Aggregates().value(0);
    const QString chave = cds.Aggregates().size() >= 2 ? cds.Aggregates().value(1) : QString();
    if (!ApplyUpdatesMem(&cds, tabela, 0, chave))
        cds.Edit(); // the posted values stay on screen and in the change log
}

// A delete the twin refuses is undone by cancelling every pending change, which brings the row
// back.
void TdmConexao::cdsTempAfterDelete(TDataSet &DataSet)
{
    auto &cds = static_cast<TClientDataSet &>(DataSet);
    const QString tabela = cds.Aggregates().value(0);
    const QString chave = cds.Aggregates().size() >= 2 ? cds.Aggregates().value(1) : QString();
    if (!ApplyUpdatesMem(&cds, tabela, 0, chave))
        cds.CancelUpdates();
}

// Cancelling an edit also discards every change still in the log, so a row refused in
// cdsTempAfterPost, which is left in Edit, loses its values when the user cancels.
void TdmConexao::cdsPadraoAfterCancel(TDataSet &DataSet)
{
    if (DataSet.ChangeCount() > 0)
        DataSet.CancelUpdates();
}

// Row packages and column filling -------------------------------------------------------------------------------

void TdmConexao::GravaBanco(const QString &pJson)
{
    dmConexaoServer->GravaBanco(pJson);
}

// Runs the dialect's key query for the current database kind with the table as its only parameter
// and joins the trimmed first column of each row, so rows "ID " and "ITEM" give "ID,ITEM".
QString TdmConexao::RetornaCamposChave(const QString &pTabela)
{
    const QString comando = ComandoCamposChave(m_apl ? m_apl->BancoDados() : QString());
    TClientDataSet *resultado = nullptr;
    if (!RetornaDataset(resultado, comando, QString(), QString(), {pTabela}))
        throw EDatabaseError(GetMensagemErro());
    // Frees the result dataset on return, also when the loop raises.
    std::unique_ptr<TClientDataSet> dono(resultado);
    QStringList colunas;
    for (resultado->First(); !resultado->Eof(); resultado->Next())
        colunas << resultado->Fields(0)->AsString().trimmed();
    return colunas.join(QLatin1Char(','));
}

void TdmConexao::GravaBanco(const QString &pJson, TClientDataSet *pDataset)
{
    if (!pDataset)
        throw Exception(QStringLiteral("GravaBanco: conjunto de dados de destino não informado."));
    // GravaPacoteJson asks for key columns table by table through RetornaCamposChave; its failures
    // reach the caller.
    GravaPacoteJson(pJson, [this](const QString &tabela) { return RetornaCamposChave(tabela); }, *pDataset);
}

bool TdmConexao::PovoaColunaDataset(TClientDataSet *pCds, const QString &pColuna, const QString &pSQL,
                                    const QString &pSeparador)
{
    // The query runs once per row of pCds, first to last, so a failure midway leaves the earlier
    // rows already filled and posted, and only then stores the error on the twin.
    try {
        auto *temporario = new TClientDataSet(this);
        std::unique_ptr<TClientDataSet> dono(temporario);
        temporario->SetCommandText(pSQL);
        const QStringList nomes = NomesParametros(pSQL);
        for (pCds->First(); !pCds->Eof(); pCds->Next()) {
            // The provider is set again on each row, and the parameter list is rebuilt from that
            // row's fields each time.
            temporario->SetProvider(dmConexaoServer->Provedor(QStringLiteral("dspExecutaDMLParamDS")));
            temporario->Params().Clear();
            for (const QString &nome : nomes)
                temporario->Params().Add(nome, pCds->FieldByName(nome)->Value());
            temporario->Open();
            QStringList valores;
            for (temporario->First(); !temporario->Eof(); temporario->Next())
                valores << temporario->Fields(0)->AsString();
            pCds->Edit();
            // Values "A" and "B" with separator ", " give "A, B"; a query with no rows gives empty
            // text.
            pCds->FieldByName(pColuna)->SetAsString(valores.join(pSeparador));
            pCds->Post();
            temporario->Close();
        }
        return true;
    } catch (const Exception &e) {
        dmConexaoServer->GuardaErro(e);
        return false;
    }
}

// SQL trace -----------------------------------------------------------------------------------------------------

void TdmConexao::RecebeTrace(const QString &linha)
{
    // Lines reported while the monitor is off are dropped, not buffered.
    if (!SQLMonitor1.Active)
        return;
    SQLMonitor1.TraceList << linha;
    SQLMonitor1LogTrace();
}

void TdmConexao::SQLMonitor1LogTrace()
{
    if (!SQLMonitor1.Active || SQLMonitor1.TraceList.isEmpty())
        return;
    // Only the newest line is handled; earlier lines were cleaned and stamped by their own calls.
    QString linha = SQLMonitor1.TraceList.last();
    // Repeats until no double space remains, so a run of spaces of any length collapses to one.
    while (linha.contains(QLatin1String("  ")))
        linha.replace(QLatin1String("  "), QLatin1String(" "));
    linha = linha.trimmed();
    // Driver-level lines with these prefixes are removed from the list and not written.
    if (linha.left(3) == QLatin1String("OCI") || linha.left(5) == QLatin1String("INTER") ||
        linha.left(5) == QLatin1String("OLEDB") || linha.left(5) == QLatin1String("DB2 -")) {
        SQLMonitor1.TraceList.removeLast();
        return;
    }
    // Stamps the cleaned line with the local day/month/year and time, followed by " -  ".
    SQLMonitor1.TraceList.last() =
        AgoraLocal().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" -  ") + linha;
    // A trace that cannot be written must not turn the traced statement into a failure.
    QSaveFile arquivo(PastaPrograma() + QStringLiteral("monitor.txt"));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    // The whole list is rewritten on each call; with QSaveFile the file is replaced only when
    // commit succeeds, and it grows with every line kept since the monitor was last switched.
    arquivo.write((SQLMonitor1.TraceList.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    arquivo.commit();
}

void TdmConexao::HabilitaMonitor(bool pAtivar)
{
    // Turning the monitor on or off clears the kept lines, so the next write of monitor.txt starts
    // from that point.
    SQLMonitor1.Active = pAtivar;
    SQLMonitor1.TraceList.clear();
}

} // namespace ombrexa
