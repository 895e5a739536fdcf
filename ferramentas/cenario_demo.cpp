/*
 * Builds a repeatable demo workspace for the XML update task and reads back what a run changed.
 * CriaCenarioDemo wipes the folder and writes a key file, then creates or reuses a Firebird
 * database and inserts company, branch, user and invoice rows. It writes one NF-e file per
 * invoice, carrying the same access key as the row's NFE_CHAVE_ACESSO, plus two files that match
 * no row. TConexaoDemo gives each use its own named Qt SQL connection, which lives as long as the
 * object; ResumoDemo uses one to count rows whose XPROD_XML was filled.
 */
#include "ferramentas/cenario_demo.h"

#include "ferramentas/gerador_nfe.h"
#include "platform/closed/cifra.h"
#include "platform/core/exception.h"
#include "platform/db/firebird.h"
#include "platform/db/sql_connection.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ombrexa {

namespace {

// Used both as the branch CNPJ and as the recipient of every matching invoice, so the generated
// files are addressed to the branch in the database.
const QString kCnpjRevenda = QStringLiteral("11222333000181");

// WriteOnly truncates an existing file; a failed open or a short write raises EInOutError naming
// the file.
void Grava(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arquivo));
}

const char *const kPecas[] = {"FILTRO DE OLEO DO MOTOR", "PASTILHA DE FREIO DIANTEIRA", "VELA DE IGNICAO",
                              "CORREIA DENTADA", "AMORTECEDOR TRASEIRO", "PALHETA DO LIMPADOR", "LAMPADA H4 12V",
                              "JUNTA DO CABECOTE", "BOMBA D'AGUA", "SENSOR DE OXIGENIO"};
const char *const kVeiculos[] = {"CAMINHAO 24.280 CRM 6X2", "ONIX PLUS 1.0 TURBO", "HILUX CD SRV 4X4"};

} // namespace

// The UUID in the connection name keeps each instance's registration apart from the program's
// connections and from other demo connections. A failed open raises EDatabaseError with the
// driver's text.
TConexaoDemo::TConexaoDemo(const QString &banco, const QString &usuario, const QString &senha)
    : m_nome(QStringLiteral("demo-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_nome);
    db.setDatabaseName(banco);
    db.setUserName(usuario);
    db.setPassword(senha);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw EDatabaseError(db.lastError().text());
}

// database(m_nome, false) fetches the handle without reopening it. That handle is a temporary,
// gone before removeDatabase runs, so no copy held here keeps the connection in use.
TConexaoDemo::~TConexaoDemo()
{
    QSqlDatabase::database(m_nome, false).close();
    QSqlDatabase::removeDatabase(m_nome);
}

QSqlDatabase TConexaoDemo::Banco() const
{
    return QSqlDatabase::database(m_nome);
}

// Values bind positionally, in list order, to the ? markers. A failed prepare and a failed
// execution both raise EDatabaseError carrying the driver's text and the statement.
void TConexaoDemo::Executa(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(Banco());
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
}

QVariant TConexaoDemo::Valor(const QString &sql)
{
    QSqlQuery q(Banco());
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text());
    return LeProximaLinha(q) ? q.value(0) : QVariant();
}

QString PastaXMLDemo(const QString &pasta) { return QDir(pasta).filePath(QStringLiteral("xml")); }
QString BancoDemo(const QString &pasta) { return QDir(pasta).filePath(QStringLiteral("ombrexa.fdb")); }
QString ChaveDemo(const QString &pasta) { return QDir(pasta).filePath(QStringLiteral("ombrexa.key")); }
QString BancoDemo(const TCenarioDemo &cenario)
{
    return cenario.dataBase.isEmpty() ? BancoDemo(cenario.pasta) : cenario.dataBase;
}

// All earlier content of the workspace is deleted first, so a rerun starts clean; mkpath on the
// xml folder also recreates the workspace itself.
QString CriaCenarioDemo(const TCenarioDemo &cenario)
{
    QDir pasta(cenario.pasta);
    if (pasta.exists() && !pasta.removeRecursively())
        throw EInOutError(QStringLiteral("Não foi possível limpar a pasta [%1].").arg(cenario.pasta));
    if (!QDir().mkpath(PastaXMLDemo(cenario.pasta)))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta [%1].").arg(cenario.pasta));

    // The key file is written and registered before any row goes in, ahead of the DLL_Cript call
    // that produces the stored password.
    CriaArquivoChave(ChaveDemo(cenario.pasta));
    DefineArquivoChave(ChaveDemo(cenario.pasta));
    // With bancoCriado set, only the connection is opened. Otherwise the database is created and
    // each script from ArquivosDoEsquema is applied, read as UTF-8, in the order that list gives.
    if (!cenario.bancoCriado)
        CriaBancoFirebird(BancoDemo(cenario), cenario.usuarioBanco, cenario.senhaBanco);
    TConexaoDemo c(BancoDemo(cenario), cenario.usuarioBanco, cenario.senhaBanco);
    if (!cenario.bancoCriado) {
        QSqlDatabase banco = c.Banco();
        for (const QString &arquivo : ArquivosDoEsquema(cenario.raizProjeto)) {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(arquivo));
            AplicaScriptSql(banco, QString::fromUtf8(f.readAll()));
        }
    }
    const QDate hoje = QDate::currentDate();
    c.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('1', 'S')"));
    c.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Concessionária Demonstração')"));
    c.Executa(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA, RAZAO_SOCIAL, CNPJ, UF, "
                             "USA_NOME_FANTASIA_RODAPE, CRITERIO_SEGURANCA_SENHA) values (1, 1, 'Matriz', 'Matriz', "
                             "'Concessionária Demonstração Ltda', ?, 'SP', 'S', 0)"),
              {kCnpjRevenda});
    // The first day of the current month minus one day is the last day of the previous month,
    // whatever its length.
    c.Executa(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 1, ?)"),
              {QDate(hoje.year(), hoje.month(), 1).addDays(-1)});
    c.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, SENHA, ATIVO, BLOQUEADO, STATUS, GRUPO) "
                             "values (1, 'DEMO', 'Usuário de demonstração', ?, 'S', 'N', 'A', 0)"),
              {DLL_Cript(QStringLiteral("DEMO"))});
    c.Executa(QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) "
                             "values (1, 1, 1, 0, 0, 'S')"));
    c.Executa(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DESCRICAO, TIPO) values "
                             "('E01', 'Compra para revenda', 'E')"));
    c.Executa(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DESCRICAO, TIPO) values "
                             "('S01', 'Venda', 'S')"));

    // The fixed seed gives the same item counts on every run. bounded(max - min + 1) returns 0 to
    // max - min, so the defaults 2 and 6 give each invoice 2 to 6 items.
    QRandomGenerator sorteio(2026);
    const QString xml = PastaXMLDemo(cenario.pasta);
    for (int n = 1; n <= cenario.notas; ++n) {
        TNotaDemo nota;
        // Invoice n gets number 1000 + n and code 20000000 + n, so invoice 1 is number 1001; both
        // values feed the database row and the access key.
        nota.nNF = 1000 + n;
        nota.cNF = 20000000 + n;
        nota.cnpjDestinatario = kCnpjRevenda;
        const int itens = cenario.itensMinimo + sorteio.bounded(cenario.itensMaximo - cenario.itensMinimo + 1);
        // Every third invoice carries a vehicle in its last position.
        const bool comVeiculo = n % 3 == 0;
        for (int i = 0; i < itens; ++i) {
            const bool veiculo = comVeiculo && i == itens - 1;
            nota.itens << TItemNotaDemo{QStringLiteral("P%1").arg(i + 1),
                                        QString::fromLatin1(veiculo ? kVeiculos[n % 3] : kPecas[(n + i) % 10])};
        }
        // These key columns are shared by the header and every item row, so the items join back to
        // their header. The series "1" matches the series the generated file uses by default.
        const QVariantList capa{1, 1, nota.nNF, QStringLiteral("1"), QStringLiteral("E01"), 1};
        // The entry day is 10 + n % 15, between 10 and 24. The key is computed from the same nota
        // as the file name below, so the row and the file carry one key.
        c.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, NFE_CHAVE_ACESSO) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  capa + QVariantList{QDate(2026, 11, 10 + n % 15), ChaveAcessoDemo(nota)});
        // ORDEM is i + 1, the same number the file gives the item as nItem. The vehicle position
        // goes to FAT_MOVIMENTO_VEICULO instead.
        for (int i = 0; i < itens; ++i) {
            const bool veiculo = comVeiculo && i == itens - 1;
            c.Executa(QStringLiteral("insert into %1 (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                     "TIPO_TRANSACAO, CONTADOR, ORDEM) values (?, ?, ?, ?, ?, ?, ?)")
                          .arg(veiculo ? QStringLiteral("FAT_MOVIMENTO_VEICULO") : QStringLiteral("FAT_MOVIMENTO_ITEM")),
                      capa + QVariantList{i + 1});
        }
        Grava(QDir(xml).filePath(QStringLiteral("NFe%1-nfe.xml").arg(ChaveAcessoDemo(nota))), GeraXMLNFe(nota));
    }
    // A document from another issuer with no row in the database. It is written once whole and
    // once cut to a third of its bytes (3000 bytes keep 1000), so the second file is not
    // well-formed XML.
    TNotaDemo estranha;
    estranha.nNF = 9999;
    estranha.cnpjEmitente = QStringLiteral("99888777000166");
    estranha.itens << TItemNotaDemo{QStringLiteral("X1"), QStringLiteral("PRODUTO SEM NOTA DE ENTRADA")};
    Grava(QDir(xml).filePath(QStringLiteral("sem-nota-de-entrada.xml")), GeraXMLNFe(estranha));
    QByteArray quebrado = GeraXMLNFe(estranha);
    quebrado.truncate(quebrado.size() / 3);
    Grava(QDir(xml).filePath(QStringLiteral("arquivo-quebrado.xml")), quebrado);

    // The task's filter values, as the user would have saved them.
    c.Executa(QStringLiteral("insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, CONFIGURACAO, "
                             "TITULO) values (1, 1, 'frmAtualizaDados', 1, 0, ?, '')"),
              {QStringLiteral("edtDirEntradaXML||%1;;edtDataIni||01/11/2026;;edtDataFim||30/11/2026;;edtRevendas||1;;")
                   .arg(QDir::toNativeSeparators(xml))});

    // An update folder that holds no newer program: the login finds nothing to install and says nothing.
    const QString atualizacao = QDir(cenario.pasta).filePath(QStringLiteral("atualizacao"));
    if (!QDir().mkpath(atualizacao))
        throw Exception(QStringLiteral("Não foi possível criar a pasta [%1].").arg(atualizacao));
    // conexao.dat names the database the program opens and the empty update folder; kestor.ini in
    // the program folder holds only the workspace path.
    GravaLinhasArquivoTexto(QDir(cenario.pasta).filePath(QStringLiteral("conexao.dat")),
                            {QStringLiteral("// Ombrexa demonstração"), QStringLiteral("[BANCODADOS]=INTERBASE"),
                             QStringLiteral("[DATABASE]=") + BancoDemo(cenario),
                             QStringLiteral("[DIRATUALIZACAO]=") + atualizacao});
    GravaLinhasArquivoTexto(QDir(cenario.pastaPrograma).filePath(QStringLiteral("kestor.ini")), {cenario.pasta});
    return xml;
}

// Counts *.xml files directly in the xml folder and in its XMLLidos and XMLNaoLidos subfolders,
// where a missing folder counts zero. It opens the workspace's embedded file with the default user
// and compares rows with XPROD_XML filled against all rows.
QStringList ResumoDemo(const QString &pasta)
{
    const QString xml = PastaXMLDemo(pasta);
    auto conta = [](const QString &p) {
        return static_cast<int>(QDir(p).entryList({QStringLiteral("*.xml")}, QDir::Files).size());
    };
    TConexaoDemo c(BancoDemo(pasta));
    const int itens = c.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is not null")).toInt();
    const int itensTotal = c.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM")).toInt();
    const int veiculos =
        c.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_VEICULO where XPROD_XML is not null")).toInt();
    const int veiculosTotal = c.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_VEICULO")).toInt();
    return {QStringLiteral("XMLs ainda na pasta:        %1").arg(conta(xml)),
            QStringLiteral("XMLLidos (atualizados):     %1").arg(conta(QDir(xml).filePath(QStringLiteral("XMLLidos")))),
            QStringLiteral("XMLNaoLidos (com erro):     %1").arg(conta(QDir(xml).filePath(QStringLiteral("XMLNaoLidos")))),
            QStringLiteral("Itens de peças com XPROD_XML:   %1 de %2").arg(itens).arg(itensTotal),
            QStringLiteral("Itens de veículos com XPROD_XML: %1 de %2").arg(veiculos).arg(veiculosTotal)};
}

} // namespace ombrexa
