#include "data/dm_geral.h"
#include "platform/closed/biblioteca_fechada.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"
#include "tests/data/apoio_dados.h"

#include <QSet>
#include <memory>

using namespace ombrexa;

class Numeracao : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(Numeracao, NumbersFollowOnePerColumnCompanyAndBranch)
{
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 1);
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 2);
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 3, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 1);
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("IWS_COMANDO"), QStringLiteral("ID")), 1);
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"), 5), 3);
    EXPECT_EQ(dmGeral->BuscaProximoNumero(1, 2, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO")), 8);
    EXPECT_EQ(banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 2 "
                                         "and NUMERADOR = 'CONTATO' and TABELA = 'CAC_CONTATO'"))
                  .toInt(),
              9);
}

TEST_F(Numeracao, InsideTheCallersTransactionTheNumberGoesWithIt)
{
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(dmGeral->BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, QStringLiteral("OFI_ORDEM_SERVICO"),
                                              QStringLiteral("NUMERACAO_CARDEX")),
              1);
    EXPECT_TRUE(conexao->EmTransacao());
    ASSERT_TRUE(conexao->RollbackTransacao());
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_NUMERADOR")), 0);
    EXPECT_EQ(dmGeral->BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, QStringLiteral("OFI_ORDEM_SERVICO"),
                                              QStringLiteral("NUMERACAO_CARDEX")),
              1);
    EXPECT_FALSE(conexao->EmTransacao());
}

TEST_F(Numeracao, TwoConnectionsNeverReceiveTheSameNumber)
{
    constexpr int kLinhas = 4;
    constexpr int kPorLinha = 15;
    const QList<int> numeros = teste::NumerosEmParalelo(conexao->SQLConnection, kLinhas, kPorLinha,
                                                        [](TSQLConnection &propria) {
                                                            return ProximoNumeroDLL(propria, 1, 1,
                                                                                    QStringLiteral("FAT_XMLNFE_RECEBIDO"),
                                                                                    QStringLiteral("SEQUENCIA"), 1);
                                                        });
    const QSet<int> todos(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros.size(), kLinhas * kPorLinha);
    EXPECT_EQ(todos.size(), kLinhas * kPorLinha);
    for (int n = 1; n <= kLinhas * kPorLinha; ++n)
        EXPECT_TRUE(todos.contains(n)) << n;
}

TEST_F(Numeracao, ServerDateAndTime)
{
    const TDateTime data = dmGeral->DataBD();
    EXPECT_EQ(data, static_cast<double>(static_cast<qint64>(data)));
    EXPECT_EQ(DateOf(data), QDate::currentDate());
    apl.SetDataProcessamento(ToDateTime(QDate(2024, 3, 15)));
    const TDateTime processamento = dmGeral->DataHoraBD(false, false);
    EXPECT_EQ(DateOf(processamento), QDate(2024, 3, 15));
    const TDateTime banco1 = dmGeral->DataHoraBD(true, false);
    EXPECT_LE(qAbs(FromDateTime(banco1).secsTo(QDateTime::currentDateTime())), 5);
}
