/*
 * Tests drive the tax-movement call through a fake web API on one route. Each test checks the
 * string the call returns, whether the call is flagged as failed, the dialogs shown and the lines
 * written to a log file named by the day. The fixture adds branch 2 of company 1 with its files
 * folder set to the temporary folder, starts the modules and builds the log path in that folder,
 * where the debug switch file also goes. Chama clears the recorded dialogs before each call. The
 * last test goes through the general-functions module, which builds the request body from its
 * positional arguments.
 */
#include "data/dm_funcoes_gerais.h"
#include "fiscal/movimento_impostos_metodos.h"
#include "tests/fiscal/apoio_reforma.h"

#include <QDate>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// All fake replies scripted and all calls recorded in this file are looked up by this route.
const QString kRota = QStringLiteral("/api/fiscal/tributacao");

class CalculoImpostosWebTest : public AmbienteReforma {
protected:
    void SetUp() override
    {
        AmbienteReforma::SetUp();
        // DIR_ARQUIVOS points at the temporary folder; the log path below and the kestorFiscal.ini
        // switch file are both built from that same folder.
        banco.Executa(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME, DIR_ARQUIVOS) values (1, 2, "
                                     "'Filial', '%1');")
                          .arg(pasta.path()));
        // The branch row is inserted first, so the modules start with it already in the database.
        IniciaModulos();
        // The file name is the prefix, today's date in ddMMyyyy form and .txt.
        log = pasta.filePath(QStringLiteral("LogMovImposto-") +
                             QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt"));
    }

    // Dialogs are cleared before the call, so TextosDialogos afterwards holds only this call's
    // dialogs; the body sent is always the same one-member object for company 1.
    QString Chama(TMovimentoImpostosMetodos &metodos)
    {
        dialogos.Limpa();
        return metodos.BuscaMovimentoImpostos(QStringLiteral("{\"Empresa\":1}"), log);
    }

    // Full path of the day's log file, passed to every call and to MensagemErro3801 when building
    // expected texts.
    QString log;
};

TEST_F(CalculoImpostosWebTest, RepliesOfTheRouteBecomeTheAnswerOrItsError)
{
    // Expected dialog when a reply has no usable body: the 3800 text followed by the 3801 sentence
    // naming the log file.
    const QString m3800 = MensagemErro3800() + MensagemErro3801(log);
    // Each case scripts the route's next reply and names the answer and the single dialog it must
    // produce; an error status with a message, such as 400 with "x", yields "x. [Erro: 400]" both
    // as answer and as dialog, while a JSON error without a message or an empty 200 yields an
    // empty answer and the 3800 dialog.
    struct Caso {
        const char *nome;
        std::function<void(ApiWebFalsa &)> joga;
        QString resposta;
        QString dialogo; // empty: none
    } casos[] = {
        {"sucesso", [](ApiWebFalsa &a) { a.Sucesso(kRota, "{\"CstCbsIbs\":0}"); }, QStringLiteral("{\"CstCbsIbs\":0}"),
         QString()},
        {"400 com mensagem", [](ApiWebFalsa &a) { a.ErroComMensagem(kRota, 400, QStringLiteral("x")); },
         QStringLiteral("x. [Erro: 400]"), QStringLiteral("x. [Erro: 400]")},
        {"500 texto", [](ApiWebFalsa &a) { a.ErroTexto(kRota, 500, "falhou geral"); },
         QStringLiteral("[Mensagem: falhou geral] [Erro: 500]"), QStringLiteral("[Mensagem: falhou geral] [Erro: 500]")},
        {"erro JSON sem mensagem", [](ApiWebFalsa &a) { a.Joga(kRota, {422, "{\"outro\":1}"}); }, QString(), m3800},
        {"200 vazio", [](ApiWebFalsa &a) { a.Vazio(kRota); }, QString(), m3800},
    };
    // The fake API is shared by all cases, so the route's recorded calls accumulate across the
    // loop; a new TMovimentoImpostosMetodos per case keeps one case's failure flag out of the
    // next.
    for (const Caso &c : casos) {
        c.joga(api);
        TMovimentoImpostosMetodos metodos;
        EXPECT_EQ(Chama(metodos), c.resposta) << c.nome;
        // None of these replies, error statuses included, sets the failure flag; only the
        // unreachable server in the next test does.
        EXPECT_FALSE(metodos.FalhaDeChamada()) << c.nome;
        EXPECT_EQ(TextosDialogos(), c.dialogo.isEmpty() ? QStringList() : QStringList{c.dialogo}) << c.nome;
    }
    // One recorded call per case: five cases, five calls, and the method is POST.
    EXPECT_EQ(api.ChamadasDe(kRota).size(), std::size(casos));
    EXPECT_EQ(api.ChamadasDe(kRota).front().Metodo, QStringLiteral("POST"));
}

TEST_F(CalculoImpostosWebTest, ClosedPortShowsTheUnreachableTextAndMarksTheFailure)
{
    // With the port closed the request gets no HTTP reply at all, which is what marks a call
    // failure.
    api.Fecha();
    TMovimentoImpostosMetodos metodos;
    EXPECT_EQ(Chama(metodos), QString());
    EXPECT_TRUE(metodos.FalhaDeChamada());
    ASSERT_EQ(TextosDialogos().size(), 1);
    const QString texto = TextosDialogos().first();
    // The dialog starts with the 3802 sentence naming the route, ends with the same 3801 sentence
    // used above, and MensagemFalha keeps exactly that text.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[Erro 3802] Erro ao encontrar API BuscaCalcularMovimentoImpostos da "
                                                "ROTA=/api/fiscal/tributacao : VornDMS Web desatualizado ou parado.\r "
                                                "Erro ao encontrar API")))
        << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(MensagemErro3801(log)));
    EXPECT_EQ(metodos.MensagemFalha(), texto);
    // The failure is logged with what was sent, debug switch or not.
    const QStringList linhas = Linhas(log);
    // Two lines for the failure: the body sent, then the error under the "Erro.:" tag.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(" Envio: {\"Empresa\":1}")));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(" Erro.: ")));
}

TEST_F(CalculoImpostosWebTest, QuotesOfTheConfiguredAddressAreRemoved)
{
    // The address is wrapped in a single quote before and a double quote after; the call still
    // reaches the route, so both quotes are stripped before use.
    apl.SetURL_API_VORN(QLatin1Char('\'') + api.Base() + QLatin1Char('"'));
    api.Sucesso(kRota, "{}");
    TMovimentoImpostosMetodos metodos;
    EXPECT_EQ(Chama(metodos), QStringLiteral("{}"));
    EXPECT_EQ(api.ChamadasDe(kRota).size(), 1u);
}

TEST_F(CalculoImpostosWebTest, DebugSwitchFileLogsEachExchangeAsFourLines)
{
    api.Sucesso(kRota, "{\"ok\":1}");
    TMovimentoImpostosMetodos metodos;
    Chama(metodos);
    // Without kestorFiscal.ini in the files folder, a successful exchange writes nothing to the
    // log.
    EXPECT_TRUE(Linhas(log).isEmpty());
    // An empty switch file is enough; nothing is written into it.
    QFile chave(pasta.filePath(QStringLiteral("kestorFiscal.ini")));
    ASSERT_TRUE(chave.open(QIODevice::WriteOnly));
    chave.close();
    // Two calls after the switch give eight lines, four per call: a "debugando JSONEnvio:" label,
    // the sent body under "Erro.:", a "debugando JSONRetorno:" label and the reply body.
    Chama(metodos);
    Chama(metodos);
    const QStringList linhas = Linhas(log);
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(" Envio: debugando JSONEnvio:")));
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral(" Erro.: {\"Empresa\":1}")));
    EXPECT_TRUE(linhas[2].endsWith(QStringLiteral(" Envio: debugando JSONRetorno:")));
    EXPECT_TRUE(linhas[3].endsWith(QStringLiteral(" Erro.: {\"ok\":1}")));
    // The first space is at index 14, so each line begins with a 14-character prefix before its
    // tag.
    EXPECT_EQ(linhas[0].indexOf(QLatin1Char(' ')), 14);
}

TEST_F(CalculoImpostosWebTest, PortugueseErrorDescriptionIsPickedInAnyCase)
{
    // RetornaMensagemErro returns _message until some language entry's code matches pt-br ignoring
    // case; an en-us entry alone still gives "geral".
    TMovimentoImpostosError erro;
    erro.error._message = QStringLiteral("geral");
    EXPECT_EQ(erro.RetornaMensagemErro(), QStringLiteral("geral"));
    erro.error.languages.push_back({QStringLiteral("en-us"), QStringLiteral("english")});
    EXPECT_EQ(erro.RetornaMensagemErro(), QStringLiteral("geral"));
    erro.error.languages.push_back({QStringLiteral("PT-BR"), QStringLiteral("português")});
    EXPECT_EQ(erro.RetornaMensagemErro(), QStringLiteral("português"));
}

TEST_F(CalculoImpostosWebTest, ModuleCallSendsTheRequestMembersAndRefusesAnEmptyReply)
{
    api.Sucesso(kRota, "{\"CstCbsIbs\":1}");
    // Arguments are positional; the checks below tie the 4th value "P" to OrigemDaTabelaImpostos,
    // 500 to CodigoCliente, 3 to OrdemItem, 9 to NroOs, 70.5 to BaseCalculo and "SP" to UFCliente.
    const QString r = dmFuncoesGerais->ChamaAPICalculoMovimentoImpostos(
        1, 2, QStringLiteral("S01"), QStringLiteral("P"), QStringLiteral("N"), 77, 500, QStringLiteral("55"), 55, 3,
        QStringLiteral("87089990"), 70.5, 0, 0, 9, 0, 0, 0, 0, 2, QStringLiteral("SP"), QStringLiteral("3550308"), 4);
    EXPECT_EQ(r, QStringLiteral("{\"CstCbsIbs\":1}"));
    const IJsonObject corpo =
        TJsonObject::ParseString(QString::fromUtf8(api.ChamadasDe(kRota).back().Corpo), true);
    ASSERT_TRUE(corpo);
    EXPECT_EQ(corpo->GetS(QStringLiteral("OrigemDaTabelaImpostos")), QStringLiteral("P"));
    EXPECT_EQ(corpo->GetS(QStringLiteral("UFCliente")), QStringLiteral("SP"));
    EXPECT_EQ(corpo->GetI(QStringLiteral("CodigoCliente")), 500);
    EXPECT_EQ(corpo->GetI(QStringLiteral("OrdemItem")), 3);
    EXPECT_EQ(corpo->GetI(QStringLiteral("NroOs")), 9);
    EXPECT_DOUBLE_EQ(corpo->GetD(QStringLiteral("BaseCalculo")), 70.5);
    // DataMovimentacao is today at midnight with milliseconds, though no date is passed in.
    EXPECT_EQ(corpo->GetS(QStringLiteral("DataMovimentacao")),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000"));

    // An empty 200 reply makes the module return an empty string and show two dialogs.
    api.Vazio(kRota);
    dialogos.Limpa();
    EXPECT_EQ(dmFuncoesGerais->ChamaAPICalculoMovimentoImpostos(1, 2, {}, {}, {}, 0, 0, {}, 0, 0, {}, 0, 0, 0, 0, 0,
                                                                0, 0, 0, 0, {}, {}, 0),
              QString());
    // The call's 3800 dialog, then the module's own, which repeats the 3801 sentence.
    EXPECT_EQ(TextosDialogos(),
              (QStringList{MensagemErro3800() + MensagemErro3801(log), MensagemErro3801(log)}));
}

} // namespace
