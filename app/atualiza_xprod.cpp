#include "app/atualiza_xprod.h"

#include "app/antecipacao.h"
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/produto.h"
#include "nfe/texto_xml.h"
#include "platform/core/exception.h"
#include "platform/core/leitura_limitada.h"
#include "platform/db/client_dataset.h"
#include "platform/db/falha_banco.h"
#include "platform/db/sql_dataset.h"
#include "platform/xml/xml_document.h"
#include "util/cp1252.h"
#include "util/texto.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>


#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrexa {

namespace {

// What a statement that needs a table but reads none of its rows names after FROM, on each kind of database.
QString DeUmaLinha(const QString &bancoDados)
{
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral(" FROM DUAL");
    if (bancoDados == QLatin1String("SQLSERVER"))
        return QString();
    if (bancoDados == QLatin1String("DB2"))
        return QStringLiteral(" FROM SYSIBM.SYSDUMMY1");
    return QStringLiteral(" FROM RDB$DATABASE");
}

// Firebird's own key of a row, in the bytes it is given back in: a table's is 8 bytes.
QString ChaveDaRelacao(const char *alias)
{
    return QStringLiteral("CAST(%1.RDB$DB_KEY AS VARCHAR(8) CHARACTER SET OCTETS)").arg(QLatin1String(alias));
}

// A key text as the bytes the database keeps it in, whatever its character set and collation: what finds the row
// whose text it is and no row the collation only calls equal, also where the text is no valid UTF-8 (a database of
// character set NONE holding Windows-1252 bytes). Room for a CHAR(255) in UTF8, padding and all.
QString BytesDoTexto(const QString &expressao)
{
    return QStringLiteral("CAST(%1 AS VARCHAR(1020) CHARACTER SET OCTETS)").arg(expressao);
}

// The series and transaction type of a header or row as columns SERIE_BYTES_<sufixo> and TRANSACAO_BYTES_<sufixo>:
// what PelaChave finds it by again where it has no row key.
QString BytesDasChaves(const QString &alias, const QString &sufixo)
{
    return QStringLiteral(", %1 AS SERIE_BYTES_%3, %2 AS TRANSACAO_BYTES_%3")
        .arg(BytesDoTexto(alias + QStringLiteral(".SERIE_NOTA_FISCAL")),
             BytesDoTexto(alias + QStringLiteral(".TIPO_TRANSACAO")), sufixo);
}

// One header or row (its columns named after prefixo): by Firebird's own key of the row, where its relation is a table
// (a direct read), else by the invoice's six keys, the series and transaction type given in the bytes it holds them in
// (BytesDasChaves). A text compared with bytes is compared byte for byte, so a header or row whose key texts the
// collation only calls equal ('a' beside 'A', a twin header's) is not found, and the key texts of a database of
// character set NONE (Windows-1252 bytes, no valid UTF-8) find theirs.
QString PelaChave(const QString &prefixo, bool direta)
{
    if (direta)
        return QStringLiteral(" WHERE %1RDB$DB_KEY = ?").arg(prefixo);
    return QStringLiteral(" WHERE %1EMPRESA = ? AND %1REVENDA = ? AND %1NUMERO_NOTA_FISCAL = ?"
                          " AND %1SERIE_NOTA_FISCAL = %2 AND %1TIPO_TRANSACAO = %2 AND %1CONTADOR = ?")
        .arg(prefixo, BytesDoTexto(QStringLiteral("?")));
}

// The header with its parts rows and its vehicle rows, the header read once: it is joined to one row of each kind,
// and each kind to its own table, so an invoice with neither kind of row still answers (with no row's columns).
// Each kind's columns come apart (ORDEM_I, ORDEM_V, ...), so the two tables' types never have to be made one; a row's
// own series and transaction type come beside the header's, which the join compares as the columns' collation does.
// A header or row found again by the invoice's keys (behind a view) comes with its series and transaction type in
// their bytes too.
// soVazias: only the rows whose XPROD_XML is empty as the database compares it (null, '' or blanks), each kind with
// the number of its rows the database joins to the header (JUNTADAS), so a file whose rows are all filled reads no row.
QString NotaComLinhas(const TFormaConsulta &forma, const QString &juncoesDaCapa, const QString &condicao,
                      bool soVazias = false)
{
    QString colunas = QStringLiteral("SELECT FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL,"
                                     " FMC.TIPO_TRANSACAO, FMC.CONTADOR, T.TIPO_NF");
    if (forma.chaves.capa)
        colunas += QStringLiteral(", %1 AS CHAVE_CAPA").arg(ChaveDaRelacao("FMC"));
    else if (!soVazias)
        colunas += BytesDasChaves(QStringLiteral("FMC"), QStringLiteral("CAPA"));
    QString juncoes = QStringLiteral(" LEFT JOIN (SELECT 'I' AS TIPO_NF%1 UNION ALL SELECT 'V'%1) T ON (1 = 1)")
                          .arg(DeUmaLinha(forma.bancoDados));
    const struct {
        const char *tipo, *tabela, *alias;
        bool direta;
    } tipos[] = {{"I", "FAT_MOVIMENTO_ITEM", "FMI", forma.chaves.item},
                 {"V", "FAT_MOVIMENTO_VEICULO", "FMV", forma.chaves.veiculo}};
    const auto daCapa = [](const QString &alias) {
        return QStringLiteral("%1.EMPRESA = FMC.EMPRESA AND %1.REVENDA = FMC.REVENDA"
                              " AND %1.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL"
                              " AND %1.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
                              " AND %1.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND %1.CONTADOR = FMC.CONTADOR")
            .arg(alias);
    };
    if (soVazias)
        colunas += QStringLiteral(", CASE WHEN T.TIPO_NF = 'I' THEN (SELECT COUNT(*) FROM FAT_MOVIMENTO_ITEM J WHERE %1)"
                                  " ELSE (SELECT COUNT(*) FROM FAT_MOVIMENTO_VEICULO J WHERE %1) END AS JUNTADAS")
                       .arg(daCapa(QStringLiteral("J")));
    for (const auto &t : tipos) {
        const QLatin1String tipo(t.tipo), alias(t.alias);
        colunas += QStringLiteral(", %1.ORDEM AS ORDEM_%2, %1.XPROD_XML AS XPROD_XML_%2,"
                                  " %1.SERIE_NOTA_FISCAL AS SERIE_%2, %1.TIPO_TRANSACAO AS TRANSACAO_%2")
                       .arg(alias, tipo);
        if (t.direta)
            colunas += QStringLiteral(", %1 AS CHAVE_%2").arg(ChaveDaRelacao(t.alias), tipo);
        else if (!soVazias)
            colunas += BytesDasChaves(alias, tipo);
        juncoes += QStringLiteral(" LEFT JOIN %1 %2 ON (T.TIPO_NF = '%3' AND %4%5)")
                       .arg(QLatin1String(t.tabela), alias, tipo, daCapa(alias),
                            soVazias ? QStringLiteral(" AND (%1.XPROD_XML IS NULL OR %1.XPROD_XML = '')").arg(alias)
                                     : QString());
    }
    return colunas + QStringLiteral(" FROM FAT_MOVIMENTO_CAPA FMC") + juncoesDaCapa + juncoes + condicao;
}

} // namespace

// The period's last day counts whole also where the entry date is kept with its time (a TIMESTAMP column, or a
// dialect-1 DATE): the range ends before the next day begins.
QString ConsultaNotaEntrada(int revendas, const TFormaConsulta &forma)
{
    QStringList marcas;
    for (int i = 0; i < revendas; ++i)
        marcas << QStringLiteral("?");
    const QString criterios = QStringLiteral(
        " LEFT JOIN GER_REVENDA GR ON (GR.CNPJ = ? AND GR.EMPRESA = FMC.EMPRESA AND GR.REVENDA = FMC.REVENDA)"
        " INNER JOIN FAT_TIPO_TRANSACAO FTT ON (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND FTT.TIPO = 'E')");
    // With an index on the access key the header is found through it alone: company, branch and date are compared as
    // expressions (" + 0", the cast) that no index serves, since Firebird would otherwise AND the primary key's range
    // over every invoice of the branch (and a date index's over the period) with the key's own index, and each file
    // would cost more the longer the branch's history; the rows still come through their tables' primary keys. Both
    // forms hold on every kind of database (a date plus a number does not, on SQL Server's DATE or on DB2); the cast
    // drops a TIMESTAMP's time, which changes nothing against bounds of whole days.
    // Without that index (a database made by another tool) the same expressions leave Firebird nothing but reading
    // every invoice of the table. Compared plainly, company and branch narrow it to the branch's invoices through the
    // primary key, and the dates to the period's through an index on the entry date where there is one: with 220,000
    // invoices of the branch and a date index, 1,777 pages fetched per query (679 with the indexes' statistics up to
    // date) against 449,631 with the cast; without a date index the plain dates cost nothing more.
    const bool pelaChave = forma.acesso == TAcessoCapa::ChaveDeAcesso;
    const QString somaZero = pelaChave ? QStringLiteral(" + 0") : QString();
    const QString data = pelaChave ? QStringLiteral("CAST(FMC.DTA_ENTRADA_SAIDA AS DATE)")
                                   : QStringLiteral("FMC.DTA_ENTRADA_SAIDA");
    return NotaComLinhas(forma, criterios,
                         QStringLiteral(" WHERE FMC.NFE_CHAVE_ACESSO = ?"
                                        "   AND FMC.EMPRESA%1 = ?"
                                        "   AND FMC.REVENDA%1 IN ( %2)"
                                        "   AND %3 >= ?"
                                        "   AND %3 < ?")
                             .arg(somaZero, marcas.join(QStringLiteral(", ")), data));
}

QString CensoNotaEntrada(const TFormaConsulta &forma)
{
    return NotaComLinhas(forma, QString(), PelaChave(QStringLiteral("FMC."), forma.chaves.capa), true);
}

namespace {

// Tries of one file whose rows another transaction updated meanwhile.
constexpr int kTentativasConflito = 3;

QString TabelaLinha(const QString &tipoNF)
{
    return tipoNF == QLatin1String("I") ? QStringLiteral("FAT_MOVIMENTO_ITEM") : QStringLiteral("FAT_MOVIMENTO_VEICULO");
}

// The columns that key an invoice row, in the order LinhaNota::Chaves gives their values.
constexpr char kChavesLinha[] = "EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM";

// One invoice row (LinhaNota::Localiza): as PelaChave finds it, by the invoice's keys with its ORDEM.
QString CondicaoDaLinha(bool direta)
{
    return PelaChave(QString(), direta) + (direta ? QString() : QStringLiteral(" AND ORDEM = ?"));
}

// The update of XPROD_XML on one invoice row. The row was read empty, but a person may have typed a description and
// committed it since: the update itself writes only a row whose column is still empty, so theirs stays.
const QString &AtualizacaoDaLinha(const QString &tipoNF, bool direta)
{
    // Vehicle (0) or parts (1) row, then by the invoice's keys (0) or by the row's own (1); built once per process.
    static const std::array<QString, 4> comandos = [] {
        std::array<QString, 4> t;
        for (int i = 0; i < 4; ++i)
            t[i] = QStringLiteral("UPDATE %1 SET XPROD_XML = ?").arg(TabelaLinha(i / 2 ? QStringLiteral("I") : QString())) +
                   CondicaoDaLinha(i % 2) + QStringLiteral(" AND (XPROD_XML IS NULL OR XPROD_XML = '')");
        return t;
    }();
    return comandos[(tipoNF == QLatin1String("I")) * 2 + direta];
}

// A written row that left the invoice, read by its own key: what it holds and its keys now.
QString LeituraDaLinha(const QString &tipoNF)
{
    return QStringLiteral("SELECT XPROD_XML, %1 FROM %2").arg(QLatin1String(kChavesLinha), TabelaLinha(tipoNF)) +
           CondicaoDaLinha(true);
}

// The headers whose keys the database calls equal to a row's: the row's series and transaction type, then the
// company, branch, number and counter.
constexpr char kCapasDaLinha[] =
    "SELECT SERIE_NOTA_FISCAL, TIPO_TRANSACAO FROM FAT_MOVIMENTO_CAPA WHERE SERIE_NOTA_FISCAL = ?"
    " AND TIPO_TRANSACAO = ? AND EMPRESA = ? AND REVENDA = ? AND NUMERO_NOTA_FISCAL = ? AND CONTADOR = ?";

// A key text as the database stores it for an exact comparison: a CHAR column reads back padded, with blanks (or with
// zero bytes, in character set OCTETS).
QString SemBrancosFinais(QString texto)
{
    while (texto.endsWith(QLatin1Char(' ')) || texto.endsWith(QChar(0)))
        texto.chop(1);
    return texto;
}

// The product a row's ORDEM names (1 for the first): a whole number from 1 up as the column holds it, or 0 for none. A
// NUMERIC 1.50 or a BIGINT past an int's range (2^32 + 2) is no position, not the one it would round or wrap to.
int PosicaoDaOrdem(const QVariant &ordem)
{
    if (ordem.isNull())
        return 0;
    if (ordem.typeId() == QMetaType::Double || ordem.typeId() == QMetaType::Float) {
        const double valor = ordem.toDouble();
        return valor >= 1 && valor <= std::numeric_limits<int>::max() && valor == std::floor(valor)
                   ? static_cast<int>(valor)
                   : 0;
    }
    bool ok = false;
    const qlonglong valor = ordem.toLongLong(&ok);
    return ok && valor >= 1 && valor <= std::numeric_limits<int>::max() ? static_cast<int>(valor) : 0;
}

// The number the log shows a document by.
qint64 NF(const TNotaFiscalEletronica &nota)
{
    return static_cast<qint64>(nota.Identificacao()->nNF());
}

bool ChaveValida(const QString &chave)
{
    return chave.size() == 44 &&
           std::all_of(chave.begin(), chave.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QVariant DataOuNulo(const QDate &data)
{
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDate));
}

QString ErroXML(const QString &nome, const QString &texto)
{
    return QStringLiteral("Erro: XML [%1]: %2").arg(nome, texto);
}

// The cheapest statement each kind of database answers without touching a table.
QString ComandoSonda(const QString &bancoDados)
{
    return QStringLiteral("select 1") + DeUmaLinha(bancoDados);
}

// The last part of a path as the file system holds it.
QByteArray NomeNativo(const QByteArray &caminho)
{
    return caminho.mid(caminho.lastIndexOf('/') + 1);
}

QString PastaDe(const QByteArray &caminho)
{
    return QFile::decodeName(caminho.left(std::max<qsizetype>(caminho.lastIndexOf('/'), 0)));
}

// Renames without ever replacing what has the new name: false with errno EEXIST when the name is taken.
bool MoveSemSubstituir(const QByteArray &de, const QByteArray &para)
{
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, para.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that flag: a link takes the name only when it is free.
    if (::link(de.constData(), para.constData()) != 0)
        return false;
    ::unlink(de.constData());
    return true;
}

// Moves the entry into the folder under its own name or, when that name is taken, under the first free
// "name (n).ext"; the final path, or an empty one with errno when it could not move. A named pipe or a link moves as
// itself.
QByteArray MoveComNomeLivre(const QByteArray &arquivo, const QString &destino)
{
    const QByteArray pasta = QFile::encodeName(destino);
    const QByteArray nome = NomeNativo(arquivo);
    const qsizetype ponto = nome.lastIndexOf('.');
    const QByteArray base = ponto > 0 ? nome.left(ponto) : nome;
    const QByteArray extensao = ponto > 0 ? nome.mid(ponto) : QByteArray();
    for (int n = 1; n <= 1000; ++n) {
        const QByteArray alvo = pasta + (n == 1 ? nome : base + " (" + QByteArray::number(n) + ")" + extensao);
        if (MoveSemSubstituir(arquivo, alvo))
            return alvo;
        if (errno != EEXIST)
            return QByteArray();
    }
    return QByteArray();
}

// What an entry that is no regular file is, for the line that refuses it.
QString TipoDeEntrada(mode_t modo)
{
    if (S_ISFIFO(modo))
        return QStringLiteral("pipe nomeado");
    if (S_ISCHR(modo))
        return QStringLiteral("dispositivo de caracteres");
    if (S_ISBLK(modo))
        return QStringLiteral("dispositivo de blocos");
    if (S_ISSOCK(modo))
        return QStringLiteral("socket");
    if (S_ISDIR(modo))
        return QStringLiteral("pasta");
    return QStringLiteral("entrada de tipo desconhecido");
}

QString Causa(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

TAtualizaXProd::Entrada EntradaDe(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec, info.st_size, true};
}

// The entry as it is now, or an unknown one with errno when the name holds nothing.
TAtualizaXProd::Entrada EntradaDe(const QByteArray &caminho)
{
    struct stat info;
    if (::lstat(caminho.constData(), &info) != 0)
        return {};
    return EntradaDe(info);
}

// Whether anything still has the name, after a failure: a name that went (the file deleted, the folder renamed)
// keeps nothing in the folder.
bool AindaNaPasta(const QByteArray &caminho)
{
    struct stat info;
    return ::lstat(caminho.constData(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// Opens a regular file for reading and nothing else, without ever waiting: the entry is looked at without being
// opened (a named pipe would hold the open until a writer came, a device could act on being opened), and the file
// opened is checked to be that same one. Answers the descriptor, its size and the entry's identity, or -1 with the
// reason: a refusal when the entry is no file to read (a named pipe, a device, a broken link), else the cause
// why it could not be opened.
int AbreArquivoComum(const QByteArray &caminho, qint64 &tamanho, TAtualizaXProd::Entrada &entrada, QString &recusa,
                     QString &erro)
{
    struct stat nome = {};
    if (::lstat(caminho.constData(), &nome) != 0) {
        erro = Causa(errno);
        return -1;
    }
    entrada = EntradaDe(nome);
    const bool link = S_ISLNK(nome.st_mode);
    const auto quebrado = [&](int causa) {
        recusa = QStringLiteral("recusado: link simbólico quebrado (%1).").arg(Causa(causa));
        return -1;
    };
    struct stat antes = nome;
    if (link && ::stat(caminho.constData(), &antes) != 0) {
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
            erro = Causa(errno);
            return -1;
        }
        return quebrado(errno);
    }
    if (!S_ISREG(antes.st_mode)) {
        recusa = QStringLiteral("recusado: não é um arquivo comum (%1%2).")
                     .arg(link ? QStringLiteral("link simbólico para ") : QString(), TipoDeEntrada(antes.st_mode));
        return -1;
    }
    const int fd = ::open(caminho.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A link whose target went between the look and the open (the target itself was just moved out of the
        // folder) is a broken link by now, not a file that could not be read.
        if (link && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP))
            return quebrado(errno);
        erro = Causa(errno);
        return -1;
    }
    struct stat aberto;
    if (::fstat(fd, &aberto) != 0 || aberto.st_dev != antes.st_dev || aberto.st_ino != antes.st_ino) {
        ::close(fd);
        erro = QStringLiteral("o arquivo foi trocado durante a leitura");
        return -1;
    }
    tamanho = aberto.st_size;
    return fd;
}

} // namespace

// One invoice row, with its own keys (the series and transaction type as the row holds them).
struct TAtualizaXProd::LinhaNota {
    QString tipoNF;
    QVariant empresa, revenda, numero, serie, transacao, contador;
    QVariant ordem;
    QString xprod;
    QVariant chaveLinha; // the row's database key, where its relation has one
    // Where it has none: its series and transaction type in the bytes the database keeps them in.
    QVariant serieBytes, transacaoBytes;

    // The row's keys, as kChavesLinha names them.
    QVariantList Chaves() const { return {empresa, revenda, numero, serie, transacao, contador, ordem}; }
    // What finds this row and no other (CondicaoDaLinha).
    QVariantList Localiza() const
    {
        return chaveLinha.isNull() ? QVariantList{empresa, revenda, numero, serieBytes, transacaoBytes, contador, ordem}
                                   : QVariantList{chaveLinha};
    }
    // The row as a line names it.
    QString Nome() const
    {
        return QStringLiteral("%1 ORDEM %2")
            .arg(TabelaLinha(tipoNF), ordem.isNull() ? QStringLiteral("nula") : ordem.toString());
    }
    // The same row of the same invoice read twice gives the same text: its kind and its keys (trailing blanks aside);
    // empty for a row without ORDEM, which no write finds.
    QString Identidade() const
    {
        if (ordem.isNull())
            return QString();
        QString texto = tipoNF;
        for (const QVariant &chave : Chaves())
            texto += QChar(0x1F) + SemBrancosFinais(chave.toString());
        return texto;
    }
};

// An invoice's header: its row key where it has one, its six keys, how many rows the database joins to it, and how
// many of them are its own (not set aside as another header's).
struct TAtualizaXProd::Capa {
    QVariant chave;
    QVariantList chaves;
    int juntadas = 0;
    int proprias = 0;
    // Where it has no row key: its series and transaction type in the bytes the database keeps them in.
    QVariant serieBytes, transacaoBytes;

    bool Mesma(const Capa &outra) const;
    // What finds this header and no other (PelaChave).
    QVariantList Localiza() const
    {
        return chave.isNull() ? QVariantList{chaves[0], chaves[1], chaves[2], serieBytes, transacaoBytes, chaves[5]}
                              : QVariantList{chave};
    }
};

TAtualizaXProd::TAtualizaXProd(TdmConexao &conexao, TAplicacao &aplicacao) : m_conexao(conexao), m_apl(aplicacao) {}

TAtualizaXProd::~TAtualizaXProd() = default;

QString TAtualizaXProd::NormalizaPasta(const QString &pasta)
{
    QString p = QDir::fromNativeSeparators(pasta.trimmed());
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString TAtualizaXProd::DirXMLLidos(const QString &pasta)
{
    return NormalizaPasta(pasta) + QStringLiteral("/XMLLidos/");
}

QString TAtualizaXProd::DirXMLNaoLidos(const QString &pasta)
{
    return NormalizaPasta(pasta) + QStringLiteral("/XMLNaoLidos/");
}

namespace {
// The folder's entries named "*.xml" in any letter case, as the Windows file system matched them, by the file
// system's own bytes, sorted; folders and hidden entries are skipped. An entry that is no regular file is kept, to be
// refused with its line. The names are read and sorted here rather than by QDir, which takes twice as long (a folder
// with a backlog is listed again for every batch) and leaves out a name that is not valid UTF-8. A folder that cannot
// be opened or read to its end (too many open files, an I/O error) gives the cause in erro: a list cut short is no
// list, and an empty one would read as a folder with nothing to do.
QList<QByteArray> ArquivosXML(const QString &pasta, QString *erro = nullptr)
{
    QList<QByteArray> nomes;
    DIR *dir = ::opendir(QFile::encodeName(pasta).constData());
    if (!dir) {
        if (erro)
            *erro = Causa(errno);
        return nomes;
    }
    while (true) {
        errno = 0;
        const dirent *e = ::readdir(dir);
        if (!e) {
            if (errno != 0 && erro)
                *erro = Causa(errno);
            break;
        }
        const QByteArray nome(e->d_name);
        if (nome.startsWith('.') || !nome.toLower().endsWith(".xml"))
            continue;
        struct stat info;
        const bool subpasta = e->d_type == DT_DIR || ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
                                                      ::fstatat(::dirfd(dir), e->d_name, &info, 0) == 0 &&
                                                      S_ISDIR(info.st_mode));
        if (!subpasta)
            nomes << nome;
    }
    ::closedir(dir);
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}
} // namespace

int TAtualizaXProd::ContaXMLs(const QString &pasta)
{
    return static_cast<int>(ArquivosXML(NormalizaPasta(pasta)).size());
}

QByteArray TAtualizaXProd::ChaveEntrada(const Entrada &entrada)
{
    return QByteArray::number(entrada.dispositivo) + ':' + QByteArray::number(entrada.inode) + ':' +
           QByteArray::number(entrada.tamanho) + ':' + QByteArray::number(entrada.mudancaSegundos) + '.' +
           QByteArray::number(entrada.mudancaNanossegundos);
}

QString TAtualizaXProd::NomeNoLog(const QString &nome)
{
    // Control characters, line and paragraph separators break a line; format characters (a right-to-left override,
    // zero-width and bidirectional marks, a byte-order mark) turn the rest of it around or hide part of it on a
    // terminal; a lone surrogate is no character at all.
    const auto escapa = [](char32_t c) {
        const QChar::Category categoria = QChar::category(c);
        return categoria == QChar::Other_Control || categoria == QChar::Other_Format ||
               categoria == QChar::Other_Surrogate || categoria == QChar::Separator_Line ||
               categoria == QChar::Separator_Paragraph;
    };
    QString saida;
    saida.reserve(nome.size());
    for (qsizetype i = 0; i < nome.size(); ++i) {
        char32_t c = nome.at(i).unicode();
        const bool par = QChar::isHighSurrogate(c) && i + 1 < nome.size() && nome.at(i + 1).isLowSurrogate();
        if (par)
            c = QChar::surrogateToUcs4(nome.at(i), nome.at(i + 1));
        if (!escapa(c)) {
            saida += nome.mid(i, par ? 2 : 1);
        } else {
            const bool latin1 = c < 0x100;
            const bool bmp = c < 0x10000;
            saida += QLatin1String(latin1 ? "\\x" : bmp ? "\\u" : "\\U") +
                     QString::number(c, 16).toUpper().rightJustified(latin1 ? 2 : bmp ? 4 : 8, QLatin1Char('0'));
        }
        if (par)
            ++i;
    }
    return saida;
}

QString TAtualizaXProd::NomeNoLog(const QByteArray &nome)
{
    return NomeNoLog(DecodificaUtf8(nome, [](QString &texto, unsigned char byte) {
        texto += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }));
}

bool XProdVazio(const QString &xprod)
{
    return std::all_of(xprod.begin(), xprod.end(), [](QChar c) { return c == u' '; });
}

QString BuscaXProdOrdem(const TNotaFiscalEletronica &nota, const QString &xprodAtual, int ordem)
{
    if (!XProdVazio(xprodAtual))
        return QString();
    if (ordem < 1 || ordem > nota.Produtos()->Count())
        return QString();
    return nota.Produtos()->Items(ordem - 1)->xProd();
}

namespace {
// A file that stays in the folder (kept, or its move failed) is listed, so the later copies of the job pass it by.
void Conta(TAtualizaXProd::Resultado &r, TAtualizaXProd::TDestino destino, const TAtualizaXProd::Entrada &entrada,
           bool ignorado = false)
{
    using TDestino = TAtualizaXProd::TDestino;
    switch (destino) {
    case TDestino::Lidos: ++r.movidos; ++r.lidos; break;
    case TDestino::NaoLidos: ++r.movidos; r.ignorados += ignorado ? 1 : 0; break;
    case TDestino::NaoMovido: ++r.naoMovidos; r.mantidas << TAtualizaXProd::ChaveEntrada(entrada); break;
    case TDestino::Mantido: ++r.mantidos; r.mantidas << TAtualizaXProd::ChaveEntrada(entrada); break;
    case TDestino::Sumido: ++r.sumidos; break;
    case TDestino::Ausente: break;
    case TDestino::Retido: break; // counted once settled
    }
}
} // namespace

TAtualizaXProd::Resultado TAtualizaXProd::ProcessaXMLs(const TFiltroAtualizacao &filtro)
{
    Resultado r;
    r.gravou = filtro.jaGravou;
    m_bancoPerdido = false;
    m_bancoRecusa = false;
    m_paradaNoBanco.clear();
    m_gravou = filtro.jaGravou;
    m_retidos.clear();
    const QString pasta = NormalizaPasta(filtro.pasta);
    QList<QByteArray> arquivos = ArquivosXML(pasta, &r.erroPasta);
    if (!r.erroPasta.isEmpty())
        return r;
    const QByteArray pastaNativa = QFile::encodeName(pasta) + '/';
    // Files an earlier copy of the job kept wait for the next job: trying them again would keep them again, and in
    // front of the files behind them.
    if (!filtro.jaMantidos.isEmpty()) {
        const QSet<QByteArray> mantidos(filtro.jaMantidos.cbegin(), filtro.jaMantidos.cend());
        arquivos.removeIf([&](const QByteArray &nome) {
            const Entrada entrada = EntradaDe(pastaNativa + nome);
            return entrada.conhecida && mantidos.contains(ChaveEntrada(entrada));
        });
    }
    if (arquivos.isEmpty()) {
        if (AdicionaLog)
            AdicionaLog(QStringLiteral("Na pasta [%1] não há XMLs a processar.").arg(filtro.pasta));
        return r;
    }
    if (Progresso)
        Progresso(QStringLiteral("Atualizando Notas Fiscais de Entrada de Peças/Veículos"), 0,
                  static_cast<int>(arquivos.size()));
    // Reading a document is work of the processor alone, so the next ones are read while the current one waits on
    // the database; only this thread ever touches the database, the log and the folders. The reading stays a few
    // files ahead, so the names past the batch cost nothing.
    QList<QByteArray> caminhos;
    for (const QByteArray &nome : arquivos)
        caminhos << pastaNativa + nome;
    Antecipacao<Leitura, QByteArray> antecipacao(caminhos, &TAtualizaXProd::LeArquivo);
    // The batch counts the files that left the folder: one kept there, or held back until the job tells whose
    // refusal it was, holds back none behind it. Held files are remembered by name and identity alone, so a rule
    // that refuses every write over any backlog costs no more memory than a list of names.
    for (qsizetype i = 0; i < caminhos.size() && r.movidos + r.sumidos < kLimiteArquivos; ++i) {
        const QByteArray &nome = arquivos.at(i);
        if (ProcessaMensagens)
            ProcessaMensagens();
        r.interrupcao = Interrompe ? Interrompe() : QString();
        if (!r.interrupcao.isEmpty()) {
            if (AdicionaLog)
                AdicionaLog(QStringLiteral("Processamento interrompido (%1) antes do XML [%2]; os XMLs restantes "
                                           "ficam na pasta para a próxima execução.")
                                .arg(r.interrupcao, NomeNoLog(nome)));
            break;
        }
        Leitura leitura = antecipacao.Espera();
        m_ignorado = false;
        const TDestino destino = ProcessaLeitura(leitura, filtro);
        Conta(r, destino, leitura.entrada, m_ignorado);
        if (Assentado && destino != TDestino::Retido)
            Assentado(destino, m_ignorado);
        antecipacao.Descarta(std::move(leitura));
        ++r.processados;
        if (m_gravou)
            ResolveRetidos(r);
        if (Progresso && r.processados > 1)
            Progresso(QString(), r.processados - 1, static_cast<int>(arquivos.size()));
        if (!m_paradaNoBanco.isEmpty()) {
            r.interrupcao = m_paradaNoBanco;
            if (AdicionaLog)
                AdicionaLog(QStringLiteral("Processamento interrompido (%1); os XMLs restantes ficam na pasta para a "
                                           "próxima execução.")
                                .arg(r.interrupcao));
            break;
        }
        if (m_bancoPerdido) {
            // Every later file would fail the same way and be blamed for it: they wait for the next run.
            r.bancoPerdido = true;
            if (AdicionaLog)
                AdicionaLog(QStringLiteral("Processamento interrompido: %1; os XMLs restantes ficam na pasta para a "
                                           "próxima execução.")
                                .arg(m_bancoRecusa ? QStringLiteral("falha do banco de dados")
                                                   : QStringLiteral("o banco de dados não responde")));
            break;
        }
    }
    r.loteCheio = r.movidos + r.sumidos >= kLimiteArquivos;
    ResolveRetidos(r);
    r.gravou = m_gravou;
    return r;
}

// One file as a run of its own: a document the database refuses is then refused with every file of the run.
TAtualizaXProd::TDestino TAtualizaXProd::ProcessaArquivo(const QString &arquivo, const TFiltroAtualizacao &filtro)
{
    m_gravou = false;
    m_retidos.clear();
    Leitura leitura = LeArquivo(QFile::encodeName(arquivo));
    const TDestino destino = ProcessaLeitura(leitura, filtro);
    if (destino != TDestino::Retido)
        return destino;
    Resultado r;
    ResolveRetidos(r);
    return TDestino::Mantido;
}

void TAtualizaXProd::ResolveRetidos(Resultado &r)
{
    if (m_retidos.empty())
        return;
    std::vector<Retido> retidos = std::move(m_retidos);
    m_retidos.clear();
    // Cut short (a stop, a failure of the database, a full batch that a next copy takes up): whose refusal it was is
    // still open, and the next copy or run tries them again.
    const bool emAberto = !m_gravou && (r.loteCheio || !r.interrupcao.isEmpty() || !m_paradaNoBanco.isEmpty() ||
                                        m_bancoPerdido);
    for (const Retido &retido : retidos) {
        const QString nome = NomeNoLog(NomeNativo(retido.arquivo));
        m_lido = retido.entrada;
        if (m_gravou) {
            const TDestino destino =
                RegistraEMoveXML(retido.nNF, ErroXML(nome, retido.erro), TDestino::NaoLidos, retido.arquivo);
            Conta(r, destino, retido.entrada);
            if (Assentado)
                Assentado(destino, false);
            continue;
        }
        if (emAberto) {
            Registra(retido.nNF, QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: o banco de "
                                                "dados recusou a gravação antes que outro XML fosse gravado: %2")
                                     .arg(nome, retido.erro));
            ++r.retidos;
            continue;
        }
        Registra(retido.nNF, QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução, falha do "
                                            "banco de dados: %2")
                                 .arg(nome, retido.erro));
        Conta(r, TDestino::Mantido, retido.entrada);
        if (Assentado)
            Assentado(TDestino::Mantido, false);
    }
    if (m_gravou || emAberto)
        return;
    // The job tried every file it had and no write of it was taken: what refused them all is a rule of the database
    // (a closed period, a constraint), not each document, and the run ends as on any failure of the database.
    r.bancoPerdido = true;
    if (AdicionaLog)
        AdicionaLog(QStringLiteral("O banco de dados recusou a gravação de todos os XMLs desta execução (%1); eles "
                                   "ficam na pasta para a próxima execução.")
                        .arg(retidos.back().erro));
}

TAtualizaXProd::Leitura TAtualizaXProd::LeArquivo(const QByteArray &arquivo)
{
    Leitura l;
    l.arquivo = arquivo;
    l.nota = std::make_unique<TNotaFiscalEletronica>();
    const QString nome = NomeNoLog(NomeNativo(arquivo));
    // The size of what was opened decides before a byte is read: an oversized file must neither exhaust memory nor
    // stay at the head of the folder for every later run. Reading one byte past the limit catches a file that grew
    // meanwhile.
    const qint64 limite = TXMLLoadLimits().maxBytes;
    const auto recusaTamanho = [&](qint64 tamanho) {
        return ErroXML(nome, QStringLiteral("recusado: %1 bytes, acima do limite de %2 bytes.").arg(tamanho).arg(limite));
    };
    // A file that cannot be opened or read (permissions, a failing disk) is not the document's fault: it waits in the
    // folder for a run that can read it.
    const auto naoLido = [&](const QString &causa) {
        const bool naPasta = AindaNaPasta(arquivo);
        l.destino = naPasta ? TDestino::Mantido : TDestino::Ausente;
        l.recusa = QStringLiteral("Erro: Não foi possível ler o arquivo XML [%1]: %2. %3")
                       .arg(nome, causa,
                            naPasta ? QStringLiteral("Ficou na pasta para a próxima execução.")
                                    : QStringLiteral("O arquivo não está mais na pasta."));
        return std::move(l);
    };
    qint64 tamanho = 0;
    QString recusa;
    QString erro;
    const int fd = AbreArquivoComum(arquivo, tamanho, l.entrada, recusa, erro);
    if (fd < 0) {
        if (recusa.isEmpty())
            return naoLido(erro);
        l.recusa = ErroXML(nome, recusa);
        return l;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return naoLido(f.errorString());
    }
    if (tamanho > limite) {
        l.recusa = recusaTamanho(tamanho);
        return l;
    }
    const QByteArray bytes = LeAteLimite(f, limite);
    if (bytes.size() > limite) {
        l.recusa = recusaTamanho(std::max<qint64>(f.size(), bytes.size()));
        return l;
    }
    if (f.error() != QFileDevice::NoError)
        return naoLido(f.errorString());
    f.close();

    // A document read only in part is not used: its items could pair with the wrong rows.
    QString erroLeitura;
    if (!CarregaNotaDoXML(DecodificaTextoXML(bytes), *l.nota, erroLeitura))
        l.recusa = ErroXML(nome, erroLeitura);
    return l;
}

TAtualizaXProd::TDestino TAtualizaXProd::ProcessaLeitura(Leitura &leitura, const TFiltroAtualizacao &filtro)
{
    TNotaFiscalEletronica &nota = *leitura.nota;
    const QByteArray &arquivo = leitura.arquivo;
    m_lido = leitura.entrada;
    if (!leitura.recusa.isEmpty()) {
        if (leitura.destino == TDestino::NaoLidos)
            return RegistraEMoveXML(NF(nota), leitura.recusa, TDestino::NaoLidos, arquivo);
        Registra(NF(nota), leitura.recusa); // not read: nothing to move
        return leitura.destino;
    }
    const QString nome = NomeNoLog(NomeNativo(arquivo));

    // Another run updating the same invoice is no fault of the document: the transaction waits on a lock a while,
    // so the conflict comes once the other one has ended, and the file is done again over the rows as it left
    // them; an invoice still held when the wait is over keeps its file for the next run.
    const int tempoLock = m_conexao.TempoLock();
    NotaLida lida;
    QList<LinhaNota> gravadas;
    for (int tentativa = 1;; ++tentativa) {
        if (!m_conexao.IniciaTransacao(tempoLock))
            return FalhaDoBanco(nota, m_conexao.GetMensagemErro(),
                                m_conexao.ClassificaFalhaBanco(m_conexao.GetErroBanco()), arquivo);
        try {
            lida = {};
            if (!BuscaNotaEntrada(nota, filtro, lida)) {
                m_conexao.RollbackTransacao();
                m_ignorado = true;
                return RegistraEMoveXML(NF(nota),
                                        QStringLiteral("Erro: XML [%1] foi ignorado pois não atende os critérios "
                                                       "selecionados para atualização.")
                                            .arg(nome),
                                        TDestino::NaoLidos, arquivo);
            }
            gravadas = AtualizaNota(nota, lida.linhas);
            if (!m_conexao.ComitaTransacao())
                m_conexao.LancaErro();
            break;
        } catch (const Exception &e) {
            if (m_conexao.EmTransacao())
                m_conexao.RollbackTransacao();
            // What is not the database's failure (the document's own data) is the document's.
            const TFalhaBanco falha = dynamic_cast<const EDatabaseError *>(&e)
                                          ? m_conexao.ClassificaFalhaBanco(DetalheBanco(e))
                                          : TFalhaBanco::Documento;
            if (falha == TFalhaBanco::NotaEmUso) {
                Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: a nota está em "
                                               "uso por outra transação (%2)")
                                    .arg(nome, e.Message()));
                return TDestino::Mantido;
            }
            // A statement an administrator cancelled (from the monitoring tables, say) says nothing of the document.
            if (falha == TFalhaBanco::Cancelado) {
                Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: o comando foi "
                                               "cancelado no banco de dados (%2)")
                                    .arg(nome, e.Message()));
                return TDestino::Mantido;
            }
            if (falha != TFalhaBanco::Conflito)
                return FalhaDoBanco(nota, e.Message(), falha, arquivo);
            if (tentativa < kTentativasConflito)
                continue;
            Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução, outra execução "
                                           "atualiza a mesma nota: %2")
                                .arg(nome, e.Message()));
            return TDestino::Mantido;
        }
    }
    return Conclui(nota, lida.capas, gravadas, arquivo);
}

namespace {
const QStringList &ColunasChave()
{
    static const QStringList colunas = QString::fromLatin1(kChavesLinha).split(QStringLiteral(", "));
    return colunas;
}

// The keys that differ, as "CONTADOR de 1 para 2"; empty when every key is the same text byte for byte (trailing
// blanks aside), which a collation that ignores case or accents does not tell.
QString ChavesMudadas(const QVariantList &antes, const QVariantList &agora)
{
    const QStringList &colunas = ColunasChave();
    QStringList mudancas;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        const QString a = SemBrancosFinais(antes.value(i).toString());
        const QString b = SemBrancosFinais(agora.value(i).toString());
        if (a != b || antes.value(i).isNull() != agora.value(i).isNull())
            mudancas << QStringLiteral("%1 de %2 para %3").arg(colunas[i], a, b);
    }
    return mudancas.join(QStringLiteral(", "));
}

std::unique_ptr<TClientDataSet> Le(TdmConexao &conexao, const QString &comando, const QVariantList &parametros)
{
    TClientDataSet *cds = nullptr;
    if (!conexao.RetornaDataset(cds, comando, QString(), QString(), parametros))
        conexao.LancaErro();
    return std::unique_ptr<TClientDataSet>(cds);
}
} // namespace

// The file's word is what a later reader finds. After the commit (a rule run at commit, a trigger ON TRANSACTION
// COMMIT, comes after every read inside the transaction) the invoice is read once more as the database joins it, in
// the connection's transaction that only reads, which costs no transaction of its own: its empty rows, and how many
// rows it has. Every empty row is named with why: one a product of the document can fill keeps the file in the folder
// for the next run (the database did not keep the text, or the row was filled when read and is empty now, or entered
// the invoice since); one no product can fill sends it to "XMLNaoLidos". Where the invoice no longer has the rows it
// had, a written row may have left it (a rule changed its keys, or it was deleted): each is looked for by its own key
// where it has one, and one that left is said on a line of its own.
TAtualizaXProd::TDestino TAtualizaXProd::Conclui(TNotaFiscalEletronica &nota, const QList<Capa> &capas,
                                                 const QList<LinhaNota> &gravadas, const QByteArray &arquivo)
{
    const QString nome = NomeNoLog(NomeNativo(arquivo));
    NotaLida agora;      // the invoice's empty rows now
    QStringList mudadas; // written rows a rule took out of the invoice, with their keys' changes
    QStringList sumidas; // written rows no longer there
    int escritas = 0;    // written rows that hold a text now
    // The written rows and the rows empty now, each by what tells it apart: only where the invoice has empty rows now
    // is a written row told apart from them.
    QSet<QString> escritasAntes, vaziasAgora;
    try {
        if (!m_conexao.IniciaTransacao(0, true))
            m_conexao.LancaErro();
        bool mudou = false; // the invoice has other rows than it had when read
        for (const Capa &capa : capas) {
            const NotaLida lida = LeNota(m_sdsCenso, m_censo, capa.Localiza());
            for (const Capa &outra : lida.capas)
                mudou = mudou || !outra.Mesma(capa) || outra.juntadas != capa.juntadas;
            mudou = mudou || lida.capas.isEmpty();
            agora.capas += lida.capas;
            agora.linhas += lida.linhas;
        }
        for (const LinhaNota &l : agora.linhas)
            vaziasAgora.insert(l.Identidade());
        for (const LinhaNota &g : gravadas) {
            if (!vaziasAgora.isEmpty()) {
                const QString identidade = g.Identidade();
                escritasAntes.insert(identidade);
                if (vaziasAgora.contains(identidade))
                    continue; // named below
            }
            if (!mudou || g.chaveLinha.isNull()) {
                ++escritas;
                continue;
            }
            const std::unique_ptr<TClientDataSet> cds = Le(m_conexao, LeituraDaLinha(g.tipoNF), {g.chaveLinha});
            if (cds->IsEmpty()) {
                sumidas << g.Nome();
                continue;
            }
            QVariantList chaves;
            for (const QString &coluna : ColunasChave())
                chaves << cds->FieldByName(coluna)->Value();
            const QString mudancas = ChavesMudadas(g.Chaves(), chaves);
            if (!mudancas.isEmpty())
                mudadas << QStringLiteral("%1 (%2)").arg(g.Nome(), mudancas);
            escritas += XProdVazio(cds->FieldByName(QStringLiteral("XPROD_XML"))->AsString()) ? 0 : 1;
        }
        // What was read stands however the transaction ends (where the database refuses a transaction that only
        // reads, this one is of its own, and a rule run at its commit may refuse it).
        if (!m_conexao.ComitaTransacao() && m_conexao.EmTransacao())
            m_conexao.RollbackTransacao();
    } catch (const Exception &e) {
        if (m_conexao.EmTransacao())
            m_conexao.RollbackTransacao();
        // A stop asked for meanwhile cuts the reading as it cuts the write: the run ends as stopped, and says so.
        m_paradaNoBanco = Interrompe ? Interrompe() : QString();
        if (!m_paradaNoBanco.isEmpty()) {
            Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: processamento "
                                              "interrompido (%2) durante o acesso ao banco de dados, depois de "
                                              "confirmada a gravação: %3")
                                   .arg(nome, m_paradaNoBanco, e.Message()));
            return TDestino::Mantido;
        }
        // The rows are committed; whether they hold the text is what could not be told. The file waits, and the
        // next run passes over every row it finds filled.
        m_bancoPerdido = !m_conexao.ExecutaDireto(ComandoSonda(m_apl.BancoDados()));
        Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: a gravação foi "
                                          "confirmada, mas as linhas gravadas não puderam ser lidas de volta: %2")
                               .arg(nome, e.Message()));
        return TDestino::Mantido;
    }
    if (agora.capas.isEmpty()) {
        Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: a nota de entrada "
                                          "não existia mais depois de confirmada a gravação.")
                               .arg(nome));
        return TDestino::Mantido;
    }
    const int produtos = nota.Produtos()->Count();
    QStringList semOrdem, semProduto, semDescricao;
    // The empty rows a product can fill, by why they are empty and by table: their ORDEMs, in the order read.
    QMap<QString, QStringList> vaziasGravadas, vaziasOutras;
    for (const LinhaNota &l : agora.linhas) {
        const bool gravada = !l.ordem.isNull() && escritasAntes.contains(l.Identidade());
        const int ordem = PosicaoDaOrdem(l.ordem);
        if (l.ordem.isNull())
            semOrdem << l.Nome();
        else if (ordem < 1 || ordem > produtos)
            semProduto << l.Nome();
        else if (XProdVazio(BuscaXProdOrdem(nota, QString(), ordem)))
            semDescricao << l.Nome();
        else
            (gravada ? vaziasGravadas : vaziasOutras)[TabelaLinha(l.tipoNF)] << l.ordem.toString();
    }
    // Each reason said once, after the rows it holds for: "FAT_MOVIMENTO_ITEM ORDEM 1, 2 e FAT_MOVIMENTO_VEICULO ORDEM 3".
    QStringList vazias;
    const auto agrupa = [&vazias](const QMap<QString, QStringList> &porTabela, const QString &motivo) {
        QStringList tabelas;
        for (auto t = porTabela.cbegin(); t != porTabela.cend(); ++t)
            tabelas << QStringLiteral("%1 ORDEM %2").arg(t.key(), t.value().join(QStringLiteral(", ")));
        if (!tabelas.isEmpty())
            vazias << tabelas.join(QStringLiteral(" e ")) + QStringLiteral(" (%1)").arg(motivo);
    };
    agrupa(vaziasGravadas, QStringLiteral("estava vazia depois de confirmada a gravação"));
    agrupa(vaziasOutras, QStringLiteral("estava preenchida quando a nota foi lida, ou entrou nela depois"));
    // Only a write the database took and kept shows it takes the job's work: a document whose rows were all filled
    // already proves nothing of it.
    if (escritas > 0)
        m_gravou = true;
    const QString outrasGravadas = escritas > 0 ? QStringLiteral("; as outras linhas da nota foram gravadas") : QString();
    TDestino destino;
    if (!vazias.isEmpty()) {
        Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: o banco de dados não "
                                          "gravou XPROD_XML em %2%3.")
                               .arg(nome, vazias.join(QStringLiteral("; ")), outrasGravadas));
        destino = TDestino::Mantido;
    } else if (agora.linhas.isEmpty() && gravadas.isEmpty() &&
               (std::all_of(agora.capas.cbegin(), agora.capas.cend(), [](const Capa &c) { return c.juntadas == 0; }) ||
                std::all_of(capas.cbegin(), capas.cend(), [](const Capa &c) { return c.proprias == 0; }))) {
        // The invoice's rows are keyed apart from its header (a key column left null, a series written otherwise), or
        // every row the database joins to it is another header's, which has the row's key texts exactly: nothing can
        // be filled, and the file goes where a person looks.
        destino = RegistraEMoveXML(
            NF(nota),
            QStringLiteral("Erro: XML [%1]: a nota de entrada foi encontrada, mas nenhuma linha dela em "
                           "FAT_MOVIMENTO_ITEM ou FAT_MOVIMENTO_VEICULO (com EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                           "SERIE_NOTA_FISCAL, TIPO_TRANSACAO e CONTADOR da capa); nada foi gravado.")
                .arg(nome),
            TDestino::NaoLidos, arquivo);
    } else if (!semOrdem.isEmpty() || !semProduto.isEmpty() || !semDescricao.isEmpty()) {
        QStringList motivos;
        if (!semDescricao.isEmpty())
            motivos << QStringLiteral("em %1: a descrição do produto no XML está vazia ou não tem letra, dígito ou "
                                      "pontuação que possa ser gravada")
                           .arg(semDescricao.join(QStringLiteral(", ")));
        if (!semProduto.isEmpty())
            motivos << QStringLiteral("em %1: a ORDEM da linha não é a de nenhum produto do XML, que tem %2 "
                                      "produto(s)")
                           .arg(semProduto.join(QStringLiteral(", ")))
                           .arg(produtos);
        if (!semOrdem.isEmpty())
            motivos << QStringLiteral("em %1: a linha não tem ORDEM, que diria qual produto do XML é o seu")
                           .arg(semOrdem.join(QStringLiteral(", ")));
        destino = RegistraEMoveXML(NF(nota),
                                   QStringLiteral("Erro: XML [%1]: XPROD_XML não foi preenchido %2%3.")
                                       .arg(nome, motivos.join(QStringLiteral("; ")), outrasGravadas),
                                   TDestino::NaoLidos, arquivo);
    } else {
        destino = RegistraEMoveXML(NF(nota), QStringLiteral("OK: Atualizou XPROD_XML do XML [%1].").arg(nome),
                                   TDestino::Lidos, arquivo);
    }
    if (!mudadas.isEmpty())
        Registra(NF(nota), QStringLiteral("Aviso: XML [%1]: ao gravar XPROD_XML, o banco de dados mudou a chave de %2; "
                                          "a descrição foi gravada, mas a linha não é mais da nota de entrada do XML.")
                               .arg(nome, mudadas.join(QStringLiteral(", "))));
    if (!sumidas.isEmpty())
        Registra(NF(nota), QStringLiteral("Aviso: XML [%1]: %2 não existe mais: a linha foi apagada da nota de entrada "
                                          "durante a gravação.")
                               .arg(nome, sumidas.join(QStringLiteral(", "))));
    return destino;
}

TFormaConsulta TAtualizaXProd::Forma()
{
    if (m_forma)
        return *m_forma;
    TFormaConsulta forma;
    forma.bancoDados = m_apl.BancoDados();
    // Only Firebird is asked: the other kinds of database plan the query on their own statistics and have no row key.
    // An index serves the access key when its first column is the key (more columns after it change nothing) and it
    // is active (an index on an expression has no segments): 8. A relation that is no view (1 the header's, 2 the
    // parts rows', 4 the vehicle rows') has row keys read directly.
    const int resposta =
        forma.bancoDados != QLatin1String("INTERBASE")
            ? 8
            : m_conexao.ExecutaSQLInteger(QStringLiteral(
                  "select iif(exists(select 1 from RDB$INDICES I"
                  "  join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
                  " where I.RDB$RELATION_NAME = 'FAT_MOVIMENTO_CAPA' and coalesce(I.RDB$INDEX_INACTIVE, 0) = 0"
                  "   and S.RDB$FIELD_POSITION = 0 and S.RDB$FIELD_NAME = 'NFE_CHAVE_ACESSO'), 8, 0)"
                  " + (select coalesce(sum(decode(trim(R.RDB$RELATION_NAME), 'FAT_MOVIMENTO_CAPA', 1,"
                  "    'FAT_MOVIMENTO_ITEM', 2, 'FAT_MOVIMENTO_VEICULO', 4)), 0) from RDB$RELATIONS R"
                  "     where R.RDB$VIEW_BLR is null and R.RDB$RELATION_NAME in ('FAT_MOVIMENTO_CAPA',"
                  "       'FAT_MOVIMENTO_ITEM', 'FAT_MOVIMENTO_VEICULO'))"
                  " from RDB$DATABASE"));
    // Not answered (the connection failing): the invoice query run next meets the same failure, and the next file
    // asks again.
    if (resposta >= 0) {
        forma.acesso = resposta & 8 ? TAcessoCapa::ChaveDeAcesso : TAcessoCapa::Revenda;
        forma.chaves = {(resposta & 1) != 0, (resposta & 2) != 0, (resposta & 4) != 0};
        m_forma = forma;
    }
    m_censo = CensoNotaEntrada(forma);
    return forma;
}

const QString &TAtualizaXProd::ConsultaNotaEntrada(const TFiltroAtualizacao &filtro)
{
    const int revendas = static_cast<int>(filtro.revendas.size());
    if (m_revendasDaConsulta != revendas || !m_forma) {
        m_consulta = ombrexa::ConsultaNotaEntrada(revendas, Forma());
        m_revendasDaConsulta = m_forma ? revendas : -1;
    }
    return m_consulta;
}

TAtualizaXProd::TDestino TAtualizaXProd::FalhaDoBanco(TNotaFiscalEletronica &nota, const QString &erro,
                                                      TFalhaBanco falha, const QByteArray &arquivo)
{
    const QString nome = NomeNoLog(NomeNativo(arquivo));
    // A stop asked for while the statement waited cuts the connection: the file waits, and the run ends as stopped.
    m_paradaNoBanco = Interrompe ? Interrompe() : QString();
    if (!m_paradaNoBanco.isEmpty()) {
        Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: processamento "
                                       "interrompido (%2) durante o acesso ao banco de dados: %3")
                            .arg(nome, m_paradaNoBanco, erro));
        return TDestino::Mantido;
    }
    // A statement the database refused for this document's data (a value too long, a trigger, a constraint) sends
    // the file to "XMLNaoLidos"; one refused for what the database is (read-only, full, lacking a column, no
    // permission), or failing while the connection answers nothing else, would fail every document alike.
    const bool responde = m_conexao.ExecutaDireto(ComandoSonda(m_apl.BancoDados()));
    if (responde && falha == TFalhaBanco::Documento) {
        // Until a file of the run is written, a rule of the database that refuses every write (a trigger of a closed
        // period, a constraint) looks just like this: the file waits for the run to tell which it was.
        if (!m_gravou) {
            m_retidos.push_back({arquivo, m_lido, erro, NF(nota)});
            return TDestino::Retido;
        }
        return RegistraEMoveXML(NF(nota), ErroXML(nome, erro), TDestino::NaoLidos, arquivo);
    }
    // An error the database gave no code with cannot be blamed on the document: the file waits, and the line says so.
    if (responde && falha == TFalhaBanco::Desconhecida) {
        Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: %2 (%3)")
                            .arg(nome, erro, DescricaoFalhaBanco(falha)));
        return TDestino::Mantido;
    }
    m_bancoPerdido = true;
    m_bancoRecusa = responde;
    Registra(NF(nota), QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução, falha do banco de dados: %2")
                        .arg(nome, erro));
    return TDestino::Mantido;
}

bool TAtualizaXProd::BuscaNotaEntrada(TNotaFiscalEletronica &nota, const TFiltroAtualizacao &filtro, NotaLida &lida)
{
    QString chave;
    try {
        chave = nota.ChaveDeAcesso();
    } catch (const Exception &) {
        return false; // no usable key: no invoice can match
    }
    // Every stored key is 44 digits: a key built from a malformed document's fields can be longer, and matches no
    // invoice without asking the database.
    if (!ChaveValida(chave))
        return false;
    QVariantList parametros;
    parametros.reserve(5 + filtro.revendas.size());
    parametros << nota.Destinatario()->CNPJCPF() << chave << m_apl.Empresa();
    for (int revenda : filtro.revendas)
        parametros << revenda;
    parametros << DataOuNulo(filtro.dataIni) << DataOuNulo(filtro.dataFim.addDays(1));
    lida = LeNota(m_sdsBusca, ConsultaNotaEntrada(filtro), parametros);
    return !lida.capas.isEmpty();
}

bool TAtualizaXProd::Capa::Mesma(const Capa &outra) const
{
    return chave.isNull() ? ChavesMudadas(chaves, outra.chaves).isEmpty() : chave == outra.chave;
}

TAtualizaXProd::NotaLida TAtualizaXProd::LeNota(std::unique_ptr<TSQLDataSet> &sds, const QString &comando,
                                                const QVariantList &parametros)
{
    NotaLida lida;
    if (!sds)
        sds = std::make_unique<TSQLDataSet>();
    m_conexao.PreparaDataset(*sds);
    sds->SetCommandText(comando);
    sds->Params().Clear();
    for (const QVariant &v : parametros)
        sds->Params().Add(QString(), v);
    sds->Open();
    const struct Fecha {
        TSQLDataSet &s;
        ~Fecha() { s.Close(); }
    } fecha{*sds};
    TSQLDataSet *cds = sds.get();
    if (cds->Eof())
        return lida;
    const auto campo = [&](const QString &nome) { return cds->FindField(nome); };
    const TField *capa[] = {campo(QStringLiteral("EMPRESA")),           campo(QStringLiteral("REVENDA")),
                            campo(QStringLiteral("NUMERO_NOTA_FISCAL")), campo(QStringLiteral("SERIE_NOTA_FISCAL")),
                            campo(QStringLiteral("TIPO_TRANSACAO")),     campo(QStringLiteral("CONTADOR"))};
    const TField *chaveCapa = campo(QStringLiteral("CHAVE_CAPA"));
    const TField *serieCapa = campo(QStringLiteral("SERIE_BYTES_CAPA"));
    const TField *transacaoCapa = campo(QStringLiteral("TRANSACAO_BYTES_CAPA"));
    const TField *tipoNF = campo(QStringLiteral("TIPO_NF"));
    struct Campos {
        const TField *ordem, *xprod, *serie, *transacao, *chave, *serieBytes, *transacaoBytes;
    };
    const auto camposDe = [&](const char *tipo) {
        const QLatin1String t(tipo);
        return Campos{campo(QStringLiteral("ORDEM_") + t),         campo(QStringLiteral("XPROD_XML_") + t),
                      campo(QStringLiteral("SERIE_") + t),         campo(QStringLiteral("TRANSACAO_") + t),
                      campo(QStringLiteral("CHAVE_") + t),         campo(QStringLiteral("SERIE_BYTES_") + t),
                      campo(QStringLiteral("TRANSACAO_BYTES_") + t)};
    };
    const Campos item = camposDe("I"), veiculo = camposDe("V");
    const TField *juntadas = campo(QStringLiteral("JUNTADAS"));
    // Rows keyed otherwise than their header, by their key texts: whether another header has those texts exactly.
    QHash<QString, bool> deOutraCapa;
    // The kinds of row whose count each header has been given (bit 1 parts, bit 2 vehicles).
    QList<int> contadas;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        Capa c;
        if (chaveCapa)
            c.chave = chaveCapa->Value();
        for (const TField *f : capa)
            c.chaves << f->Value();
        if (serieCapa) {
            c.serieBytes = serieCapa->Value();
            c.transacaoBytes = transacaoCapa->Value();
        }
        qsizetype indice = 0;
        while (indice < lida.capas.size() && !lida.capas[indice].Mesma(c))
            ++indice;
        if (indice == lida.capas.size()) {
            lida.capas << c;
            contadas << 0;
        }
        const QString tipo = tipoNF->AsString().trimmed();
        const int bit = tipo == QLatin1String("I") ? 1 : 2;
        if (juntadas && !(contadas[indice] & bit)) {
            contadas[indice] |= bit;
            lida.capas[indice].juntadas += juntadas->AsInteger();
        }
        const Campos &f = tipo == QLatin1String("I") ? item : veiculo;
        if (f.serie->IsNull())
            continue; // the header has no row of this kind (or, read for the empty rows, no empty one)
        if (!juntadas)
            ++lida.capas[indice].juntadas;
        LinhaNota l{tipo,
                    c.chaves[0],
                    c.chaves[1],
                    c.chaves[2],
                    f.serie->Value(),
                    f.transacao->Value(),
                    c.chaves[5],
                    f.ordem->Value(),
                    f.xprod->AsString(),
                    f.chave ? f.chave->Value() : QVariant(),
                    f.serieBytes ? f.serieBytes->Value() : QVariant(),
                    f.transacaoBytes ? f.transacaoBytes->Value() : QVariant()};
        const QString serie = SemBrancosFinais(l.serie.toString());
        const QString transacao = SemBrancosFinais(l.transacao.toString());
        if (serie != SemBrancosFinais(c.chaves[3].toString()) ||
            transacao != SemBrancosFinais(c.chaves[4].toString())) {
            const QString texto = QStringList{serie, transacao, c.chaves[0].toString(), c.chaves[1].toString(),
                                              c.chaves[2].toString(), c.chaves[5].toString()}
                                      .join(QChar(0));
            auto outra = deOutraCapa.find(texto);
            if (outra == deOutraCapa.end()) {
                const std::unique_ptr<TClientDataSet> capas =
                    Le(m_conexao, QLatin1String(kCapasDaLinha),
                       {l.serie, l.transacao, c.chaves[0], c.chaves[1], c.chaves[2], c.chaves[5]});
                bool exata = false;
                for (capas->First(); !capas->Eof() && !exata; capas->Next())
                    exata = SemBrancosFinais(capas->Fields(0)->AsString()) == serie &&
                            SemBrancosFinais(capas->Fields(1)->AsString()) == transacao;
                outra = deOutraCapa.insert(texto, exata);
            }
            if (*outra)
                continue;
        }
        ++lida.capas[indice].proprias;
        lida.linhas << l;
    }
    return lida;
}

QList<TAtualizaXProd::LinhaNota> TAtualizaXProd::AtualizaNota(TNotaFiscalEletronica &nota,
                                                              const QList<LinhaNota> &linhas)
{
    QList<LinhaNota> gravadas;
    for (const LinhaNota &l : linhas) {
        if (l.ordem.isNull() || !XProdVazio(l.xprod))
            continue;
        // A row no product of the document fills (numbered from 101, or from 0, or by no whole number, or whose
        // product's description has nothing the database can take) is left as it is: the file's word names it.
        const QString xprod = BuscaXProdOrdem(nota, l.xprod, PosicaoDaOrdem(l.ordem));
        if (XProdVazio(xprod))
            continue;
        if (!m_conexao.ExecutaDML(AtualizacaoDaLinha(l.tipoNF, !l.chaveLinha.isNull()), QVariantList{xprod} + l.Localiza()))
            m_conexao.LancaErro();
        gravadas << l;
    }
    return gravadas;
}

void TAtualizaXProd::Registra(qint64 nNF, const QString &mensagem)
{
    const QString numero = FormataCampo(QString::number(nNF), QStringLiteral("N"), 10);
    if (AdicionaLog)
        AdicionaLog(QStringLiteral(" NF: ") + numero + QLatin1Char('/') + mensagem);
}

TAtualizaXProd::TDestino TAtualizaXProd::RegistraEMoveXML(qint64 nNF, const QString &mensagem,
                                                          TDestino destino, const QByteArray &arquivo)
{
    Registra(nNF, mensagem);
    const QString pasta = destino == TDestino::Lidos ? DirXMLLidos(PastaDe(arquivo)) : DirXMLNaoLidos(PastaDe(arquivo));
    const QString nome = NomeNoLog(NomeNativo(arquivo));
    const auto trocado = [&] {
        Registra(nNF, QStringLiteral("Aviso: XML [%1] foi substituído na pasta por outro arquivo depois de lido; o "
                                      "novo arquivo ficou na pasta para a próxima execução.")
                           .arg(nome));
        return TDestino::Mantido;
    };
    // A new delivery under the same name (written aside and renamed over the old one) was never read: it stays.
    const Entrada agora = EntradaDe(arquivo);
    if (agora.conhecida && m_lido.conhecida && agora != m_lido)
        return trocado();
    const QByteArray alvo = agora.conhecida ? MoveComNomeLivre(arquivo, pasta) : QByteArray();
    if (alvo.isEmpty()) {
        const QString causa = Causa(errno);
        const bool naPasta = AindaNaPasta(arquivo);
        Registra(nNF, QStringLiteral("Erro: Não foi possível mover o arquivo XML [%1] para [%2]: %3. %4")
                           .arg(nome, NomeNoLog(pasta) + nome, causa,
                                naPasta ? QStringLiteral("O arquivo ficou na pasta.")
                                        : QStringLiteral("O arquivo não está mais na pasta.")));
        return naPasta ? TDestino::NaoMovido : TDestino::Sumido;
    }
    // The delivery came in the instant between the look and the move: it goes back under its name.
    if (m_lido.conhecida && !EntradaDe(alvo).MesmoArquivo(m_lido) && MoveSemSubstituir(alvo, arquivo))
        return trocado();
    if (NomeNativo(alvo) != NomeNativo(arquivo))
        Registra(nNF, QStringLiteral("Aviso: XML [%1] já existia em [%2]; movido como [%3].")
                           .arg(nome, NomeNoLog(pasta), NomeNoLog(NomeNativo(alvo))));
    return destino;
}

} // namespace ombrexa
