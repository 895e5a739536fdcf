/*
 * Checks how the server module handles parts with two tax treatments: which service-order parts
 * are linked to their entry item, how a budget part moves that item's shared balance, and what
 * happens when the move fails. The fixture seeds one entry record for item 55 with a balance of
 * 10, three service-order parts, two links to them and one budget link. It then starts the
 * modules, points the failure log into the test database folder and turns the feature on.
 */
#include "data/dm_geral_server.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QFile>

using namespace ombrexa;

class BitributacaoPecas : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into PEC_PECA_DUAS_TRIBUTACOES "
            "values (1, 2, 100, 'U', 'E01', 1, 55, 1, 10);insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, "
            "NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, QTD_DEVOLVIDA) values (1, 2, 7, 70, 1, 1, 55, "
            "5, null);insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, "
            "ITEM_ESTOQUE, QUANTIDADE, QTD_DEVOLVIDA) values (1, 2, 7, 70, 2, 1, 55, 4, 1.5);insert into OFI_PECA_OS "
            "(EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE) values (1, "
            "2, 7, 70, 2, 2, 56, 9);insert into OFI_PECA_OS_MAISTRIB values (1, 2, 70, 1, 7, 1, 1, 2, 100, 'U', 'E01', "
            "1, 1);insert into OFI_PECA_OS_MAISTRIB values (1, 2, 70, 1, 7, 2, 1, 2, 100, 'U', 'E01', 1, 1);insert "
            "into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
            "QTD_ALOCADA) values (1, 2, 7, 3, 1, 55, 2.7);insert into OFI_ORCAMENTO_MAISTRIB values (1, 2, "
            "7, 3, 1, 40, 1, 2, 100, 'U', 'E01', 1, 1);"));
        ASSERT_TRUE(Inicia().ok);
        log = banco.Pasta() + QStringLiteral("/bitributacao.txt");
        dmGeralServer->sPvArquivoLogBitributacao = log;
        apl.SetBitributacao(true);
    }
    double Saldo()
    {
        return banco.Valor(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES")).toDouble();
    }
    QString log;
};

TEST_F(BitributacaoPecas, ServiceOrderPartsWithTheirEntryItem)
{
    struct Caso {
        int solicitacao, lancamento;
        QList<double> quantidades;
    } casos[] = {{0, 0, {5, 2.5}}, {2, 0, {2.5}}, {1, 1, {5}}, {2, 2, {}}, {9, 0, {}}};
    for (const auto &c : casos) {
        auto pecas = dmGeralServer->RetornaPecasOSDuasTributacoes(1, 2, 7, c.solicitacao, c.lancamento);
        QList<double> obtidas;
        for (pecas->First(); !pecas->Eof(); pecas->Next()) {
            obtidas << pecas->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
            EXPECT_EQ(pecas->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL_E"))->AsInteger(), 100);
            EXPECT_EQ(pecas->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger(), 55);
        }
        // Row order is not fixed, so the quantities are compared after sorting them from largest
        // down.
        std::sort(obtidas.begin(), obtidas.end(), std::greater<double>());
        EXPECT_EQ(obtidas, c.quantidades) << c.solicitacao << " " << c.lancamento;
    }
    // Removing the links of request 2 leaves only request 1's link, which the wildcard query then
    // finds alone.
    dmGeralServer->ExcluiPecaOSDuasTributacoes(1, 2, 7, 2, 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 1);
    EXPECT_EQ(dmGeralServer->RetornaPecasOSDuasTributacoes(1, 2, 7, 0, 0)->RecordCount(), 1);
}

TEST_F(BitributacaoPecas, BudgetPartMovesItsBalanceInWholeUnits)
{
    // The allocated 2.7 moves as 2 units, not 3: S takes the balance from 10 to 8, and E gives the
    // same 2 back.
    EXPECT_TRUE(dmGeralServer->Orcamento_OperacoesNaPecPecaDuasTrib(1, 2, 7, 40, 3, 1, 55, QStringLiteral("S")));
    EXPECT_DOUBLE_EQ(Saldo(), 8);
    EXPECT_TRUE(dmGeralServer->Orcamento_OperacoesNaPecPecaDuasTrib(1, 2, 7, 40, 3, 1, 55, QStringLiteral("E")));
    EXPECT_DOUBLE_EQ(Saldo(), 10);
    // A budget part that does not exist moves nothing and answers true.
    EXPECT_TRUE(dmGeralServer->Orcamento_OperacoesNaPecPecaDuasTrib(1, 2, 7, 41, 3, 1, 55, QStringLiteral("S")));
    EXPECT_DOUBLE_EQ(Saldo(), 10);
}

TEST_F(BitributacaoPecas, FailedMoveIsLoggedAndAnswersFalse)
{
    // With the allocation at 20, an S would drive the balance from 10 to -10, which the new check
    // rejects. The call must answer false, leave the balance untouched and append the error to the
    // log file set in SetUp.
    banco.Executa(QStringLiteral("alter table PEC_PECA_DUAS_TRIBUTACOES add constraint CK_TESTE_SALDO check "
                                 "(QTDE_SALDO >= 0);update OFI_PECA_SOLICITADA set QTD_ALOCADA = 20;"));
    EXPECT_FALSE(dmGeralServer->Orcamento_OperacoesNaPecPecaDuasTrib(1, 2, 7, 40, 3, 1, 55, QStringLiteral("S")));
    EXPECT_DOUBLE_EQ(Saldo(), 10);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains(QStringLiteral("Erro na Adicao ou Subtração na PEC_PECA_DUAS_TRIBUTACOES:")));
}
