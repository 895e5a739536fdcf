/*
 * Builds a fixed set of named SQL datasets and providers as Qt children of one object and binds
 * them all to a single connection. Callers use it to run statements and scalar queries, control
 * transactions, apply deltas and store JSON row packages. The statement helpers reuse a few shared
 * datasets, so each call's command and parameters replace the previous call's. Failures keep their
 * text through GuardaErro, and most also write a GER_LOG_ERRO row; inside a transaction that row
 * waits until TransacaoEncerrada fires. User sessions live in GER_SESSAO_USUARIO:
 * IncluiSessaoUsuario inserts one, and a five-minute timer renews it and purges expired rows.
 */
#include "app/dm_conexao_server.h"

#include "app/aplicacao.h"
#include "app/pacote_grava_banco.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <utility>

namespace ombrexa {

namespace {

// One row per dataset: its object name, its initial SQL (empty when callers set it later), its
// provider's name (null when the dataset is used directly, with no provider) and that provider's
// option flags.
struct DefinicaoSds {
    const char *nome;
    const char *comando;
    const char *provedor;
    unsigned opcoes;
};

// The twin's SQL datasets and their providers, as the module lays them out.
const DefinicaoSds kDataSets[] = {
    {"sdsSelRegistro", "", "dspSelRegistro", poAllowCommandText},
    {"sdsEditSelRegistro", "", "dspEditSelRegistro", poAllowCommandText},
    {"sdsBuscaUmRegistro", "", "dspBuscaUmRegistro", poAllowCommandText},
    {"sdsBuscaInativo", "", "dspBuscaInativo", poAllowCommandText},
    {"sdsTipoTela", "", "dspTipoTela", poAllowCommandText},
    {"sdsAux", "select EMPRESA from GER_EMPRESA where EMPRESA = 0", "dspAux", poAllowCommandText},
    {"sdsDBGridTAV", "", "dspDBGridTAV", poAllowCommandText},
    {"sdsDBGridPanelTAV", "", "dspDBGridPanelTAV", poAllowCommandText},
    {"sdsConfigGrade", "", "dspConfigGrade", poAllowCommandText},
    {"sdsConfigGradeAux", "", "dspConfigGradeAux", poAllowCommandText},
    {"sdsConsulta", "", "dspConsulta", poAllowCommandText | poRetainServerOrder},
    {"sdsFileTextCam", "", "dspFileTextCam", poAllowCommandText},
    {"sdsFileTextReg", "select * from GER_REGISTRO_CAPA where PROCESSO = :Processo", "dspFileTextReg", 0},
    {"sdsExecutaDMLParamDS", "", "dspExecutaDMLParamDS", poAllowCommandText},
    {"sdsTransacao", "", "dspTransacao", poAllowCommandText},
    {"sdsGravaRegistro", "", "dspGravaRegistro", poAllowCommandText},
    {"sdsAgenda", "SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu", "dspAgenda", 0},
    {"sdsAgendaProc", "SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND CONTADOR = :Contador order by FREQUENCIA",
     "dspAgendaProc", 0},
    {"sdsEmailSMS", "", "dspEmailSMS", poAllowCommandText | poUseQuoteChar},
    {"sdsRevendaAtual", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda",
     "dspRevendaAtual", 0},
    {"sdsAux1", "", "dspAux1", poAllowCommandText},
    {"sdsExecutaSQL", "", nullptr, 0},
    {"sdsExecutaDML", "", nullptr, 0},
    {"sdsConsultaLoc", "", nullptr, 0},
    {"sdsConsultaExt", "", nullptr, 0},
};

// Collapses each run of two or more spaces into one and trims the ends, so " a   b " becomes "a
// b"; tabs and newlines inside the text are kept.
QString RetiraEspacosDuplos(const QString &texto)
{
    static const QRegularExpression brancos(QStringLiteral(" {2,}"));
    return QString(texto).replace(brancos, QStringLiteral(" ")).trimmed();
}

// Binds positionally, in list order, so the list must match the statement's '?' placeholders one
// for one.
void Vincula(QSqlQuery &q, const QVariantList &parametros)
{
    for (const QVariant &v : parametros)
        q.addBindValue(v);
}

} // namespace

// Creates every dataset and provider from kDataSets first, because each later step finds them by
// object name.
TdmConexaoServer::TdmConexaoServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner)
    : QObject(owner), tmrSessoes(new QTimer(this)), m_apl(apl), sqlCon(conexao)
{
    setObjectName(QStringLiteral("dmConexaoServer"));
    for (const auto &d : kDataSets) {
        auto *sds = new TSQLDataSet(this);
        sds->setObjectName(QString::fromLatin1(d.nome));
        sds->SetCommandText(QString::fromLatin1(d.comando));
        sds->SetMaxBlobSize(-1);
        // The four provider-less datasets serve the statement helpers directly.
        if (!d.provedor)
            continue;
        auto *dsp = new TDataSetProvider(this);
        dsp->setObjectName(QString::fromLatin1(d.provedor));
        dsp->SetDataSet(sds);
        dsp->SetOptions(d.opcoes);
    }
    // Declares the parameter slots for the :Menu and :Contador placeholders before the first open.
    if (auto *sds = SqlDataSet(QStringLiteral("sdsAgenda")))
        sds->Params().Add(QStringLiteral("MENU"));
    if (auto *sds = SqlDataSet(QStringLiteral("sdsAgendaProc"))) {
        sds->Params().Add(QStringLiteral("Menu"));
        sds->Params().Add(QStringLiteral("Contador"));
    }
    // These lookups are dereferenced unchecked, so each name must exist in kDataSets.
    for (const char *nome : {"dspAgenda", "dspAgendaProc", "dspEmailSMS"})
        Provedor(QString::fromLatin1(nome))->SetUpdateMode(TUpdateMode::upWhereKeyOnly);
    SqlDataSet(QStringLiteral("sdsConsulta"))->AfterOpen = [this](TDataSet &ds) { sdsConsultaAfterOpen(ds); };
    SqlDataSet(QStringLiteral("sdsAgenda"))->AfterOpen = [this](TDataSet &ds) { sdsAgendaAfterOpen(ds); };
    SqlDataSet(QStringLiteral("sdsAgendaProc"))->AfterOpen = [this](TDataSet &ds) { sdsAgendaAfterOpen(ds); };
    // The provider's own table name wins; only when it is empty is the name ApplyUpdatesMem left
    // in sPvTabela used. For example, "" with sPvTabela "CLIENTE" yields "CLIENTE". The name is
    // cleared after one use, so a later apply never inherits it.
    Provedor(QStringLiteral("dspGravaRegistro"))->OnGetTableName = [this](const QString &encontrada) {
        const QString nome = encontrada.isEmpty() && !sPvTabela.isEmpty() ? sPvTabela : encontrada;
        sPvTabela.clear();
        return nome;
    };
    // Empties the dataset's parameters after each execution, so the next command sent through this
    // provider starts without the old values.
    Provedor(QStringLiteral("dspExecutaDMLParamDS"))->AfterExecute = [](TDataSetProvider &p) {
        p.DataSet()->Params().Clear();
    };
    // Pointers cached once; the datasets live as children until destruction.
    sdsExecutaDML = SqlDataSet(QStringLiteral("sdsExecutaDML"));
    sdsExecutaSQL = SqlDataSet(QStringLiteral("sdsExecutaSQL"));
    sdsConsultaLoc = SqlDataSet(QStringLiteral("sdsConsultaLoc"));

    // 300000 ms is five minutes, well inside the 30-minute session validity it renews;
    // AtualizaTimerSessoes alone starts or stops it.
    tmrSessoes->setInterval(300000);
    connect(tmrSessoes, &QTimer::timeout, this, [this]() { tmrSessoesTimer(); });
    // Callers also begin and end transactions on the connection itself: the rows wait for whoever ends it.
    if (sqlCon)
        connect(sqlCon, &TSQLConnection::TransacaoEncerrada, this, [this]() { GravaErrosPendentes(); });
    // Runs last because it prepares every child dataset created above and resets the session
    // state.
    SetaConexao(apl);
}

// The session row is removed first, while the connection may still be up (RemoveSessaoAtiva checks
// that), and the datasets are closed after; Qt deletes the children afterwards.
TdmConexaoServer::~TdmConexaoServer()
{
    RemoveSessaoAtiva();
    for (TSQLDataSet *sds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        sds->Close();
}

// Points the object at an application and prepares every direct child dataset again. User and
// session ids return to -1, so timer ticks renew nothing until IncluiSessaoUsuario runs again.
void TdmConexaoServer::SetaConexao(TAplicacao *apl)
{
    m_apl = apl;
    idUsuario = -1;
    idSessaoAtiva = -1;
    sPvChave.clear();
    for (TSQLDataSet *sds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        PreparaDataset(*sds);
}

// The hook is installed only when the dataset has none, so a caller's own hook survives and
// repeated calls never stack. It reads sdsPadraoBeforeOpen at open time, so assigning that later
// still takes effect.
void TdmConexaoServer::PreparaDataset(TSQLDataSet &sds)
{
    if (!sds.BeforeOpen)
        sds.BeforeOpen = [this](TDataSet &ds) {
            if (sdsPadraoBeforeOpen)
                sdsPadraoBeforeOpen(static_cast<TSQLDataSet &>(ds));
        };
    sds.SetNoMetadata(true);
    sds.SetSQLConnection(sqlCon);
}

// Looks up a direct child by object name; null when absent.
TDataSetProvider *TdmConexaoServer::Provedor(const QString &nome) const
{
    return findChild<TDataSetProvider *>(nome, Qt::FindDirectChildrenOnly);
}

// Same lookup for datasets; null when absent.
TSQLDataSet *TdmConexaoServer::SqlDataSet(const QString &nome) const
{
    return findChild<TSQLDataSet *>(nome, Qt::FindDirectChildrenOnly);
}

// False without an application. Any engine other than these two takes the third branches (@@SPID,
// dateadd).
bool TdmConexaoServer::Oracle() const
{
    return m_apl && m_apl->BancoDados() == QLatin1String("ORACLE");
}

// False without an application.
bool TdmConexaoServer::Firebird() const
{
    return m_apl && m_apl->BancoDados() == QLatin1String("INTERBASE");
}

// Error rows ----------------------------------------------------------------------------------------------------

void TdmConexaoServer::GravaErro(const QString &rotina, const QString &comando, const QString &mensagem)
{
    // The workstation clock is the default; the server's time replaces it when available.
    QDateTime quando = AgoraLocal();
    try {
        if (m_apl)
            quando = FromDateTime(m_apl->DataHora(false, true));
    } catch (const Exception &) {
        // without the server's time the workstation's stands in: the row matters more than its clock
    }
    // Inside a transaction the row would share the failed work's fate: a rollback would erase the very record of
    // why it rolled back. It waits for the transaction's end instead, however the transaction ends.
    if (sqlCon->InTransaction()) {
        m_errosPendentes.append({quando, rotina, comando, mensagem});
        return;
    }
    InsereErro(quando, rotina, comando, mensagem);
}

// Connected to TransacaoEncerrada. While a transaction is still open, the queue is left intact.
// The queue is emptied before writing, so each queued row is written once.
void TdmConexaoServer::GravaErrosPendentes()
{
    if (sqlCon->InTransaction())
        return;
    const QList<ErroPendente> pendentes = std::exchange(m_errosPendentes, {});
    for (const ErroPendente &e : pendentes)
        InsereErro(e.quando, e.rotina, e.comando, e.mensagem);
}

// Texts are cut to 4000 characters, and the command has its double spaces collapsed before the
// cut. User, company and branch are 0 without an application.
void TdmConexaoServer::InsereErro(const QDateTime &quando, const QString &rotina, const QString &comando,
                                  const QString &mensagem)
{
    // Any failure here is ignored: the caller reports the first error.
    try {
        QSqlQuery q(sqlCon->Banco());
        q.prepare(QStringLiteral("insert into GER_LOG_ERRO (USUARIO,    DTA_ERRO,   FORMULARIO, EMESSAGE,   SQL,        "
                                 "MENSAGEM,   EMPRESA,    REVENDA,    VORN_DMS)   values (?,  ?,  ?,  ?,  ?,  ?,  ?,  "
                                 "?,  'N' )"));
        Vincula(q, {m_apl ? m_apl->Usuario() : 0, quando, QStringLiteral("udmConexaoServer"), mensagem.left(4000),
                    RetiraEspacosDuplos(comando).left(4000),
                    QStringLiteral("Erro ao executar a rotina [%1]").arg(rotina), m_apl ? m_apl->Empresa() : 0,
                    m_apl ? m_apl->Revenda() : 0});
        q.exec();
    } catch (...) {
    }
}

// Statements ----------------------------------------------------------------------------------------------------

bool TdmConexaoServer::ExecutaDML(const QString &sPfComando, bool pClonaConexao)
{
    // With pClonaConexao, the statement runs on a fresh clone of the connection, which is closed
    // and released before returning.
    std::unique_ptr<TSQLConnection> clone;
    if (pClonaConexao) {
        try {
            clone = sqlCon->CloneConnection();
        } catch (const Exception &e) {
            GuardaErro(e, QStringLiteral("Erro ao buscar/clonar a conexão - "));
            return false;
        }
    }
    bool resultado = true;
    sdsExecutaDML->Close();
    // A failed ExecSQL still reaches the clone block below, which repoints the dataset and
    // releases the clone.
    sdsExecutaDML->SetSQLConnection(clone ? clone.get() : sqlCon);
    sdsExecutaDML->Params().Clear();
    sdsExecutaDML->SetCommandText(sPfComando);
    try {
        sdsExecutaDML->ExecSQL();
    } catch (const Exception &e) {
        resultado = false;
        GuardaErro(e);
        GravaErro(QStringLiteral("ExecutaDML"), sPfComando, e.Message());
    }
    if (clone) {
        // The dataset is pointed back at sqlCon before the clone is freed, so it never keeps a
        // pointer to a closed connection.
        sdsExecutaDML->SetSQLConnection(sqlCon);
        try {
            clone->Close();
            clone.reset();
        } catch (const Exception &e) {
            resultado = false;
            GuardaErro(e, QStringLiteral("Erro ao liberar a conexão - "));
        }
    }
    return resultado;
}

// The count of rows changed costs the engine a call to give, and nobody here looks at it.
bool TdmConexaoServer::ExecutaDML(const QString &sPfComando, const QVariantList &parametros)
{
    // Parameters are added unnamed, in list order. They are cleared on both success and failure,
    // so the shared dataset carries no values into the next call.
    sdsExecutaDML->Close();
    sdsExecutaDML->SetSQLConnection(sqlCon);
    sdsExecutaDML->SetCommandText(sPfComando);
    sdsExecutaDML->Params().Clear();
    for (const QVariant &v : parametros)
        sdsExecutaDML->Params().Add(QString(), v);
    try {
        sdsExecutaDML->ExecutaSemContagem();
        sdsExecutaDML->Params().Clear();
        return true;
    } catch (const Exception &e) {
        sdsExecutaDML->Params().Clear();
        GuardaErro(e);
        GravaErro(QStringLiteral("ExecutaDML"), sPfComando, e.Message());
        return false;
    }
}

// Only the message is kept on failure; no error row is written.
bool TdmConexaoServer::ExecutaDireto(const QString &sPfComando)
{
    try {
        sqlCon->ExecuteDirect(sPfComando);
        return true;
    } catch (const Exception &e) {
        GuardaErro(e);
        return false;
    }
}

// Rebinds the caller's dataset to this connection, and it stays bound afterwards; failures write
// no error row.
bool TdmConexaoServer::ExecutaDMLParam(TSQLDataSet &sdsPfDataset)
{
    try {
        sdsPfDataset.SetSQLConnection(sqlCon);
        sdsPfDataset.ExecSQL();
        return true;
    } catch (const Exception &e) {
        GuardaErro(e);
        return false;
    }
}

// ok becomes true only when at least one row and one column came back. The value is the first
// column of the first row and may still be null. On failure the dataset is closed, its parameters
// cleared, and the error both kept and logged.
QVariant TdmConexaoServer::ValorSQL(const QString &rotina, const QString &comando, const QVariantList &parametros,
                                    bool &ok)
{
    ok = false;
    try {
        sdsExecutaSQL->Close();
        sdsExecutaSQL->SetCommandText(comando);
        sdsExecutaSQL->Params().Clear();
        for (const QVariant &v : parametros)
            sdsExecutaSQL->Params().Add(QString(), v);
        sdsExecutaSQL->Open();
        QVariant valor;
        if (!sdsExecutaSQL->IsEmpty() && sdsExecutaSQL->FieldCount() > 0) {
            ok = true;
            valor = sdsExecutaSQL->Fields(0)->Value();
        }
        sdsExecutaSQL->Close();
        sdsExecutaSQL->Params().Clear();
        return valor;
    } catch (const Exception &e) {
        sdsExecutaSQL->Close();
        sdsExecutaSQL->Params().Clear();
        GuardaErro(e);
        GravaErro(rotina, comando, e.Message());
        return QVariant();
    }
}

// No row, a NULL value and a failure all give an empty string.
QString TdmConexaoServer::ExecutaSQLString(const QString &sPfComando, const QVariantList &parametros)
{
    bool ok = false;
    const QVariant v = ValorSQL(QStringLiteral("ExecutaSQLString"), sPfComando, parametros, ok);
    return ok && !v.isNull() ? v.toString() : QString();
}

// Returns -1 for no row or a failure and 0 for NULL, so a stored -1 cannot be told apart from a
// failure.
int TdmConexaoServer::ExecutaSQLInteger(const QString &sPfComando, const QVariantList &parametros)
{
    bool ok = false;
    const QVariant v = ValorSQL(QStringLiteral("ExecutaSQLInteger"), sPfComando, parametros, ok);
    if (!ok)
        return -1;
    return v.isNull() ? 0 : v.toInt();
}

// Same convention as ExecutaSQLInteger: -1 for no row or a failure, 0.0 for NULL.
double TdmConexaoServer::ExecutaSQLFloat(const QString &sPfComando, const QVariantList &parametros)
{
    bool ok = false;
    const QVariant v = ValorSQL(QStringLiteral("ExecutaSQLFloat"), sPfComando, parametros, ok);
    if (!ok)
        return -1;
    return v.isNull() ? 0.0 : v.toDouble();
}

// Transactions --------------------------------------------------------------------------------------------------

bool TdmConexaoServer::IniciaTransacao(int tempoLockSegundos, bool somenteLeitura)
{
    // Returns true when a transaction was already open, which keeps that transaction's lock time
    // and read-only setting.
    try {
        // One transaction per connection: a second begin keeps the open one rather than leaving it dangling.
        if (!sqlCon->InTransaction())
            sqlCon->StartTransaction(tempoLockSegundos, somenteLeitura);
        return true;
    } catch (const Exception &e) {
        GuardaErro(e);
        return false;
    }
}

// A failed commit is rolled back, and the commit's error is stored last, so GetMensagemErro
// reports the commit failure, not the rollback's.
bool TdmConexaoServer::ComitaTransacao()
{
    try {
        sqlCon->Commit();
        return true;
    } catch (const Exception &e) {
        RollbackTransacao();
        GuardaErro(e);
        return false;
    }
}

bool TdmConexaoServer::RollbackTransacao()
{
    try {
        sqlCon->Rollback();
        return true;
    } catch (const Exception &e) {
        GuardaErro(e);
        return false;
    }
}

// Asks the connection itself, so it also sees transactions begun directly on it.
bool TdmConexaoServer::EmTransacao() const
{
    return sqlCon->InTransaction();
}

// Datasets ------------------------------------------------------------------------------------------------------

void TdmConexaoServer::sdsConsultaAfterOpen(TDataSet &ds)
{
    // Every field first gets update and where flags; then the names in sPvChave, separated by ';',
    // also get the key flag. Names are compared exactly, so they need no spaces around ';'. The
    // key list is cleared after one open, so SetChaveSdsConsulta applies to the next open only.
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i)->SetProviderFlags(pfInUpdate | pfInWhere);
    if (sPvChave.isEmpty())
        return;
    for (const QString &nome : sPvChave.trimmed().split(QLatin1Char(';'))) {
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (ds.Fields(i)->FieldName() == nome)
                ds.Fields(i)->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    }
    sPvChave.clear();
}

// MENU and CONTADOR become the only key fields, matching the upWhereKeyOnly mode set on both
// agenda providers, so updates locate rows by those two columns.
void TdmConexaoServer::sdsAgendaAfterOpen(TDataSet &ds)
{
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i)->SetProviderFlags(pfInUpdate);
    for (const char *nome : {"MENU", "CONTADOR"})
        if (TField *f = ds.FindField(QString::fromLatin1(nome)))
            f->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
}

// pChave only switches the mode to key-only; its content is not read here. Afterwards the mode
// always returns to upWhereAll, even when an exception occurred. The result is false when errors
// exceed pMaxErro, so pMaxErro 0 with one error gives false.
bool TdmConexaoServer::ApplyUpdatesMem(const TDelta &pDelta, const QString &pTabela, int pMaxErro,
                                       const QString &pChave, std::vector<bool> *aplicadas)
{
    TDataSetProvider *dsp = Provedor(QStringLiteral("dspGravaRegistro"));
    bool resultado = true;
    if (!pChave.isEmpty())
        dsp->SetUpdateMode(TUpdateMode::upWhereKeyOnly);
    try {
        TSQLDataSet *sds = dsp->DataSet();
        sds->Close();
        // "where 1 = 0" returns no rows, which gives the provider the table's shape without
        // fetching any data.
        sds->SetCommandText(QStringLiteral("select 1 from ") + pTabela + QStringLiteral(" where 1 = 0"));
        sPvTabela = pTabela;
        const TDataSetProvider::Resultado r = dsp->AplicaAlteracoes(pDelta, pMaxErro);
        if (aplicadas)
            *aplicadas = r.aplicadas;
        if (r.erros > pMaxErro)
            resultado = false;
    } catch (const Exception &e) {
        resultado = false;
        GuardaErro(e);
    }
    dsp->SetUpdateMode(TUpdateMode::upWhereAll);
    return resultado;
}

// An unknown name is ignored.
void TdmConexaoServer::FechaSds(const QString &pNomeSds)
{
    if (TSQLDataSet *sds = SqlDataSet(pNomeSds))
        sds->Close();
}

// Sessions ------------------------------------------------------------------------------------------------------

QString TdmConexaoServer::RetornaValorConsulta(const QString &comando, const QVariantList &parametros)
{
    // Uses a plain query on the connection's database. A failed prepare or exec goes to
    // LancaErroSql, and an Exception ends in an empty string with its message kept; no error row
    // is written.
    try {
        QSqlQuery q(sqlCon->Banco());
        if (!q.prepare(comando))
            LancaErroSql(q);
        Vincula(q, parametros);
        if (!q.exec())
            LancaErroSql(q);
        return LeProximaLinha(q) ? q.value(0).toString() : QString();
    } catch (const Exception &e) {
        GuardaErro(e);
        return QString();
    }
}

// The current connection's server-side id as text, chosen by engine; empty on failure.
QString TdmConexaoServer::RetornaIDBD()
{
    if (Oracle())
        return ExecutaSQLString(QStringLiteral("SELECT DISTINCT SID FROM V$MYSTAT"));
    if (Firebird())
        return ExecutaSQLString(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
    return ExecutaSQLString(QStringLiteral("SELECT @@SPID SID"));
}

// The same kind of id as a number; -1 on failure or when no row comes back.
double TdmConexaoServer::RetornaIDGeralBD()
{
    if (Oracle())
        return ExecutaSQLFloat(QStringLiteral("select AUDSID from GV$SESSION where AUDSID = userenv('sessionid')"));
    if (Firebird())
        return ExecutaSQLFloat(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
    return ExecutaSQLFloat(QStringLiteral("SELECT @@SPID SID"));
}

// 1/24/60*30 of a day is 30 minutes, the same validity the timer renews.
void TdmConexaoServer::IncluiSessaoUsuario(int Usuario, const QString &pExeName)
{
    const QString validade = Oracle() ? QStringLiteral("SYSDATE + (1/24/60*30), ")
                                      : QStringLiteral("dateadd(minute,30,current_timestamp), ");
    if (idSessaoAtiva > 0)
        RemoveSessaoAtiva();
    if (Firebird()) {
        // Firebird has no session view of the kind used below; a generator gives ids no other program shares.
        idSessaoAtiva = ExecutaSQLFloat(QStringLiteral("select gen_id(GEN_GER_SESSAO_USUARIO, 1) from RDB$DATABASE"));
    } else {
        // For example, connection id "57" with random draw 42 gives "57" + "000" + "42", that is
        // 5700042. The draw runs from 0 to 9999 and is not zero-padded, so the id's length varies.
        const QString texto = RetornaIDBD() + QStringLiteral("000") +
                              QString::number(QRandomGenerator::global()->bounded(10000));
        idSessaoAtiva = texto.toDouble();
    }
    idUsuario = Usuario;
    // Runs against the newly drawn id, deleting any row already stored under it before the insert.
    RemoveSessaoAtiva();
    // When the id is not positive (for example -1 from a failed query), no row is inserted and the
    // timer stops.
    if (idSessaoAtiva > 0) {
        // Only the program name is bound. The other values are formatted into the text, and the
        // doubles use 'f' with 0 decimals so no fraction or exponent appears.
        ExecutaDML(QStringLiteral("insert into GER_SESSAO_USUARIO       (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO, "
                                  "EMPRESA, REVENDA, ID_BANCO) values (") +
                       QString::number(idSessaoAtiva, 'f', 0) + QStringLiteral(" , ") + QString::number(Usuario) +
                       QStringLiteral(", ") + validade + QStringLiteral("?, ") +
                       QString::number(m_apl ? m_apl->Empresa() : 0) + QStringLiteral(", ") +
                       QString::number(m_apl ? m_apl->Revenda() : 0) + QStringLiteral(", ") +
                       QString::number(RetornaIDGeralBD(), 'f', 0) + QStringLiteral(")"),
                   QVariantList{pExeName});
    }
    AtualizaTimerSessoes();
}

void TdmConexaoServer::AtualizaTimerSessoes()
{
    // start() also restarts a running timer, so the next tick comes a full five minutes later.
    if (idSessaoAtiva > 0)
        tmrSessoes->start();
    else
        tmrSessoes->stop();
}

void TdmConexaoServer::tmrSessoesTimer()
{
    // Skipped inside a transaction, so its writes never join or wait on the caller's work.
    if (EmTransacao())
        return;
    const QString validade = Oracle() ? QStringLiteral("SYSDATE + (1/24/60*30) ")
                                      : QStringLiteral("dateadd(minute,30,CURRENT_TIMESTAMP) ");
    QVariant ultima;
    bool leu = false;
    try {
        sdsConsultaLoc->Close();
        sdsConsultaLoc->Params().Clear();
        sdsConsultaLoc->SetCommandText(
            QStringLiteral("select ULTIMA_ATUALIZACAO_SESSAO  from GER_EMPRESA  where EMPRESA = 1"));
        sdsConsultaLoc->Open();
        if (!sdsConsultaLoc->IsEmpty())
            ultima = sdsConsultaLoc->Fields(0)->Value();
        leu = true;
    } catch (const Exception &e) {
        GuardaErro(e);
    }
    // GER_EMPRESA row 1 records the last purge shared by all sessions; a purge runs only when that
    // row is null or more than 20 minutes old. For example, 10:00 at 10:25 purges, and 10:10 does
    // not. A failed read (leu false) skips the purge.
    if (leu && (ultima.isNull() || AgoraLocal().addSecs(-20 * 60) > ultima.toDateTime())) {
        ExecutaDML(Oracle() ? QStringLiteral("update GER_EMPRESA  set ULTIMA_ATUALIZACAO_SESSAO = SYSDATE  where EMPRESA = 1")
                            : QStringLiteral("update GER_EMPRESA  set ULTIMA_ATUALIZACAO_SESSAO = CURRENT_TIMESTAMP  "
                                             "where EMPRESA = 1"),
                   false);
        LimpaSessoesVencidas();
    }
    sdsConsultaLoc->Close();
    // Pushes this session's validity 30 minutes ahead of the server's clock.
    if (idSessaoAtiva > 0)
        ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO   set DTA_VALIDADE = ") + validade +
                       QStringLiteral("where ID = ") + QString::number(idSessaoAtiva, 'f', 0),
                   false);
}

// Deletes expired rows of every user, measured by the server's clock; skipped inside a
// transaction.
void TdmConexaoServer::LimpaSessoesVencidas()
{
    if (EmTransacao())
        return;
    ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where DTA_VALIDADE < ") +
                   (Oracle() ? QStringLiteral("SYSDATE") : QStringLiteral("CURRENT_TIMESTAMP")),
               false);
}

// Does nothing without a session id, without a live connection or inside a transaction.
// idSessaoAtiva is left unchanged afterwards.
void TdmConexaoServer::RemoveSessaoAtiva()
{
    if (idSessaoAtiva < 0 || !sqlCon || !sqlCon->Connected() || EmTransacao())
        return;
    const QString id = QString::number(idSessaoAtiva, 'f', 0);
    const QString usuario =
        RetornaValorConsulta(QStringLiteral("select USUARIO from GER_SESSAO_USUARIO where ID = ") + id);
    if (usuario.isEmpty())
        return;
    const int conta = RetornaValorConsulta(QStringLiteral("select count(USUARIO) CONTADOR from GER_SESSAO_USUARIO "
                                                          "where USUARIO = ") +
                                           usuario + QStringLiteral(" and NOME_APLICATIVO <> 'VornDMSPrincipal'"))
                          .toInt();
    // The count covers the user's rows outside the main-program name literal. Below 2 (this
    // session alone, for example), the user's main-program rows go too; with 2 or more, only this
    // session's row is deleted.
    if (conta < 2)
        ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") + id +
                       QStringLiteral(" or ID in (select ID from GER_SESSAO_USUARIO           where USUARIO = ") +
                       usuario + QStringLiteral("           and NOME_APLICATIVO = 'VornDMSPrincipal')"),
                   false);
    else
        ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") + id, false);
}

} // namespace ombrexa

// Row packages ---------------------------------------------------------------------------------------------------

namespace ombrexa {

// ComandoCamposChave supplies the engine's SQL with one positional parameter, the table. Each
// row's first column is trimmed and the results joined, so EMPRESA and REVENDA give
// "EMPRESA,REVENDA", and a table without key columns gives "". There is no try block, so
// exceptions reach the caller.
QString TdmConexaoServer::RetornaCamposChave(const QString &pTabela)
{
    sdsConsultaLoc->Close();
    sdsConsultaLoc->Params().Clear();
    sdsConsultaLoc->SetCommandText(ComandoCamposChave(m_apl ? m_apl->BancoDados() : QString()));
    sdsConsultaLoc->Params().Add(QString(), pTabela);
    sdsConsultaLoc->Open();
    QStringList colunas;
    for (sdsConsultaLoc->First(); !sdsConsultaLoc->Eof(); sdsConsultaLoc->Next())
        colunas << sdsConsultaLoc->Fields(0)->AsString().trimmed();
    sdsConsultaLoc->Close();
    sdsConsultaLoc->Params().Clear();
    return colunas.join(QLatin1Char(','));
}

// The client dataset exists only for this call. Each post or delete is applied at once with
// ApplyUpdates(0), one row at a time.
void TdmConexaoServer::GravaBanco(const QString &pJson)
{
    // A refused change is not an error here: the row stays in edit mode (post) or its change is dropped (delete)
    // and the next row is written.
    TClientDataSet cdsAux1;
    cdsAux1.setObjectName(QStringLiteral("cdsAux1"));
    cdsAux1.SetProvider(Provedor(QStringLiteral("dspAux1")));
    cdsAux1.AfterPost = [](TDataSet &ds) {
        auto &cds = static_cast<TClientDataSet &>(ds);
        if (cds.ApplyUpdates(0) > 0)
            cds.Edit();
    };
    cdsAux1.AfterDelete = [](TDataSet &ds) {
        auto &cds = static_cast<TClientDataSet &>(ds);
        if (cds.ApplyUpdates(0) > 0)
            cds.CancelUpdates();
    };
    // The callback lets GravaPacoteJson ask for each table's key columns as it needs them.
    GravaPacoteJson(pJson, [this](const QString &tabela) { return RetornaCamposChave(tabela); }, cdsAux1);
}

} // namespace ombrexa
