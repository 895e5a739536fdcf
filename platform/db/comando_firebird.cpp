/*
 * Firebird statements are prepared through the engine's interface API, each message is described
 * as a list of Coluna offsets, and prepared statements are pooled per connection. Obtem takes a
 * statement with identical text off the free list or prepares a new one. It records each text
 * parameter's capacity and, through MontaEntrada, rebuilds the input metadata so text parameters
 * go as VARYING of a chosen length. Devolve puts a statement back at the front of the list or
 * releases it, and trims the oldest beyond kLimiteComandosLivres. NomeColacao asks the catalogue
 * for a collation's name through the same pool and caches it quoted. Each Preparado taken from
 * Obtem goes back through Devolve.
 */
#include "platform/db/comando_firebird.h"

#include "platform/db/alargamento_parametros.h"
#include "platform/db/driver_firebird_dados.h"

#include <QSqlField>

#include <ibase.h>

#include <cstdlib>
#include <memory>

namespace ombrexa {

using namespace Firebird;
using namespace firebird;

namespace firebird {

namespace {

QMetaType::Type MetaTipo(unsigned tipo, int escala)
{
    switch (tipo) {
    case SQL_TEXT:
    case SQL_VARYING:
        return QMetaType::QString;
    case SQL_SHORT:
    case SQL_LONG:
        // NUMERIC and DECIMAL are stored as scaled integers, so a negative scale is read as
        // Double. At scale -2, a stored 12345 stands for 123.45.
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

} // namespace

bool TipoComCursor(unsigned tipo)
{
    // Only selects open a cursor; every other statement is simply executed.
    return tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd;
}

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

std::vector<Coluna> Colunas(Status &st, IMessageMetadata *meta)
{
    std::vector<Coluna> colunas;
    // Null metadata, as for a statement with no output, gives no columns.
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
        // CharsetDoTipo keeps the character set and drops the collation the engine packs into the
        // high byte.
        c.charset = CharsetDoTipo(meta->getCharSet(st(), i));
        c.meta = MetaTipo(c.tipo, c.escala);
        // Octets are read as the bytes they are: decoded as text they would not make their way back unchanged.
        if (c.meta == QMetaType::QString && c.charset == kCharsetOctets)
            c.meta = QMetaType::QByteArray;
    }
    return colunas;
}

void Preparado::Libera(Status &st)
{
    if (entradaOriginal)
        entradaOriginal->release();
    if (entrada)
        entrada->release();
    if (saida)
        saida->release();
    // All three pointers are cleared, so a second call to Libera releases nothing twice.
    entradaOriginal = entrada = saida = nullptr;
    if (comando) {
        // On success, free also releases the interface. Only when it fails is the reference
        // dropped by hand.
        comando->free(st());
        if (st.Falhou())
            comando->release();
        comando = nullptr;
    }
}

} // namespace firebird

bool DriverFirebird::Dados::MontaEntrada(Preparado &p, const std::vector<unsigned> &comprimentos, QSqlError &erro)
{
    // Any earlier rebuilt metadata is dropped first, so MontaEntrada can run again when a longer
    // value needs more room.
    if (p.entrada) {
        p.entrada->release();
        p.entrada = nullptr;
    }
    // The builder starts from the engine's own description, so each rebuild begins from the
    // original types and not from an earlier widening.
    IMetadataBuilder *construtor = p.entradaOriginal->getBuilder(st());
    if (st.Falhou()) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar os parâmetros"), QSqlError::StatementError);
        return false;
    }
    for (unsigned i = 0; i < comprimentos.size(); ++i) {
        const unsigned tipo = p.entradaOriginal->getType(st(), i);
        // SQL_NULL marks a "?" whose type the engine could not infer, as in "? is null". It is
        // given UTF8 VARYING so that a value can still go in as text.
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
    // The offsets are read back from the built metadata, because the new lengths move them.
    p.parametros = Colunas(st, p.entrada);
    p.bufferEntrada.assign(p.entrada->getMessageLength(st()), 0);
    return true;
}

Preparado *DriverFirebird::Dados::Obtem(const QString &sql, QSqlError &erro)
{
    // The search is linear on exact text. Taking the statement off the list means only one caller
    // uses it at a time.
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
    // IniciaTransacao returned nothing, so there is no transaction to prepare in.
    if (!transacao && !propria) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar o comando"), QSqlError::TransactionError);
        return nullptr;
    }
    p->comando = anexo->prepare(st(), transacao ? transacao : propria, static_cast<unsigned>(texto.size()),
                                texto.constData(), kDialeto, IStatement::PREPARE_PREFETCH_METADATA);
    if (st.Falhou()) {
        erro = st.Erro(QStringLiteral("Não foi possível preparar o comando"), QSqlError::StatementError);
        // The own transaction below is still committed before this failure returns.
        p->comando = nullptr;
    }
    if (propria) {
        // A separate Status keeps a failed commit from overwriting st. Because commit releases the
        // interface only on success, a failure needs release by hand.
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
    // These are the engine's byte lengths. Capacity in characters is bytes divided by bytes per
    // character, so a 40-byte parameter in a set of 4 bytes per character holds 10.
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
        // Sets that NomeCharset leaves unnamed keep kSemLimite and are never measured against it.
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
        // The low bit of the SQL type carries nullability, following the engine's convention that
        // an odd sqltype is nullable.
        campo.setSqlType(static_cast<int>(c.tipo | (anulavel ? 1u : 0u)));
        campo.setLength(static_cast<int>(c.comprimento));
        // Precision holds the magnitude of the scale, so a scale of -2 gives 2.
        campo.setPrecision(std::abs(c.escala));
        campo.setRequiredStatus(anulavel ? QSqlField::Optional : QSqlField::Required);
        p->registro.append(campo);
    }
    // One check after the loop catches a failure from any of the describe calls above.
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
    // A statement is disposed of when the connection is gone, when it is marked for discard, or
    // when its kind is not worth keeping.
    if (!anexo || p->descartar || !TipoReutilizavel(p->tipo)) {
        p->Libera(st);
        delete p;
        return;
    }
    // The front holds the most recently returned statement, so the back, which is trimmed first,
    // is the least recently used.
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
    // The cache is keyed by the whole described type, character set and collation together.
    const auto achado = colacoes.constFind(tipoTexto);
    if (achado != colacoes.constEnd())
        return *achado;
    QSqlError erro;
    Preparado *p = Obtem(QStringLiteral("select trim(RDB$COLLATION_NAME) from RDB$COLLATIONS "
                                        "where RDB$CHARACTER_SET_ID = %1 and RDB$COLLATION_ID = %2")
                             .arg(CharsetDoTipo(tipoTexto))
                             .arg(ColacaoDoTipo(tipoTexto)),
                         erro);
    // A failure caches nothing, so the next call asks the catalogue again.
    if (!p)
        return QString();
    QString nome;
    ITransaction *propria = transacao ? nullptr : IniciaTransacao();
    ITransaction *t = transacao ? transacao : propria;
    IResultSet *cursor = t ? p->comando->openCursor(st(), t, nullptr, nullptr, p->saida, 0) : nullptr;
    if (cursor && !st.Falhou()) {
        const Coluna &c = p->colunas.front();
        const unsigned char *b = p->bufferSaida.data();
        // Only the first row is read. A VARYING value starts with a two-byte length followed by
        // that many bytes, and a zero null indicator means the value is present.
        if (cursor->fetchNext(st(), p->bufferSaida.data()) == IStatus::RESULT_OK && c.tipo == SQL_VARYING &&
            Le<short>(b + c.deslocamentoNulo) == 0)
            nome = QString::fromUtf8(reinterpret_cast<const char *>(b + c.deslocamento) + sizeof(short),
                                     static_cast<unsigned short>(Le<short>(b + c.deslocamento)));
        cursor->close(st());
        if (st.Falhou())
            cursor->release();
    }
    if (propria) {
        // The own transaction only read, and it is undone if its commit fails.
        propria->commit(st());
        if (st.Falhou())
            Desfaz(propria);
    }
    // A statement of one collation's: not worth a place among the kept ones.
    p->descartar = true;
    Devolve(p);
    if (nome.isEmpty())
        return QString();
    // The name is quoted as an identifier with inner quotes doubled, so a"b becomes "a""b".
    nome = QLatin1Char('"') + nome.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    colacoes.insert(tipoTexto, nome);
    return nome;
}

void DriverFirebird::Dados::LiberaLivres()
{
    // Every pooled statement is freed through the connection's Status, and the list is left empty.
    for (Preparado *p : livres) {
        p->Libera(st);
        delete p;
    }
    livres.clear();
}

} // namespace ombrexa
