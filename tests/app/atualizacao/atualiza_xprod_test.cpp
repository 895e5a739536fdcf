#include "app/atualiza_xprod.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "cenario_atualizacao.h"
#include "tests/support/linhas_nota_teste.h"
#include "app/dm_conexao.h"
#include "app/dm_conexao_server.h"
#include "platform/db/client_dataset.h"
#include "platform/db/falha_banco.h"
#include "platform/db/sql_dataset.h"
#include "util/cp1252.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ombrexa;
using teste::CenarioAtualizacao;

namespace {

// November 2026, branch 1, the scenario's folder with its two target folders.
TFiltroAtualizacao FiltroNovembro(const CenarioAtualizacao &c)
{
    TFiltroAtualizacao filtro;
    filtro.pasta = c.pasta.path();
    filtro.dataIni = QDate(2026, 11, 1);
    filtro.dataFim = QDate(2026, 11, 30);
    filtro.revendas = {1};
    QDir(c.pasta.path()).mkdir(QStringLiteral("XMLLidos"));
    QDir(c.pasta.path()).mkdir(QStringLiteral("XMLNaoLidos"));
    return filtro;
}

// The task run once over the scenario's folder: the lines it logged.
QStringList LinhasDoProcessamento(CenarioAtualizacao &c, const TFiltroAtualizacao &filtro)
{
    QStringList linhas;
    TAtualizaXProd execucao(*c.dm, c.apl);
    execucao.AdicionaLog = [&](const QString &linha) { linhas << linha; };
    execucao.ProcessaXMLs(filtro);
    return linhas;
}

// Another run's transaction, on a thread of its own: it holds the rows its update touches, while a second connection
// of its own asks "vigia" every 10 ms until it answers true (each look is a transaction of its own, so it sees the
// monitoring tables anew; a bound keeps a broken run from hanging the test); then it commits or rolls back.
class OutraTransacao {
public:
    OutraTransacao(const QString &origem, const QString &atualizacao, std::function<bool(QSqlQuery &)> vigia,
                   bool confirma)
        : m_linha([=, this] {
              const QString nome = QStringLiteral("outra-transacao");
              const QString nomeMonitor = QStringLiteral("monitor");
              {
                  QSqlDatabase outra = QSqlDatabase::cloneDatabase(origem, nome);
                  QSqlDatabase monitor = QSqlDatabase::cloneDatabase(origem, nomeMonitor);
                  EXPECT_TRUE(outra.open() && monitor.open());
                  outra.transaction();
                  QSqlQuery trava(outra);
                  EXPECT_TRUE(trava.exec(atualizacao));
                  m_travou = true;
                  QSqlQuery olha(monitor);
                  for (int vez = 0; vez < 6000 && !vigia(olha); ++vez)
                      QThread::msleep(10);
                  olha.finish();
                  trava.finish();
                  if (confirma)
                      outra.commit();
                  else
                      outra.rollback();
                  outra.close();
                  monitor.close();
              }
              QSqlDatabase::removeDatabase(nome);
              QSqlDatabase::removeDatabase(nomeMonitor);
          })
    {
        while (!m_travou)
            QThread::msleep(1);
    }
    ~OutraTransacao() { Termina(); }
    void Termina()
    {
        if (m_linha.joinable())
            m_linha.join();
    }

private:
    std::atomic<bool> m_travou{false};
    std::thread m_linha;
};

class AtualizaXProdTeste : public ::testing::TestWithParam<teste::MotorBanco> {
protected:
    AtualizaXProdTeste() : c(GetParam()), tarefa(*c.dm, c.apl), filtro(FiltroNovembro(c))
    {
        tarefa.AdicionaLog = [this](const QString &linha) { log << linha; };
    }

    // Invoices of one parts row each, and their files: the product of invoice n is "ITEM n".
    void NotasDeUmItem(std::initializer_list<int> notas)
    {
        for (int nNF : notas) {
            const TNotaDemo nota = CenarioAtualizacao::Nota(nNF, {QStringLiteral("ITEM %1").arg(nNF)});
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
            c.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
        }
    }

    // The database's own rules put in place, then a run on a connection opened anew, which prepares its statements
    // on them.
    // `interrompe`: the run's question whether it is to stop (none: never).
    TAtualizaXProd::Resultado ExecutaComRegras(const QString &regras, std::function<QString()> interrompe = {})
    {
        c.banco.Executa(regras);
        c.NovaConexao();
        TAtualizaXProd execucao(*c.dm, c.apl);
        execucao.AdicionaLog = [this](const QString &linha) { log << linha; };
        execucao.Interrompe = std::move(interrompe);
        return execucao.ProcessaXMLs(filtro);
    }

    CenarioAtualizacao c;
    TAtualizaXProd tarefa;
    TFiltroAtualizacao filtro;
    QStringList log;
};

INSTANTIATE_TEST_SUITE_P(Motores, AtualizaXProdTeste, ::testing::ValuesIn(teste::kMotoresBanco),
                         teste::NomeParametroMotor);

} // namespace

TEST_P(AtualizaXProdTeste, FillsEmptyRowsByPositionAndMovesTheFile)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(12345, {QStringLiteral("FILTRO DE OLEO"),
                                                            QStringLiteral("PASTILHA D'AGUA"),
                                                            QStringLiteral("VELA")});
    // Row 1 empty, row 2 empty (quote in the description), row 3 already described, rows 0 and 9 off the document.
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2, 3, 0, 9});
    c.banco.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'JA TINHA' where ORDEM = 3"));
    c.Arquivo(QStringLiteral("nota.fornecedor.xml"), GeraXMLNFe(nota));

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, 1);
    EXPECT_EQ(r.movidos, 1);
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 12345, 1), QStringLiteral("FILTRO DE OLEO"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 12345, 2), QStringLiteral("PASTILHA D\"AGUA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 12345, 3), QStringLiteral("JA TINHA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 12345, 0), QString());
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 12345, 9), QString());
    // The rows off the document stay empty and are said: the file is no "OK".
    EXPECT_EQ(log, QStringList{QStringLiteral(
                       " NF: 0000012345/Erro: XML [nota.fornecedor.xml]: XPROD_XML não foi preenchido em "
                       "FAT_MOVIMENTO_ITEM ORDEM 0, FAT_MOVIMENTO_ITEM ORDEM 9: a ORDEM da linha não é a de nenhum "
                       "produto do XML, que tem 3 produto(s); as outras linhas da nota foram gravadas.")});
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/nota.fornecedor.xml")));
    EXPECT_FALSE(c.Existe(QStringLiteral("nota.fornecedor.xml")));
}

TEST_P(AtualizaXProdTeste, MixedAndVehicleOnlyInvoicesUpdateEachRowOnce)
{
    const TNotaDemo mista = CenarioAtualizacao::Nota(7, {QStringLiteral("PNEU"), QStringLiteral("ONIX 1.0"),
                                                         QStringLiteral("CALOTA")});
    c.CriaNota(mista, 1, QDate(2026, 11, 5), {1, 3}, {2});
    const TNotaDemo veiculo = CenarioAtualizacao::Nota(8, {QStringLiteral("CAMINHAO 24.280")});
    c.CriaNota(veiculo, 1, QDate(2026, 11, 6), {}, {1});
    c.Arquivo(QStringLiteral("a.xml"), GeraXMLNFe(mista));
    c.Arquivo(QStringLiteral("b.xml"), GeraXMLNFe(veiculo));

    tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 7, 1), QStringLiteral("PNEU"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 7, 3), QStringLiteral("CALOTA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_VEICULO", 7, 2), QStringLiteral("ONIX 1.0"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_VEICULO", 8, 1), QStringLiteral("CAMINHAO 24.280"));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/a.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/b.xml")));
}

TEST_P(AtualizaXProdTeste, InvoicesOutsideTheCriteriaAreIgnored)
{
    struct Caso {
        const char *nome;
        int revenda;
        QDate entrada;
        const char *transacao;
        bool chaveOutra;
    };
    const Caso casos[] = {
        {"chave.xml", 1, QDate(2026, 11, 10), "E01", true},
        {"data.xml", 1, QDate(2026, 12, 1), "E01", false},
        {"revenda.xml", 2, QDate(2026, 11, 10), "E01", false},
        {"saida.xml", 1, QDate(2026, 11, 10), "S01", false},
    };
    int n = 100;
    for (const auto &caso : casos) {
        TNotaDemo nota = CenarioAtualizacao::Nota(++n, {QStringLiteral("ITEM")});
        c.CriaNota(nota, caso.revenda, caso.entrada, {1}, {}, QString::fromLatin1(caso.transacao));
        if (caso.chaveOutra)
            nota.cNF += 1;
        c.Arquivo(QString::fromLatin1(caso.nome), GeraXMLNFe(nota));
    }
    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, 4);
    EXPECT_EQ(c.banco.Conta(QStringLiteral("FAT_MOVIMENTO_ITEM"), QStringLiteral("XPROD_XML is not null")), 0);
    for (const auto &caso : casos) {
        const QString nome = QString::fromLatin1(caso.nome);
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/") + nome)) << caso.nome;
        EXPECT_TRUE(log.filter(QStringLiteral("/Erro: XML [%1] foi ignorado pois não atende os critérios selecionados "
                                              "para atualização.")
                                   .arg(nome))
                        .size() == 1)
            << caso.nome;
    }
}

TEST_P(AtualizaXProdTeste, NoDateMatchesNothing)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(5, {QStringLiteral("ITEM")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("n.xml"), GeraXMLNFe(nota));
    filtro.dataIni = QDate();
    filtro.dataFim = QDate();
    tarefa.ProcessaXMLs(filtro);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/n.xml")));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 5, 1), QString());
}

// Texts kept in one-byte character sets with a Portuguese collation, as older dealership databases have them: the
// engine, embedded or a server, converts what the task writes, and each description reads back exactly (as the
// note keeps it, without accents).
TEST_P(AtualizaXProdTeste, DescriptionsInWin1252AndIso8859_1ColumnsReadBackExactly)
{
    c.banco.Executa(QStringLiteral(
        "alter table FAT_MOVIMENTO_ITEM drop XPROD_XML;"
        "alter table FAT_MOVIMENTO_ITEM add XPROD_XML varchar(120) character set WIN1252 collate WIN_PTBR;"
        "alter table FAT_MOVIMENTO_VEICULO drop XPROD_XML;"
        "alter table FAT_MOVIMENTO_VEICULO add XPROD_XML varchar(120) character set ISO8859_1 collate PT_BR;"));
    const TNotaDemo nota = CenarioAtualizacao::Nota(88, {QStringLiteral("PEÇA ÁGUA"), QStringLiteral("CAMINHÃO BAÚ")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1}, {2});
    c.Arquivo(QStringLiteral("acentos.xml"), GeraXMLNFe(nota));

    tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(log, QStringList{QStringLiteral(" NF: 0000000088/OK: Atualizou XPROD_XML do XML [acentos.xml].")});
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 88, 1), QStringLiteral("PECA AGUA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_VEICULO", 88, 2), QStringLiteral("CAMINHAO BAU"));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/acentos.xml")));
}

TEST_P(AtualizaXProdTeste, DatabaseErrorRollsBackTheWholeFile)
{
    c.banco.Executa(QStringLiteral(
        "create exception E_TESTE 'descricao recusada';"
        "SET TERM ^ ;"
        "create trigger T_RECUSA for FAT_MOVIMENTO_ITEM before update as begin "
        "if (new.XPROD_XML = 'RECUSADA') then exception E_TESTE; end^"
        "SET TERM ; ^"));
    const TNotaDemo nota = CenarioAtualizacao::Nota(77, {QStringLiteral("ACEITA"), QStringLiteral("RECUSADA")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2});
    c.Arquivo(QStringLiteral("x.xml"), GeraXMLNFe(nota));
    // Another file of the run is written: the refusal is the document's own.
    const TNotaDemo boa = CenarioAtualizacao::Nota(78, {QStringLiteral("ACEITA")});
    c.CriaNota(boa, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("y.xml"), GeraXMLNFe(boa));

    tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 77, 1), QString()) << "the first row must roll back with the second";
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" NF: 0000000078/OK: Atualizou XPROD_XML do XML [y.xml]."));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" NF: 0000000077/Erro: XML [x.xml]: ")));
    EXPECT_TRUE(log[1].contains(QLatin1String("descricao recusada"))) << log[1].toStdString();
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/x.xml")));
    // The record of the failure outlives the rollback of the file's work.
    EXPECT_EQ(c.banco.Conta(QStringLiteral("GER_LOG_ERRO"), QStringLiteral("EMESSAGE containing 'descricao recusada' "
                                                                           "and SQL containing 'FAT_MOVIMENTO_ITEM'")),
              1);

    // Once the cause is gone, a later run fills the invoice completely.
    c.banco.Executa(QStringLiteral("drop trigger T_RECUSA"));
    QFile::rename(c.pasta.filePath(QStringLiteral("XMLNaoLidos/x.xml")), c.pasta.filePath(QStringLiteral("x.xml")));
    log.clear();
    c.NovaConexao();
    TAtualizaXProd proxima(*c.dm, c.apl);
    proxima.AdicionaLog = tarefa.AdicionaLog;
    proxima.ProcessaXMLs(filtro);
    EXPECT_EQ(log, QStringList{QStringLiteral(" NF: 0000000077/OK: Atualizou XPROD_XML do XML [x.xml].")});
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 77, 1), QStringLiteral("ACEITA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 77, 2), QStringLiteral("RECUSADA"));
}

TEST_P(AtualizaXProdTeste, UnreadableDocumentsAreRefusedAndTheRunGoesOn)
{
    const TNotaDemo boa = CenarioAtualizacao::Nota(3, {QStringLiteral("BOA")});
    c.CriaNota(boa, 1, QDate(2026, 11, 10), {1});
    QByteArray truncado = GeraXMLNFe(CenarioAtualizacao::Nota(4, {QStringLiteral("X")}));
    truncado.truncate(truncado.size() / 2);
    c.Arquivo(QStringLiteral("1-truncado.xml"), truncado);
    c.Arquivo(QStringLiteral("2-lixo.xml"), QByteArray("isto não é xml"));
    c.Arquivo(QStringLiteral("3-boa.xml"), GeraXMLNFe(boa));

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, 3);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/1-truncado.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/2-lixo.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/3-boa.xml")));
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral(" NF: 0000000000/Erro: XML [1-truncado.xml]: "))) << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" NF: 0000000000/Erro: XML [2-lixo.xml]: "))) << log[1].toStdString();
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 3, 1), QStringLiteral("BOA"));
}

// The next file is read while the current one is in the database: every file must still be handled with its own
// document, in name order, refused ones included, whatever the mix of sizes.
TEST_P(AtualizaXProdTeste, EachFileIsHandledWithItsOwnDocumentInNameOrder)
{
    QStringList esperado;
    for (int i = 0; i < 12; ++i) {
        const QString nome = QStringLiteral("%1.xml").arg(i, 2, 10, QLatin1Char('0'));
        if (i % 4 == 2) {
            c.Arquivo(nome, QByteArray("<NFe><infNFe"));
            esperado << QStringLiteral(" NF: 0000000000/Erro: XML [%1]: ").arg(nome);
            continue;
        }
        QStringList descricoes;
        for (int item = 0; item < 1 + (i * 7) % 40; ++item)
            descricoes << QStringLiteral("PECA %1 DO ARQUIVO %2").arg(item + 1).arg(i);
        const TNotaDemo nota = CenarioAtualizacao::Nota(500 + i, descricoes);
        QList<int> ordens{1};
        if (descricoes.size() > 1)
            ordens << static_cast<int>(descricoes.size());
        c.CriaNota(nota, 1, QDate(2026, 11, 10), ordens);
        c.Arquivo(nome, GeraXMLNFe(nota));
        esperado << QStringLiteral(" NF: 0000000%1/OK: Atualizou XPROD_XML do XML [%2].").arg(500 + i).arg(nome);
    }

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, 12);
    ASSERT_EQ(log.size(), esperado.size());
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(log[i].startsWith(esperado[i])) << log[i].toStdString();
        if (i % 4 == 2)
            continue;
        const int itens = 1 + (i * 7) % 40;
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 500 + i, 1), QStringLiteral("PECA 1 DO ARQUIVO %1").arg(i));
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 500 + i, itens),
                  QStringLiteral("PECA %1 DO ARQUIVO %2").arg(itens).arg(i));
    }
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 0);
}

// A move that fails says why, and where the file is as looked at after the failure: still in the folder, or gone
// (deleted, the folder renamed) while the run had it in hand.
TEST_P(AtualizaXProdTeste, AFileThatCannotMoveSaysWhyAndWhereItIs)
{
    enum class Bloqueio { AlvoEmOutroSistema, AlvoNaoEPasta, ArquivoApagado, PastaRenomeada };
    struct Caso {
        const char *nome;
        Bloqueio bloqueio;
        int erro;
        bool naPasta;
    };
    const Caso casos[] = {
        // A target on a file system that takes no files blocks the move (even for root).
        {"alvo em /proc", Bloqueio::AlvoEmOutroSistema, EXDEV, true},
        {"alvo que é um arquivo", Bloqueio::AlvoNaoEPasta, ENOTDIR, true},
        {"arquivo apagado", Bloqueio::ArquivoApagado, ENOENT, false},
        {"pasta renomeada", Bloqueio::PastaRenomeada, ENOENT, false},
    };
    int nNF = 9;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("entrada"));
        ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/XMLNaoLidos")));
        const QString lidos = pasta + QStringLiteral("/XMLLidos");
        if (caso.bloqueio == Bloqueio::AlvoEmOutroSistema) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), lidos));
        } else if (caso.bloqueio == Bloqueio::AlvoNaoEPasta) {
            QFile f(lidos);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(lidos));
        }
        const TNotaDemo nota = CenarioAtualizacao::Nota(++nNF, {QStringLiteral("ITEM")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
        const QString arquivo = pasta + QStringLiteral("/preso.xml");
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(GeraXMLNFe(nota));
        }
        // The file's line is written after its database work and before its move.
        log.clear();
        tarefa.AdicionaLog = [&](const QString &linha) {
            log << linha;
            if (log.size() != 1)
                return;
            if (caso.bloqueio == Bloqueio::ArquivoApagado)
                QFile::remove(arquivo);
            else if (caso.bloqueio == Bloqueio::PastaRenomeada)
                QDir().rename(pasta, pasta + QStringLiteral("-renomeada"));
        };
        TFiltroAtualizacao f = filtro;
        f.pasta = pasta;

        const auto r = tarefa.ProcessaXMLs(f);
        EXPECT_EQ(r.movidos, 0);
        EXPECT_EQ(r.naoMovidos, caso.naPasta ? 1 : 0);
        EXPECT_EQ(r.sumidos, caso.naPasta ? 0 : 1);
        EXPECT_EQ(QFile::exists(arquivo), caso.naPasta);
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[1], QStringLiteral(" NF: %1/Erro: Não foi possível mover o arquivo XML [preso.xml] para [%2]: %3. %4")
                              .arg(nNF, 10, 10, QLatin1Char('0'))
                              .arg(TAtualizaXProd::DirXMLLidos(pasta) + QStringLiteral("preso.xml"),
                                   QString::fromLocal8Bit(std::strerror(caso.erro)),
                                   caso.naPasta ? QStringLiteral("O arquivo ficou na pasta.")
                                                : QStringLiteral("O arquivo não está mais na pasta.")));
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 1), QStringLiteral("ITEM"));
    }
}

// A supplier's system delivers a file again under the same name (written aside, renamed over the old one) while the
// run has the old one in hand: the new one was never read, so it stays in the folder for the next run.
TEST_P(AtualizaXProdTeste, AFileReplacedAfterItWasReadStaysInTheFolder)
{
    const TNotaDemo velha = CenarioAtualizacao::Nota(71, {QStringLiteral("PRIMEIRA ENTREGA")});
    const TNotaDemo nova = CenarioAtualizacao::Nota(72, {QStringLiteral("SEGUNDA ENTREGA")});
    const TNotaDemo outra = CenarioAtualizacao::Nota(73, {QStringLiteral("OUTRA")});
    for (const TNotaDemo &n : {velha, nova, outra})
        c.CriaNota(n, 1, QDate(2026, 11, 10), {1});
    struct Caso {
        const char *nome;
        QByteArray conteudo; // what the file read holds
        const char *linha;   // the start of its own line
    };
    const Caso casos[] = {
        {"lido e atualizado", GeraXMLNFe(velha), " NF: 0000000071/OK: Atualizou XPROD_XML do XML [a.xml]."},
        {"recusado", QByteArray("não é xml"), " NF: 0000000000/Erro: XML [a.xml]: "},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QDir(c.pasta.path()).removeRecursively();
        QDir().mkpath(c.pasta.path());
        FiltroNovembro(c);
        c.banco.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = null"));
        c.Arquivo(QStringLiteral("a.xml"), caso.conteudo);
        c.Arquivo(QStringLiteral("b.xml"), GeraXMLNFe(outra));
        log.clear();
        tarefa.AdicionaLog = [&](const QString &linha) {
            log << linha;
            if (log.size() != 1)
                return;
            c.Arquivo(QStringLiteral(".entrega.tmp"), GeraXMLNFe(nova));
            EXPECT_EQ(::rename(QFile::encodeName(c.pasta.filePath(QStringLiteral(".entrega.tmp"))).constData(),
                               QFile::encodeName(c.pasta.filePath(QStringLiteral("a.xml"))).constData()),
                      0);
        };

        const auto r = tarefa.ProcessaXMLs(filtro);
        EXPECT_EQ(r.processados, 2);
        EXPECT_EQ(r.mantidos, 1);
        EXPECT_EQ(r.movidos, 1);
        ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(log[0].startsWith(QString::fromUtf8(caso.linha))) << log[0].toStdString();
        EXPECT_TRUE(log[1].endsWith(QStringLiteral("/Aviso: XML [a.xml] foi substituído na pasta por outro arquivo "
                                                   "depois de lido; o novo arquivo ficou na pasta para a próxima "
                                                   "execução.")))
            << log[1].toStdString();
        QFile ficou(c.pasta.filePath(QStringLiteral("a.xml")));
        ASSERT_TRUE(ficou.open(QIODevice::ReadOnly));
        EXPECT_EQ(ficou.readAll(), GeraXMLNFe(nova));
        EXPECT_FALSE(c.Existe(QStringLiteral("XMLLidos/a.xml")));
        EXPECT_FALSE(c.Existe(QStringLiteral("XMLNaoLidos/a.xml")));
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/b.xml")));
        EXPECT_TRUE(c.XProd("FAT_MOVIMENTO_ITEM", 72, 1).isEmpty()) << "the new delivery was never read";

        // The next run reads the new delivery.
        log.clear();
        tarefa.AdicionaLog = [&](const QString &linha) { log << linha; };
        EXPECT_EQ(tarefa.ProcessaXMLs(filtro).movidos, 1);
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 72, 1), QStringLiteral("SEGUNDA ENTREGA"));
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/a.xml")));
    }
}

// A delivery that writes a file anew under the same name without renaming one over it (the old one rewritten in
// place, or deleted and created again, when it may get the same inode back) while the run has it in hand: the
// change time tells the new one apart, and it stays for the next run.
TEST_P(AtualizaXProdTeste, AFileWrittenAnewUnderItsNameStaysInTheFolder)
{
    const TNotaDemo velha = CenarioAtualizacao::Nota(74, {QStringLiteral("ENTREGA A")});
    const TNotaDemo nova = CenarioAtualizacao::Nota(75, {QStringLiteral("ENTREGA B")});
    c.CriaNota(velha, 1, QDate(2026, 11, 10), {1});
    c.CriaNota(nova, 1, QDate(2026, 11, 10), {1});
    ASSERT_EQ(GeraXMLNFe(velha).size(), GeraXMLNFe(nova).size()) << "the new delivery has the old one's size";
    enum class Entrega { NoLugar, ApagadoECriado };
    for (const Entrega entrega : {Entrega::NoLugar, Entrega::ApagadoECriado}) {
        SCOPED_TRACE(entrega == Entrega::NoLugar ? "reescrito no lugar" : "apagado e criado de novo");
        c.banco.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = null"));
        const QString caminho = c.Arquivo(QStringLiteral("a.xml"), GeraXMLNFe(velha));
        const QByteArray nativo = QFile::encodeName(caminho);
        struct stat lido;
        ASSERT_EQ(::stat(nativo.constData(), &lido), 0);
        bool mesmoInode = false;
        log.clear();
        tarefa.AdicionaLog = [&](const QString &linha) {
            log << linha;
            if (log.size() != 1)
                return;
            // The system's clock for change times moves in ticks: the new content comes after the next one.
            timespec agora{};
            do
                ::clock_gettime(CLOCK_REALTIME_COARSE, &agora);
            while (agora.tv_sec < lido.st_ctim.tv_sec ||
                   (agora.tv_sec == lido.st_ctim.tv_sec && agora.tv_nsec <= lido.st_ctim.tv_nsec));
            if (entrega == Entrega::ApagadoECriado) {
                ASSERT_EQ(::unlink(nativo.constData()), 0);
            }
            c.Arquivo(QStringLiteral("a.xml"), GeraXMLNFe(nova));
            struct stat agoraNoNome;
            ASSERT_EQ(::stat(nativo.constData(), &agoraNoNome), 0);
            mesmoInode = agoraNoNome.st_ino == lido.st_ino;
        };

        const auto r = tarefa.ProcessaXMLs(filtro);
        EXPECT_TRUE(mesmoInode || entrega == Entrega::ApagadoECriado);
        EXPECT_EQ(r.mantidos, 1);
        ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log[1], QStringLiteral(" NF: 0000000074/Aviso: XML [a.xml] foi substituído na pasta por outro arquivo "
                                         "depois de lido; o novo arquivo ficou na pasta para a próxima execução."));
        QFile ficou(caminho);
        ASSERT_TRUE(ficou.open(QIODevice::ReadOnly));
        EXPECT_EQ(ficou.readAll(), GeraXMLNFe(nova));
        EXPECT_FALSE(c.Existe(QStringLiteral("XMLLidos/a.xml")));
        tarefa.AdicionaLog = [&](const QString &linha) { log << linha; };
        EXPECT_EQ(tarefa.ProcessaXMLs(filtro).movidos, 1);
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 75, 1), QStringLiteral("ENTREGA B"));
        QFile::remove(c.pasta.filePath(QStringLiteral("XMLLidos/a.xml")));
    }
}

// Every part of an entry tells the file read from one that took its name: a file deleted and created again may get
// the same inode back, and two writes within one tick of the clock get the same change time, so the size counts
// too. The move itself changes the change time of the file it moves, never its inode or size.
TEST(EntradaDaPasta, EachPartTellsAnotherFile)
{
    using Entrada = TAtualizaXProd::Entrada;
    const Entrada lida{1, 2, 1700000000, 500, 4096, true};
    struct Caso {
        const char *nome;
        Entrada agora;
        bool mesmoArquivo; // the same file, moved
    };
    const Caso casos[] = {
        {"outro inode", {1, 3, 1700000000, 500, 4096, true}, false},
        {"outro dispositivo", {9, 2, 1700000000, 500, 4096, true}, false},
        {"outro tamanho", {1, 2, 1700000000, 500, 4097, true}, false},
        {"outra mudança, no nanossegundo", {1, 2, 1700000000, 501, 4096, true}, true},
        {"outra mudança, no segundo", {1, 2, 1700000001, 500, 4096, true}, true},
    };
    for (const Caso &caso : casos) {
        EXPECT_FALSE(caso.agora == lida) << caso.nome;
        EXPECT_EQ(caso.agora.MesmoArquivo(lida), caso.mesmoArquivo) << caso.nome;
    }
    EXPECT_TRUE(Entrada(lida) == lida);
}

// A rule of the database that refuses every write of the task (a trigger of a closed fiscal period, a check
// constraint) is the database's failure, not each document's: while no file of the run is written the refused ones
// wait, and when none is, every file stays in the folder and the run ends as on a failure of the database. Once the
// rule is gone, the next run does them all.
TEST_P(AtualizaXProdTeste, ARuleThatRefusesEveryWriteKeepsEveryFile)
{
    struct Caso {
        const char *nome;
        const char *regra;
        const char *remove;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"período fechado",
         "create exception E_PERIODO_FECHADO 'periodo fiscal encerrado';"
         "SET TERM ^ ;"
         "create trigger T_PERIODO for FAT_MOVIMENTO_ITEM before update as begin exception E_PERIODO_FECHADO; end^"
         "SET TERM ; ^",
         "drop trigger T_PERIODO", "periodo fiscal encerrado"},
        {"restrição", "alter table FAT_MOVIMENTO_ITEM add constraint CK_SEM_DESCRICAO check (XPROD_XML is null)",
         "alter table FAT_MOVIMENTO_ITEM drop constraint CK_SEM_DESCRICAO", "CK_SEM_DESCRICAO"},
    };
    int nNF = 400;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QList<int> notas;
        for (int i = 0; i < 3; ++i) {
            ++nNF;
            const TNotaDemo nota = CenarioAtualizacao::Nota(nNF, {QStringLiteral("ITEM %1").arg(nNF)});
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
            c.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
            notas << nNF;
        }
        c.banco.Executa(QString::fromUtf8(caso.regra));
        // Each run as the program's next start makes it.
        const auto executa = [&] {
            log.clear();
            c.NovaConexao();
            TAtualizaXProd execucao(*c.dm, c.apl);
            execucao.AdicionaLog = [this](const QString &linha) { log << linha; };
            return execucao.ProcessaXMLs(filtro);
        };

        const auto r = executa();
        EXPECT_TRUE(r.bancoPerdido);
        EXPECT_EQ(r.mantidos, 3);
        EXPECT_EQ(r.movidos, 0);
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 3);
        EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());
        ASSERT_EQ(log.size(), 4) << log.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(log[i].startsWith(QStringLiteral(" NF: %1/Erro: XML [%2.xml] ficou na pasta para a próxima "
                                                         "execução, falha do banco de dados: ")
                                              .arg(notas[i], 10, 10, QLatin1Char('0'))
                                              .arg(notas[i])))
                << log[i].toStdString();
            EXPECT_TRUE(log[i].contains(QLatin1String(caso.mensagem))) << log[i].toStdString();
        }
        EXPECT_TRUE(log[3].startsWith(QStringLiteral("O banco de dados recusou a gravação de todos os XMLs desta "
                                                     "execução (")))
            << log[3].toStdString();
        EXPECT_TRUE(log[3].contains(QLatin1String(caso.mensagem))) << log[3].toStdString();
        EXPECT_TRUE(log[3].endsWith(QStringLiteral("); eles ficam na pasta para a próxima execução.")))
            << log[3].toStdString();
        for (int n : notas)
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", n, 1), QString());

        c.banco.Executa(QString::fromUtf8(caso.remove));
        const auto depois = executa();
        EXPECT_FALSE(depois.bancoPerdido);
        EXPECT_EQ(depois.movidos, 3);
        for (int n : notas)
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", n, 1), QStringLiteral("ITEM %1").arg(n));
    }
}

// Behind a rule that refuses every write the whole backlog is tried, longer than a batch as it may be: nothing of it
// is written, and every file stays in the folder for the next run.
TEST_P(AtualizaXProdTeste, ARuleThatRefusesEveryWriteTriesTheWholeBacklogAndKeepsIt)
{
    const int total = TAtualizaXProd::kLimiteArquivos + 5;
    for (int n = 701; n < 701 + total; ++n) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(n, {QStringLiteral("ITEM %1").arg(n)});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
        c.Arquivo(QStringLiteral("%1.xml").arg(n), GeraXMLNFe(nota));
    }
    c.banco.Executa(QStringLiteral(
        "alter table FAT_MOVIMENTO_ITEM add constraint CK_LOTE_RECUSADO check (XPROD_XML is null)"));
    c.NovaConexao();
    TAtualizaXProd execucao(*c.dm, c.apl);
    execucao.AdicionaLog = [this](const QString &linha) { log << linha; };

    const auto r = execucao.ProcessaXMLs(filtro);
    EXPECT_TRUE(r.bancoPerdido);
    EXPECT_FALSE(r.gravou);
    EXPECT_EQ(r.processados, total);
    EXPECT_EQ(r.mantidos, total);
    EXPECT_EQ(r.retidos, 0);
    EXPECT_EQ(r.movidos, 0);
    EXPECT_FALSE(r.loteCheio);
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), total);
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("falha do banco de dados: ")).size(), total);
    EXPECT_EQ(log.filter(QStringLiteral("O banco de dados recusou a gravação de todos os XMLs desta execução")).size(), 1);
}

// Invoices a rule refuses on their own (a closed fiscal period) named first in the folder, as access keys sort a
// closed month first, ahead of files that other reasons send away: none of them holds back the good files behind,
// within the run or in the next copy of the job. Once anything of the job is written, the refused ones go to
// "XMLNaoLidos" with the database's message; a run whose batch fills before that leaves them to the next copy.
TEST_P(AtualizaXProdTeste, DocumentsTheDatabaseRefusesNeverHoldBackTheFilesBehindThem)
{
    c.banco.Executa(QStringLiteral(
        "create exception E_PERIODO_FECHADO 'periodo fiscal encerrado';"
        "SET TERM ^ ;"
        "create trigger T_PERIODO for FAT_MOVIMENTO_ITEM before update as begin "
        "if (new.NUMERO_NOTA_FISCAL < 2000) then exception E_PERIODO_FECHADO; end^"
        "SET TERM ; ^"));
    struct Caso {
        const char *nome;
        int recusados;  // invoices 1001.. that the rule refuses, named first
        int ignorados;  // then files of no invoice of the period
        int bons;       // then invoices 2001.. that are written
        // the first copy: files in "XMLNaoLidos" (refused and ignored), in "XMLLidos", held for the next copy
        int naoLidos1, lidos1, retidos1;
    };
    const Caso casos[] = {
        {"55 recusados e 65 bons", 55, 0, 65, 55, 1, 0},
        {"49 ignorados e 1 recusado à frente de 20 bons", 1, 49, 20, 50, 1, 0},
        {"um lote de ignorados antes de qualquer gravação", 1, 50, 5, 50, 0, 1},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        QDir(pasta.path()).mkdir(QStringLiteral("XMLLidos"));
        QDir(pasta.path()).mkdir(QStringLiteral("XMLNaoLidos"));
        filtro.pasta = pasta.path();
        c.banco.Executa(QStringLiteral("delete from FAT_MOVIMENTO_ITEM; delete from FAT_MOVIMENTO_CAPA;"));
        const auto arquivo = [&](const QString &nome, const TNotaDemo &nota) {
            QFile f(pasta.filePath(nome));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(GeraXMLNFe(nota));
        };
        for (int i = 0; i < caso.recusados; ++i) {
            const TNotaDemo nota = CenarioAtualizacao::Nota(1001 + i, {QStringLiteral("FECHADO")});
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
            arquivo(QStringLiteral("1-%1.xml").arg(i, 3, 10, QLatin1Char('0')), nota);
        }
        for (int i = 0; i < caso.ignorados; ++i)
            arquivo(QStringLiteral("2-%1.xml").arg(i, 3, 10, QLatin1Char('0')),
                    CenarioAtualizacao::Nota(5001 + i, {QStringLiteral("SEM NOTA")}));
        for (int i = 0; i < caso.bons; ++i) {
            const TNotaDemo nota = CenarioAtualizacao::Nota(2001 + i, {QStringLiteral("BOM %1").arg(i)});
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
            arquivo(QStringLiteral("3-%1.xml").arg(i, 3, 10, QLatin1Char('0')), nota);
        }
        const auto conta = [&](const QString &sub) {
            return static_cast<int>(QDir(pasta.filePath(sub)).entryList(QDir::Files).size());
        };

        log.clear();
        TAtualizaXProd primeira(*c.dm, c.apl);
        primeira.AdicionaLog = [this](const QString &linha) { log << linha; };
        const auto r1 = primeira.ProcessaXMLs(filtro);
        EXPECT_FALSE(r1.bancoPerdido) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(r1.loteCheio);
        EXPECT_EQ(conta(QStringLiteral("XMLNaoLidos")), caso.naoLidos1);
        EXPECT_EQ(conta(QStringLiteral("XMLLidos")), caso.lidos1);
        EXPECT_EQ(r1.retidos, caso.retidos1);
        EXPECT_EQ(r1.gravou, caso.lidos1 > 0);
        EXPECT_TRUE(r1.mantidas.isEmpty());
        if (caso.lidos1 > 0) {
            const QStringList linha = log.filter(QStringLiteral("Erro: XML [1-000.xml]: "));
            ASSERT_EQ(linha.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(linha.first().contains(QLatin1String("periodo fiscal encerrado"))) << linha.first().toStdString();
        }

        // The next copies of the job, each on what the one before left, until the folder is done.
        bool gravou = r1.gravou;
        for (int copia = 2; TAtualizaXProd::ContaXMLs(pasta.path()) > 0 && copia < 10; ++copia) {
            TFiltroAtualizacao seguinte = filtro;
            seguinte.jaGravou = gravou;
            TAtualizaXProd proxima(*c.dm, c.apl);
            proxima.AdicionaLog = [this](const QString &linha) { log << linha; };
            const auto r = proxima.ProcessaXMLs(seguinte);
            EXPECT_FALSE(r.bancoPerdido) << log.join(QLatin1Char('\n')).toStdString();
            gravou = r.gravou;
        }
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(pasta.path()), 0);
        EXPECT_EQ(conta(QStringLiteral("XMLNaoLidos")), caso.recusados + caso.ignorados);
        EXPECT_EQ(conta(QStringLiteral("XMLLidos")), caso.bons);
        EXPECT_EQ(c.banco.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML like 'BOM %'"))
                      .toInt(),
                  caso.bons);
        EXPECT_EQ(c.banco.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is not null "
                                               "and NUMERO_NOTA_FISCAL < 2000"))
                      .toInt(),
                  0);
    }
}

// A copy of the job after one that wrote rows: a document the database refuses is refused for its own data and goes
// to "XMLNaoLidos" at once, though nothing of this copy was written.
TEST_P(AtualizaXProdTeste, AfterAnEarlierCopyWroteARefusedDocumentIsItsOwn)
{
    c.banco.Executa(QStringLiteral(
        "alter table FAT_MOVIMENTO_ITEM add constraint CK_SO_UM check (XPROD_XML is null)"));
    c.NovaConexao();
    const TNotaDemo nota = CenarioAtualizacao::Nota(77, {QStringLiteral("ITEM")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("77.xml"), GeraXMLNFe(nota));
    filtro.jaGravou = true;
    TAtualizaXProd execucao(*c.dm, c.apl);
    execucao.AdicionaLog = [this](const QString &linha) { log << linha; };

    const auto r = execucao.ProcessaXMLs(filtro);
    EXPECT_FALSE(r.bancoPerdido);
    EXPECT_TRUE(r.gravou);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/77.xml")));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral(" NF: 0000000077/Erro: XML [77.xml]: "))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QLatin1String("CK_SO_UM"))) << log[0].toStdString();
}

// A rule that refuses only some invoices while others are written: those are the documents' own refusals and go to
// "XMLNaoLidos", the one refused before any file was written as well as the one after.
TEST_P(AtualizaXProdTeste, ARuleThatRefusesSomeInvoicesSendsOnlyThemToXMLNaoLidos)
{
    c.banco.Executa(QStringLiteral(
        "create exception E_NOTA_BLOQUEADA 'nota bloqueada';"
        "SET TERM ^ ;"
        "create trigger T_NOTA_BLOQUEADA for FAT_MOVIMENTO_ITEM before update as begin "
        "if (new.NUMERO_NOTA_FISCAL in (501, 503)) then exception E_NOTA_BLOQUEADA; end^"
        "SET TERM ; ^"));
    for (int n = 501; n <= 503; ++n) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(n, {QStringLiteral("ITEM %1").arg(n)});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
        c.Arquivo(QStringLiteral("%1.xml").arg(n), GeraXMLNFe(nota));
    }

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_FALSE(r.bancoPerdido);
    EXPECT_EQ(r.mantidos, 0);
    EXPECT_EQ(r.movidos, 3);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/501.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/502.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/503.xml")));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 502, 1), QStringLiteral("ITEM 502"));
    ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" NF: 0000000502/OK: Atualizou XPROD_XML do XML [502.xml]."));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" NF: 0000000501/Erro: XML [501.xml]: "))) << log[1].toStdString();
    EXPECT_TRUE(log[2].startsWith(QStringLiteral(" NF: 0000000503/Erro: XML [503.xml]: "))) << log[2].toStdString();
    EXPECT_TRUE(log[1].contains(QLatin1String("nota bloqueada")));
}

// A person types a description and commits it after the task read the invoice as empty and before it writes that
// row (here a trigger does it in a transaction of its own while the task writes the parts row): the row is no
// longer empty, and the person's text stays.
TEST_P(AtualizaXProdTeste, ADescriptionCommittedAfterTheReadIsNeverReplaced)
{
    c.banco.Executa(QStringLiteral(
        "SET TERM ^ ;"
        "create trigger T_PESSOA for FAT_MOVIMENTO_ITEM after update as begin "
        "in autonomous transaction do "
        "update FAT_MOVIMENTO_VEICULO set XPROD_XML = 'DIGITADO POR UMA PESSOA' "
        "where NUMERO_NOTA_FISCAL = new.NUMERO_NOTA_FISCAL; end^"
        "SET TERM ; ^"));
    const TNotaDemo nota = CenarioAtualizacao::Nota(95, {QStringLiteral("PECA"), QStringLiteral("CAMINHAO")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1}, {2});
    c.Arquivo(QStringLiteral("pessoa.xml"), GeraXMLNFe(nota));

    tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(log, QStringList{QStringLiteral(" NF: 0000000095/OK: Atualizou XPROD_XML do XML [pessoa.xml].")});
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 95, 1), QStringLiteral("PECA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_VEICULO", 95, 2), QStringLiteral("DIGITADO POR UMA PESSOA"));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/pessoa.xml")));
}

// A document declared UTF-8 whose bytes are Windows-1252, as some suppliers' systems write them: the description is
// stored as the document holds it (without accents, as the note keeps every description), never with blanks where
// its accented letters were.
TEST_P(AtualizaXProdTeste, AWindows1252DocumentLabelledUtf8IsStoredAsItsTextSays)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(96, {QStringLiteral("PEÇA ÁGUA"), QStringLiteral("CAMINHÃO BAÚ")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1}, {2});
    const QByteArray xml = CodificaCp1252(QString::fromUtf8(GeraXMLNFe(nota)));
    ASSERT_TRUE(xml.contains("encoding=\"UTF-8\"")) << "the document says it is UTF-8";
    ASSERT_TRUE(xml.contains("PE\xC7" "A \xC1GUA"));
    c.Arquivo(QStringLiteral("cp1252.xml"), xml);

    tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(log, QStringList{QStringLiteral(" NF: 0000000096/OK: Atualizou XPROD_XML do XML [cp1252.xml].")});
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 96, 1), QStringLiteral("PECA AGUA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_VEICULO", 96, 2), QStringLiteral("CAMINHAO BAU"));
}

TEST_P(AtualizaXProdTeste, AtMostFiftyFilesARunInNameOrder)
{
    struct Caso {
        int arquivos;
        int processados;
    };
    for (const Caso caso : {Caso{0, 0}, Caso{49, 49}, Caso{50, 50}, Caso{51, 50}}) {
        QTemporaryDir pasta;
        QDir(pasta.path()).mkdir(QStringLiteral("XMLLidos"));
        QDir(pasta.path()).mkdir(QStringLiteral("XMLNaoLidos"));
        for (int i = 0; i < caso.arquivos; ++i) {
            QFile f(pasta.filePath(QStringLiteral("%1.XML").arg(i, 3, 10, QLatin1Char('0'))));
            f.open(QIODevice::WriteOnly);
            f.write(GeraXMLNFe(CenarioAtualizacao::Nota(1000 + i, {QStringLiteral("X")})));
        }
        QDir(pasta.path()).mkdir(QStringLiteral("pasta.xml"));
        log.clear();
        filtro.pasta = pasta.path();
        QList<int> posicoes;
        tarefa.Progresso = [&](const QString &, int posicao, int) { posicoes << posicao; };
        const auto r = tarefa.ProcessaXMLs(filtro);
        EXPECT_EQ(r.processados, caso.processados) << caso.arquivos;
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(pasta.path()), caso.arquivos - caso.processados);
        if (caso.arquivos == 0) {
            EXPECT_EQ(log, QStringList{QStringLiteral("Na pasta [%1] não há XMLs a processar.").arg(pasta.path())});
        } else {
            EXPECT_TRUE(log.first().contains(QLatin1String("[000.XML]")));
            EXPECT_EQ(posicoes.last(), caso.processados - 1);
        }
    }
}

// Which entries of the folder are XML files to handle, and their order: "*.xml" in any letter case, files and links
// to files only, hidden ones left alone, names in code-point order.
TEST_P(AtualizaXProdTeste, TheFolderListingTakesXMLFilesInNameOrder)
{
    QTemporaryDir pasta;
    QDir dir(pasta.path());
    dir.mkdir(QStringLiteral("XMLLidos"));
    dir.mkdir(QStringLiteral("XMLNaoLidos"));
    dir.mkdir(QStringLiteral("pasta.xml"));
    for (const char *nome : {"b.xml", "A.XML", "a.Xml", "_c.xml", "Ção.xml", ".oculto.xml", "nota.txt", "x.xmll", "xml"}) {
        QFile f(dir.filePath(QString::fromUtf8(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<nfeProc");
    }
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("b.xml")), dir.filePath(QStringLiteral("link.xml"))));
    // A link to nothing is an entry of the folder too: it gets its line and goes to "XMLNaoLidos".
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nada")), dir.filePath(QStringLiteral("quebrado.xml"))));
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(pasta.path()), 7);

    filtro.pasta = pasta.path();
    log.clear();
    EXPECT_EQ(tarefa.ProcessaXMLs(filtro).processados, 7);
    QStringList ordem;
    for (const QString &linha : std::as_const(log)) {
        const qsizetype inicio = linha.indexOf(u'[');
        ordem << linha.mid(inicio + 1, linha.indexOf(u']', inicio) - inicio - 1);
    }
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("A.XML"), QStringLiteral("_c.xml"), QStringLiteral("a.Xml"),
                                  QStringLiteral("b.xml"), QStringLiteral("link.xml"), QStringLiteral("quebrado.xml"),
                                  QStringLiteral("Ção.xml")}));
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(pasta.path()), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("XMLNaoLidos/quebrado.xml"))).isSymLink());
}

TEST_P(AtualizaXProdTeste, ANameAlreadyTakenInTheTargetGetsAFreeOne)
{
    struct Caso {
        const char *arquivo;
        bool boa;                  // a matching invoice (to "XMLLidos") or an unreadable file (to "XMLNaoLidos")
        QStringList ocupados;      // names already in the target
        const char *esperado;      // the name the file gets there
    };
    const Caso casos[] = {
        {"a.xml", true, {QStringLiteral("a.xml")}, "a (2).xml"},
        {"b.nfe.xml", true, {QStringLiteral("b.nfe.xml"), QStringLiteral("b.nfe (2).xml")}, "b.nfe (3).xml"},
        {"c.xml", false, {QStringLiteral("c.xml")}, "c (2).xml"},
        {"d.xml", true, {}, "d.xml"},
    };
    int n = 300;
    for (const auto &caso : casos) {
        log.clear();
        const QString nome = QString::fromLatin1(caso.arquivo);
        const QString alvo = caso.boa ? QStringLiteral("XMLLidos/") : QStringLiteral("XMLNaoLidos/");
        for (const QString &ocupado : caso.ocupados)
            c.Arquivo(alvo + ocupado, QByteArray("antigo"));
        const TNotaDemo nota = CenarioAtualizacao::Nota(++n, {QStringLiteral("REENTREGUE")});
        if (caso.boa)
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
        c.Arquivo(nome, caso.boa ? GeraXMLNFe(nota) : QByteArray("<quebrado"));

        const auto r = tarefa.ProcessaXMLs(filtro);
        EXPECT_EQ(r.movidos, 1) << caso.arquivo;
        EXPECT_FALSE(c.Existe(nome)) << caso.arquivo;
        EXPECT_TRUE(c.Existe(alvo + QString::fromLatin1(caso.esperado))) << caso.arquivo;
        for (const QString &ocupado : caso.ocupados)
            EXPECT_EQ(QFile(c.pasta.filePath(alvo + ocupado)).size(), 6) << "an earlier file is never replaced";
        if (caso.boa) {
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", n, 1), QStringLiteral("REENTREGUE")) << caso.arquivo;
        }
        const QStringList avisos = log.filter(QStringLiteral("movido como"));
        if (caso.ocupados.isEmpty()) {
            EXPECT_TRUE(avisos.isEmpty()) << caso.arquivo;
        } else {
            ASSERT_EQ(avisos.size(), 1) << log.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(avisos[0].endsWith(QStringLiteral("Aviso: XML [%1] já existia em [%2]; movido como [%3].")
                                               .arg(nome, TAtualizaXProd::NormalizaPasta(c.pasta.path()) +
                                                              QLatin1Char('/') + alvo,
                                                    QString::fromLatin1(caso.esperado))))
                << avisos[0].toStdString();
        }
    }
}

TEST_P(AtualizaXProdTeste, AnOversizedFileIsRefusedByNameAndTheRunGoesOn)
{
    const qint64 limite = 16 * 1024 * 1024;
    const TNotaDemo boa = CenarioAtualizacao::Nota(41, {QStringLiteral("DEPOIS DO GRANDE")});
    c.CriaNota(boa, 1, QDate(2026, 11, 10), {1});
    struct Caso {
        const char *nome;
        qint64 tamanho;
        bool recusado;
    };
    // A sparse file: its size is what matters, no disk or memory is spent on it unless someone reads it.
    const Caso casos[] = {{"0-grande.xml", 400LL * 1024 * 1024, true}, {"1-um-byte-alem.xml", limite + 1, true},
                          {"2-no-limite.xml", limite, false}};
    for (const auto &caso : casos) {
        QFile f(c.pasta.filePath(QString::fromLatin1(caso.nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(caso.tamanho));
    }
    c.Arquivo(QStringLiteral("3-boa.xml"), GeraXMLNFe(boa));

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, 4);
    for (const auto &caso : casos) {
        const QString nome = QString::fromLatin1(caso.nome);
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/") + nome)) << caso.nome;
        const QString recusa = QStringLiteral(" NF: 0000000000/Erro: XML [%1]: recusado: %2 bytes, acima do limite de %3 bytes.")
                                   .arg(nome)
                                   .arg(caso.tamanho)
                                   .arg(limite);
        EXPECT_EQ(log.contains(recusa), caso.recusado) << log.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/3-boa.xml")));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 41, 1), QStringLiteral("DEPOIS DO GRANDE"));
}

TEST_P(AtualizaXProdTeste, ControlCharactersInANameCannotForgeALine)
{
    struct Caso {
        QString nome;
        const char *noLog;
    };
    const Caso casos[] = {
        {QStringLiteral("a\n NF: 0000000001 OK Atualizou XPROD_XML do XML [falso].xml"),
         "a\\x0A NF: 0000000001 OK Atualizou XPROD_XML do XML [falso].xml"},
        {QStringLiteral("b\rc\td.xml"), "b\\x0Dc\\x09d.xml"},
        {QStringLiteral("e") + QChar(0x2028) + QStringLiteral("f.xml"), "e\\u2028f.xml"},
        // Format characters: a right-to-left override turns the rest of the line around on a terminal, marks and
        // zero-width ones hide what the name really is.
        {QStringLiteral("fatura") + QChar(0x202E) + QStringLiteral("lmx.exe.xml"), "fatura\\u202Elmx.exe.xml"},
        {QChar(0xFEFF) + QStringLiteral("g") + QChar(0x200B) + QChar(0x200E) + QChar(0x200F) + QStringLiteral(".xml"),
         "\\uFEFFg\\u200B\\u200E\\u200F.xml"},
        {QStringLiteral("h") + QChar(0x2066) + QChar(0x2069) + QChar(0x202A) + QChar(0x00AD) + QStringLiteral(".xml"),
         "h\\u2066\\u2069\\u202A\\xAD.xml"},
        {QStringLiteral("i") + QString::fromUcs4(U"\U000E0041") + QStringLiteral("\U0001F600.xml"),
         "i\\U000E0041\U0001F600.xml"},
        {QStringLiteral("ação normal.xml"), "ação normal.xml"},
    };
    for (const auto &caso : casos) {
        log.clear();
        c.Arquivo(caso.nome, QByteArray("não é xml"));
        tarefa.ProcessaXMLs(filtro);
        ASSERT_EQ(log.size(), 1) << caso.noLog;
        EXPECT_TRUE(log[0].startsWith(QStringLiteral(" NF: 0000000000/Erro: XML [%1]: ").arg(QString::fromUtf8(caso.noLog))))
            << log[0].toStdString();
        for (const char32_t ch : log[0].toUcs4())
            EXPECT_FALSE(QChar::category(ch) == QChar::Other_Control || QChar::category(ch) == QChar::Other_Format ||
                         QChar::category(ch) == QChar::Separator_Line)
                << log[0].toStdString();
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/") + caso.nome));
    }
}

TEST_P(AtualizaXProdTeste, ALostConnectionLeavesTheFilesInTheFolder)
{
    QStringList nomes;
    for (int i = 0; i < 3; ++i) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(60 + i, {QStringLiteral("ITEM")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
        nomes << QStringLiteral("%1.xml").arg(i);
        c.Arquivo(nomes.last(), GeraXMLNFe(nota));
    }
    // After the first file the program's attachment is cut from the database's side, as a server shutdown or a
    // broken network would.
    int arquivo = 0;
    tarefa.ProcessaMensagens = [&]() {
        if (arquivo++ == 1)
            c.banco.Executa(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    };
    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_TRUE(r.bancoPerdido);
    EXPECT_EQ(r.mantidos, 1);
    EXPECT_EQ(r.processados, 2) << "no file after the failure is touched";
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/0.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("1.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("2.xml")));
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());
    ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" NF: 0000000061/Erro: XML [1.xml] ficou na pasta para a próxima "
                                                 "execução, falha do banco de dados: ")))
        << log[1].toStdString();
    EXPECT_TRUE(log[2].contains(QStringLiteral("o banco de dados não responde")));
}

// The invoice query fails while it hands out the rows: here the vehicle row of a mixed invoice, after its parts row
// came back (a value computed in the database divides by zero). No row of the invoice is written; the database still
// answers, so the failure is the document's: the file goes to "XMLNaoLidos" with the database's message, and the run
// goes on with the next file.
TEST_P(AtualizaXProdTeste, AnInvoiceQueryThatFailsWhileTheDatabaseAnswersSendsTheFileToXMLNaoLidos)
{
    c.banco.Executa(QStringLiteral("alter table FAT_MOVIMENTO_VEICULO drop XPROD_XML;"
                                   "alter table FAT_MOVIMENTO_VEICULO add XPROD_XML computed by "
                                   "(cast(1 / (ORDEM - 2) as varchar(120)))"));
    const TNotaDemo mista = CenarioAtualizacao::Nota(81, {QStringLiteral("PECA"), QStringLiteral("VEICULO")});
    c.CriaNota(mista, 1, QDate(2026, 11, 10), {1}, {2});
    const TNotaDemo pecas = CenarioAtualizacao::Nota(82, {QStringLiteral("OUTRA")});
    c.CriaNota(pecas, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("1.xml"), GeraXMLNFe(mista));
    c.Arquivo(QStringLiteral("2.xml"), GeraXMLNFe(pecas));

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 81, 1), QString()) << "no half of the invoice is written";
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/1.xml")));
    EXPECT_EQ(r.mantidos, 0);
    EXPECT_FALSE(r.bancoPerdido);
    // The file refused first waits for one done to tell whose the refusal was: its line comes after that one's.
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" NF: 0000000081/Erro: XML [1.xml]: "))) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains(QLatin1String("divide by zero"))) << log[1].toStdString();
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 82, 1), QStringLiteral("OUTRA"));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/2.xml")));
}

// Malformed documents ahead of good ones, as a careless or hostile sender makes them. A document without its Id gets
// a key built from its fields, which nothing keeps to 44 digits; a recipient's CNPJ longer than the column it is
// compared with. None of them may hold the files after it: they are ignored, or done where their key matches.
TEST_P(AtualizaXProdTeste, MalformedDocumentsNeverHoldTheGoodOnesAfterThem)
{
    auto semId = [](const TNotaDemo &nota) {
        QByteArray xml = GeraXMLNFe(nota);
        xml.replace("Id=\"NFe" + ChaveAcessoDemo(nota).toLatin1() + '"', "Id=\"\"");
        return xml;
    };
    TNotaDemo numeroLongo = CenarioAtualizacao::Nota(1234567890, {QStringLiteral("X")});
    TNotaDemo ufESerieLongos = CenarioAtualizacao::Nota(91, {QStringLiteral("X")});
    ufESerieLongos.cUF = 350;
    ufESerieLongos.serie = 1000;
    TNotaDemo cnpjLongo = CenarioAtualizacao::Nota(92, {QStringLiteral("CNPJ LONGO")});
    cnpjLongo.cnpjDestinatario = QStringLiteral("1122233300018111222333000181");
    c.CriaNota(cnpjLongo, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("0-numero-longo.xml"), semId(numeroLongo));
    c.Arquivo(QStringLiteral("0-uf-serie-longos.xml"), semId(ufESerieLongos));
    c.Arquivo(QStringLiteral("0-cnpj-longo.xml"), GeraXMLNFe(cnpjLongo));
    for (int i = 0; i < 3; ++i) {
        const TNotaDemo boa = CenarioAtualizacao::Nota(100 + i, {QStringLiteral("BOA %1").arg(i)});
        c.CriaNota(boa, 1, QDate(2026, 11, 10), {1});
        c.Arquivo(QStringLiteral("9-boa-%1.xml").arg(i), GeraXMLNFe(boa));
    }

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, 6);
    EXPECT_EQ(r.mantidos, 0);
    EXPECT_FALSE(r.bancoPerdido);
    const QString ignorado = QStringLiteral("] foi ignorado pois não atende os critérios selecionados para atualização.");
    ASSERT_EQ(log.size(), 6) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" NF: 0000000092/OK: Atualizou XPROD_XML do XML [0-cnpj-longo.xml]."));
    EXPECT_EQ(log[1], QStringLiteral(" NF: 1234567890/Erro: XML [0-numero-longo.xml") + ignorado);
    EXPECT_EQ(log[2], QStringLiteral(" NF: 0000000091/Erro: XML [0-uf-serie-longos.xml") + ignorado);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/0-cnpj-longo.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/0-numero-longo.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/0-uf-serie-longos.xml")));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 92, 1), QStringLiteral("CNPJ LONGO"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/9-boa-%1.xml").arg(i)));
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 100 + i, 1), QStringLiteral("BOA %1").arg(i));
    }
}

// Two runs whose folders share an invoice: the other run's transaction holds a row of it while this run's update
// waits, then commits. The conflict is not the document's fault: the file is done again over the rows as the
// other run left them.
TEST_P(AtualizaXProdTeste, AnUpdateConflictWithAnotherRunRedoesTheFile)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(88, {QStringLiteral("PRIMEIRO"), QStringLiteral("SEGUNDO")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2});
    c.Arquivo(QStringLiteral("comum.xml"), GeraXMLNFe(nota));
    // Commits once this run's update waits on the row.
    OutraTransacao outraExecucao(
        c.banco.Conexao().connectionName(),
        QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'DA OUTRA' where NUMERO_NOTA_FISCAL = 88 and ORDEM = 1"),
        [](QSqlQuery &espera) {
            return espera.exec(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                                              "MON$SQL_TEXT starting with 'UPDATE FAT_MOVIMENTO_ITEM'")) &&
                   espera.next() && espera.value(0).toInt() > 0;
        },
        true);
    const auto r = tarefa.ProcessaXMLs(filtro);
    outraExecucao.Termina();
    EXPECT_EQ(r.movidos, 1);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/comum.xml"))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 88, 1), QStringLiteral("DA OUTRA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 88, 2), QStringLiteral("SEGUNDO"));
    EXPECT_EQ(log, QStringList{QStringLiteral(" NF: 0000000088/OK: Atualizou XPROD_XML do XML [comum.xml].")});
}

// An administrator cancels the task's statement from the monitoring tables while it waits on a row another
// transaction holds: nothing is wrong with the document, so its file stays in the folder for the next run and the
// run goes on with the next file.
TEST_P(AtualizaXProdTeste, AStatementCancelledByAnAdministratorKeepsTheFile)
{
    const TNotaDemo presa = CenarioAtualizacao::Nota(86, {QStringLiteral("PRESA")});
    c.CriaNota(presa, 1, QDate(2026, 11, 10), {1});
    const TNotaDemo livre = CenarioAtualizacao::Nota(87, {QStringLiteral("LIVRE")});
    c.CriaNota(livre, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("1.xml"), GeraXMLNFe(presa));
    c.Arquivo(QStringLiteral("2.xml"), GeraXMLNFe(livre));
    // Longer than the test takes: only the cancel ends the wait.
    c.apl.SetTempoLock(120);
    std::atomic<bool> cancelou{false};
    OutraTransacao administrador(
        c.banco.Conexao().connectionName(),
        QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'OUTRA' where NUMERO_NOTA_FISCAL = 86 and ORDEM = 1"),
        [&](QSqlQuery &cancela) {
            cancelou = cancela.exec(QStringLiteral("delete from MON$STATEMENTS where MON$STATE = 1 and "
                                                   "MON$SQL_TEXT starting with 'UPDATE FAT_MOVIMENTO_ITEM'")) &&
                       cancela.numRowsAffected() > 0;
            return cancelou.load();
        },
        false);
    const auto r = tarefa.ProcessaXMLs(filtro);
    administrador.Termina();
    ASSERT_TRUE(cancelou);
    EXPECT_FALSE(r.bancoPerdido);
    EXPECT_EQ(r.mantidos, 1);
    EXPECT_EQ(r.movidos, 1);
    EXPECT_TRUE(c.Existe(QStringLiteral("1.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/2.xml")));
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 86, 1), QString());
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 87, 1), QStringLiteral("LIVRE"));
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral(" NF: 0000000086/Erro: XML [1.xml] ficou na pasta para a próxima "
                                                 "execução: o comando foi cancelado no banco de dados (")))
        << log[0].toStdString();
}

// A failure that comes without any code of the database's (here raised on the way to the database, as a layer in
// between might) cannot be blamed on the document: while the database answers, the file stays in the folder, its
// line says the kind could not be told, and the run goes on.
TEST_P(AtualizaXProdTeste, AFailureWithoutTheDatabasesCodesKeepsTheFileAndSaysSo)
{
    const TNotaDemo primeira = CenarioAtualizacao::Nota(71, {QStringLiteral("PRIMEIRA")});
    c.CriaNota(primeira, 1, QDate(2026, 11, 10), {1});
    const TNotaDemo segunda = CenarioAtualizacao::Nota(72, {QStringLiteral("SEGUNDA")});
    c.CriaNota(segunda, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("1.xml"), GeraXMLNFe(primeira));
    c.Arquivo(QStringLiteral("2.xml"), GeraXMLNFe(segunda));
    int consultas = 0;
    dmConexaoServer->sdsPadraoBeforeOpen = [&](TSQLDataSet &ds) {
        if (ds.CommandText().contains(QLatin1String("FMC.NFE_CHAVE_ACESSO")) && consultas++ == 0)
            throw EDatabaseError(QStringLiteral("falha sem código do banco"));
    };
    const auto r = tarefa.ProcessaXMLs(filtro);
    dmConexaoServer->sdsPadraoBeforeOpen = {};
    EXPECT_FALSE(r.bancoPerdido);
    EXPECT_EQ(r.mantidos, 1);
    EXPECT_TRUE(c.Existe(QStringLiteral("1.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/2.xml")));
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" NF: 0000000071/Erro: XML [1.xml] ficou na pasta para a próxima execução: falha "
                                     "sem código do banco (tipo de falha não informado pelo banco de dados)"));
}

TEST_P(AtualizaXProdTeste, AStopRequestEndsTheRunBetweenFiles)
{
    for (int i = 0; i < 5; ++i) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(80 + i, {QStringLiteral("UM"), QStringLiteral("DOIS")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2});
        c.Arquivo(QStringLiteral("%1.xml").arg(i), GeraXMLNFe(nota));
    }
    int perguntas = 0;
    tarefa.Interrompe = [&]() { return ++perguntas > 2 ? QStringLiteral("sinal SIGTERM recebido") : QString(); };
    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(r.processados, 2);
    EXPECT_EQ(r.interrupcao, QStringLiteral("sinal SIGTERM recebido"));
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 3);
    EXPECT_EQ(c.banco.Conta(QStringLiteral("FAT_MOVIMENTO_ITEM"), QStringLiteral("XPROD_XML is not null")), 4);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[2], QStringLiteral("Processamento interrompido (sinal SIGTERM recebido) antes do XML [2.xml]; os XMLs "
                                     "restantes ficam na pasta para a próxima execução."));
}

TEST(BuscaXProdOrdem, PositionRules)
{
    TNotaFiscalEletronica nota;
    QString erro;
    ASSERT_TRUE(CarregaNotaDoXML(QString::fromUtf8(GeraXMLNFe(CenarioAtualizacao::Nota(
                                     1, {QStringLiteral("A"), QStringLiteral("B")}))),
                                 nota, erro))
        << erro.toStdString();
    struct Caso {
        const char *atual;
        int ordem;
        const char *esperado;
    };
    const Caso casos[] = {{"", 1, "A"},   {"", 2, "B"},     {"", 0, ""},     {"", 3, ""},     {"", -1, ""},
                          {"X", 1, ""},  {"   ", 1, "A"},  {" X ", 1, ""},  {"\t", 1, ""}};
    for (const auto &caso : casos)
        EXPECT_EQ(BuscaXProdOrdem(nota, QString::fromLatin1(caso.atual), caso.ordem), QString::fromLatin1(caso.esperado))
            << caso.ordem;
}

// Empty is what the database compares as empty: a row holding only blanks, and a CHAR column holding '' (which reads
// back as its whole width of blanks), gets the description like a null one; a row with text keeps it.
TEST_P(AtualizaXProdTeste, RowsOfBlanksAreEmptyAsTheDatabaseComparesThem)
{
    c.banco.Executa(QStringLiteral("alter table FAT_MOVIMENTO_ITEM drop XPROD_XML;"
                                   "alter table FAT_MOVIMENTO_ITEM add XPROD_XML char(120);"));
    c.NovaConexao();
    TAtualizaXProd execucao(*c.dm, c.apl);
    execucao.AdicionaLog = [this](const QString &linha) { log << linha; };
    const TNotaDemo nota = CenarioAtualizacao::Nota(
        61, {QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA"), QStringLiteral("TERCEIRA"), QStringLiteral("QUARTA")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2, 3}, {4});
    c.banco.Executa(QStringLiteral(
        "update FAT_MOVIMENTO_ITEM set XPROD_XML = '' where NUMERO_NOTA_FISCAL = 61 and ORDEM = 1;"
        "update FAT_MOVIMENTO_ITEM set XPROD_XML = '   ' where NUMERO_NOTA_FISCAL = 61 and ORDEM = 2;"
        "update FAT_MOVIMENTO_ITEM set XPROD_XML = 'JA TINHA' where NUMERO_NOTA_FISCAL = 61 and ORDEM = 3;"
        "update FAT_MOVIMENTO_VEICULO set XPROD_XML = '    ' where NUMERO_NOTA_FISCAL = 61 and ORDEM = 4;"));
    c.Arquivo(QStringLiteral("brancos.xml"), GeraXMLNFe(nota));

    const auto r = execucao.ProcessaXMLs(filtro);
    EXPECT_EQ(r.lidos, 1) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 61, 1).trimmed(), QStringLiteral("PRIMEIRA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 61, 2).trimmed(), QStringLiteral("SEGUNDA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 61, 3).trimmed(), QStringLiteral("JA TINHA"));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_VEICULO", 61, 4), QStringLiteral("QUARTA"));
}

// An entry date kept with its time (a TIMESTAMP column): an invoice entered on the period's last day in the afternoon
// is in the period, one entered at the first instant of the next day is not; so too where the database has no index
// on the access key, and the query compares the dates as they are.
TEST_P(AtualizaXProdTeste, ThePeriodsLastDayCountsWholeWhereTheEntryDateHasATime)
{
    c.banco.Executa(QStringLiteral("alter table FAT_MOVIMENTO_CAPA alter DTA_ENTRADA_SAIDA type timestamp;"));
    struct Caso {
        int nNF;
        const char *entrada;
        bool noPeriodo;
    };
    const Caso casos[] = {{71, "2026-11-30 15:42:10", true},
                          {72, "2026-11-30 23:59:59.999", true},
                          {73, "2026-11-01 00:00:00", true},
                          {74, "2026-12-01 00:00:00", false},
                          {75, "2026-10-31 23:59:59", false}};
    for (const char *indices : {"", "drop index IX_FAT_MOVIMENTO_CAPA_CHAVE;"}) {
        SCOPED_TRACE(indices);
        const int primeiro = indices[0] ? 100 : 0;
        c.dm.reset();
        c.banco.Executa(QString::fromUtf8(indices));
        c.NovaConexao();
        TAtualizaXProd execucao(*c.dm, c.apl);
        execucao.AdicionaLog = [this](const QString &linha) { log << linha; };
        for (const Caso &caso : casos) {
            const int nNF = primeiro + caso.nNF;
            const TNotaDemo nota = CenarioAtualizacao::Nota(nNF, {QStringLiteral("ITEM %1").arg(nNF)});
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
            c.banco.Executa(QStringLiteral("update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '%1' where "
                                           "NUMERO_NOTA_FISCAL = %2")
                                .arg(QLatin1String(caso.entrada))
                                .arg(nNF));
            c.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
        }

        execucao.ProcessaXMLs(filtro);
        for (const Caso &caso : casos) {
            SCOPED_TRACE(caso.entrada);
            const int nNF = primeiro + caso.nNF;
            EXPECT_EQ(c.Existe(QStringLiteral("XMLLidos/%1.xml").arg(nNF)), caso.noPeriodo);
            EXPECT_EQ(c.Existe(QStringLiteral("XMLNaoLidos/%1.xml").arg(nNF)), !caso.noPeriodo);
            EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 1), caso.noPeriodo ? QStringLiteral("ITEM %1").arg(nNF)
                                                                            : QString());
        }
    }
}

namespace {

// Invoices of a branch beside the test's own, none of them a file's: inbound and outbound alternating, numbered from
// "primeiro", entered on the days before "ate" (spread over "dias" of them), each with a parts row and a vehicle row.
void AcrescentaHistorico(CenarioAtualizacao &c, int notas, int revenda, int primeiro, const QDate &ate, int dias)
{
    c.banco.Executa(
        QStringLiteral(
            "SET TERM ^ ;"
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE N INTEGER; DECLARE T VARCHAR(10); BEGIN"
            " WHILE (I < %1) DO BEGIN"
            "  N = %3 + I; T = IIF(MOD(I, 2) = 0, 'E01', 'S01');"
            "  INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
            "   CONTADOR, DTA_ENTRADA_SAIDA, NFE_CHAVE_ACESSO) VALUES (1, %2, :N, '1', :T, 1,"
            "   DATEADD(-1 - MOD(:I, %5) DAY TO DATE '%4'), '35' || LPAD(:N, 42, '0'));"
            "  INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
            "   CONTADOR, ORDEM) VALUES (1, %2, :N, '1', :T, 1, 1);"
            "  INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
            "   CONTADOR, ORDEM) VALUES (1, %2, :N, '1', :T, 1, 2);"
            "  I = I + 1;"
            " END "
            "END^"
            "SET TERM ; ^")
            .arg(notas)
            .arg(revenda)
            .arg(primeiro)
            .arg(ate.toString(Qt::ISODate))
            .arg(dias));
}

// What one run of the invoice query costs the program's connection: the pages it fetched (the statement prepared and
// run once before, so that only a run is counted) and the plan the database made for it.
struct CustoConsulta {
    qint64 paginas = 0;
    QString plano;
};

CustoConsulta MedeConsulta(CenarioAtualizacao &c, const QString &consulta, const QVariantList &parametros, int linhas)
{
    const int conexao = c.dm->ExecutaSQLInteger(QStringLiteral("select current_connection from rdb$database"));
    const QString paginas = QStringLiteral("select io.MON$PAGE_FETCHES from MON$IO_STATS io join MON$ATTACHMENTS a "
                                           "on a.MON$STAT_ID = io.MON$STAT_ID where a.MON$ATTACHMENT_ID = %1")
                                .arg(conexao);
    CustoConsulta custo;
    for (int vez = 0; vez < 2; ++vez) {
        const qint64 antes = c.banco.Valor(paginas).toLongLong();
        TClientDataSet *cds = nullptr;
        EXPECT_TRUE(c.dm->RetornaDataset(cds, consulta, QString(), QString(), parametros))
            << c.dm->GetMensagemErro().toStdString();
        const std::unique_ptr<TClientDataSet> dono(cds);
        EXPECT_EQ(cds ? cds->RecordCount() : 0, linhas);
        custo.paginas = c.banco.Valor(paginas).toLongLong() - antes;
    }
    custo.plano = c.banco
                      .Valor(QStringLiteral("select MON$EXPLAINED_PLAN from MON$STATEMENTS where MON$ATTACHMENT_ID = "
                                            "%1 and MON$SQL_TEXT containing 'FMC.NFE_CHAVE_ACESSO'")
                                 .arg(conexao))
                      .toString();
    return custo;
}

// Whether the plan reads a whole table: the one-row system table the query takes its two kinds of row from aside.
bool LeTabelaInteira(const QString &plano)
{
    const QStringList linhas = plano.split(QLatin1Char('\n'));
    return std::any_of(linhas.cbegin(), linhas.cend(), [](const QString &linha) {
        return linha.contains(QLatin1String("Full Scan")) && !linha.contains(QLatin1String("\"RDB$DATABASE\""));
    });
}

// The invoice query's values for one branch and November 2026, as the task binds them.
QVariantList ParametrosNovembro(const TNotaDemo &nota)
{
    return {QStringLiteral("11222333000181"), ChaveAcessoDemo(nota), 1, 1, QDate(2026, 11, 1), QDate(2026, 12, 1)};
}

// The invoice query on the schema's tables, each row found by its own key.
QString ConsultaDasTabelas()
{
    TFormaConsulta forma;
    forma.chaves = {true, true, true};
    return ConsultaNotaEntrada(1, forma);
}

} // namespace

// Years of the branch's history cost a file nothing: the invoice's header is read through its access key alone and
// its rows through their tables' primary keys, so the query fetches as many pages with thousands of the branch's
// invoices more. An index on the branch's invoices walked beside the key's (the primary key, which starts with company
// and branch) costs a page for every few hundred of them, on every file. Each count is taken on a connection opened
// anew, whose statement is prepared on the tables as they are then.
TEST_P(AtualizaXProdTeste, TheBranchsHistoryAddsNothingToTheInvoiceQuery)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(31, {QStringLiteral("PNEU"), QStringLiteral("ONIX 1.0"),
                                                         QStringLiteral("CALOTA")});
    c.CriaNota(nota, 1, QDate(2026, 11, 5), {1, 3}, {2});
    const QString consulta = ConsultaDasTabelas();
    c.NovaConexao();
    const qint64 semHistorico = MedeConsulta(c, consulta, ParametrosNovembro(nota), 3).paginas;
    // Ten thousand inbound and outbound invoices of the same branch over the years before the period, with their rows.
    AcrescentaHistorico(c, 10000, 1, 100000, QDate(2026, 11, 1), 3650);
    c.NovaConexao();
    const CustoConsulta comHistorico = MedeConsulta(c, consulta, ParametrosNovembro(nota), 3);
    const std::string plano = comHistorico.plano.toStdString();

    // A level more in an index's tree as it grows costs a page on each of its look-ups.
    EXPECT_LE(comHistorico.paginas, semHistorico + 6) << plano;
    EXPECT_TRUE(comHistorico.plano.contains(QLatin1String("IX_FAT_MOVIMENTO_CAPA_CHAVE"))) << plano;
    EXPECT_FALSE(comHistorico.plano.contains(QLatin1String("PK_FAT_MOVIMENTO_CAPA"))) << plano;
    EXPECT_TRUE(comHistorico.plano.contains(QLatin1String("PK_FAT_MOVIMENTO_ITEM"))) << plano;
    EXPECT_TRUE(comHistorico.plano.contains(QLatin1String("PK_FAT_MOVIMENTO_VEICULO"))) << plano;
    EXPECT_FALSE(LeTabelaInteira(comHistorico.plano)) << plano;
}

// The task's own query takes the best path to the header that the database's indexes offer. With an index whose first
// column is the access key, that index alone, whatever other index could serve the branch or the period. Without one
// (a database made by another tool, or the index left inactive), the branch's primary key, and an index on the entry
// date where there is one: compared as the key's path compares them, no index would serve, and every invoice of the
// table would be read. Either way the header is read once, for the parts rows and the vehicle rows alike. Each case runs the task on a connection opened anew and then runs the statement the task
// prepared once more, counting its pages.
TEST_P(AtualizaXProdTeste, TheInvoiceQueryTakesTheBestPathTheIndexesOffer)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(32, {QStringLiteral("FILTRO"), QStringLiteral("ONIX 1.0")});
    c.CriaNota(nota, 1, QDate(2026, 11, 5), {1}, {2});
    c.NovaConexao();
    const qint64 semHistorico = MedeConsulta(c, ConsultaDasTabelas(), ParametrosNovembro(nota), 2).paginas;
    // The branch's invoices over the years before the period and within it, and more of the other branch's.
    constexpr int kRevendaAntes = 3000, kRevendaNoPeriodo = 500, kOutraRevenda = 6000;
    AcrescentaHistorico(c, kRevendaAntes, 1, 100000, QDate(2026, 11, 1), 3650);
    AcrescentaHistorico(c, kRevendaNoPeriodo, 1, 200000, QDate(2026, 12, 1), 30);
    AcrescentaHistorico(c, kOutraRevenda, 2, 300000, QDate(2026, 12, 1), 3650);
    const qint64 daRevenda = kRevendaAntes + kRevendaNoPeriodo + 1;
    // The branch's invoices read once through its primary key, with the index's own pages: the header is read once
    // for both kinds of row.
    const qint64 umaVezARevenda = daRevenda + daRevenda / 20;
    const char *chave = "IX_FAT_MOVIMENTO_CAPA_CHAVE";
    const char *primaria = "PK_FAT_MOVIMENTO_CAPA";
    const char *data = "IX_TESTE_DATA";
    const char *chaveEmpresa = "IX_TESTE_CHAVE_EMPRESA";
    const char *empresaChave = "IX_TESTE_EMPRESA_CHAVE";
    struct Caso {
        const char *nome;
        const char *prepara; // the indexes as the case has them
        const char *desfaz;  // back to the schema's
        std::vector<const char *> usa, naoUsa;
        qint64 maximo; // pages per run of the query
    };
    const Caso casos[] = {
        {"o índice da chave e um da data",
         "create index IX_TESTE_DATA on FAT_MOVIMENTO_CAPA (DTA_ENTRADA_SAIDA);",
         "drop index IX_TESTE_DATA;",
         {chave},
         {primaria, data},
         semHistorico + 6},
        {"sem o índice da chave",
         "drop index IX_FAT_MOVIMENTO_CAPA_CHAVE;",
         "create index IX_FAT_MOVIMENTO_CAPA_CHAVE on FAT_MOVIMENTO_CAPA (NFE_CHAVE_ACESSO);",
         {primaria},
         {},
         umaVezARevenda},
        {"o índice da chave inativo",
         "alter index IX_FAT_MOVIMENTO_CAPA_CHAVE inactive;",
         "alter index IX_FAT_MOVIMENTO_CAPA_CHAVE active;",
         {primaria},
         {chave},
         umaVezARevenda},
        {"sem o índice da chave, com um da data",
         "drop index IX_FAT_MOVIMENTO_CAPA_CHAVE;"
         "create index IX_TESTE_DATA on FAT_MOVIMENTO_CAPA (DTA_ENTRADA_SAIDA);",
         "drop index IX_TESTE_DATA;"
         "create index IX_FAT_MOVIMENTO_CAPA_CHAVE on FAT_MOVIMENTO_CAPA (NFE_CHAVE_ACESSO);",
         {data},
         {},
         daRevenda},
        {"a chave à frente da empresa num índice",
         "drop index IX_FAT_MOVIMENTO_CAPA_CHAVE;"
         "create index IX_TESTE_CHAVE_EMPRESA on FAT_MOVIMENTO_CAPA (NFE_CHAVE_ACESSO, EMPRESA);",
         "drop index IX_TESTE_CHAVE_EMPRESA;"
         "create index IX_FAT_MOVIMENTO_CAPA_CHAVE on FAT_MOVIMENTO_CAPA (NFE_CHAVE_ACESSO);",
         {chaveEmpresa},
         {primaria, data},
         semHistorico + 6},
        {"a empresa à frente da chave num índice",
         "drop index IX_FAT_MOVIMENTO_CAPA_CHAVE;"
         "create index IX_TESTE_EMPRESA_CHAVE on FAT_MOVIMENTO_CAPA (EMPRESA, NFE_CHAVE_ACESSO);",
         "drop index IX_TESTE_EMPRESA_CHAVE;"
         "create index IX_FAT_MOVIMENTO_CAPA_CHAVE on FAT_MOVIMENTO_CAPA (NFE_CHAVE_ACESSO);",
         {empresaChave},
         {},
         semHistorico + 6},
    };
    int nNF = 40;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // An index changes only once no other connection has the table in use: the program's is closed meanwhile.
        c.dm.reset();
        c.banco.Executa(QString::fromUtf8(caso.prepara));
        c.NovaConexao();
        TAtualizaXProd execucao(*c.dm, c.apl);
        execucao.AdicionaLog = [this](const QString &linha) { log << linha; };
        const TNotaDemo arquivo = CenarioAtualizacao::Nota(++nNF, {QStringLiteral("AMORTECEDOR")});
        c.CriaNota(arquivo, 1, QDate(2026, 11, 20), {1});
        execucao.ProcessaArquivo(c.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(arquivo)), filtro);
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 1), QStringLiteral("AMORTECEDOR"));
        const int conexao = c.dm->ExecutaSQLInteger(QStringLiteral("select current_connection from rdb$database"));
        const QString daTarefa = c.banco
                                     .Valor(QStringLiteral("select MON$SQL_TEXT from MON$STATEMENTS where "
                                                           "MON$ATTACHMENT_ID = %1 and MON$SQL_TEXT containing "
                                                           "'FMC.NFE_CHAVE_ACESSO'")
                                                .arg(conexao))
                                     .toString();
        ASSERT_FALSE(daTarefa.isEmpty());
        const CustoConsulta custo = MedeConsulta(c, daTarefa, ParametrosNovembro(nota), 2);
        const std::string plano = custo.plano.toStdString();
        for (const char *indice : caso.usa)
            EXPECT_TRUE(custo.plano.contains(QLatin1String(indice))) << indice << "\n" << plano;
        for (const char *indice : caso.naoUsa)
            EXPECT_FALSE(custo.plano.contains(QLatin1String(indice))) << indice << "\n" << plano;
        EXPECT_FALSE(LeTabelaInteira(custo.plano)) << plano;
        EXPECT_LE(custo.paginas, caso.maximo) << plano;
        c.dm.reset();
        c.banco.Executa(QString::fromUtf8(caso.desfaz));
    }
}

// A row read empty that another transaction deletes while the task writes the row before it: the invoice as it is after
// the commit has every row filled, so the file is done, and a line of its own says which row went.
TEST_P(AtualizaXProdTeste, ARowDeletedDuringTheWriteIsSaidAndTheInvoiceIsDone)
{
    c.banco.Executa(QStringLiteral(
        "SET TERM ^ ;"
        "create trigger T_SOME for FAT_MOVIMENTO_ITEM after update as begin "
        "if (new.ORDEM = 1) then in autonomous transaction do "
        "delete from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = new.NUMERO_NOTA_FISCAL and ORDEM = 2; end^"
        "SET TERM ; ^"));
    c.NovaConexao();
    TAtualizaXProd execucao(*c.dm, c.apl);
    execucao.AdicionaLog = [this](const QString &linha) { log << linha; };
    const TNotaDemo nota = CenarioAtualizacao::Nota(81, {QStringLiteral("UM"), QStringLiteral("DOIS")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2});
    c.Arquivo(QStringLiteral("81.xml"), GeraXMLNFe(nota));

    const auto r = execucao.ProcessaXMLs(filtro);
    EXPECT_EQ(r.lidos, 1);
    EXPECT_TRUE(r.gravou);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/81.xml")));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 81, 1), QStringLiteral("UM"));
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral(" NF: 0000000081/OK: Atualizou XPROD_XML do XML [81.xml]."),
                       QStringLiteral(" NF: 0000000081/Aviso: XML [81.xml]: FAT_MOVIMENTO_ITEM ORDEM 2 não existe mais: "
                                      "a linha foi apagada da nota de entrada durante a gravação."),
                   }));
}

// The server goes away between two files: the run stops at the second, which blames nothing and stays, and the
// result says why; the first file's committed rows and its move stand.
TEST(AtualizaXProdServidor, AServerThatGoesAwayStopsTheRunAndLeavesTheFileInHand)
{
    teste::ServidorFirebird servidor;
    CenarioAtualizacao c(servidor);
    TAtualizaXProd tarefa(*c.dm, c.apl);
    QStringList log;
    tarefa.AdicionaLog = [&](const QString &linha) {
        log << linha;
        if (log.size() == 1)
            servidor.Derruba();
    };
    const TFiltroAtualizacao filtro = FiltroNovembro(c);
    for (int n = 1; n <= 3; ++n) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(n, {QStringLiteral("A"), QStringLiteral("B")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2});
        c.Arquivo(QStringLiteral("%1.xml").arg(n), GeraXMLNFe(nota));
    }

    const auto r = tarefa.ProcessaXMLs(filtro);
    EXPECT_TRUE(r.bancoPerdido);
    EXPECT_EQ(r.mantidos, 1);
    EXPECT_EQ(r.processados, 2);
    EXPECT_EQ(r.movidos, 1);
    ASSERT_GE(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" NF: 0000000001/OK: Atualizou XPROD_XML do XML [1.xml]."));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" NF: 0000000002/Erro: XML [2.xml] ficou na pasta para a próxima ")))
        << log[1].toStdString();
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/1.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("2.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("3.xml")));
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());
}

// Failed statements as the engine reports them, told apart by its status codes: a failure of the database as a whole
// (what the statements need is missing, the user may not do them) from one of the document's own data (a value too
// long, a trigger's exception, a constraint), and an invoice row another transaction holds past the task's own wait
// on locks. The codes come with each error from the connection that met it, whatever the text and whatever other
// errors came since.
TEST_P(AtualizaXProdTeste, FailedStatementsAreToldApartByTheEnginesCodes)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(90, {QStringLiteral("ITEM")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
    c.banco.Executa(QStringLiteral(
        "create exception E_NOTA_RECUSADA 'nota recusada pelo cadastro';"
        "alter table FAT_MOVIMENTO_ITEM add constraint CK_XPROD_TESTE check (XPROD_XML is null or XPROD_XML <> "
        "'PROIBIDO')"));
    ASSERT_TRUE(c.dm->ExecutaDML(QStringLiteral("create trigger TR_RECUSA for FAT_MOVIMENTO_ITEM before update as "
                                                "begin if (new.XPROD_XML = 'RECUSA') then exception "
                                                "E_NOTA_RECUSADA; end"),
                                 QVariantList{}))
        << c.dm->GetMensagemErro().toStdString();
    const QString onde = QStringLiteral(" where NUMERO_NOTA_FISCAL = 90 and ORDEM = 1");
    struct Caso {
        const char *nome;
        QString comando;
        TFalhaBanco esperado;
    };
    const Caso casos[] = {
        {"column unknown", QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML_NAO_HA = 'x'") + onde,
         TFalhaBanco::Banco},
        {"table unknown", QStringLiteral("update FAT_MOVIMENTO_NAO_HA set XPROD_XML = 'x'") + onde, TFalhaBanco::Banco},
        {"procedure unknown", QStringLiteral("execute procedure SP_NAO_HA"), TFalhaBanco::Banco},
        {"character set not defined",
         QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = cast('x' as varchar(10) character set NAO_HA)") +
             onde,
         TFalhaBanco::Banco},
        {"collation not defined",
         QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'x' where XPROD_XML collate NAO_HA = 'x'"),
         TFalhaBanco::Banco},
        {"value too long", QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = '%1'").arg(QString(300, u'A')) + onde,
         TFalhaBanco::Documento},
        {"trigger exception", QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'RECUSA'") + onde,
         TFalhaBanco::Documento},
        {"check constraint", QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'PROIBIDO'") + onde,
         TFalhaBanco::Documento},
    };
    QList<ErroBanco> detalhes;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_FALSE(c.dm->ExecutaDML(caso.comando, QVariantList{}));
        const QString erro = c.dm->GetMensagemErro();
        detalhes << c.dm->GetErroBanco();
        EXPECT_FALSE(detalhes.last().codigos.isEmpty()) << erro.toStdString();
        EXPECT_EQ(c.dm->ClassificaFalhaBanco(detalhes.last()), caso.esperado) << erro.toStdString();
    }
    // Many failures later, and with its text no longer at hand, each error still tells its kind.
    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE(c.dm->ExecutaDML(casos[5].comando, QVariantList{}));
    for (qsizetype i = 0; i < detalhes.size(); ++i)
        EXPECT_EQ(ClassificaErroBanco(DetalheBanco(EErroBanco(QStringLiteral("texto reescrito"), detalhes[i]))),
                  casos[i].esperado)
            << casos[i].nome;

    // Another transaction holds the row: the task's transaction gives up after its own wait, well before a
    // connection that waits as long as the lock is held would.
    QSqlDatabase outra = c.banco.Conexao();
    ASSERT_TRUE(outra.transaction());
    QSqlQuery trava(outra);
    ASSERT_TRUE(trava.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'OUTRA'") + onde))
        << trava.lastError().text().toStdString();
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(c.dm->IniciaTransacao(1));
    const bool gravou = c.dm->ExecutaDML(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'TAREFA'") + onde,
                                         QVariantList{});
    const QString erro = c.dm->GetMensagemErro();
    const ErroBanco detalhe = c.dm->GetErroBanco();
    c.dm->RollbackTransacao();
    const qint64 esperou = relogio.elapsed();
    const TFalhaBanco emUso = c.dm->ClassificaFalhaBanco(detalhe);
    outra.rollback();
    ASSERT_FALSE(gravou);
    EXPECT_EQ(emUso, TFalhaBanco::NotaEmUso) << erro.toStdString();
    EXPECT_LT(esperou, 30000);
    // Once the other transaction has ended, the same report is a conflict the file is done again over.
    EXPECT_EQ(c.dm->ClassificaFalhaBanco(detalhe), TFalhaBanco::Conflito) << erro.toStdString();

    // A user without rights on the table (the embedded engine takes the user's name as given).
    if (GetParam() == teste::MotorBanco::Embutido) {
        TAplicacao aplIntruso;
        auto intruso = teste::ConectaBancoTeste(aplIntruso, c.banco, 7, 1, 1, false);
        intruso->SQLConnection->Params().replaceInStrings(QRegularExpression(QStringLiteral("^User_Name=.*$")),
                                                          QStringLiteral("User_Name=INTRUSO"));
        intruso->SQLConnection->Open();
        ASSERT_FALSE(intruso->ExecutaDML(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'x'") + onde,
                                         QVariantList{}));
        const QString semDireito = intruso->GetMensagemErro();
        EXPECT_EQ(intruso->ClassificaFalhaBanco(intruso->GetErroBanco()), TFalhaBanco::Banco)
            << semDireito.toStdString();
    }
}

// Files kept in the folder (here: documents whose move to "XMLNaoLidos" fails) do not count toward the batch: the
// run goes on to the files behind them until 50 have left the folder, and says which entries it kept, so a later run
// of the same job passes them by.
TEST_P(AtualizaXProdTeste, KeptFilesDoNotCountTowardTheBatchAndALaterRunPassesThemBy)
{
    QTemporaryDir pasta;
    QDir(pasta.path()).mkdir(QStringLiteral("XMLLidos"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), pasta.filePath(QStringLiteral("XMLNaoLidos"))));
    for (int i = 0; i < 52; ++i) {
        QFile f(pasta.filePath(QStringLiteral("a%1.xml").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto não é xml");
    }
    for (int i = 0; i < 55; ++i) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(2000 + i, {QStringLiteral("X")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
        QFile f(pasta.filePath(QStringLiteral("b%1.xml").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GeraXMLNFe(nota));
    }
    filtro.pasta = pasta.path();
    const auto primeira = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(primeira.naoMovidos, 52);
    EXPECT_EQ(primeira.lidos, 50);
    EXPECT_TRUE(primeira.loteCheio);
    EXPECT_EQ(primeira.mantidas.size(), 52);
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(pasta.path()), 57);

    log.clear();
    filtro.jaMantidos = primeira.mantidas;
    const auto segunda = tarefa.ProcessaXMLs(filtro);
    EXPECT_EQ(segunda.processados, 5);
    EXPECT_EQ(segunda.lidos, 5);
    EXPECT_FALSE(segunda.loteCheio);
    EXPECT_TRUE(log.filter(QStringLiteral("[a0")).isEmpty()) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(pasta.path()), 52);
}

// A listing that fails is no empty folder: the run says why and touches nothing.
TEST_P(AtualizaXProdTeste, AFolderThatCannotBeListedIsNoEmptyFolder)
{
    const TNotaDemo nota = CenarioAtualizacao::Nota(3001, {QStringLiteral("X")});
    c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
    c.Arquivo(QStringLiteral("nota.xml"), GeraXMLNFe(nota));
    // Not a descriptor left to open the folder with.
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &antes), 0);
    std::vector<int> ocupados;
    rlimit apertado = antes;
    apertado.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &apertado), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        ocupados.push_back(fd);
    log.clear();
    const auto r = tarefa.ProcessaXMLs(filtro);
    for (const int fd : ocupados)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &antes);
    EXPECT_EQ(r.erroPasta, QString::fromLocal8Bit(std::strerror(EMFILE)));
    EXPECT_EQ(r.processados, 0);
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 1);
}

// A file that left the folder before it was read is not one whose move failed: nothing was done and nothing is left.
TEST_P(AtualizaXProdTeste, AFileGoneBeforeItWasReadIsNoFailedMove)
{
    log.clear();
    EXPECT_EQ(tarefa.ProcessaArquivo(c.pasta.filePath(QStringLiteral("sumiu.xml")), filtro), TAtualizaXProd::TDestino::Ausente);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("O arquivo não está mais na pasta."))) << log[0].toStdString();
}

namespace {

// The invoice rows of one run's files as the database holds them after the run: "<table> <nNF>/<ORDEM>=<text>", null
// shown as "<nulo>", in table, number and ORDEM order.
QStringList LinhasDasNotas(CenarioAtualizacao &c, const QList<int> &notas)
{
    QStringList numeros;
    for (int nNF : notas)
        numeros << QString::number(nNF);
    QStringList linhas;
    for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"}) {
        const QString lista =
            c.banco
                .Valor(QStringLiteral("select list(L, '|') from (select '%1 ' || NUMERO_NOTA_FISCAL || '/' || ORDEM || "
                                      "'=' || coalesce(XPROD_XML, '<nulo>') L from %1 where NUMERO_NOTA_FISCAL in (%2) "
                                      "order by NUMERO_NOTA_FISCAL, ORDEM)")
                           .arg(QLatin1String(tabela), numeros.join(u',')))
                .toString();
        if (!lista.isEmpty())
            linhas += lista.split(QLatin1Char('|'));
    }
    return linhas;
}

} // namespace

// Rows numbered otherwise than the document's products pair with none of them: each is named on the file's line with
// why it stays empty, the rows that do pair are written, and the file goes where a person looks. A file is never
// "OK" while a row its invoice had empty is still empty, also when not a single row was written.
TEST_P(AtualizaXProdTeste, RowsWhoseOrdemNamesNoProductAreNamedAndTheFileIsNotOk)
{
    c.CriaNota(CenarioAtualizacao::Nota(91, {QStringLiteral("UM"), QStringLiteral("DOIS")}), 1, QDate(2026, 11, 10),
               {101, 102});
    c.CriaNota(CenarioAtualizacao::Nota(92, {QStringLiteral("UM"), QStringLiteral("DOIS"), QStringLiteral("TRES")}), 1,
               QDate(2026, 11, 10), {0, 1, 2}, {3, 4});
    c.CriaNota(CenarioAtualizacao::Nota(93, {QStringLiteral("UNICO")}), 1, QDate(2026, 11, 10), {2});
    for (int nNF : {91, 92, 93})
        c.Arquivo(QStringLiteral("%1.xml").arg(nNF),
                  GeraXMLNFe(CenarioAtualizacao::Nota(
                      nNF, nNF == 93 ? QStringList{QStringLiteral("UNICO")}
                                     : nNF == 91 ? QStringList{QStringLiteral("UM"), QStringLiteral("DOIS")}
                                                 : QStringList{QStringLiteral("UM"), QStringLiteral("DOIS"),
                                                               QStringLiteral("TRES")})));

    const auto r = tarefa.ProcessaXMLs(filtro);
    const std::string contexto = log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.lidos, 0) << contexto;
    EXPECT_EQ(r.movidos, 3) << contexto;
    EXPECT_EQ(r.ignorados, 0) << contexto;
    for (const char *nome : {"91.xml", "92.xml", "93.xml"})
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/") + QLatin1String(nome))) << nome;
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral(" NF: 0000000091/Erro: XML [91.xml]: XPROD_XML não foi preenchido em "
                                      "FAT_MOVIMENTO_ITEM ORDEM 101, FAT_MOVIMENTO_ITEM ORDEM 102: a ORDEM da linha não "
                                      "é a de nenhum produto do XML, que tem 2 produto(s)."),
                       QStringLiteral(" NF: 0000000092/Erro: XML [92.xml]: XPROD_XML não foi preenchido em "
                                      "FAT_MOVIMENTO_ITEM ORDEM 0, FAT_MOVIMENTO_VEICULO ORDEM 4: a ORDEM da linha não "
                                      "é a de nenhum produto do XML, que tem 3 produto(s); as outras linhas da nota "
                                      "foram gravadas."),
                       QStringLiteral(" NF: 0000000093/Erro: XML [93.xml]: XPROD_XML não foi preenchido em "
                                      "FAT_MOVIMENTO_ITEM ORDEM 2: a ORDEM da linha não é a de nenhum produto do XML, "
                                      "que tem 1 produto(s)."),
                   }));
    EXPECT_EQ(LinhasDasNotas(c, {91, 92, 93}),
              (QStringList{QStringLiteral("FAT_MOVIMENTO_ITEM 91/101=<nulo>"), QStringLiteral("FAT_MOVIMENTO_ITEM 91/102=<nulo>"),
                           QStringLiteral("FAT_MOVIMENTO_ITEM 92/0=<nulo>"), QStringLiteral("FAT_MOVIMENTO_ITEM 92/1=UM"),
                           QStringLiteral("FAT_MOVIMENTO_ITEM 92/2=DOIS"), QStringLiteral("FAT_MOVIMENTO_ITEM 93/2=<nulo>"),
                           QStringLiteral("FAT_MOVIMENTO_VEICULO 92/3=TRES"),
                           QStringLiteral("FAT_MOVIMENTO_VEICULO 92/4=<nulo>")}));
}

// A rule of the database run at commit (a trigger ON TRANSACTION COMMIT that empties the column of closed invoices)
// comes after every read inside the transaction: the line says what a later reader finds, so the file whose rows are
// empty after the commit stays in the folder with its rows named, and the invoice the rule leaves alone is done.
TEST_P(AtualizaXProdTeste, ARuleRunAtCommitThatEmptiesTheRowsKeepsTheFile)
{
    c.banco.Executa(QStringLiteral(
        "SET TERM ^ ;"
        "create trigger T_NOTAS_FECHADAS on transaction commit as begin "
        "update FAT_MOVIMENTO_ITEM set XPROD_XML = null where NUMERO_NOTA_FISCAL = 95 and XPROD_XML is not null; "
        "update FAT_MOVIMENTO_VEICULO set XPROD_XML = null where NUMERO_NOTA_FISCAL = 95 and XPROD_XML is not null; "
        "end^"
        "SET TERM ; ^"));
    c.NovaConexao();
    TAtualizaXProd execucao(*c.dm, c.apl);
    execucao.AdicionaLog = [this](const QString &linha) { log << linha; };
    for (int nNF : {95, 96}) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(nNF, {QStringLiteral("PASTILHA"), QStringLiteral("CAMINHAO")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1}, {2});
        c.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
    }

    const auto r = execucao.ProcessaXMLs(filtro);
    const std::string contexto = log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.lidos, 1) << contexto;
    EXPECT_EQ(r.mantidos, 1) << contexto;
    EXPECT_TRUE(c.Existe(QStringLiteral("95.xml"))) << contexto;
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/96.xml"))) << contexto;
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral(" NF: 0000000095/Erro: XML [95.xml] ficou na pasta para a próxima execução: o "
                                      "banco de dados não gravou XPROD_XML em FAT_MOVIMENTO_ITEM ORDEM 1 e "
                                      "FAT_MOVIMENTO_VEICULO ORDEM 2 (estava vazia depois de confirmada a gravação)."),
                       QStringLiteral(" NF: 0000000096/OK: Atualizou XPROD_XML do XML [96.xml]."),
                   }));
    EXPECT_EQ(LinhasDasNotas(c, {95, 96}),
              (QStringList{QStringLiteral("FAT_MOVIMENTO_ITEM 95/1=<nulo>"), QStringLiteral("FAT_MOVIMENTO_ITEM 96/1=PASTILHA"),
                           QStringLiteral("FAT_MOVIMENTO_VEICULO 95/2=<nulo>"),
                           QStringLiteral("FAT_MOVIMENTO_VEICULO 96/2=CAMINHAO")}));
}

namespace {

// The parts table as other vendors' tools leave it, rows already entered: where the write puts the description.
enum class Mudanca {
    Extensao,   // a view over the table LEFT JOIN an extension table, whose trigger "update or insert"s the column there
    Reinsere,   // a view whose trigger deletes the row and enters it anew
    Contador,   // a rule that changes CONTADOR when the row is written
    Procedimento, // a view over a selectable procedure (no row key at all), whose trigger writes the table under it
};

QString EsquemaDaMudanca(Mudanca mudanca)
{
    const QString chave = QString::fromLatin1(teste::kChaveLinha);
    const QString colunas = QString::fromLatin1(teste::kColunasLinha);
    const QStringList novos = teste::ChaveLinhaDe(QStringLiteral("new."));
    const QStringList antigos = teste::ChaveLinhaDe(QStringLiteral("old."));
    const QStringList base = teste::ChaveLinhaDe(QStringLiteral("B."));
    switch (mudanca) {
    case Mudanca::Contador:
        return QStringLiteral("SET TERM ^ ;"
                              "create trigger T_CONTADOR for FAT_MOVIMENTO_ITEM before update as begin "
                              "new.CONTADOR = old.CONTADOR + 100; end^"
                              "SET TERM ; ^");
    case Mudanca::Extensao:
        return QStringLiteral("create table FMI_BASE (%1, primary key (%2));"
                              "insert into FMI_BASE select %2 from FAT_MOVIMENTO_ITEM;"
                              "create table FMI_EXTENSAO (%1, XPROD_XML varchar(120), primary key (%2));"
                              "drop table FAT_MOVIMENTO_ITEM;"
                              "create view FAT_MOVIMENTO_ITEM as select %3, X.XPROD_XML from FMI_BASE B "
                              "left join FMI_EXTENSAO X on (%4);"
                              "SET TERM ^ ;"
                              "create trigger T_EXTENSAO for FAT_MOVIMENTO_ITEM before update as begin "
                              "update or insert into FMI_EXTENSAO (%2, XPROD_XML) values (%5, new.XPROD_XML) "
                              "matching (%2); end^"
                              "SET TERM ; ^")
            .arg(colunas, chave, base.join(u','), teste::MesmaLinha("B", "X"), antigos.join(u','));
    case Mudanca::Procedimento:
        return QStringLiteral("create table FMI_BASE (%1, XPROD_XML varchar(120), primary key (%2));"
                              "insert into FMI_BASE select %2, XPROD_XML from FAT_MOVIMENTO_ITEM;"
                              "drop table FAT_MOVIMENTO_ITEM;"
                              "SET TERM ^ ;"
                              "create procedure P_ITENS returns (EMPRESA integer, REVENDA integer, "
                              "NUMERO_NOTA_FISCAL integer, SERIE_NOTA_FISCAL varchar(5), TIPO_TRANSACAO varchar(10), "
                              "CONTADOR integer, ORDEM integer, XPROD_XML varchar(120)) as begin "
                              "for select %2, XPROD_XML from FMI_BASE into %3, :XPROD_XML do suspend; end^"
                              "SET TERM ; ^"
                              "create view FAT_MOVIMENTO_ITEM as select * from P_ITENS;"
                              "SET TERM ^ ;"
                              "create trigger T_ITENS for FAT_MOVIMENTO_ITEM before update as begin "
                              "update FMI_BASE B set XPROD_XML = new.XPROD_XML where %4; end^"
                              "SET TERM ; ^")
            .arg(colunas, chave, teste::ChaveLinhaDe(QStringLiteral(":")).join(u','), teste::MesmaLinha("B", "old"));
    case Mudanca::Reinsere:
        return QStringLiteral("create table FMI_BASE (%1, XPROD_XML varchar(120), primary key (%2));"
                              "insert into FMI_BASE select %2, XPROD_XML from FAT_MOVIMENTO_ITEM;"
                              "drop table FAT_MOVIMENTO_ITEM;"
                              "create view FAT_MOVIMENTO_ITEM as select %3, B.XPROD_XML from FMI_BASE B;"
                              "SET TERM ^ ;"
                              "create trigger T_REINSERE for FAT_MOVIMENTO_ITEM before update as begin "
                              "delete from FMI_BASE B where %4; "
                              "insert into FMI_BASE (%2, XPROD_XML) values (%5, new.XPROD_XML); end^"
                              "SET TERM ; ^")
            .arg(colunas, chave, base.join(u','), teste::MesmaLinha("B", "old"), novos.join(u','));
    }
    return QString();
}

} // namespace

// A write that gives the row a new database key, or new keys, is no row gone: the row is looked for by the invoice's
// keys and ORDEM before it is called gone, so the file is done and its rows hold the text; a row a rule took out of
// the invoice (its CONTADOR changed) is said on a line of its own.
TEST_P(AtualizaXProdTeste, ARowTheWriteMovedIsNoRowGone)
{
    struct Caso {
        const char *nome;
        Mudanca mudanca;
        int contadorDepois;
        const char *aviso;
    };
    const Caso casos[] = {
        {"visão com tabela de extensão", Mudanca::Extensao, 1, nullptr},
        {"visão que apaga e insere a linha", Mudanca::Reinsere, 1, nullptr},
        {"visão sobre um procedimento", Mudanca::Procedimento, 1, nullptr},
        {"regra que muda CONTADOR", Mudanca::Contador, 101,
         " NF: 0000000097/Aviso: XML [97.xml]: ao gravar XPROD_XML, o banco de dados mudou a chave de FAT_MOVIMENTO_ITEM "
         "ORDEM 1 (CONTADOR de 1 para 101), FAT_MOVIMENTO_ITEM ORDEM 2 (CONTADOR de 1 para 101); a descrição foi "
         "gravada, mas a linha não é mais da nota de entrada do XML."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioAtualizacao cenario(GetParam());
        const TFiltroAtualizacao f = FiltroNovembro(cenario);
        const TNotaDemo nota = CenarioAtualizacao::Nota(97, {QStringLiteral("PASTILHA"), QStringLiteral("FILTRO")});
        cenario.CriaNota(nota, 1, QDate(2026, 11, 10), {1, 2});
        cenario.banco.Executa(EsquemaDaMudanca(caso.mudanca));
        cenario.NovaConexao();
        cenario.Arquivo(QStringLiteral("97.xml"), GeraXMLNFe(nota));
        QStringList linhas;
        TAtualizaXProd execucao(*cenario.dm, cenario.apl);
        execucao.AdicionaLog = [&](const QString &linha) { linhas << linha; };

        const auto r = execucao.ProcessaXMLs(f);
        const std::string contexto = linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.lidos, 1) << contexto;
        EXPECT_TRUE(cenario.Existe(QStringLiteral("XMLLidos/97.xml"))) << contexto;
        QStringList esperadas{QStringLiteral(" NF: 0000000097/OK: Atualizou XPROD_XML do XML [97.xml].")};
        if (caso.aviso)
            esperadas << QString::fromUtf8(caso.aviso);
        EXPECT_EQ(linhas, esperadas);
        for (int ordem : {1, 2})
            EXPECT_EQ(cenario.banco
                          .Valor(QStringLiteral("select XPROD_XML from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 97 "
                                                "and ORDEM = %1 and CONTADOR = %2")
                                     .arg(ordem)
                                     .arg(caso.contadorDepois))
                          .toString(),
                      ordem == 1 ? QStringLiteral("PASTILHA") : QStringLiteral("FILTRO"));
    }
}

// Key columns in a collation that ignores case or accents (UNICODE_CI_AI) join the rows of invoice 'a' to the header
// of invoice 'A': a row whose key texts another header has exactly (trailing blanks aside, which the database also
// sets aside when it compares texts) is that header's, so each document fills only its own invoice's rows.
TEST_P(AtualizaXProdTeste, KeysTheCollationCallsEqualAreNotTheSameInvoice)
{
    struct Caso {
        const char *nome;
        const char *coluna;
        const char *primeira;
        const char *segunda;
        bool linhasComBrancos; // the rows' key texts are typed with blanks after them
    };
    const Caso casos[] = {
        {"séries 'A' e 'a'", "SERIE_NOTA_FISCAL", "A", "a", false},
        {"séries 'É' e 'e'", "SERIE_NOTA_FISCAL", "É", "e", false},
        {"tipos de transação 'E01' e 'e01'", "TIPO_TRANSACAO", "E01", "e01", false},
        {"séries 'A' e 'a', as das linhas com brancos à direita", "SERIE_NOTA_FISCAL", "A", "a", true},
        {"tipos de transação 'E01' e 'e01', os das linhas com brancos à direita", "TIPO_TRANSACAO", "E01", "e01", true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioAtualizacao cenario(GetParam());
        const TFiltroAtualizacao f = FiltroNovembro(cenario);
        const bool serie = QByteArray(caso.coluna) == "SERIE_NOTA_FISCAL";
        const QString ci = QStringLiteral("character set UTF8 collate UNICODE_CI_AI");
        // Tables as another tool made them: no primary key, the key column in that collation.
        const QString chaves = QStringLiteral("EMPRESA integer, REVENDA integer, NUMERO_NOTA_FISCAL integer, "
                                              "SERIE_NOTA_FISCAL varchar(5) %1, TIPO_TRANSACAO varchar(10) %2, "
                                              "CONTADOR integer")
                                   .arg(serie ? ci : QString(), serie ? QString() : ci);
        cenario.banco.Executa(
            QStringLiteral("drop table FAT_MOVIMENTO_ITEM; drop table FAT_MOVIMENTO_VEICULO; drop table FAT_MOVIMENTO_CAPA;"
                           "create table FAT_MOVIMENTO_CAPA (%1, DTA_ENTRADA_SAIDA date, NFE_CHAVE_ACESSO varchar(44));"
                           "create index IX_CAPA_CHAVE on FAT_MOVIMENTO_CAPA (NFE_CHAVE_ACESSO);"
                           "create table FAT_MOVIMENTO_ITEM (%2, ORDEM integer, XPROD_XML varchar(120));"
                           "create table FAT_MOVIMENTO_VEICULO (%2, ORDEM integer, XPROD_XML varchar(120));"
                           "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DESCRICAO, TIPO) values ('e01', 'Compra', 'E');")
                .arg(chaves, chaves));
        const auto cria = [&](int nNF, const char *texto, const QString &descricao) {
            const TNotaDemo nota = CenarioAtualizacao::Nota(nNF, {descricao});
            const QString valor = QString::fromUtf8(texto);
            const auto chave = [&](const QString &v) {
                return QStringLiteral("1, 1, 500, '%1', '%2', 1")
                    .arg(serie ? v : QStringLiteral("1"), serie ? QStringLiteral("E01") : v);
            };
            const QString linha = caso.linhasComBrancos ? valor + QStringLiteral("  ") : valor;
            cenario.banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA values (%1, '2026-11-10', '%2');"
                                                 "insert into FAT_MOVIMENTO_ITEM values (%3, 1, null);")
                                      .arg(chave(valor), ChaveAcessoDemo(nota), chave(linha)));
            cenario.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
        };
        cria(501, caso.primeira, QStringLiteral("DO PRIMEIRO FORNECEDOR"));
        cria(502, caso.segunda, QStringLiteral("DO SEGUNDO FORNECEDOR"));
        cenario.NovaConexao();
        QStringList linhas;
        TAtualizaXProd execucao(*cenario.dm, cenario.apl);
        execucao.AdicionaLog = [&](const QString &linha) { linhas << linha; };

        const auto r = execucao.ProcessaXMLs(f);
        const std::string contexto = linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.lidos, 2) << contexto;
        const auto xprod = [&](const char *texto) {
            return cenario.banco
                .Valor(QStringLiteral("select XPROD_XML from FAT_MOVIMENTO_ITEM where cast(trim(trailing from %1) as "
                                      "varchar(10) character set OCTETS) = cast('%2' as varchar(10) character set "
                                      "OCTETS)")
                           .arg(QLatin1String(caso.coluna), QString::fromUtf8(texto)))
                .toString();
        };
        EXPECT_EQ(xprod(caso.primeira), QStringLiteral("DO PRIMEIRO FORNECEDOR")) << contexto;
        EXPECT_EQ(xprod(caso.segunda), QStringLiteral("DO SEGUNDO FORNECEDOR")) << contexto;
    }
}

// A document re-delivered after its rows were filled writes nothing, so it shows nothing of whether the database
// takes the task's writes: beside it, the files a rule refuses every write of still wait in the folder, as they would
// without it, and the run ends as on a failure of the database.
TEST_P(AtualizaXProdTeste, ARedeliveredFileProvesNothingOfTheDatabasesWrites)
{
    const TNotaDemo preenchida = CenarioAtualizacao::Nota(430, {QStringLiteral("JA GRAVADA")});
    c.CriaNota(preenchida, 1, QDate(2026, 11, 10), {1});
    c.banco.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = 'JA GRAVADA' where NUMERO_NOTA_FISCAL = 430"));
    c.Arquivo(QStringLiteral("430.xml"), GeraXMLNFe(preenchida));
    for (int nNF : {431, 432}) {
        const TNotaDemo nota = CenarioAtualizacao::Nota(nNF, {QStringLiteral("ITEM %1").arg(nNF)});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
        c.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
    }
    c.banco.Executa(QStringLiteral("create exception E_SOMENTE_LEITURA 'visao somente de leitura';"
                                   "SET TERM ^ ;"
                                   "create trigger T_SOMENTE_LEITURA for FAT_MOVIMENTO_ITEM before update as begin "
                                   "exception E_SOMENTE_LEITURA; end^"
                                   "SET TERM ; ^"));
    c.NovaConexao();
    TAtualizaXProd execucao(*c.dm, c.apl);
    execucao.AdicionaLog = [this](const QString &linha) { log << linha; };

    const auto r = execucao.ProcessaXMLs(filtro);
    const std::string contexto = log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.bancoPerdido) << contexto;
    EXPECT_FALSE(r.gravou) << contexto;
    EXPECT_EQ(r.lidos, 1) << contexto;
    EXPECT_EQ(r.mantidos, 2) << contexto;
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/430.xml"))) << contexto;
    EXPECT_TRUE(c.Existe(QStringLiteral("431.xml")) && c.Existe(QStringLiteral("432.xml"))) << contexto;
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty()) << contexto;
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("O banco de dados recusou a gravação de todos os XMLs desta "
                                                     "execução (")))
        << contexto;
}

namespace {

// One invoice row as another tool entered it: its ORDEM (null where "nulo") and its series and transaction type as SQL
// literals.
struct LinhaDoCaso {
    const char *ordem;
    const char *serie;
    const char *transacao;
};

} // namespace

// Every row the database joins to the invoice's header is filled or named. The tables as other tools made them (no
// primary key, the key columns in older character sets and collations): a row whose series or transaction type the
// collation calls the header's, though its bytes differ (case, accent, a composed or decomposed accent, zero bytes
// padding an OCTETS key), is the invoice's and is filled; a row without ORDEM pairs with no product, and is named on
// the file's line, which then goes to "XMLNaoLidos", also when it is the invoice's only row.
TEST_P(AtualizaXProdTeste, EveryRowTheDatabaseJoinsToTheInvoiceIsFilledOrNamed)
{
    struct Caso {
        const char *nome;
        const char *serie;      // the series column's type
        const char *transacao;  // the transaction type column's type
        const char *tipoLinhas; // the rows' series and transaction type columns' types, where not the header's
        const char *capaSerie;  // the header's key texts, as SQL literals
        const char *capaTransacao;
        std::vector<LinhaDoCaso> linhas;
        QStringList preenchidas; // "ORDEM=XPROD_XML" of the rows filled afterwards, in ORDEM order
        const char *linha;       // the file's line after " NF: 0000000700/"
    };
    const char *ok = "OK: Atualizou XPROD_XML do XML [700.xml].";
    const Caso casos[] = {
        {"WIN1252/WIN_PTBR, tipo 'E01' e 'e01'", "varchar(5)", "varchar(10) character set WIN1252 collate WIN_PTBR", nullptr,
         "'1'",
         "'E01'", {{"1", "'1'", "'E01'"}, {"2", "'1'", "'e01'"}},
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("2=SEGUNDO")}, ok},
        {"ISO8859_1/PT_BR, série 'A' e 'a'", "varchar(5) character set ISO8859_1 collate PT_BR", "varchar(10)", nullptr, "'A'",
         "'E01'", {{"1", "'A'", "'E01'"}, {"2", "'a'", "'E01'"}},
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("2=SEGUNDO")}, ok},
        {"UNICODE_CI_AI, série 'É' e 'E'", "varchar(5) character set UTF8 collate UNICODE_CI_AI", "varchar(10)", nullptr, "'É'",
         "'E01'", {{"1", "'E'", "'E01'"}, {"2", "'É'", "'E01'"}},
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("2=SEGUNDO")}, ok},
        {"UNICODE, série composta e decomposta", "varchar(5) character set UTF8 collate UNICODE", "varchar(10)",
         nullptr, "'\xC3\x89'", "'E01'", {{"1", "'E\xCC\x81'", "'E01'"}, {"2", "'\xC3\x89'", "'E01'"}},
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("2=SEGUNDO")}, ok},
        {"OCTETS completado com zeros", "char(3) character set OCTETS", "varchar(10)",
         "SERIE_NOTA_FISCAL varchar(3) character set OCTETS, TIPO_TRANSACAO varchar(10)", "'E1'", "'E01'",
         {{"1", "'E1'", "'E01'"}, {"2", "x'453100'", "'E01'"}},
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("2=SEGUNDO")}, ok},
        {"CHAR com brancos à direita", "varchar(4)", "varchar(6)",
         "SERIE_NOTA_FISCAL char(4), TIPO_TRANSACAO char(6)", "'1'", "'E01'", {{"1", "'1'", "'E01'"}, {"2", "'1'", "'E01'"}},
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("2=SEGUNDO")}, ok},
        {"uma linha com ORDEM nula ao lado de outra", "varchar(5)", "varchar(10)", nullptr, "'1'", "'E01'",
         {{"1", "'1'", "'E01'"}, {nullptr, "'1'", "'E01'"}}, {QStringLiteral("1=PRIMEIRO")},
         "Erro: XML [700.xml]: XPROD_XML não foi preenchido em FAT_MOVIMENTO_ITEM ORDEM nula: a linha não tem ORDEM, "
         "que diria qual produto do XML é o seu; as outras linhas da nota foram gravadas."},
        {"só uma linha, com ORDEM nula", "varchar(5)", "varchar(10)", nullptr, "'1'", "'E01'", {{nullptr, "'1'", "'E01'"}}, {},
         "Erro: XML [700.xml]: XPROD_XML não foi preenchido em FAT_MOVIMENTO_ITEM ORDEM nula: a linha não tem ORDEM, "
         "que diria qual produto do XML é o seu."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioAtualizacao cenario(GetParam());
        const TFiltroAtualizacao f = FiltroNovembro(cenario);
        const auto chaves = [](const QString &textos) {
            return QStringLiteral("EMPRESA integer, REVENDA integer, NUMERO_NOTA_FISCAL integer, %1, CONTADOR integer")
                .arg(textos);
        };
        const QString daCapa = QStringLiteral("SERIE_NOTA_FISCAL %1, TIPO_TRANSACAO %2")
                                   .arg(QLatin1String(caso.serie), QLatin1String(caso.transacao));
        const QString dasLinhas = caso.tipoLinhas ? QString::fromUtf8(caso.tipoLinhas) : daCapa;
        cenario.banco.Executa(
            QStringLiteral("drop table FAT_MOVIMENTO_ITEM; drop table FAT_MOVIMENTO_VEICULO; drop table FAT_MOVIMENTO_CAPA;"
                           "create table FAT_MOVIMENTO_CAPA (%1, DTA_ENTRADA_SAIDA date, NFE_CHAVE_ACESSO varchar(44));"
                           "create index IX_CAPA_CHAVE on FAT_MOVIMENTO_CAPA (NFE_CHAVE_ACESSO);"
                           "create table FAT_MOVIMENTO_ITEM (%2, ORDEM integer, XPROD_XML varchar(120));"
                           "create table FAT_MOVIMENTO_VEICULO (%2, ORDEM integer, XPROD_XML varchar(120));")
                .arg(chaves(daCapa), chaves(dasLinhas)));
        const TNotaDemo nota = CenarioAtualizacao::Nota(700, {QStringLiteral("PRIMEIRO"), QStringLiteral("SEGUNDO")});
        cenario.banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA values (1, 1, 700, %1, %2, 1, '2026-11-10', "
                                             "'%3')")
                                  .arg(QString::fromUtf8(caso.capaSerie), QString::fromUtf8(caso.capaTransacao),
                                       ChaveAcessoDemo(nota)));
        for (const LinhaDoCaso &l : caso.linhas)
            cenario.banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_ITEM values (1, 1, 700, %1, %2, 1, %3, null)")
                                      .arg(QString::fromUtf8(l.serie), QString::fromUtf8(l.transacao),
                                           l.ordem ? QLatin1String(l.ordem) : QLatin1String("null")));
        cenario.Arquivo(QStringLiteral("700.xml"), GeraXMLNFe(nota));
        cenario.NovaConexao();
        const QStringList linhas = LinhasDoProcessamento(cenario, f);
        const std::string contexto = linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas, QStringList{QStringLiteral(" NF: 0000000700/") + QString::fromUtf8(caso.linha)});
        const bool lido = QByteArray(caso.linha).startsWith("OK");
        EXPECT_TRUE(cenario.Existe(lido ? QStringLiteral("XMLLidos/700.xml") : QStringLiteral("XMLNaoLidos/700.xml")))
            << contexto;
        TClientDataSet *cds = nullptr;
        QStringList preenchidas;
        ASSERT_TRUE(cenario.dm->RetornaDataset(cds, QStringLiteral("select ORDEM, XPROD_XML from FAT_MOVIMENTO_ITEM "
                                                                   "where XPROD_XML is not null order by ORDEM")));
        const std::unique_ptr<TClientDataSet> dono(cds);
        for (cds->First(); !cds->Eof(); cds->Next())
            preenchidas << cds->Fields(0)->AsString() + QLatin1Char('=') + cds->Fields(1)->AsString();
        EXPECT_EQ(preenchidas, caso.preenchidas) << contexto;
    }
}

namespace {

// A rule that refuses every write to the parts rows of invoice "nNF", as a closed period's trigger does.
QString RecusaDaNota(int nNF)
{
    return QStringLiteral("create exception E_NOTA_FECHADA 'nota de periodo fechado';"
                          "SET TERM ^ ;"
                          "create trigger T_NOTA_FECHADA for FAT_MOVIMENTO_ITEM before update as begin "
                          "if (new.NUMERO_NOTA_FISCAL = %1) then exception E_NOTA_FECHADA; end^"
                          "SET TERM ; ^")
        .arg(nNF);
}

// The transactions the database has started so far (each look is one more, the same for every count).
qint64 TransacoesIniciadas(CenarioAtualizacao &c)
{
    return c.banco.Valor(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")).toLongLong();
}

} // namespace

// Reading the invoice after the commit costs no transaction of its own: a file is one transaction, whatever else the
// task does once per run. Runs of two and of six files on one connection, after a first run, differ by four.
TEST_P(AtualizaXProdTeste, AFileCostsOneTransaction)
{
    int nNF = 800;
    const auto executa = [&](int arquivos) {
        for (int i = 0; i < arquivos; ++i) {
            const TNotaDemo nota = CenarioAtualizacao::Nota(++nNF, {QStringLiteral("PECA %1").arg(nNF)});
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
            c.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
        }
        TAtualizaXProd execucao(*c.dm, c.apl);
        const qint64 antes = TransacoesIniciadas(c);
        const auto r = execucao.ProcessaXMLs(filtro);
        EXPECT_EQ(r.lidos, arquivos);
        return TransacoesIniciadas(c) - antes;
    };
    executa(1);
    const qint64 duas = executa(2);
    const qint64 seis = executa(6);
    EXPECT_EQ(seis - duas, 4);
}

// A database whose rule at every transaction's start writes (an audit row) refuses a transaction that only reads: the
// invoice is read after the commit all the same, the written file is done, and a document a rule refuses then goes to
// "XMLNaoLidos" as its own, since the database took the other file's writes.
TEST_P(AtualizaXProdTeste, ARuleThatWritesAtEveryTransactionsStartLeavesTheWordToTheInvoice)
{
    NotasDeUmItem({821, 822});
    const auto r = ExecutaComRegras(RecusaDaNota(822) +
                                    QStringLiteral("create table AUDITORIA (QUANDO timestamp);"
                                                   "SET TERM ^ ;"
                                                   "create trigger T_AUDITORIA on transaction start as begin "
                                                   "insert into AUDITORIA values (current_timestamp); end^"
                                                   "SET TERM ; ^"));
    const std::string contexto = log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(r.bancoPerdido) << contexto;
    EXPECT_TRUE(r.gravou) << contexto;
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/821.xml"))) << contexto;
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLNaoLidos/822.xml"))) << contexto;
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 821, 1), QStringLiteral("ITEM 821"));
}

// Rows a rule run at commit empties are no write the database took: beside them, a document a rule refuses waits in
// the folder as it would alone, and the run ends as on a failure of the database.
TEST_P(AtualizaXProdTeste, RowsEmptiedAtCommitAreNoWriteOfTheJob)
{
    NotasDeUmItem({831, 832});
    const auto r = ExecutaComRegras(RecusaDaNota(832) +
                                    QStringLiteral("SET TERM ^ ;"
                                                   "create trigger T_NOTAS_FECHADAS on transaction commit as begin "
                                                   "update FAT_MOVIMENTO_ITEM set XPROD_XML = null where "
                                                   "NUMERO_NOTA_FISCAL = 831 and XPROD_XML is not null; end^"
                                                   "SET TERM ; ^"));
    const std::string contexto = log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(r.gravou) << contexto;
    EXPECT_TRUE(r.bancoPerdido) << contexto;
    EXPECT_TRUE(c.Existe(QStringLiteral("831.xml")) && c.Existe(QStringLiteral("832.xml"))) << contexto;
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty()) << contexto;
}

// The invoice that cannot be read after the commit (here its vehicle rows fail to read in a transaction that only
// reads) is no file done: its rows are committed, the file stays in the folder for the next run, and its line says why.
// Where a stop was asked for meanwhile (it cuts the read as it cuts a write), the line names the stop, and the run ends
// as stopped.
TEST_P(AtualizaXProdTeste, AnInvoiceThatCannotBeReadAfterTheCommitKeepsTheFile)
{
    struct Caso {
        const char *nome;
        int nNF;
        bool parada; // asked for once the file was taken
        const char *linha;
    };
    const Caso casos[] = {
        {"no stop", 841, false, "a gravação foi confirmada, mas as linhas gravadas não puderam ser lidas de volta: "},
        {"a stop asked for meanwhile", 842, true,
         "processamento interrompido (sinal SIGTERM recebido) durante o acesso ao banco de dados, depois de confirmada "
         "a gravação: "},
    };
    for (const Caso &caso : casos) {
        const TNotaDemo nota =
            CenarioAtualizacao::Nota(caso.nNF, {QStringLiteral("PASTILHA"), QStringLiteral("CAMINHAO")});
        c.CriaNota(nota, 1, QDate(2026, 11, 10), {1}, {2});
    }
    // The vehicle rows as a view whose ORDEM divides by zero in a transaction that only reads.
    c.banco.Executa(QStringLiteral(
        "update FAT_MOVIMENTO_VEICULO set XPROD_XML = 'CAMINHAO';"
        "create table FMV_BASE (%1, XPROD_XML varchar(120), primary key (%2));"
        "insert into FMV_BASE select %2, XPROD_XML from FAT_MOVIMENTO_VEICULO;"
        "drop table FAT_MOVIMENTO_VEICULO;"
        "create view FAT_MOVIMENTO_VEICULO (%2, XPROD_XML) as select EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
        "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM + 0 * (1 / (1 - (select T.MON$READ_ONLY from "
        "MON$TRANSACTIONS T where T.MON$TRANSACTION_ID = current_transaction))), XPROD_XML from FMV_BASE;")
                        .arg(QLatin1String(teste::kColunasLinha), QLatin1String(teste::kChaveLinha)));
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        log.clear();
        const QString arquivo = QStringLiteral("%1.xml").arg(caso.nNF);
        c.Arquivo(arquivo, GeraXMLNFe(CenarioAtualizacao::Nota(caso.nNF, {QStringLiteral("PASTILHA"),
                                                                         QStringLiteral("CAMINHAO")})));
        // The stop comes after the run's look before the file: every later look finds it.
        int perguntas = 0;
        const auto r = ExecutaComRegras(QString(), [&]() {
            return caso.parada && ++perguntas > 1 ? QStringLiteral("sinal SIGTERM recebido") : QString();
        });
        const std::string contexto = log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.mantidos, 1) << contexto;
        EXPECT_FALSE(r.gravou) << contexto;
        EXPECT_EQ(r.interrupcao, caso.parada ? QStringLiteral("sinal SIGTERM recebido") : QString()) << contexto;
        EXPECT_TRUE(c.Existe(arquivo)) << contexto;
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", caso.nNF, 1), QStringLiteral("PASTILHA"));
        ASSERT_EQ(log.size(), caso.parada ? 2 : 1) << contexto;
        EXPECT_TRUE(log[0].startsWith(QStringLiteral(" NF: %1/Erro: XML [%2] ficou na pasta para a próxima execução: ")
                                          .arg(caso.nNF, 10, 10, QLatin1Char('0'))
                                          .arg(arquivo) +
                                      QString::fromUtf8(caso.linha)))
            << contexto;
        // Done with: the next case's run finds its own file alone.
        QFile::remove(c.pasta.filePath(arquivo));
    }
}

namespace {

// Pages the program's connection has fetched so far.
qint64 PaginasDaConexao(CenarioAtualizacao &c)
{
    const int conexao = c.dm->ExecutaSQLInteger(QStringLiteral("select current_connection from rdb$database"));
    return c.banco
        .Valor(QStringLiteral("select io.MON$PAGE_FETCHES from MON$IO_STATS io join MON$ATTACHMENTS a "
                              "on a.MON$STAT_ID = io.MON$STAT_ID where a.MON$ATTACHMENT_ID = %1")
                   .arg(conexao))
        .toLongLong();
}

} // namespace

// Parts rows behind a view over the table LEFT JOIN an extension table, with years of the branch's rows under it: a
// file costs the database no more than twice what it costs on the table, since the rows are read and written through
// the base table's primary key (a row key through such a view reads every row of it). Pages fetched by the program's
// connection over five files, after a first file has prepared the statements.
TEST_P(AtualizaXProdTeste, RowsBehindAViewOfTwoTablesCostWhatATablesRowsCost)
{
    qint64 paginas[2] = {0, 0};
    for (const bool visao : {false, true}) {
        SCOPED_TRACE(visao ? "visão" : "tabela");
        CenarioAtualizacao cenario(GetParam());
        const TFiltroAtualizacao f = FiltroNovembro(cenario);
        AcrescentaHistorico(cenario, 5000, 1, 100000, QDate(2026, 11, 1), 3650);
        const auto nota = [](int nNF) {
            return CenarioAtualizacao::Nota(nNF, {QStringLiteral("FILTRO"), QStringLiteral("VELA")});
        };
        const auto arquivo = [&](int nNF) {
            cenario.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota(nNF)));
        };
        for (int nNF = 850; nNF <= 855; ++nNF)
            cenario.CriaNota(nota(nNF), 1, QDate(2026, 11, 10), {1, 2});
        arquivo(850);
        if (visao)
            cenario.banco.Executa(EsquemaDaMudanca(Mudanca::Extensao));
        cenario.NovaConexao();
        TAtualizaXProd execucao(*cenario.dm, cenario.apl);
        EXPECT_EQ(execucao.ProcessaXMLs(f).lidos, 1);
        for (int nNF = 851; nNF <= 855; ++nNF)
            arquivo(nNF);
        const qint64 antes = PaginasDaConexao(cenario);
        EXPECT_EQ(execucao.ProcessaXMLs(f).lidos, 5);
        paginas[visao] = PaginasDaConexao(cenario) - antes;
        EXPECT_EQ(cenario.XProd("FAT_MOVIMENTO_ITEM", 855, 2), QStringLiteral("VELA"));
    }
    EXPECT_LE(paginas[1], 2 * paginas[0]) << paginas[0];
}

namespace {

// Where an invoice's header and rows are kept: tables, or views over tables of the same columns, as other tools leave
// them (the parts rows behind a view are written by the invoice's keys; a header behind a view is read again after
// the commit by its six keys; both with the series and transaction type in the bytes they were read in).
enum class Relacoes { Tabelas, LinhasEmVisao, CapaELinhasEmVisao };

const char *NomeDasRelacoes(Relacoes relacoes)
{
    switch (relacoes) {
    case Relacoes::Tabelas: return "tabelas";
    case Relacoes::LinhasEmVisao: return "linhas de peças numa visão";
    case Relacoes::CapaELinhasEmVisao: return "capa e linhas de peças em visões";
    }
    return "";
}

// The invoice's tables made anew as another tool makes them, without primary keys: the header's and the rows' series
// and transaction type columns of the types given, ORDEM of its own type; the header and the parts rows, where asked,
// behind views over tables "<name>_BASE" (a view over one table Firebird updates by itself).
void RecriaTabelasDaNota(teste::BancoTeste &banco, const QString &textosCapa, const QString &textosLinhas,
                         Relacoes relacoes, const QString &ordem = QStringLiteral("integer"))
{
    const auto chaves = [](const QString &textos) {
        return QStringLiteral("EMPRESA integer, REVENDA integer, NUMERO_NOTA_FISCAL integer, %1, CONTADOR integer")
            .arg(textos);
    };
    const bool capaEmVisao = relacoes == Relacoes::CapaELinhasEmVisao;
    const bool linhasEmVisao = relacoes != Relacoes::Tabelas;
    QString script = QStringLiteral(
        "drop table FAT_MOVIMENTO_ITEM; drop table FAT_MOVIMENTO_VEICULO; drop table FAT_MOVIMENTO_CAPA;"
        "create table FAT_MOVIMENTO_CAPA%1 (%3, DTA_ENTRADA_SAIDA date, NFE_CHAVE_ACESSO varchar(44));"
        "create index IX_CAPA_CHAVE on FAT_MOVIMENTO_CAPA%1 (NFE_CHAVE_ACESSO);"
        "create table FAT_MOVIMENTO_ITEM%2 (%4, ORDEM %5, XPROD_XML varchar(120));"
        "create table FAT_MOVIMENTO_VEICULO (%4, ORDEM %5, XPROD_XML varchar(120));")
                         .arg(capaEmVisao ? QStringLiteral("_BASE") : QString(),
                              linhasEmVisao ? QStringLiteral("_BASE") : QString(), chaves(textosCapa),
                              chaves(textosLinhas), ordem);
    if (capaEmVisao)
        script += QStringLiteral("create view FAT_MOVIMENTO_CAPA as select * from FAT_MOVIMENTO_CAPA_BASE;");
    if (linhasEmVisao)
        script += QStringLiteral("create view FAT_MOVIMENTO_ITEM as select * from FAT_MOVIMENTO_ITEM_BASE;");
    banco.Executa(script);
}

// The parts rows as the program's connection reads them, "<text of the column>=<XPROD_XML>" (null as "<nulo>"),
// sorted.
QStringList LinhasDePecas(CenarioAtualizacao &c, const char *coluna)
{
    TClientDataSet *cds = nullptr;
    if (!c.dm->RetornaDataset(
            cds, QStringLiteral("select trim(%1), XPROD_XML from FAT_MOVIMENTO_ITEM").arg(QLatin1String(coluna))))
        return {QStringLiteral("<a leitura das linhas falhou: %1>").arg(c.dm->GetMensagemErro())};
    const std::unique_ptr<TClientDataSet> dono(cds);
    QStringList linhas;
    for (cds->First(); !cds->Eof(); cds->Next())
        linhas << cds->Fields(0)->AsString() + QLatin1Char('=') +
                      (cds->Fields(1)->IsNull() ? QStringLiteral("<nulo>") : cds->Fields(1)->AsString());
    linhas.sort();
    return linhas;
}

} // namespace

// Headers of one invoice (company, branch, number and counter) whose series or transaction type differ only by case or
// accent, each with its own access key and its own rows typed exactly as it is: a database allows them only without a
// primary key on the header. A row the collation joins to a header is another header's when that one has the row's
// key texts exactly, on tables and behind views alike: each document fills only its own header's rows (the write by
// the invoice's keys behind a view compares the key texts byte for byte; so does the read of a header behind a view
// after the commit, which finds that header and its rows only), and a header all of whose rows are another's has no
// row to fill, which its file says instead of "OK".
TEST_P(AtualizaXProdTeste, TwinHeadersKeepTheirOwnRowsOnTablesAndBehindViews)
{
    struct Capa {
        const char *texto;     // the header's series or transaction type
        const char *descricao; // its document's product; null: no document comes for it
    };
    struct Caso {
        const char *nome;
        const char *coluna;             // the column the headers differ in
        const char *tipo;               // its type
        std::vector<Capa> capas;        // invoice 500 each, the documents 501, 502, ... in this order
        std::vector<const char *> linhas; // the parts rows' texts in that column, ORDEM 1 each
        QStringList log;                // each document's line after " NF: 00000005nn/"
        QStringList depois;             // LinhasDePecas afterwards
    };
    const char *nenhuma = "Erro: XML [501.xml]: a nota de entrada foi encontrada, mas nenhuma linha dela em "
                          "FAT_MOVIMENTO_ITEM ou FAT_MOVIMENTO_VEICULO (com EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                          "SERIE_NOTA_FISCAL, TIPO_TRANSACAO e CONTADOR da capa); nada foi gravado.";
    const Caso casos[] = {
        {"séries 'A', 'a' e 'á' em WIN_PTBR",
         "SERIE_NOTA_FISCAL",
         "varchar(5) character set WIN1252 collate WIN_PTBR",
         {{"A", "DO PRIMEIRO"}, {"a", "DO SEGUNDO"}, {"á", "DO TERCEIRO"}},
         {"A", "a", "á"},
         {QStringLiteral("OK: Atualizou XPROD_XML do XML [501.xml]."),
          QStringLiteral("OK: Atualizou XPROD_XML do XML [502.xml]."),
          QStringLiteral("OK: Atualizou XPROD_XML do XML [503.xml].")},
         {QStringLiteral("A=DO PRIMEIRO"), QStringLiteral("a=DO SEGUNDO"), QStringLiteral("á=DO TERCEIRO")}},
        {"tipos 'E01' e 'e01' em UNICODE_CI",
         "TIPO_TRANSACAO",
         "varchar(10) character set UTF8 collate UNICODE_CI",
         {{"E01", "DO PRIMEIRO"}, {"e01", "DO SEGUNDO"}},
         {"E01", "e01"},
         {QStringLiteral("OK: Atualizou XPROD_XML do XML [501.xml]."),
          QStringLiteral("OK: Atualizou XPROD_XML do XML [502.xml].")},
         {QStringLiteral("E01=DO PRIMEIRO"), QStringLiteral("e01=DO SEGUNDO")}},
        {"capa 'A' cujas linhas são todas da capa 'a', um lançamento cancelado",
         "SERIE_NOTA_FISCAL",
         "varchar(5) character set WIN1252 collate WIN_PTBR",
         {{"A", "DO PRIMEIRO"}, {"a", nullptr}},
         {"a"},
         {QString::fromUtf8(nenhuma)},
         {QStringLiteral("a=<nulo>")}},
    };
    for (const Relacoes relacoes : {Relacoes::Tabelas, Relacoes::LinhasEmVisao, Relacoes::CapaELinhasEmVisao}) {
        for (const Caso &caso : casos) {
            SCOPED_TRACE(std::string(NomeDasRelacoes(relacoes)) + ": " + caso.nome);
            CenarioAtualizacao cenario(GetParam());
            const TFiltroAtualizacao f = FiltroNovembro(cenario);
            const bool serie = QByteArray(caso.coluna) == "SERIE_NOTA_FISCAL";
            const QString textos = QStringLiteral("SERIE_NOTA_FISCAL %1, TIPO_TRANSACAO %2")
                                       .arg(serie ? QLatin1String(caso.tipo) : QLatin1String("varchar(5)"),
                                            serie ? QLatin1String("varchar(10)") : QLatin1String(caso.tipo));
            RecriaTabelasDaNota(cenario.banco, textos, textos, relacoes);
            cenario.banco.Executa(QStringLiteral(
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DESCRICAO, TIPO) values ('e01', 'Compra', 'E');"));
            const auto chave = [&](const char *texto) {
                const QString t = QString::fromUtf8(texto);
                return QStringLiteral("1, 1, 500, '%1', '%2', 1")
                    .arg(serie ? t : QStringLiteral("1"), serie ? QStringLiteral("E01") : t);
            };
            int nNF = 500;
            for (const Capa &capa : caso.capas) {
                ++nNF;
                const TNotaDemo nota = CenarioAtualizacao::Nota(
                    nNF, {capa.descricao ? QString::fromUtf8(capa.descricao) : QStringLiteral("CANCELADA")});
                cenario.banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA values (%1, '2026-11-10', '%2')")
                                          .arg(chave(capa.texto), ChaveAcessoDemo(nota)));
                if (capa.descricao)
                    cenario.Arquivo(QStringLiteral("%1.xml").arg(nNF), GeraXMLNFe(nota));
            }
            for (const char *linha : caso.linhas)
                cenario.banco.Executa(
                    QStringLiteral("insert into FAT_MOVIMENTO_ITEM values (%1, 1, null)").arg(chave(linha)));
            cenario.NovaConexao();
            const QStringList linhas = LinhasDoProcessamento(cenario, f);
            const std::string contexto = linhas.join(QLatin1Char('\n')).toStdString();
            QStringList esperadas;
            for (qsizetype i = 0; i < caso.log.size(); ++i) {
                esperadas << QStringLiteral(" NF: %1/").arg(501 + i, 10, 10, QLatin1Char('0')) + caso.log[i];
                const bool ok = caso.log[i].startsWith(QLatin1String("OK"));
                EXPECT_TRUE(cenario.Existe(QStringLiteral("%1/%2.xml")
                                               .arg(ok ? QStringLiteral("XMLLidos") : QStringLiteral("XMLNaoLidos"))
                                               .arg(501 + i)))
                    << contexto;
            }
            EXPECT_EQ(linhas, esperadas);
            EXPECT_EQ(LinhasDePecas(cenario, caso.coluna), caso.depois) << contexto;
        }
    }
}

// An ORDEM of another type than a whole number's is a product's position only when it is a whole number from 1 to the
// document's number of products: a NUMERIC 1.50 or 2.49 is none (not product 2, which it rounds to), nor is a BIGINT
// 2^32 + 2 (not product 2, which it wraps to). Such a row is named on the file's line, as a row without ORDEM is, and
// stays empty; the rows whose ORDEM is a product's are filled.
TEST_P(AtualizaXProdTeste, AnOrdemThatIsNoRowNumberIsNamedAndNeverFilled)
{
    struct Caso {
        const char *tipo;                // ORDEM's type
        std::vector<const char *> ordens; // the parts rows' ORDEM, in the order they are entered
        const char *nomeadas;            // the rows the line names
        QStringList depois;              // "ORDEM=XPROD_XML" afterwards, in ORDEM order
    };
    const Caso casos[] = {
        {"numeric(5,2)", {"1", "1.50", "2.49"}, "FAT_MOVIMENTO_ITEM ORDEM 1.5, FAT_MOVIMENTO_ITEM ORDEM 2.49",
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("1.5=<nulo>"), QStringLiteral("2.49=<nulo>")}},
        {"bigint", {"1", "4294967298"}, "FAT_MOVIMENTO_ITEM ORDEM 4294967298",
         {QStringLiteral("1=PRIMEIRO"), QStringLiteral("4294967298=<nulo>")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.tipo);
        CenarioAtualizacao cenario(GetParam());
        const TFiltroAtualizacao f = FiltroNovembro(cenario);
        const QString textos = QStringLiteral("SERIE_NOTA_FISCAL varchar(5), TIPO_TRANSACAO varchar(10)");
        RecriaTabelasDaNota(cenario.banco, textos, textos, Relacoes::Tabelas, QString::fromLatin1(caso.tipo));
        const TNotaDemo nota = CenarioAtualizacao::Nota(700, {QStringLiteral("PRIMEIRO"), QStringLiteral("SEGUNDO")});
        cenario.banco.Executa(
            QStringLiteral("insert into FAT_MOVIMENTO_CAPA values (1, 1, 700, '1', 'E01', 1, '2026-11-10', '%1')")
                .arg(ChaveAcessoDemo(nota)));
        for (const char *ordem : caso.ordens)
            cenario.banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_ITEM values (1, 1, 700, '1', 'E01', 1, %1, "
                                                 "null)")
                                      .arg(QLatin1String(ordem)));
        cenario.Arquivo(QStringLiteral("700.xml"), GeraXMLNFe(nota));
        cenario.NovaConexao();
        const QStringList linhas = LinhasDoProcessamento(cenario, f);
        const std::string contexto = linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas, QStringList{QStringLiteral(" NF: 0000000700/Erro: XML [700.xml]: XPROD_XML não foi preenchido "
                                                     "em %1: a ORDEM da linha não é a de nenhum produto do XML, que tem "
                                                     "2 produto(s); as outras linhas da nota foram gravadas.")
                                          .arg(QLatin1String(caso.nomeadas))});
        EXPECT_TRUE(cenario.Existe(QStringLiteral("XMLNaoLidos/700.xml"))) << contexto;
        QStringList depois;
        TClientDataSet *cds = nullptr;
        ASSERT_TRUE(cenario.dm->RetornaDataset(
            cds, QStringLiteral("select ORDEM, XPROD_XML from FAT_MOVIMENTO_ITEM order by ORDEM")));
        const std::unique_ptr<TClientDataSet> dono(cds);
        for (cds->First(); !cds->Eof(); cds->Next())
            depois << cds->Fields(0)->AsString() + QLatin1Char('=') +
                          (cds->Fields(1)->IsNull() ? QStringLiteral("<nulo>") : cds->Fields(1)->AsString());
        EXPECT_EQ(depois, caso.depois) << contexto;
    }
}

// A database whose key texts are of character set NONE and hold Windows-1252 bytes (a series "É", a transaction type
// "EÇ1"), the parts rows behind a view, and the header too: the rows are written by the invoice's keys in the bytes
// they were read in, so they are found and filled, and the header is read again after the commit by its keys in those
// bytes, so it is found; the file is "OK" as it is where the rows and the header are tables.
TEST_P(AtualizaXProdTeste, KeysInCharacterSetNoneFindTheirRowsBehindAView)
{
    for (const Relacoes relacoes : {Relacoes::Tabelas, Relacoes::LinhasEmVisao, Relacoes::CapaELinhasEmVisao}) {
        SCOPED_TRACE(NomeDasRelacoes(relacoes));
        CenarioAtualizacao cenario(GetParam());
        const TFiltroAtualizacao f = FiltroNovembro(cenario);
        const QString textos =
            QStringLiteral("SERIE_NOTA_FISCAL varchar(5) character set NONE, TIPO_TRANSACAO varchar(10) character set NONE");
        RecriaTabelasDaNota(cenario.banco, textos, textos, relacoes);
        cenario.banco.Executa(QStringLiteral(
            "drop table FAT_TIPO_TRANSACAO;"
            "create table FAT_TIPO_TRANSACAO (TIPO_TRANSACAO varchar(10) character set NONE, DESCRICAO varchar(60), "
            "TIPO char(1));"
            "insert into FAT_TIPO_TRANSACAO values (_none x'45C731', 'COMPRA ANTIGA', 'E');"));
        const TNotaDemo nota = CenarioAtualizacao::Nota(4001, {QStringLiteral("PARAFUSO"), QStringLiteral("CAMINHAO")});
        const QString capa = QStringLiteral("1, 1, 4001, _none x'C9', _none x'45C731', 1");
        cenario.banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA values (%1, '2026-11-10', '%2');"
                                             "insert into FAT_MOVIMENTO_ITEM values (%1, 1, null);"
                                             "insert into FAT_MOVIMENTO_VEICULO values (%1, 2, null);")
                                  .arg(capa, ChaveAcessoDemo(nota)));
        cenario.Arquivo(QStringLiteral("4001.xml"), GeraXMLNFe(nota));
        cenario.NovaConexao();
        const QStringList linhas = LinhasDoProcessamento(cenario, f);
        const std::string contexto = linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas, QStringList{QStringLiteral(" NF: 0000004001/OK: Atualizou XPROD_XML do XML [4001.xml].")});
        EXPECT_TRUE(cenario.Existe(QStringLiteral("XMLLidos/4001.xml"))) << contexto;
        EXPECT_EQ(cenario.XProd("FAT_MOVIMENTO_ITEM", 4001, 1), QStringLiteral("PARAFUSO")) << contexto;
        EXPECT_EQ(cenario.XProd("FAT_MOVIMENTO_VEICULO", 4001, 2), QStringLiteral("CAMINHAO")) << contexto;
    }
}
