#include "app/dm_conexao.h"
#include "fiscal/transacao_local.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

const QString kMarca = QStringLiteral("OMBREXA_TRANSACAO_LOCAL");

class TransacaoLocal : public AmbienteModulos {
protected:
    QString LinhasIniciais() const override { return QStringLiteral("create table TESTE_PONTO (N integer);"); }

    static void Insere(int n)
    {
        ASSERT_TRUE(dmConexao->ExecutaDML(QStringLiteral("insert into TESTE_PONTO (N) values (%1)").arg(n), false));
    }
    // Which of the rows 1..3 are committed.
    QStringList Gravados()
    {
        QStringList gravados;
        for (int n = 1; n <= 3; ++n)
            if (banco.Conta(QStringLiteral("TESTE_PONTO"), QStringLiteral("N = %1").arg(n)) > 0)
                gravados << QString::number(n);
        return gravados;
    }
};

// The forms of SQL Server and DB2 are refused by the engine here, so they are checked as text; the kinds whose forms
// it takes too are run for real below.
TEST_F(TransacaoLocal, EachDatabaseKindGetsTheSavepointStatementsItTakes)
{
    const struct {
        const char *banco, *marca, *desfaz, *libera;
    } casos[] = {
        {"INTERBASE", "SAVEPOINT OMBREXA_TRANSACAO_LOCAL", "ROLLBACK TO SAVEPOINT OMBREXA_TRANSACAO_LOCAL",
         "RELEASE SAVEPOINT OMBREXA_TRANSACAO_LOCAL"},
        {"SQLSERVER", "SAVE TRANSACTION OMBREXA_TRANSACAO_LOCAL", "ROLLBACK TRANSACTION OMBREXA_TRANSACAO_LOCAL", ""},
        {"ORACLE", "SAVEPOINT OMBREXA_TRANSACAO_LOCAL", "ROLLBACK TO SAVEPOINT OMBREXA_TRANSACAO_LOCAL", ""},
        {"DB2", "SAVEPOINT OMBREXA_TRANSACAO_LOCAL ON ROLLBACK RETAIN CURSORS",
         "ROLLBACK TO SAVEPOINT OMBREXA_TRANSACAO_LOCAL", "RELEASE SAVEPOINT OMBREXA_TRANSACAO_LOCAL"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.banco);
        const TComandosPonto ponto = ComandosPontoTransacao(QLatin1String(c.banco));
        EXPECT_EQ(ponto.marca.toStdString(), c.marca);
        EXPECT_EQ(ponto.desfaz.toStdString(), c.desfaz);
        EXPECT_EQ(ponto.libera.toStdString(), c.libera);
    }
}

// Inside the caller's transaction, on the kinds whose forms the engine here takes: a confirmed piece of work stays,
// an unconfirmed one is undone alone, and the caller's own work is left for the caller to commit. A kind without a
// release is sent none and still confirms. The other kinds' savepoints reach the engine in their own form, which it
// refuses.
TEST_F(TransacaoLocal, InsideTheCallersTransactionEachKindIsSentItsOwnSavepointForm)
{
    const QString marca = QStringLiteral("SAVEPOINT OMBREXA_TRANSACAO_LOCAL");
    const QString desfaz = QStringLiteral("ROLLBACK TO SAVEPOINT OMBREXA_TRANSACAO_LOCAL");
    const QString libera = QStringLiteral("RELEASE SAVEPOINT OMBREXA_TRANSACAO_LOCAL");
    const struct {
        const char *banco;
        bool firebirdAceita;
        QStringList enviados;
    } casos[] = {
        {"INTERBASE", true, {marca, libera, marca, desfaz}},
        {"ORACLE", true, {marca, marca, desfaz}},
        {"SQLSERVER", false, {}},
        {"DB2", false, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.banco);
        banco.Executa(QStringLiteral("delete from TESTE_PONTO;"));
        apl.SetBancoDados(QLatin1String(c.banco));
        ComandosEnviados enviados(kMarca);
        ASSERT_TRUE(dmConexao->IniciaTransacao());
        Insere(1);
        if (c.firebirdAceita) {
            {
                TTransacaoLocal confirmada;
                Insere(2);
                confirmada.Confirma();
            }
            {
                TTransacaoLocal desfeita;
                Insere(3);
            }
            EXPECT_TRUE(dmConexao->EmTransacao());
        } else {
            // The engine here refuses the kind's savepoint (and so never reports it as run): the work does not
            // begin, and the caller's transaction goes on.
            EXPECT_THROW(TTransacaoLocal recusada, EDatabaseError);
            EXPECT_TRUE(dmConexao->EmTransacao());
        }
        ASSERT_TRUE(dmConexao->ComitaTransacao());
        EXPECT_EQ(enviados.lista, c.enviados);
        EXPECT_EQ(Gravados(), c.firebirdAceita ? QStringList({"1", "2"}) : QStringList({"1"}));
    }
}

} // namespace
