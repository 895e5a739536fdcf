/*
 * Tests the numbering service in dmGeral against each database engine in teste::kMotoresBanco.
 * Numbers are counted separately for each company, branch, table and column, and can be reserved
 * in blocks. They are tested inside and outside a caller's transaction, and under concurrent use
 * from threads and from separate processes. The server date and time reads are tested as well.
 * Each test starts from a fresh database that carries a version row and has been through Inicia.
 */
#include "data/dm_geral.h"
#include "platform/closed/biblioteca_fechada.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"
#include "tests/data/apoio_dados.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>

using namespace ombrexa;

// Fixture parameterized by database engine; the engine reaches AmbienteDados before any test code
// runs.
class Numeracao : public ::testing::WithParamInterface<teste::MotorBanco>, public teste::AmbienteDados {
protected:
    Numeracao() : AmbienteDados(GetParam()) {}

    void SetUp() override
    {
        AmbienteDados::SetUp();
        // The version row is written after the base SetUp has prepared the database and before
        // Inicia, which the following assertion requires to succeed.
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
    }
};

// One copy of every Numeracao test runs per engine, named through teste::NomeParametroMotor.
INSTANTIATE_TEST_SUITE_P(Motores, Numeracao, ::testing::ValuesIn(teste::kMotoresBanco), teste::NomeParametroMotor);

TEST_P(Numeracao, NumbersFollowOnePerColumnCompanyAndBranch)
{
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 1);
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 2);
    // Same table and column but branch 3: the counter is separate, so it starts again at 1.
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 3, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 1);
    // A different table and column under the same company and branch also starts at 1.
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("IWS_COMANDO"), QStringLiteral("ID")), 1);
    // A count of 5 reserves a block: the call returns the first number of it, 3, and the block
    // covers 3 to 7.
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"), 5), 3);
    // After the block the next single number is 8, so the reserved numbers are never given out
    // again.
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 8);
    // The stored row keeps the next number still free: 8 was handed out, so 9 is left.
    EXPECT_EQ(banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 2 "
                                         "and NUMERADOR = 'CONTATO' and TABELA = 'CAC_CONTATO'"))
                  .toInt(),
              9);
}

TEST_P(Numeracao, InsideTheCallersTransactionTheNumberGoesWithIt)
{
    ASSERT_TRUE(conexao->IniciaTransacao());
    // Inside an open transaction the number is taken on the caller's connection and is not
    // committed on its own.
    EXPECT_EQ(dmGeral->BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, QStringLiteral("OFI_ORDEM_SERVICO"),
                                              QStringLiteral("NUMERACAO_CARDEX")),
              1);
    // The call must leave the caller's transaction open.
    EXPECT_TRUE(conexao->EmTransacao());
    ASSERT_TRUE(conexao->RollbackTransacao());
    // Rolling back removes the counter row it created, so no GER_NUMERADOR row remains.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_NUMERADOR")), 0);
    // After the rollback the same number 1 is handed out again, because the earlier reservation
    // went with the transaction.
    EXPECT_EQ(dmGeral->BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, QStringLiteral("OFI_ORDEM_SERVICO"),
                                              QStringLiteral("NUMERACAO_CARDEX")),
              1);
    // Called with no transaction open, the method leaves none open afterwards.
    EXPECT_FALSE(conexao->EmTransacao());
}

TEST_P(Numeracao, TwoConnectionsNeverReceiveTheSameNumber)
{
    constexpr int kLinhas = 4;
    constexpr int kPorLinha = 15;
    // Runs 4 threads that each take 15 numbers through ProximoNumeroDLL on their own connection,
    // and collects all 60 results.
    const QList<int> numeros = teste::NumerosEmParalelo(conexao->SQLConnection, kLinhas, kPorLinha,
                                                        [](TSQLConnection &propria) {
                                                            return ProximoNumeroDLL(propria, 1, 1,
                                                                                    QStringLiteral("FAT_XMLNFE_RECEBIDO"),
                                                                                    QStringLiteral("SEQUENCIA"), 1);
                                                        });
    const QSet<int> todos(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros.size(), kLinhas * kPorLinha);
    // A set the size of the list means no duplicates; the loop that follows checks that 1 to 60
    // all appear, so no number is skipped.
    EXPECT_EQ(todos.size(), kLinhas * kPorLinha);
    for (int n = 1; n <= kLinhas * kPorLinha; ++n)
        EXPECT_TRUE(todos.contains(n)) << n;
}

TEST_P(Numeracao, ServerDateAndTime)
{
    const TDateTime data = dmGeral->DataBD();
    // DataBD returns a whole value with no fractional part, which is a date with no time of day.
    EXPECT_EQ(data, static_cast<double>(static_cast<qint64>(data)));
    EXPECT_EQ(DateOf(data), QDate::currentDate());
    // The processing date is set on apl; DataHoraBD(false, false) must return it rather than the
    // server's date.
    apl.SetDataProcessamento(ToDateTime(QDate(2024, 3, 15)));
    const TDateTime processamento = dmGeral->DataHoraBD(false, false);
    EXPECT_EQ(DateOf(processamento), QDate(2024, 3, 15));
    const TDateTime banco1 = dmGeral->DataHoraBD(true, false);
    // With the first argument true the server's clock is used, and it must be within 5 seconds of
    // the local clock.
    EXPECT_LE(qAbs(FromDateTime(banco1).secsTo(QDateTime::currentDateTime())), 5);
}

// Two workstations, each a program of its own on the shared database, take numbers of one column at the same
// moment: every number is handed out once and none is skipped.
TEST_P(Numeracao, TwoProgramsNeverReceiveTheSameNumber)
{
    constexpr int kEstacoes = 2;
    constexpr int kPorEstacao = 200;
    QTemporaryDir pasta;
    // Path of the start signal file inside the temporary folder. It is given to every station and
    // created only after all of them have started.
    const QString largada = pasta.filePath(QStringLiteral("largada"));
    std::vector<std::unique_ptr<QProcess>> estacoes;
    for (int i = 0; i < kEstacoes; ++i) {
        auto p = std::make_unique<QProcess>();
        // Each station runs the program named by OMBREXA_ESTACAO_NUMERACAO with the database path,
        // the count of numbers to take and the signal file path.
        p->start(QStringLiteral(OMBREXA_ESTACAO_NUMERACAO),
                 {banco.Caminho(), QString::number(kPorEstacao), largada});
        ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        estacoes.push_back(std::move(p));
    }
    // Creating the empty file releases the stations together, so their requests overlap.
    QFile sinal(largada);
    ASSERT_TRUE(sinal.open(QIODevice::WriteOnly));
    sinal.close();

    QList<int> todos;
    for (auto &p : estacoes) {
        // Up to 5 minutes per station; each must exit with code 0 and print one number per line on
        // standard output.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QStringList linhas = QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(linhas.size(), kPorEstacao);
        for (const QString &l : linhas)
            todos << l.toInt();
    }
    // Sorted, the 400 collected numbers must be exactly 1 to 400.
    std::sort(todos.begin(), todos.end());
    QList<int> esperados;
    for (int n = 1; n <= kEstacoes * kPorEstacao; ++n)
        esperados << n;
    EXPECT_EQ(todos, esperados);
    // The counter row ends one past the last number handed out: 401.
    EXPECT_EQ(banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'SEQUENCIA'")).toInt(),
              kEstacoes * kPorEstacao + 1);
}
