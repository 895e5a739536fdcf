// Credit limit of a customer from the outside ERP, asked through the command queue of the shared database.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral_server.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QThread>
#include <QTimer>

namespace ombrexa {

namespace {

// Milliseconds between two polls of the command's status. Two pauses fit in each second of wait,
// which is why the loop below makes 2 × espera + 1 polls.
constexpr int kPausaPolling = 500;
// Seconds to wait for the answer when the branch has no GER_REVENDA row.
constexpr int kEsperaPadrao = 45;

// The pause keeps the caller's window painting (the waiting panel); user input waits until the answer is in.
void EsperaComJanela(int ms)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object, or off its main thread, there is no window to keep painting,
    // so the thread simply sleeps.
    if (!app || QThread::currentThread() != app->thread()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    // A local event loop is ended by a single-shot timer. Queued paint and timer events run during
    // the pause, while user input stays queued.
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

// The ERP writes amounts with "." or "," as decimal separator; both read the same whatever the machine's locale.
bool LeValorSAP(const QString &texto, double &valor)
{
    static const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    QString normalizado = texto.trimmed();
    // Every dot becomes a comma before the Brazilian-locale read, so "1234.56" and "1234,56" both
    // give 1234.56.
    normalizado.replace(QLatin1Char('.'), QLatin1Char(','));
    bool ok = false;
    const double lido = ptBR.toDouble(normalizado, &ok);
    // valor keeps what it held when the text does not read as a number.
    if (ok)
        valor = lido;
    return ok;
}

int TempoEsperaSAP(const TAplicacao &apl)
{
    const auto revenda = AbreConsultaConexao(
        QStringLiteral("select TEMPOESPERA_SAP from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
        {apl.Empresa(), apl.Revenda()});
    // The first column of the branch's row, else the default.
    return revenda->IsEmpty() ? kEsperaPadrao : revenda->Fields(0)->AsInteger();
}

} // namespace

bool TdmFuncoesGeraisServer::VerificaClienteSAP(int pCliente, double &pVlrLimite, double &pVlrUtilizado,
                                                double &pVlrDisponivel, int &pCodClienteFaturamento)
{
    // A caller reads these values when any step below fails: zero amounts, and the customer itself
    // as the billing customer.
    pVlrLimite = 0;
    pVlrUtilizado = 0;
    pVlrDisponivel = 0;
    pCodClienteFaturamento = pCliente;
    const QString cliente = QString::number(pCliente);
    int comando = 0;
    int espera = 0;
    try {
        if (!dmGeralServer || !dmConexao)
            throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
        // The reserved ID ties the queued command to the STATUS and the reply read later.
        comando = dmGeralServer->BuscaProximoNumeroTran(dmConexao->SQLConnection, 1, 1, QStringLiteral("IWS_COMANDO"),
                                                        QStringLiteral("ID"), 1);
        espera = TempoEsperaSAP(*m_apl);
        // The command goes in without a STATUS. The poll below waits for whoever handles the queue
        // to fill it.
        ExecutaComandoConexao(
            QStringLiteral("insert into IWS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL) values (?, 'LIM CRED', ?)"),
            {comando, cliente});
    } catch (const Exception &) {
        // If reaching the database, reserving an ID or queuing the command fails, the call answers
        // false with the out values still zero.
        return false;
    }

    bool resultado = true;
    bool respondido = false;
    // With espera 45 this gives 91 polls: the first at once and 90 after 500 ms pauses, about 45
    // seconds. With espera 0 there is a single poll.
    const int tentativas = 2 * espera + 1;
    for (int i = 0; i < tentativas && !respondido; ++i) {
        if (i > 0)
            EsperaSAP ? EsperaSAP(kPausaPolling) : EsperaComJanela(kPausaPolling);
        try {
            respondido = !AbreConsultaConexao(QStringLiteral("select STATUS from IWS_COMANDO where PROCESSO = "
                                                             "'LIM CRED' and ID = ? and STATUS is not null"),
                                              {comando})
                              ->IsEmpty();
        } catch (const Exception &) {
            // A failed poll marks the call failed, but polling goes on, and a later successful
            // poll can still set respondido.
            resultado = false;
        }
    }
    if (!respondido) {
        // -1 in the limit tells the caller the ERP never answered in time, unlike the 0 left by
        // other failures.
        pVlrLimite = -1;
        return false;
    }
    if (!resultado)
        return false;

    try {
        const auto retorno = AbreConsultaConexao(
            QStringLiteral("select MESSAGE_V1, MESSAGE_V2, MESSAGE_V3, MESSAGE_V4 from IWS_SAP_RETORNO where "
                           "ID_REGISTRO = ?"),
            {QStringLiteral("LC") + cliente});
        // With no reply row for "LC" plus the customer number, the call answers false. For
        // example, customer 77 gives "LC77".
        if (retorno->IsEmpty())
            return false;
        retorno->First();
        double *valores[] = {&pVlrLimite, &pVlrUtilizado, &pVlrDisponivel};
        // The first three reply columns fill limit, used and available in that order. One
        // unreadable amount makes the answer false, but the others are still read.
        for (int i = 0; i < 3; ++i)
            if (!LeValorSAP(retorno->Fields(i)->AsString(), *valores[i]))
                resultado = false;
        const QString complemento = retorno->Fields(3)->AsString().trimmed();
        const qsizetype arroba = complemento.indexOf(QLatin1Char('@'));
        const QString codigoSAP = arroba < 0 ? QString() : complemento.left(arroba);
        // A code followed by "@X", such as "12345@X", makes the answer false. The size check keeps
        // at() inside the string, and the billing customer is still looked up from the code.
        if (arroba >= 0 && arroba < complemento.size() - 1 && complemento.at(arroba + 1) == QLatin1Char('X'))
            resultado = false;
        // An empty SAP code names no customer (it would match any customer stored without one).
        if (!codigoSAP.isEmpty()) {
            const auto faturamento = AbreConsultaConexao(
                QStringLiteral("select CLIENTE from FAT_CLIENTE where COD_CLIENTE_SAP = ?"), {codigoSAP});
            // Without a matching FAT_CLIENTE row, the billing customer stays the customer asked
            // about.
            if (!faturamento->IsEmpty())
                pCodClienteFaturamento = faturamento->Fields(0)->AsInteger();
        }
    } catch (const Exception &) {
        return false;
    }
    return resultado;
}

bool TdmFuncoesGerais::VerificaClienteSAP(int pCliente, double &pVlrLimite, double &pVlrUtilizado,
                                          double &pVlrDisponivel, int &pCodClienteFaturamento)
{
    // Held for the whole call: the panel goes and the cursor comes back however the server call ends.
    const std::unique_ptr<TAvisoEspera> aviso =
        CriaAvisoEspera ? CriaAvisoEspera(this, QStringLiteral("Aguardando Verificação de crédito no SAP..."))
                        : nullptr;
    // The answer and out values come straight from the server module. The panel is released after
    // it returns or throws.
    return Servidor()->VerificaClienteSAP(pCliente, pVlrLimite, pVlrUtilizado, pVlrDisponivel,
                                          pCodClienteFaturamento);
}

} // namespace ombrexa
