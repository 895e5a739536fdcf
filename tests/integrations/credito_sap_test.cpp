/*
 * Tests dmFuncoesGerais->VerificaClienteSAP, which inserts a 'LIM CRED' command into IWS_COMANDO
 * and polls IWS_SAP_RETORNO for the reply. ErpFalso plays the outside system on its own thread and
 * cloned connection. The fixture replaces dmFuncoesGeraisServer->EsperaSAP so each pause is
 * recorded in pausas and, while liberaNaPausa is set, lets the fake ERP answer inside that pause,
 * so the reply exists by the next poll. The branch's TEMPOESPERA_SAP sets how long polling lasts,
 * and Limite gathers the call's out-parameters.
 */
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QLocale>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <numeric>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// The outside ERP: a thread on a connection of its own that handles the pending 'LIM CRED' commands each time it
// is let go, writing its reply row (unless told to write none) and then the command's status.
class ErpFalso {
public:
    struct Resposta {
        // The four texts become MESSAGE_V1 to V4. When comLinha is false, only the command's
        // status is written and no reply row is added.
        QString v1, v2, v3, v4;
        bool comLinha = true;
    };

    ErpFalso(TSQLConnection *base, Resposta resposta) : m_resposta(std::move(resposta))
    {
        // The constructor blocks on m_pronto until the thread has tried to clone the connection,
        // so Libera cannot run before that.
        m_thread.reset(QThread::create([this, base] { Executa(base); }));
        m_thread->start();
        m_pronto.acquire();
    }
    ~ErpFalso()
    {
        // The flag is set before the release, so the woken thread sees it and leaves the loop.
        // Without the release the thread would stay blocked and wait would never return.
        m_parar = true;
        m_pedido.release();
        m_thread->wait();
    }

    // Handles what is pending now; returns when it is done.
    void Libera()
    {
        // Gives one round to the thread and waits for it. Because m_feito is released even after a
        // failure, this never hangs on an exception.
        m_pedido.release();
        m_feito.acquire();
    }
    int Atendidos() const { return m_atendidos; }

private:
    void Executa(TSQLConnection *base)
    {
        std::unique_ptr<TSQLConnection> propria;
        try {
            // A clone failure is reported, and later rounds then do nothing except signal that
            // they are done.
            propria = base->CloneConnection();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.what();
        }
        // Released even when cloning failed, so the constructor always returns.
        m_pronto.release();
        while (true) {
            m_pedido.acquire();
            if (m_parar)
                break;
            try {
                if (propria)
                    Atende(*propria);
            } catch (const Exception &e) {
                ADD_FAILURE() << e.what();
            }
            m_feito.release();
        }
        if (propria)
            propria->Close();
    }

    void Atende(TSQLConnection &conexao)
    {
        TSQLDataSet pendentes;
        pendentes.SetSQLConnection(&conexao);
        pendentes.SetCommandText(QStringLiteral(
            "select ID, COMPLEMENTO_SQL from IWS_COMANDO where PROCESSO = 'LIM CRED' and STATUS is null"));
        pendentes.Open();
        for (pendentes.First(); !pendentes.Eof(); pendentes.Next()) {
            TSQLDataSet comando;
            comando.SetSQLConnection(&conexao);
            if (m_resposta.comLinha) {
                comando.SetCommandText(QStringLiteral("insert into IWS_SAP_RETORNO (ID_REGISTRO, MESSAGE_V1, MESSAGE_V2, "
                                                      "MESSAGE_V3, MESSAGE_V4) values (?, ?, ?, ?, ?)"));
                // The reply id is "LC" plus COMPLEMENTO_SQL. For customer 10 that gives "LC10",
                // since the command's complement is '10'.
                for (const QVariant &v : QVariantList{QStringLiteral("LC") + pendentes.Fields(1)->AsString(),
                                                      m_resposta.v1, m_resposta.v2, m_resposta.v3, m_resposta.v4})
                    comando.Params().Add(QString(), v);
                comando.ExecSQL();
            }
            // The same dataset is reused for the status update, so the insert's five parameters
            // must be dropped first.
            comando.Params().Clear();
            comando.SetCommandText(QStringLiteral("update IWS_COMANDO set STATUS = 'OK' where ID = ?"));
            comando.Params().Add(QString(), pendentes.Fields(0)->AsInteger());
            comando.ExecSQL();
            ++m_atendidos;
        }
    }

    Resposta m_resposta;
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_pronto, m_pedido, m_feito;
    std::atomic<bool> m_parar{false};
    // Atomic because the test thread reads the count while the ERP thread writes it.
    std::atomic<int> m_atendidos{0};
};

struct Limite {
    bool ok = false;
    double limite = 0, utilizado = 0, disponivel = 0;
    int faturamento = 0;
};

class CreditoSAPTest : public AmbienteModulos {
protected:
    QString LinhasIniciais() const override
    {
        // Branch 2 waits 5 seconds. Customer 33's SAP code SAP77 is what a reply "SAP77@..."
        // resolves to. Customer 34's empty code is not matched by an empty reply code, since the
        // "codigo vazio" case expects 10.
        return QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, TEMPOESPERA_SAP) values (1, 2, 'Filial', 5);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, COD_CLIENTE_SAP) values (33, 'Faturamento', 'SAP77');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, COD_CLIENTE_SAP) values (34, 'Sem código', '');");
    }
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        if (HasFatalFailure())
            return;
        // Each pause length in milliseconds is recorded. With liberaNaPausa set, the first pause
        // already lets the ERP write its reply.
        dmFuncoesGeraisServer->EsperaSAP = [this](int ms) {
            pausas << ms;
            if (erp && liberaNaPausa)
                erp->Libera();
        };
    }
    void TearDown() override
    {
        // The ERP thread is stopped before the base environment tears down the connection it was
        // cloned from.
        erp.reset();
        AmbienteModulos::TearDown();
    }

    void Espera(int segundos)
    {
        banco.Executa(QStringLiteral("update GER_REVENDA set TEMPOESPERA_SAP = %1").arg(segundos));
    }

    Limite Pede(int cliente = 10)
    {
        Limite l;
        l.ok = dmFuncoesGerais->VerificaClienteSAP(cliente, l.limite, l.utilizado, l.disponivel, l.faturamento);
        return l;
    }

    // The ERP clones the fixture's own SQL connection.
    void Erp(ErpFalso::Resposta r) { erp = std::make_unique<ErpFalso>(conexao->SQLConnection, std::move(r)); }

    std::unique_ptr<ErpFalso> erp;
    bool liberaNaPausa = true;
    QList<int> pausas;
};

TEST_F(CreditoSAPTest, ReplyInTimeWithPointDecimalsWhateverTheLocale)
{
    const QLocale anterior;
    for (const QLocale &local : {QLocale(QLocale::English, QLocale::UnitedStates),
                                 QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        SCOPED_TRACE(local.name().toStdString());
        QLocale::setDefault(local);
        banco.Executa(QStringLiteral("delete from IWS_SAP_RETORNO"));
        pausas.clear();
        // " 200.25 " is trimmed, and "1300,25" shows a comma is also taken as the decimal
        // separator. The reply code SAP77 resolves to customer 33, and the blank flag means
        // accepted.
        Erp({QStringLiteral("1500.50"), QStringLiteral(" 200.25 "), QStringLiteral("1300,25"),
             QStringLiteral("SAP77@ ")});
        const Limite l = Pede();
        EXPECT_TRUE(l.ok);
        EXPECT_DOUBLE_EQ(l.limite, 1500.50);
        EXPECT_DOUBLE_EQ(l.utilizado, 200.25);
        EXPECT_DOUBLE_EQ(l.disponivel, 1300.25);
        EXPECT_EQ(l.faturamento, 33);
        // The first poll finds nothing. The single 500 ms pause lets the ERP write, and the second
        // poll finds the reply.
        EXPECT_EQ(pausas, QList<int>{500}); // answered before the second poll
        erp.reset();
    }
    QLocale::setDefault(anterior);
    // One command per locale round, both for customer 10 and both kept.
    EXPECT_EQ(banco.Conta(QStringLiteral("IWS_COMANDO"), QStringLiteral("PROCESSO = 'LIM CRED' and COMPLEMENTO_SQL = '10'")), 2);
}

TEST_F(CreditoSAPTest, RepliesAndTheirAnswers)
{
    const struct {
        const char *nome;
        ErpFalso::Resposta resposta;
        bool ok;
        double limite, utilizado, disponivel;
        int faturamento;
    } casos[] = {
        // Flag "X": refused, though the amounts and the billing customer are read.
        {"bandeira X", {"100.10", "20", "80.10", "SAP77@X"}, false, 100.10, 20, 80.10, 33},
        {"sem arroba", {"100", "0", "100", "SAP77"}, true, 100, 0, 100, 10},
        {"codigo vazio", {"100", "0", "100", "@"}, true, 100, 0, 100, 10},
        {"arroba no fim", {"100", "0", "100", "SAP77@"}, true, 100, 0, 100, 33},
        {"codigo desconhecido", {"100", "0", "100", "SAP99@ "}, true, 100, 0, 100, 10},
        {"valor invalido", {"100", "abc", "1.234,56", "SAP77@ "}, false, 100, 0, 0, 33},
        {"sem linha de resposta", {"1", "1", "1", "SAP77@ ", false}, false, 0, 0, 0, 10},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        banco.Executa(QStringLiteral("delete from IWS_SAP_RETORNO"));
        Erp(c.resposta);
        const Limite l = Pede();
        EXPECT_EQ(l.ok, c.ok);
        EXPECT_DOUBLE_EQ(l.limite, c.limite);
        EXPECT_DOUBLE_EQ(l.utilizado, c.utilizado);
        EXPECT_DOUBLE_EQ(l.disponivel, c.disponivel);
        EXPECT_EQ(l.faturamento, c.faturamento);
        erp.reset();
    }
}

TEST_F(CreditoSAPTest, WaitZeroIsOnePollAndATimeOut)
{
    // A wait of 0 means one poll and no pause. The ERP is never let go, so nothing is handled and
    // the limit is -1.
    Espera(0);
    Erp({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("SAP77@ ")});
    const Limite l = Pede();
    EXPECT_FALSE(l.ok);
    EXPECT_DOUBLE_EQ(l.limite, -1);
    EXPECT_TRUE(pausas.isEmpty());
    EXPECT_EQ(erp->Atendidos(), 0);
}

TEST_F(CreditoSAPTest, LateReplyIsATimeOut)
{
    // One second is two 500 ms pauses. With liberaNaPausa cleared, the reply never comes in time.
    Espera(1);
    liberaNaPausa = false;
    Erp({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("SAP77@ ")});
    const Limite l = Pede();
    EXPECT_FALSE(l.ok);
    EXPECT_DOUBLE_EQ(l.limite, -1);
    EXPECT_EQ(pausas, (QList<int>{500, 500}));
    // The ERP answers after the request gave up.
    erp->Libera();
    // The late Libera still handles the command and sets its status.
    EXPECT_EQ(erp->Atendidos(), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("IWS_COMANDO"), QStringLiteral("STATUS is not null")), 1);
}

TEST_F(CreditoSAPTest, BranchWithoutRowWaitsFortyFiveSeconds)
{
    // Branch 9 has no GER_REVENDA row, so a 45-second wait applies: 90 pauses of 500 ms add up to
    // 45000 ms.
    apl.SetRevenda(9);
    liberaNaPausa = false;
    Erp({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("SAP77@ ")});
    const Limite l = Pede();
    EXPECT_FALSE(l.ok);
    EXPECT_DOUBLE_EQ(l.limite, -1);
    // 91 polls: 90 pauses of half a second.
    EXPECT_EQ(pausas.size(), 90);
    EXPECT_EQ(std::accumulate(pausas.begin(), pausas.end(), 0), 45000);
}

TEST_F(CreditoSAPTest, DefaultPauseKeepsTheWindowEventsRunning)
{
    // With the hook cleared, the default pause processes events. The zero-time timer fires during
    // the wait, and with no ERP the call still times out.
    dmFuncoesGeraisServer->EsperaSAP = nullptr;
    Espera(1);
    bool atendido = false;
    QTimer::singleShot(0, [&atendido] { atendido = true; });
    const Limite l = Pede();
    EXPECT_DOUBLE_EQ(l.limite, -1);
    EXPECT_TRUE(atendido);
}

TEST_F(CreditoSAPTest, FailedCommandInsertIsFalseWithoutWaiting)
{
    // With both tables gone the command insert fails. The result is false at once with limit 0,
    // billing customer 10 and no pause.
    banco.Executa(QStringLiteral("drop table IWS_SAP_RETORNO; drop table IWS_COMANDO"));
    const Limite l = Pede();
    EXPECT_FALSE(l.ok);
    EXPECT_DOUBLE_EQ(l.limite, 0);
    EXPECT_EQ(l.faturamento, 10);
    EXPECT_TRUE(pausas.isEmpty());
}

} // namespace
