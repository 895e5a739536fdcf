#include "platform/db/driver_firebird.h"

#include "platform/db/alargamento_parametros.h"
#include "platform/db/comando_firebird.h"
#include "platform/db/driver_firebird_dados.h"
#include "platform/db/espera_banco.h"
#include "platform/db/valores_firebird.h"
#include "platform/db/vigia_firebird.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace ombrexa {

using namespace Firebird;
using namespace firebird;

namespace {

// Read committed, record versions, waiting on locks: every transaction of the connection, explicit or not.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};

// A call of the connection waits in the engine while its thread handles events (espera_banco.h), and one of them
// asked the same connection for more: refused, since the engine would run it beside the waiting one.
QSqlError ErroConexaoEmEspera(QSqlError::ErrorType tipo)
{
    return QSqlError(QStringLiteral("Conexão com o banco de dados ocupada"),
                     QStringLiteral("Outro comando desta conexão aguarda o banco de dados; este pedido não foi "
                                    "executado e pode ser repetido quando a espera terminar."),
                     tipo);
}

} // namespace

ITransaction *DriverFirebird::Dados::IniciaTransacao(int tempoLock, bool somenteLeitura)
{
    unsigned char tpb[sizeof kTpb + 6];
    std::memcpy(tpb, kTpb, sizeof kTpb);
    // A read-committed transaction that only reads costs the engine nothing to keep: it holds back no garbage
    // collection and is committed as it starts.
    if (somenteLeitura)
        tpb[1] = isc_tpb_read;
    unsigned char *p = tpb + sizeof kTpb;
    if (tempoLock > 0) {
        *p++ = isc_tpb_lock_timeout;
        *p++ = 4;
        for (int i = 0; i < 4; ++i)
            *p++ = static_cast<unsigned char>((static_cast<quint32>(tempoLock) >> (8 * i)) & 0xFF);
    }
    ITransaction *t = anexo->startTransaction(st(), static_cast<unsigned>(p - tpb), tpb);
    return st.Falhou() ? nullptr : t;
}

ITransaction *DriverFirebird::Dados::EmprestaLeitura()
{
    if (leitura)
        return leitura;
    if (!leituraRecusada) {
        leitura = IniciaTransacao(0, true);
        if (leitura)
            return leitura;
    }
    // Refused (the database's own rule at every start writes, or the connection failed): a read-write transaction
    // tells which. Where it starts, the reads take one of their own each time from now on.
    ITransaction *propria = IniciaTransacao();
    if (propria)
        leituraRecusada = true;
    return propria;
}

void DriverFirebird::Dados::TerminaAdiados()
{
    for (const Adiado &a : std::exchange(adiados, {})) {
        if (a.cursor) {
            a.cursor->close(st());
            if (st.Falhou())
                a.cursor->release();
        }
        if (a.propria) {
            a.propria->commit(st());
            if (st.Falhou())
                Desfaz(a.propria);
        }
        Devolve(a.preparado);
    }
}

class ResultadoFirebird : public QSqlResult {
public:
    explicit ResultadoFirebird(const DriverFirebird *driver)
        : QSqlResult(driver), m_dados(driver->d.get())
    {
        m_dados->resultados.insert(this);
    }
    ~ResultadoFirebird() override { Desliga(true); }

    // The result goes (its statement back to the pool) or the connection closes (the open cursor and the
    // statement go, and the result answers nothing any more).
    void Desliga(bool devolve)
    {
        if (!m_dados)
            return;
        if (devolve && (m_cursor || m_transacaoPropria || m_preparado) && m_dados->Ocupada()) {
            m_dados->adiados.push_back({std::exchange(m_cursor, nullptr), std::exchange(m_transacaoPropria, nullptr),
                                        std::exchange(m_preparado, nullptr)});
            m_transacaoCursor = nullptr;
        }
        // A result that outlives its connection still answers the count its last execution left.
        if (!devolve)
            numRowsAffected();
        FechaCursor(devolve);
        LiberaPreparado(devolve);
        m_dados->resultados.remove(this);
        m_dados = nullptr;
    }

    // A cursor of the connection's transaction must end before that transaction does.
    void FechaCursorDaTransacao(ITransaction *t)
    {
        if (m_cursor && m_transacaoCursor == t)
            FechaCursor(true);
    }

    // "?" values are kept here by position: Qt's own bookkeeping would build and hash a placeholder name for each
    // value of each execution. Named values still go through Qt, which maps them onto positions.
    using QSqlResult::bindValue;
    void bindValue(int posicao, const QVariant &valor, QSql::ParamType) override
    {
        if (posicao < 0)
            return;
        if (m_valores.size() <= posicao)
            m_valores.resize(posicao + 1);
        m_valores[posicao] = valor;
    }

protected:
    QVariant data(int i) override
    {
        const QVector<QVariant> *linha = LinhaAtual();
        if (!linha || i < 0 || i >= linha->size())
            return QVariant();
        return linha->at(i);
    }
    bool isNull(int i) override { return data(i).isNull(); }

    bool reset(const QString &sql) override
    {
        if (!prepare(sql))
            return false;
        return Executa(QVariantList());
    }

    bool prepare(const QString &sql) override
    {
        if (Recusa())
            return false;
        const EmEspera espera(m_dados);
        m_valores.clear();
        FechaCursor(true);
        LiberaPreparado(true);
        if (!Conectado())
            return false;
        QSqlError erro;
        m_preparado = m_dados->Obtem(sql, erro);
        if (!m_preparado) {
            setLastError(erro);
            return false;
        }
        setSelect(TipoComCursor(m_preparado->tipo) ||
                  (m_preparado->tipo == isc_info_sql_stmt_exec_procedure && !m_preparado->colunas.empty()));
        return true;
    }

    bool exec() override
    {
        if (Recusa())
            return false;
        const EmEspera espera(m_dados);
        return Executa(m_valores.isEmpty() ? boundValues() : m_valores);
    }


    bool fetch(int i) override
    {
        if (i < 0 || Recusa())
            return false;
        const EmEspera espera(m_dados);
        if (isForwardOnly()) {
            int posicao = at() < 0 ? -1 : at();
            if (at() == QSql::AfterLastRow || i < posicao)
                return false;
            while (posicao < i) {
                if (!ProximaLinha(m_linhaAtual))
                    return false;
                ++posicao;
                setAt(posicao);
            }
            return true;
        }
        while (m_linhas.size() <= i) {
            QVector<QVariant> linha;
            if (!ProximaLinha(linha))
                return false;
            m_linhas.push_back(std::move(linha));
        }
        setAt(i);
        return true;
    }
    bool fetchFirst() override
    {
        if (isForwardOnly() && at() == 0)
            return true;
        return fetch(0);
    }
    bool fetchLast() override
    {
        if (Recusa())
            return false;
        const EmEspera espera(m_dados);
        if (isForwardOnly()) {
            bool alguma = false;
            while (fetch(at() < 0 ? 0 : at() + 1))
                alguma = true;
            return alguma || at() >= 0;
        }
        while (true) {
            QVector<QVariant> linha;
            if (!ProximaLinha(linha))
                break;
            m_linhas.push_back(std::move(linha));
        }
        if (m_linhas.isEmpty())
            return false;
        setAt(static_cast<int>(m_linhas.size()) - 1);
        return true;
    }
    int size() override { return -1; }
    // Asked of the engine only when a caller wants it: most executions never look at the count.
    int numRowsAffected() override
    {
        if (m_afetadasPorLer && m_preparado && m_dados && !m_dados->Ocupada()) {
            const EmEspera espera(m_dados);
            m_afetadasPorLer = false;
            m_afetadas = static_cast<int>(m_preparado->comando->getAffectedRecords(m_dados->st()));
        }
        return m_afetadas;
    }
    QSqlRecord record() const override
    {
        if (!m_preparado || !isSelect())
            return QSqlRecord();
        return m_preparado->registro;
    }
    void detachFromResultSet() override
    {
        if (!m_dados || !m_dados->Ocupada()) {
            FechaCursor(true);
            return;
        }
        m_dados->adiados.push_back({std::exchange(m_cursor, nullptr), std::exchange(m_transacaoPropria, nullptr)});
        m_transacaoCursor = nullptr;
        m_linhaProcedimento.reset();
    }

private:
    // Refuses a call while another call of the connection waits (see Ocupada); otherwise first ends what results
    // let go of during that wait.
    bool Recusa()
    {
        if (!m_dados)
            return false;
        if (m_dados->Ocupada()) {
            setLastError(ErroConexaoEmEspera(QSqlError::StatementError));
            return true;
        }
        if (!m_dados->adiados.empty()) {
            const EmEspera espera(m_dados);
            m_dados->TerminaAdiados();
        }
        return false;
    }

    bool Conectado()
    {
        if (m_dados && m_dados->anexo)
            return true;
        const QSqlError erro(QStringLiteral("Conexão com o banco de dados não está aberta"), QString(),
                             QSqlError::ConnectionError);
        setLastError(m_dados ? m_dados->st.Erro(erro, {isc_bad_db_handle}) : erro);
        return false;
    }

    const QVector<QVariant> *LinhaAtual() const
    {
        if (at() < 0)
            return nullptr;
        if (isForwardOnly())
            return &m_linhaAtual;
        return at() < m_linhas.size() ? &m_linhas.at(at()) : nullptr;
    }

    void LiberaPreparado(bool devolve)
    {
        m_linhas.clear();
        m_linhaAtual.clear();
        m_afetadas = -1;
        m_afetadasPorLer = false;
        if (!m_preparado)
            return;
        if (devolve && m_dados) {
            m_dados->Devolve(m_preparado);
        } else if (m_dados) {
            m_preparado->Libera(m_dados->st);
            delete m_preparado;
        } else {
            delete m_preparado;
        }
        m_preparado = nullptr;
    }

    // Ends the cursor; the transaction of its own (outside an explicit one) is committed, or rolled back when
    // the connection is going away.
    void FechaCursor(bool confirma)
    {
        m_linhaProcedimento.reset();
        if (!m_dados)
            return;
        const EmEspera espera(m_dados);
        Status &st = m_dados->st;
        if (m_cursor) {
            m_cursor->close(st());
            if (st.Falhou())
                m_cursor->release();
            m_cursor = nullptr;
        }
        m_transacaoCursor = nullptr;
        if (m_transacaoPropria) {
            ITransaction *t = m_transacaoPropria;
            m_transacaoPropria = nullptr;
            if (confirma) {
                t->commit(st());
                if (!st.Falhou())
                    return;
                setLastError(st.Erro(QStringLiteral("Não foi possível confirmar a transação"),
                                     QSqlError::TransactionError));
            }
            Desfaz(t);
        }
    }

    bool Falha(const QString &contexto, QSqlError::ErrorType tipo, ITransaction *propria)
    {
        setLastError(m_dados->st.Erro(contexto, tipo));
        m_preparado->descartar = true;
        if (propria)
            Desfaz(propria);
        return false;
    }

    bool Executa(const QVariantList &valores)
    {
        FechaCursor(true);
        m_linhas.clear();
        m_linhaAtual.clear();
        m_afetadas = -1;
        m_afetadasPorLer = false;
        setAt(QSql::BeforeFirstRow);
        if (!Conectado())
            return false;
        if (!m_preparado) {
            setLastError(QSqlError(QStringLiteral("Comando não preparado"), QString(), QSqlError::StatementError));
            return false;
        }
        if (static_cast<size_t>(valores.size()) != m_preparado->parametros.size()) {
            setLastError(QSqlError(QStringLiteral("Parâmetros incorretos"),
                                   QStringLiteral("O comando espera %1 parâmetro(s) e recebeu %2.")
                                       .arg(m_preparado->parametros.size())
                                       .arg(valores.size()),
                                   QSqlError::StatementError));
            return false;
        }
        EscolheComando(valores);
        Preparado &p = *m_preparado;
        Status &st = m_dados->st;
        ITransaction *propria = nullptr;
        ITransaction *t = m_dados->transacao;
        if (!t) {
            propria = t = m_dados->IniciaTransacao();
            if (!t)
                return Falha(QStringLiteral("Não foi possível iniciar a transação"), QSqlError::TransactionError,
                             nullptr);
        }
        QSqlError erro;
        if (!Vincula(*m_dados, p, valores, t, erro)) {
            setLastError(erro);
            if (propria)
                Desfaz(propria);
            return false;
        }
        if (TipoComCursor(p.tipo)) {
            ChamadaQuePodeEsperar(
                m_dados, [&] { m_cursor = p.comando->openCursor(st(), t, p.entrada, p.bufferEntrada.data(), p.saida, 0); });
            if (st.Falhou()) {
                m_cursor = nullptr;
                return Falha(QStringLiteral("Não foi possível executar o comando"), QSqlError::StatementError,
                             propria);
            }
            m_transacaoCursor = t;
            m_transacaoPropria = propria;
            setActive(true);
            return true;
        }
        const bool temSaida = !p.colunas.empty();
        // An update waits here for a row another transaction holds, and a trigger does its work here.
        ChamadaQuePodeEsperar(m_dados, [&] {
            p.comando->execute(st(), t, p.entrada, p.bufferEntrada.data(), temSaida ? p.saida : nullptr,
                               temSaida ? p.bufferSaida.data() : nullptr);
        });
        if (st.Falhou())
            return Falha(QStringLiteral("Não foi possível executar o comando"), QSqlError::StatementError, propria);
        m_afetadasPorLer = true;
        if (temSaida) {
            m_linhaProcedimento = std::make_unique<QVector<QVariant>>();
            if (!Decodifica(*m_dados, p, t, *m_linhaProcedimento))
                return Falha(QStringLiteral("Não foi possível ler o resultado"), QSqlError::StatementError, propria);
        }
        if (propria) {
            propria->commit(st());
            if (st.Falhou())
                return Falha(QStringLiteral("Não foi possível confirmar a transação"), QSqlError::TransactionError,
                             propria);
        }
        setActive(true);
        return true;
    }

    // Each execution runs the statement its values need: a text longer than what its parameter holds goes through
    // the statement with that parameter widened (see Alarga), and once the values fit again the statement as written
    // (or less widened) comes back, so a text blob, which no index serves, costs only the execution that needed it.
    // The statements come from the connection's pool, so going back and forth prepares nothing again. When a
    // widened statement cannot be prepared (a "?" where only a bare one may stand), the one in hand runs and the
    // engine's own error says what is wrong.
    void EscolheComando(const QVariantList &valores)
    {
        const Preparado &p = *m_preparado;
        const size_t n = p.capacidades.size();
        // Built only when the values need another statement, so an execution whose values fit the one in hand
        // allocates nothing here.
        std::vector<Alargamento> alargamentos;
        for (size_t i = 0; i < n; ++i) {
            const Alargamento atual = p.alargamentos.empty() ? Alargamento::Nenhum : p.alargamentos[i];
            const Alargamento preciso = AlargamentoPara(valores[i], p.tiposTexto[i], p.capacidades[i]);
            if (preciso != atual && alargamentos.empty()) {
                alargamentos = p.alargamentos;
                alargamentos.resize(n, Alargamento::Nenhum);
            }
            if (!alargamentos.empty())
                alargamentos[i] = preciso;
        }
        if (alargamentos.empty())
            return;
        // Always from the statement as written, so a parameter widened once more is not cast twice.
        const QString original = p.original.isEmpty() ? p.sql : p.original;
        std::vector<QString> alargados(n);
        bool alarga = false;
        for (size_t i = 0; i < n; ++i) {
            if (alargamentos[i] == Alargamento::Nenhum)
                continue;
            alargados[i] = ParametroAlargado(alargamentos[i], p.tiposTexto[i], m_dados->NomeColacao(p.tiposTexto[i]));
            alarga = true;
        }
        const QString sql = alarga ? Alarga(original, alargados) : original;
        QSqlError erro;
        Preparado *outro = sql.isEmpty() ? nullptr : m_dados->Obtem(sql, erro);
        if (!outro || outro->parametros.size() != p.parametros.size()) {
            m_dados->Devolve(outro);
            return;
        }
        if (alarga) {
            outro->original = original;
            outro->alargamentos = std::move(alargamentos);
            outro->capacidades = p.capacidades;
            outro->tiposTexto = p.tiposTexto;
        }
        m_dados->Devolve(m_preparado);
        m_preparado = outro;
    }

    bool ProximaLinha(QVector<QVariant> &linha)
    {
        if (m_linhaProcedimento) {
            linha = std::move(*m_linhaProcedimento);
            m_linhaProcedimento.reset();
            return true;
        }
        if (!m_cursor || !m_dados)
            return false;
        Status &st = m_dados->st;
        Preparado &p = *m_preparado;
        const int r = m_cursor->fetchNext(st(), p.bufferSaida.data());
        if (st.Falhou()) {
            setLastError(st.Erro(QStringLiteral("Não foi possível ler a linha"), QSqlError::StatementError));
            p.descartar = true;
            FechaCursor(false);
            return false;
        }
        if (r != IStatus::RESULT_OK) {
            FechaCursor(true);
            return false;
        }
        if (!Decodifica(*m_dados, p, m_transacaoCursor, linha)) {
            setLastError(st.Erro(QStringLiteral("Não foi possível ler a linha"), QSqlError::StatementError));
            FechaCursor(false);
            return false;
        }
        return true;
    }

    DriverFirebird::Dados *m_dados = nullptr;
    Preparado *m_preparado = nullptr;
    QVariantList m_valores;
    IResultSet *m_cursor = nullptr;
    ITransaction *m_transacaoCursor = nullptr;
    ITransaction *m_transacaoPropria = nullptr;
    std::unique_ptr<QVector<QVariant>> m_linhaProcedimento;
    QVector<QVariant> m_linhaAtual;
    QList<QVector<QVariant>> m_linhas;
    int m_afetadas = -1;
    bool m_afetadasPorLer = false;
};

DriverFirebird::DriverFirebird(QObject *parent) : QSqlDriver(parent), d(std::make_unique<Dados>()) {}

DriverFirebird::~DriverFirebird()
{
    close();
}

bool DriverFirebird::hasFeature(DriverFeature recurso) const
{
    switch (recurso) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
    case BLOB:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

bool DriverFirebird::open(const QString &banco, const QString &usuario, const QString &senha, const QString &,
                          int, const QString &)
{
    if (d->Ocupada()) {
        setLastError(ErroConexaoEmEspera(QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    if (isOpen())
        close();
    Status &st = d->st;
    IXpbBuilder *dpb = Mestre()->getUtilInterface()->getXpbBuilder(st(), IXpbBuilder::DPB, nullptr, 0);
    if (st.Falhou()) {
        setLastError(st.Erro(QStringLiteral("Error opening database"), QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    dpb->insertString(st(), isc_dpb_user_name, usuario.toUtf8().constData());
    dpb->insertString(st(), isc_dpb_password, senha.toUtf8().constData());
    dpb->insertString(st(), isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(st(), isc_dpb_sql_dialect, kDialeto);
    // A server that accepts the connection and then answers nothing is given up after the same limit as a call.
    dpb->insertInt(st(), isc_dpb_connect_timeout, static_cast<int>(LimiteEsperaMs() / 1000));
    const QByteArray caminho = banco.toUtf8();
    // "host:path" or "host/port:path"; an embedded database is a path of this machine.
    const bool remoto = !banco.startsWith(QLatin1Char('/')) && banco.contains(QLatin1Char(':'));
    if (remoto)
        IniciaAnexoRemoto();
    d->anexo = Mestre()->getDispatcher()->attachDatabase(st(), caminho.constData(), dpb->getBufferLength(st()),
                                                           dpb->getBuffer(st()));
    TerminaAnexoRemoto();
    dpb->dispose();
    if (st.Falhou()) {
        d->anexo = nullptr;
        setLastError(st.Erro(QStringLiteral("Error opening database"), QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    d->preparacoes = 0;
    VigiaFirebird::Instancia().Registra(d.get());
    setOpen(true);
    setOpenError(false);
    return true;
}

void DriverFirebird::close()
{
    if (!d->anexo)
        return;
    // The connection stays open under its waiting call; the caller finds it still open.
    if (d->Ocupada()) {
        setLastError(ErroConexaoEmEspera(QSqlError::ConnectionError));
        return;
    }
    const EmEspera espera(d.get());
    d->TerminaAdiados();
    Status &st = d->st;
    for (ResultadoFirebird *r : QSet<ResultadoFirebird *>(d->resultados))
        r->Desliga(false);
    d->LiberaLivres();
    d->colacoes.clear();
    if (d->transacao && !d->Emprestada())
        Desfaz(d->transacao);
    d->transacao = nullptr;
    d->esperaLockMs.store(0);
    if (d->leitura)
        Desfaz(std::exchange(d->leitura, nullptr));
    d->leituraRecusada = false;
    // The watch may still cut a detach that hangs; the extra reference keeps the attachment alive until the watch
    // has let it go.
    IAttachment *anexo = d->anexo;
    anexo->addRef();
    anexo->detach(st());
    if (st.Falhou())
        anexo->release();
    VigiaFirebird::Instancia().Retira(d.get());
    d->anexo = nullptr;
    anexo->release();
    setOpen(false);
    setOpenError(false);
}

bool DriverFirebird::Recusa()
{
    if (d->Ocupada()) {
        setLastError(ErroConexaoEmEspera(QSqlError::TransactionError));
        return true;
    }
    if (!d->adiados.empty()) {
        const EmEspera espera(d.get());
        d->TerminaAdiados();
    }
    return false;
}

QSqlResult *DriverFirebird::createResult() const
{
    return new ResultadoFirebird(this);
}

bool DriverFirebird::beginTransaction()
{
    if (!d->anexo || d->transacao)
        return false;
    if (Recusa())
        return false;
    const EmEspera espera(d.get());
    const int tempoLock = std::exchange(d->tempoLockProxima, 0);
    d->transacao = std::exchange(d->somenteLeituraProxima, false) ? d->EmprestaLeitura()
                                                                   : d->IniciaTransacao(tempoLock);
    d->esperaLockMs.store(d->transacao && !d->Emprestada() ? qint64(tempoLock) * 1000 : 0);
    if (!d->transacao) {
        setLastError(d->st.Erro(QStringLiteral("Could not start transaction"), QSqlError::TransactionError));
        return false;
    }
    return true;
}

void DriverFirebird::Dados::FechaCursoresDaTransacao()
{
    for (ResultadoFirebird *r : QSet<ResultadoFirebird *>(resultados))
        r->FechaCursorDaTransacao(transacao);
}

bool DriverFirebird::commitTransaction()
{
    if (!d->transacao || Recusa())
        return false;
    const EmEspera espera(d.get());
    d->FechaCursoresDaTransacao();
    // The kept transaction that only reads is given back, not ended: it has nothing to commit.
    if (d->Emprestada()) {
        d->transacao = nullptr;
        return true;
    }
    ChamadaQuePodeEsperar(d.get(), [this] { d->transacao->commit(d->st()); });
    if (d->st.Falhou()) {
        setLastError(d->st.Erro(QStringLiteral("Unable to commit transaction"), QSqlError::TransactionError));
        return false;
    }
    d->transacao = nullptr;
    d->esperaLockMs.store(0);
    return true;
}

bool DriverFirebird::rollbackTransaction()
{
    if (!d->transacao || Recusa())
        return false;
    const EmEspera espera(d.get());
    d->FechaCursoresDaTransacao();
    ITransaction *t = d->transacao;
    d->transacao = nullptr;
    d->esperaLockMs.store(0);
    if (t == d->leitura)
        return true;
    t->rollback(d->st());
    if (d->st.Falhou()) {
        setLastError(d->st.Erro(QStringLiteral("Unable to rollback transaction"), QSqlError::TransactionError));
        t->release();
        return false;
    }
    return true;
}

void DriverFirebird::TempoLockProximaTransacao(int segundos)
{
    d->tempoLockProxima = std::max(segundos, 0);
}

void DriverFirebird::SomenteLeituraProximaTransacao()
{
    d->somenteLeituraProxima = true;
}

ErroBanco DriverFirebird::DetalheDoErro(const QSqlError &erro) const
{
    return d->erros.Detalhe(erro);
}

quint64 DriverFirebird::Preparacoes() const
{
    return d->preparacoes;
}

int DriverFirebird::ComandosLivres() const
{
    return static_cast<int>(d->livres.size());
}

} // namespace ombrexa
