#include "platform/db/driver_firebird.h"

#include "platform/db/alargamento_parametros.h"
#include "platform/db/espera_banco.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringEncoder>

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ombrexa {

using namespace Firebird;

namespace {

IMaster *Mestre()
{
    static IMaster *mestre = fb_get_master_interface();
    return mestre;
}

constexpr unsigned kDialeto = 3;
const QDate kDataBase(1858, 11, 17);

// Read committed, record versions, waiting on locks: every transaction of the connection, explicit or not.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};

// The errors a connection reported lately with what the engine said of each: the layers above take the error at once
// from the failed call and ask here for its detail (DriverFirebird::DetalheDoErro), so a few suffice.
class ErrosDaConexao {
public:
    void Anota(const QSqlError &erro, ErroBanco detalhe)
    {
        m_erros.push_front({erro, std::move(detalhe)});
        if (m_erros.size() > kGuardados)
            m_erros.pop_back();
    }
    ErroBanco Detalhe(const QSqlError &erro) const
    {
        for (const auto &[anotado, detalhe] : m_erros)
            if (anotado.type() == erro.type() && anotado.nativeErrorCode() == erro.nativeErrorCode() &&
                anotado.databaseText() == erro.databaseText() && anotado.driverText() == erro.driverText())
                return detalhe;
        return {};
    }

private:
    static constexpr std::size_t kGuardados = 8;
    std::list<std::pair<QSqlError, ErroBanco>> m_erros;
};

// The status codes of a status vector (isc_arg_gds entries), in order, and the number that follows
// isc_concurrent_transaction.
ErroBanco ErroDoVetor(const ISC_STATUS *vetor)
{
    ErroBanco erro;
    ISC_STATUS anterior = 0;
    while (vetor && *vetor != isc_arg_end) {
        const ISC_STATUS tipo = *vetor++;
        if (tipo == isc_arg_gds)
            erro.codigos << static_cast<qint64>(*vetor);
        else if (anterior == isc_concurrent_transaction && tipo == isc_arg_number)
            erro.transacaoConcorrente = static_cast<qint64>(*vetor);
        else if (anterior == isc_concurrent_transaction && (tipo == isc_arg_string || tipo == isc_arg_interpreted))
            erro.transacaoConcorrente = QByteArray(reinterpret_cast<const char *>(*vetor)).trimmed().toLongLong();
        else if (anterior == isc_concurrent_transaction && tipo == isc_arg_cstring)
            erro.transacaoConcorrente =
                QByteArray(reinterpret_cast<const char *>(vetor[1]), static_cast<int>(vetor[0])).trimmed().toLongLong();
        anterior = tipo == isc_arg_gds ? *vetor : 0;
        vetor += tipo == isc_arg_cstring ? 2 : 1;
    }
    return erro;
}

// One status object per connection, cleared before each call; the connection's errors are noted with their codes.
class Status {
public:
    explicit Status(ErrosDaConexao *erros = nullptr) : m_status(Mestre()->getStatus()), m_embrulho(m_status), m_erros(erros) {}
    ~Status() { m_status->dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    CheckStatusWrapper *operator()()
    {
        m_embrulho.init();
        return &m_embrulho;
    }
    bool Falhou() const { return (m_embrulho.getState() & IStatus::STATE_ERRORS) != 0; }
    QSqlError Erro(const QString &contexto, QSqlError::ErrorType tipo) const
    {
        const ISC_STATUS *vetor = m_embrulho.getErrors();
        const ISC_LONG codigo = isc_sqlcode(vetor);
        ErroBanco detalhe = ErroDoVetor(vetor);
        QString texto;
        char buffer[1024];
        while (fb_interpret(buffer, sizeof buffer, &vetor)) {
            if (!texto.isEmpty())
                texto += QLatin1String(" - ");
            texto += QString::fromUtf8(buffer);
        }
        QSqlError erro(contexto, texto, tipo, codigo != -1 ? QString::number(codigo) : QString());
        if (m_erros)
            m_erros->Anota(erro, std::move(detalhe));
        return erro;
    }
    // An error of the driver's own, noted with the engine's codes of the same condition.
    QSqlError Erro(QSqlError erro, QList<qint64> codigos) const
    {
        if (m_erros)
            m_erros->Anota(erro, ErroBanco{std::move(codigos), QString(), 0, 0});
        return erro;
    }

private:
    IStatus *m_status;
    CheckStatusWrapper m_embrulho;
    ErrosDaConexao *m_erros;
};

// Rolls back; a transaction the engine can no longer roll back (the connection lost) is let go all the same.
void Desfaz(ITransaction *t)
{
    Status st;
    t->rollback(st());
    if (st.Falhou())
        t->release();
}

// A call of the connection waits in the engine while its thread handles events (espera_banco.h), and one of them
// asked the same connection for more: refused, since the engine would run it beside the waiting one.
QSqlError ErroConexaoEmEspera(QSqlError::ErrorType tipo)
{
    return QSqlError(QStringLiteral("Conexão com o banco de dados ocupada"),
                     QStringLiteral("Outro comando desta conexão aguarda o banco de dados; este pedido não foi "
                                    "executado e pode ser repetido quando a espera terminar."),
                     tipo);
}

qint64 AgoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<bool> g_paradaPedida{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// When the attachment to a Firebird server now in progress began (0: none). Such an attachment cannot be cut: the
// watch only knows connections once attached.
std::atomic<qint64> g_anexoRemotoDesde{0};

} // namespace

qint64 LimiteEsperaMs()
{
    bool ok = false;
    const qint64 segundos = qEnvironmentVariableIntValue("OMBREXA_TEMPO_LIMITE_BANCO", &ok);
    return (ok && segundos > 0 ? segundos : 300) * 1000;
}

// A server that stops answering (hung, stopped, a cable pulled without a reset) holds a call for good: Firebird 3
// offers no statement time-out and the socket has none. A thread of its own watches every connection's call in
// progress and cuts the connection from the client's side (fb_cancel_abort), so the call fails and the work in hand
// rolls back, when the call has waited past the limit, or for a few seconds after the program was asked to stop.
class VigiaFirebird {
public:
    static VigiaFirebird &Instancia()
    {
        // Never destroyed: the thread may still look at it while the process ends.
        static VigiaFirebird *vigia = new VigiaFirebird;
        return *vigia;
    }
    void Registra(DriverFirebird::Dados *d)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_conexoes.insert(d);
    }
    void Retira(DriverFirebird::Dados *d)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_conexoes.remove(d);
    }

private:
    static constexpr qint64 kGracaParadaMs = 3000;

    VigiaFirebird() : m_limiteMs(LimiteEsperaMs()) { std::thread([this] { Laco(); }).detach(); }

    void Laco();

    const qint64 m_limiteMs;
    std::mutex m_trava;
    QSet<DriverFirebird::Dados *> m_conexoes;
};

namespace {

// Marks a call to the engine in progress for the watch; the outermost mark of nested ones counts.
class EmEspera {
public:
    explicit EmEspera(DriverFirebird::Dados *d);
    ~EmEspera();
    EmEspera(const EmEspera &) = delete;
    EmEspera &operator=(const EmEspera &) = delete;

private:
    DriverFirebird::Dados *m_d = nullptr;
};

struct Coluna {
    unsigned tipo = 0;
    int escala = 0;
    QMetaType::Type meta = QMetaType::UnknownType;
    unsigned comprimento = 0;
    unsigned deslocamento = 0;
    unsigned deslocamentoNulo = 0;
    int subtipo = 0;
    unsigned charset = 0;
};

QMetaType::Type MetaTipo(unsigned tipo, int escala)
{
    switch (tipo) {
    case SQL_TEXT:
    case SQL_VARYING:
        return QMetaType::QString;
    case SQL_SHORT:
    case SQL_LONG:
        return escala < 0 ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64:
        return escala < 0 ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::Double;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_BLOB:
        return QMetaType::QByteArray;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    default:
        return QMetaType::UnknownType;
    }
}

bool TipoComCursor(unsigned tipo)
{
    return tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd;
}

// Statements worth keeping prepared; definitions and the like are released after their single run.
bool TipoReutilizavel(unsigned tipo)
{
    switch (tipo) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
        return true;
    default:
        return false;
    }
}

double Potencia10(int expoente)
{
    static const double tabela[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
                                     1e14, 1e15, 1e16, 1e17, 1e18};
    return expoente >= 0 && expoente <= 18 ? tabela[expoente] : std::pow(10.0, expoente);
}

template <typename T> T Le(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void Escreve(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

std::vector<Coluna> Colunas(Status &st, IMessageMetadata *meta)
{
    std::vector<Coluna> colunas;
    if (!meta)
        return colunas;
    const unsigned n = meta->getCount(st());
    colunas.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        Coluna &c = colunas[i];
        c.tipo = meta->getType(st(), i);
        c.escala = meta->getScale(st(), i);
        c.comprimento = meta->getLength(st(), i);
        c.deslocamento = meta->getOffset(st(), i);
        c.deslocamentoNulo = meta->getNullOffset(st(), i);
        c.subtipo = meta->getSubType(st(), i);
        c.charset = CharsetDoTipo(meta->getCharSet(st(), i));
        c.meta = MetaTipo(c.tipo, c.escala);
    }
    return colunas;
}


} // namespace

class ResultadoFirebird;

// A statement prepared on the connection, with the layout of its messages.
struct Preparado {
    QString sql;
    IStatement *comando = nullptr;
    unsigned tipo = 0;
    IMessageMetadata *entradaOriginal = nullptr;
    // The parameters as we send them: fixed-width text goes as variable text so that no value is cut or padded
    // on its way in, and a parameter's room for text grows with the longest value bound to it.
    IMessageMetadata *entrada = nullptr;
    std::vector<Coluna> parametros;
    std::vector<unsigned char> bufferEntrada;
    // Kept between executions so that binding allocates nothing: each parameter's room, and the UTF-8 of text
    // that had to be measured before it was written.
    std::vector<unsigned> comprimentos;
    std::vector<QByteArray> textos;
    // What each text parameter of the statement as written holds as the engine described it (characters, or bytes
    // for a one-byte set; kSemLimite for any other parameter), and its character set and collation: a longer value
    // is compared through a wider parameter (see Alarga). A widened statement carries those of the one it was made
    // from.
    std::vector<unsigned> capacidades;
    std::vector<unsigned> tiposTexto;
    // A widened statement: the text it was made from, and how far each parameter was widened (Alargamento).
    QString original;
    std::vector<Alargamento> alargamentos;
    IMessageMetadata *saida = nullptr;
    std::vector<Coluna> colunas;
    std::vector<unsigned char> bufferSaida;
    QSqlRecord registro;
    // A statement that failed is prepared afresh next time: the failure may come from metadata changed since
    // (a trigger or a table altered by another connection), which a new preparation sees.
    bool descartar = false;

    void Libera(Status &st)
    {
        if (entradaOriginal)
            entradaOriginal->release();
        if (entrada)
            entrada->release();
        if (saida)
            saida->release();
        entradaOriginal = entrada = saida = nullptr;
        if (comando) {
            comando->free(st());
            if (st.Falhou())
                comando->release();
            comando = nullptr;
        }
    }
};

struct DriverFirebird::Dados {
    ErrosDaConexao erros;
    Status st{&erros};
    IAttachment *anexo = nullptr;
    // When the call to the engine now in progress began (ms of the monotonic clock), 0 between calls: the watch
    // reads it from its own thread.
    std::atomic<qint64> emEsperaDesde{0};
    ITransaction *transacao = nullptr;
    // What a result let go of while a call of the connection waited: its cursor, the transaction of its own and its
    // statement, ended by the connection's next call (TerminaAdiados).
    struct Adiado {
        IResultSet *cursor = nullptr;
        ITransaction *propria = nullptr;
        Preparado *preparado = nullptr;
    };
    std::vector<Adiado> adiados;
    std::list<Preparado *> livres; // most recently given back first
    QHash<unsigned, QString> colacoes; // names by the engine's text type (see NomeColacao)
    QSet<ResultadoFirebird *> resultados;
    quint64 preparacoes = 0;

    // Seconds the next explicit transaction waits on a lock before it fails; 0: as long as the lock is held.
    int tempoLockProxima = 0;
    // The lock wait of the explicit transaction in progress, in ms (0: none, or one without a bound): a call of
    // that transaction may wait that long on a row and is not cut for it, so the watch adds it to its limit.
    std::atomic<qint64> esperaLockMs{0};

    ITransaction *IniciaTransacao(int tempoLock = 0)
    {
        if (tempoLock <= 0) {
            ITransaction *t = anexo->startTransaction(st(), sizeof kTpb, kTpb);
            return st.Falhou() ? nullptr : t;
        }
        unsigned char tpb[sizeof kTpb + 6];
        std::memcpy(tpb, kTpb, sizeof kTpb);
        unsigned char *p = tpb + sizeof kTpb;
        *p++ = isc_tpb_lock_timeout;
        *p++ = 4;
        for (int i = 0; i < 4; ++i)
            *p++ = static_cast<unsigned char>((static_cast<quint32>(tempoLock) >> (8 * i)) & 0xFF);
        ITransaction *t = anexo->startTransaction(st(), sizeof tpb, tpb);
        return st.Falhou() ? nullptr : t;
    }
    // A call of the connection waits in the engine and this thread handles its events meanwhile (see
    // ConexaoEmEspera): nothing may reach the engine on the connection until it has ended.
    bool Ocupada() const { return ConexaoEmEspera(this); }
    void TerminaAdiados();
    Preparado *Obtem(const QString &sql, QSqlError &erro);
    void Devolve(Preparado *p);
    QString NomeColacao(unsigned tipoTexto);
    bool MontaEntrada(Preparado &p, const std::vector<unsigned> &comprimentos, QSqlError &erro);
    // A cursor of the connection's transaction must end before that transaction does.
    void FechaCursoresDaTransacao();
    void LiberaLivres()
    {
        for (Preparado *p : livres) {
            p->Libera(st);
            delete p;
        }
        livres.clear();
    }
};

void VigiaFirebird::Laco()
{
    qint64 paradaDesde = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const qint64 agora = AgoraMs();
        if (paradaDesde == 0 && g_paradaPedida.load())
            paradaDesde = agora;
        std::lock_guard<std::mutex> trava(m_trava);
        for (DriverFirebird::Dados *d : std::as_const(m_conexoes)) {
            const qint64 desde = d->emEsperaDesde.load();
            if (desde == 0 || !d->anexo)
                continue;
            const bool esgotou = agora - desde > m_limiteMs + d->esperaLockMs.load();
            const bool parada = paradaDesde != 0 && agora - std::max(desde, paradaDesde) > kGracaParadaMs;
            if (!esgotou && !parada)
                continue;
            Status st;
            d->anexo->cancelOperation(st(), fb_cancel_abort);
            d->emEsperaDesde.store(0);
        }
    }
}

namespace {

EmEspera::EmEspera(DriverFirebird::Dados *d)
{
    if (d && d->emEsperaDesde.load() == 0) {
        m_d = d;
        d->emEsperaDesde.store(AgoraMs());
    }
}

EmEspera::~EmEspera()
{
    if (m_d)
        m_d->emEsperaDesde.store(0);
}

} // namespace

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

bool DriverFirebird::Dados::MontaEntrada(Preparado &p, const std::vector<unsigned> &comprimentos, QSqlError &erro)
{
    if (p.entrada) {
        p.entrada->release();
        p.entrada = nullptr;
    }
    IMetadataBuilder *construtor = p.entradaOriginal->getBuilder(st());
    if (st.Falhou()) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar os parâmetros"), QSqlError::StatementError);
        return false;
    }
    for (unsigned i = 0; i < comprimentos.size(); ++i) {
        const unsigned tipo = p.entradaOriginal->getType(st(), i);
        if (tipo == SQL_TEXT || tipo == SQL_VARYING || tipo == SQL_NULL) {
            construtor->setType(st(), i, SQL_VARYING);
            if (tipo == SQL_NULL)
                construtor->setCharSet(st(), i, kCharsetUtf8);
            construtor->setLength(st(), i, comprimentos[i]);
        }
    }
    p.entrada = construtor->getMetadata(st());
    construtor->release();
    if (st.Falhou()) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar os parâmetros"), QSqlError::StatementError);
        p.entrada = nullptr;
        return false;
    }
    p.parametros = Colunas(st, p.entrada);
    p.bufferEntrada.assign(p.entrada->getMessageLength(st()), 0);
    return true;
}

Preparado *DriverFirebird::Dados::Obtem(const QString &sql, QSqlError &erro)
{
    for (auto it = livres.begin(); it != livres.end(); ++it) {
        if ((*it)->sql == sql) {
            Preparado *p = *it;
            livres.erase(it);
            return p;
        }
    }
    const QByteArray texto = sql.toUtf8();
    auto p = std::make_unique<Preparado>();
    p->sql = sql;
    ++preparacoes;
    // The engine looks the metadata up in a transaction: the open one, or a short one of the preparation's own
    // (the statement itself then runs in any transaction).
    ITransaction *propria = transacao ? nullptr : IniciaTransacao();
    if (!transacao && !propria) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar o comando"), QSqlError::TransactionError);
        return nullptr;
    }
    p->comando = anexo->prepare(st(), transacao ? transacao : propria, static_cast<unsigned>(texto.size()),
                                texto.constData(), kDialeto, IStatement::PREPARE_PREFETCH_METADATA);
    if (st.Falhou()) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar o comando"), QSqlError::StatementError);
        p->comando = nullptr;
    }
    if (propria) {
        Status outro;
        propria->commit(outro());
        if (outro.Falhou())
            propria->release();
    }
    if (!p->comando)
        return nullptr;
    p->tipo = p->comando->getType(st());
    p->entradaOriginal = p->comando->getInputMetadata(st());
    p->saida = p->comando->getOutputMetadata(st());
    if (st.Falhou()) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar o comando"), QSqlError::StatementError);
        p->Libera(st);
        return nullptr;
    }
    std::vector<unsigned> comprimentos(p->entradaOriginal->getCount(st()));
    p->capacidades.assign(comprimentos.size(), kSemLimite);
    p->tiposTexto.assign(comprimentos.size(), 0);
    for (unsigned i = 0; i < comprimentos.size(); ++i) {
        comprimentos[i] = p->entradaOriginal->getLength(st(), i);
        const unsigned tipo = p->entradaOriginal->getType(st(), i);
        if (tipo != SQL_TEXT && tipo != SQL_VARYING)
            continue;
        p->tiposTexto[i] = p->entradaOriginal->getCharSet(st(), i);
        const unsigned charset = CharsetDoTipo(p->tiposTexto[i]);
        if (!NomeCharset(charset).isEmpty())
            p->capacidades[i] = comprimentos[i] / BytesPorCaractere(charset);
    }
    if (!MontaEntrada(*p, comprimentos, erro)) {
        p->Libera(st);
        return nullptr;
    }
    p->colunas = Colunas(st, p->saida);
    p->bufferSaida.assign(p->saida->getMessageLength(st()), 0);
    for (unsigned i = 0; i < p->colunas.size(); ++i) {
        const Coluna &c = p->colunas[i];
        QSqlField campo(QString::fromUtf8(p->saida->getAlias(st(), i)), QMetaType(c.meta),
                        QString::fromUtf8(p->saida->getRelation(st(), i)));
        const bool anulavel = p->saida->isNullable(st(), i);
        campo.setSqlType(static_cast<int>(c.tipo | (anulavel ? 1u : 0u)));
        campo.setLength(static_cast<int>(c.comprimento));
        campo.setPrecision(std::abs(c.escala));
        campo.setRequiredStatus(anulavel ? QSqlField::Optional : QSqlField::Required);
        p->registro.append(campo);
    }
    if (st.Falhou()) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar o comando"), QSqlError::StatementError);
        p->Libera(st);
        return nullptr;
    }
    return p.release();
}

void DriverFirebird::Dados::Devolve(Preparado *p)
{
    if (!p)
        return;
    if (!anexo || p->descartar || !TipoReutilizavel(p->tipo)) {
        p->Libera(st);
        delete p;
        return;
    }
    livres.push_front(p);
    while (livres.size() > static_cast<size_t>(kLimiteComandosLivres)) {
        Preparado *velho = livres.back();
        livres.pop_back();
        velho->Libera(st);
        delete velho;
    }
}

// The name of a described text parameter's collation, quoted as a name, for a widened parameter that must compare
// in it; empty for the character set's default one, or when it cannot be told (the widened parameter then
// compares in the default one). Asked of the catalogue once per connection.
QString DriverFirebird::Dados::NomeColacao(unsigned tipoTexto)
{
    if (ColacaoDoTipo(tipoTexto) == 0)
        return QString();
    const auto achado = colacoes.constFind(tipoTexto);
    if (achado != colacoes.constEnd())
        return *achado;
    QSqlError erro;
    Preparado *p = Obtem(QStringLiteral("select trim(RDB$COLLATION_NAME) from RDB$COLLATIONS "
                                        "where RDB$CHARACTER_SET_ID = %1 and RDB$COLLATION_ID = %2")
                             .arg(CharsetDoTipo(tipoTexto))
                             .arg(ColacaoDoTipo(tipoTexto)),
                         erro);
    if (!p)
        return QString();
    QString nome;
    ITransaction *propria = transacao ? nullptr : IniciaTransacao();
    ITransaction *t = transacao ? transacao : propria;
    IResultSet *cursor = t ? p->comando->openCursor(st(), t, nullptr, nullptr, p->saida, 0) : nullptr;
    if (cursor && !st.Falhou()) {
        const Coluna &c = p->colunas.front();
        const unsigned char *b = p->bufferSaida.data();
        if (cursor->fetchNext(st(), p->bufferSaida.data()) == IStatus::RESULT_OK && c.tipo == SQL_VARYING &&
            Le<short>(b + c.deslocamentoNulo) == 0)
            nome = QString::fromUtf8(reinterpret_cast<const char *>(b + c.deslocamento) + sizeof(short),
                                     static_cast<unsigned short>(Le<short>(b + c.deslocamento)));
        cursor->close(st());
        if (st.Falhou())
            cursor->release();
    }
    if (propria) {
        propria->commit(st());
        if (st.Falhou())
            Desfaz(propria);
    }
    // A statement of one collation's: not worth a place among the kept ones.
    p->descartar = true;
    Devolve(p);
    if (nome.isEmpty())
        return QString();
    nome = QLatin1Char('"') + nome.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    colacoes.insert(tipoTexto, nome);
    return nome;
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
        if (!Vincula(p, valores, t, erro)) {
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
            if (!Decodifica(p, t, *m_linhaProcedimento))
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
        if (!Decodifica(p, m_transacaoCursor, linha)) {
            setLastError(st.Erro(QStringLiteral("Não foi possível ler a linha"), QSqlError::StatementError));
            FechaCursor(false);
            return false;
        }
        return true;
    }

    bool LeBlob(ITransaction *t, const unsigned char *id, QByteArray &dados)
    {
        Status &st = m_dados->st;
        ISC_QUAD quad = Le<ISC_QUAD>(id);
        IBlob *blob = m_dados->anexo->openBlob(st(), t, &quad, 0, nullptr);
        if (st.Falhou())
            return false;
        char pedaco[32768];
        while (true) {
            unsigned lidos = 0;
            const int r = blob->getSegment(st(), sizeof pedaco, pedaco, &lidos);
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

    bool Decodifica(const Preparado &p, ITransaction *t, QVector<QVariant> &linha)
    {
        const unsigned char *b = p.bufferSaida.data();
        linha.resize(static_cast<qsizetype>(p.colunas.size()));
        for (size_t i = 0; i < p.colunas.size(); ++i) {
            const Coluna &c = p.colunas[i];
            if (Le<short>(b + c.deslocamentoNulo) != 0) {
                linha[i] = QVariant(QMetaType(c.meta));
                continue;
            }
            const unsigned char *v = b + c.deslocamento;
            QVariant valor;
            switch (c.tipo) {
            case SQL_TEXT:
                valor = QString::fromUtf8(reinterpret_cast<const char *>(v), c.comprimento);
                break;
            case SQL_VARYING:
                valor = QString::fromUtf8(reinterpret_cast<const char *>(v) + sizeof(short),
                                          static_cast<unsigned short>(Le<short>(v)));
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                const qint64 n = c.tipo == SQL_SHORT ? Le<qint16>(v) : c.tipo == SQL_LONG ? Le<qint32>(v) : Le<qint64>(v);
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
                if (!LeBlob(t, v, dados))
                    return false;
                valor = dados;
                break;
            }
            default:
                break;
            }
            linha[i] = valor;
        }
        return true;
    }

    bool GravaBlob(ITransaction *t, const QByteArray &dados, unsigned char *destino)
    {
        Status &st = m_dados->st;
        ISC_QUAD id{};
        IBlob *blob = m_dados->anexo->createBlob(st(), t, &id, 0, nullptr);
        if (st.Falhou())
            return false;
        for (qsizetype feito = 0; feito < dados.size();) {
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
        Escreve(destino, id);
        return true;
    }

    static bool Nulo(const QVariant &v) { return !v.isValid() || v.isNull(); }

    // Text bound to a number or a date must read as one: taking it as zero or as no date would store a value
    // nobody gave. Surrounding blanks are ignored. Text bound to any other type is left as it is (convertido stays
    // empty) and counts as converted.
    static bool Converte(QStringView texto, unsigned tipo, int escala, QVariant &convertido)
    {
        texto = texto.trimmed();
        bool ok = false;
        switch (tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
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

    static const QString *Texto(const QVariant &v)
    {
        return v.typeId() == QMetaType::QString ? static_cast<const QString *>(v.constData()) : nullptr;
    }

    // What a value other than text sends to a text parameter: bytes as they are to a one-byte set (NONE and OCTETS
    // compare them bytewise), the text they spell to any other; anything else as its text.
    static QByteArray Bytes(const QVariant &v, unsigned charset)
    {
        if (v.typeId() == QMetaType::QByteArray && BytesPorCaractere(charset) == 1)
            return v.toByteArray();
        return v.toString().toUtf8();
    }

    // UTF-8 takes at most three bytes per UTF-16 unit.
    static bool CabeSemMedir(const QString *texto, unsigned comprimento)
    {
        return texto && static_cast<size_t>(texto->size()) * 3 <= comprimento;
    }

    bool Vincula(Preparado &p, const QVariantList &valores, ITransaction *t, QSqlError &erro)
    {
        // Text goes as UTF-8 of whatever length; the room of a parameter grows once for a longer value. Text that
        // surely fits is encoded straight into the message; only text that may not is measured first.
        std::vector<unsigned> &comprimentos = p.comprimentos;
        std::vector<QByteArray> &textos = p.textos;
        comprimentos.resize(p.parametros.size());
        textos.resize(p.parametros.size());
        bool cresce = false;
        for (size_t i = 0; i < p.parametros.size(); ++i) {
            comprimentos[i] = p.parametros[i].comprimento;
            textos[i].clear();
            if (p.parametros[i].tipo != SQL_VARYING || Nulo(valores[i]))
                continue;
            const QString *texto = Texto(valores[i]);
            if (CabeSemMedir(texto, comprimentos[i]))
                continue;
            textos[i] = texto ? texto->toUtf8() : Bytes(valores[i], p.parametros[i].charset);
            const unsigned n = static_cast<unsigned>(textos[i].size());
            if (n > kMaiorVarchar) {
                erro = m_dados->st.Erro(
                    QSqlError(QStringLiteral("Parâmetros incorretos"),
                              QStringLiteral("arithmetic exception, numeric overflow, or string truncation - "
                                             "string right truncation"),
                              QSqlError::StatementError, QStringLiteral("-802")),
                    {isc_arith_except, isc_string_truncation});
                return false;
            }
            if (n > comprimentos[i]) {
                comprimentos[i] = n;
                cresce = true;
            }
        }
        if (cresce && !m_dados->MontaEntrada(p, comprimentos, erro))
            return false;
        unsigned char *b = p.bufferEntrada.data();
        for (size_t i = 0; i < p.parametros.size(); ++i) {
            const Coluna &c = p.parametros[i];
            QVariant convertido;
            const QVariant *fonte = &valores[i];
            bool nulo = Nulo(*fonte);
            const QString *texto = nulo ? nullptr : Texto(*fonte);
            if (texto) {
                if (!Converte(*texto, c.tipo, c.escala, convertido)) {
                    erro = m_dados->st.Erro(QSqlError(QStringLiteral("Parâmetros incorretos"),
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
                    Escreve(v, static_cast<short>(n));
                    break;
                }
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64: {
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
                    const QByteArray dados =
                        valor.typeId() == QMetaType::QByteArray ? valor.toByteArray() : valor.toString().toUtf8();
                    if (!GravaBlob(t, dados, v)) {
                        erro = m_dados->st.Erro(QStringLiteral("Não foi possível gravar o blob"),
                                                QSqlError::StatementError);
                        return false;
                    }
                    break;
                }
                default:
                    erro = QSqlError(QStringLiteral("Parâmetros incorretos"),
                                     QStringLiteral("Tipo de parâmetro não suportado: %1").arg(c.tipo),
                                     QSqlError::StatementError);
                    return false;
                }
            }
            Escreve(b + c.deslocamentoNulo, static_cast<short>(nulo ? -1 : 0));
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
        g_anexoRemotoDesde.store(AgoraMs());
    d->anexo = Mestre()->getDispatcher()->attachDatabase(st(), caminho.constData(), dpb->getBufferLength(st()),
                                                           dpb->getBuffer(st()));
    g_anexoRemotoDesde.store(0);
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
    if (d->transacao) {
        Desfaz(d->transacao);
        d->transacao = nullptr;
        d->esperaLockMs.store(0);
    }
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
    d->transacao = d->IniciaTransacao(tempoLock);
    d->esperaLockMs.store(d->transacao ? qint64(tempoLock) * 1000 : 0);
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

qint64 EsperaAnexoRemotoMs()
{
    const qint64 desde = g_anexoRemotoDesde.load();
    return desde == 0 ? 0 : AgoraMs() - desde;
}

void PedeParadaAoBanco()
{
    g_paradaPedida.store(true);
}

} // namespace ombrexa
