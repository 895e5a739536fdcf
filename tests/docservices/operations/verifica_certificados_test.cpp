/*
 * Tests the certificate expiry check. DLL_VerificaCertificados reads the certificate path and
 * password handed to the library and writes one GER_MENSAGEM per day when the certificate is
 * expired or inside the warning window. It throws when the file cannot be opened.
 * VerificaCertificados on the data module only starts the check on another thread through the hook
 * from DefineVerificacaoCertificados, and an exception there goes to the log. SetUp sets a 30-day
 * window and a log file in the test folder; TearDown undoes every global so later tests start
 * clean.
 */
#include "docservices/operations/verifica_certificados.h"

#include "data/dm_funcoes_gerais.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/certificados_teste.h"
#include "util/cp1252.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Password of every generated certificate; the message tests also check it never leaks into the
// text.
const QString kSenha = QStringLiteral("senha-do-a1");

// gtest prints std::string values on failure, so QStrings are converted first.
std::string S(const QString &t)
{
    return t.toStdString();
}

class VerificaCertificadosTest : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
        certificados = std::make_unique<CertificadosTeste>(banco.Pasta());
        // The log sits in the test folder so VerificacaoQueLevantaSoEscreveNoLog can read it back.
        DefineLogVerificacaoCertificados(banco.Pasta() + QStringLiteral("/certificados.log"));
        // With 30 days, the ten-day case and the three-day case fall inside the window and the
        // one-year certificate outside it.
        DefineDiasAvisoCertificado(30);
    }
    void TearDown() override
    {
        // The hook, log path and window are globals that outlive the fixture, so each is reset
        // here.
        DefineVerificacaoCertificados({});
        DefineLogVerificacaoCertificados(QString());
        DefineDiasAvisoCertificado(-1);
        AmbienteDados::TearDown();
    }

    // Hands the library the settings with this certificate, as the background thread does.
    void EntregaCertificado(const QString &caminho, const QString &senha = kSenha)
    {
        apl.SetPathCertificado(caminho);
        apl.SetPasswordCertificado(senha);
        // The check reads the settings passed in this call, so changing apl alone does not reach
        // DLL_VerificaCertificados.
        DLL_AtualizaTAplicacaoFuncoesGerais01(DadosAplicacaoDLL(&apl), conexao->SQLConnection, SessaoAtualDLL());
    }

    int Mensagens()
    {
        // Counts only messages addressed to user 7.
        return banco.Conta(QStringLiteral("GER_MENSAGEM"), QStringLiteral("USUARIO_DESTINO = 7"));
    }

    std::unique_ptr<CertificadosTeste> certificados;
};

TEST_F(VerificaCertificadosTest, CertificadoAVencerOuVencidoDaUmaMensagemPorDiaValidoNenhuma)
{
    // Validity start and end are in days relative to today; primeira and assunto give the expected
    // first result and subject.
    struct Caso {
        const char *nome;
        int diasInicio, diasFim;
        bool primeira;      // the first check writes a message
        const char *assunto;
    } casos[] = {
        {"valido por um ano", -1, 365, false, ""},
        {"vence em dez dias", -300, 10, true, "Certificado digital a vencer"},
        {"vencido", -400, -3, true, "Certificado digital vencido"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Cleared per case so the count and the single-row selects see only this case's message.
        banco.Executa(QStringLiteral("delete from GER_MENSAGEM;"));
        EntregaCertificado(certificados->A1(QString::fromLatin1(caso.nome), kSenha, caso.diasInicio, caso.diasFim, 555));
        EXPECT_EQ(DLL_VerificaCertificados(SessaoAtualDLL()), caso.primeira);
        EXPECT_FALSE(DLL_VerificaCertificados(SessaoAtualDLL())); // the same day: no second message
        EXPECT_EQ(Mensagens(), caso.primeira ? 1 : 0);
        if (caso.primeira) {
            EXPECT_EQ(S(banco.Valor(QStringLiteral("select ASSUNTO from GER_MENSAGEM")).toString()), caso.assunto);
            const QString texto = banco.Valor(QStringLiteral("select MENSAGEM from GER_MENSAGEM")).toString();
            EXPECT_TRUE(texto.contains(QStringLiteral("22B"))) << S(texto); // the serial, 555 in hexadecimal
            EXPECT_FALSE(texto.contains(kSenha));
        }
    }
    // A message of another day does not count for today.
    banco.Executa(QStringLiteral("update GER_MENSAGEM set DTA_MENSAGEM = DTA_MENSAGEM - 1;"));
    // Only the expired case's message remains; moved to yesterday, it no longer blocks today, so a
    // second message is written, giving 2.
    EXPECT_TRUE(DLL_VerificaCertificados(SessaoAtualDLL()));
    EXPECT_EQ(Mensagens(), 2);
}

TEST_F(VerificaCertificadosTest, SemArquivoNadaVerificaEArquivoIlegivelLevanta)
{
    // An empty path means nothing to check: false, with no exception.
    EntregaCertificado(QString());
    EXPECT_FALSE(DLL_VerificaCertificados(SessaoAtualDLL()));
    EntregaCertificado(banco.Pasta() + QStringLiteral("/nao-existe.pfx"));
    // A missing file and a wrong password both throw, and neither writes a message.
    EXPECT_THROW(DLL_VerificaCertificados(SessaoAtualDLL()), Exception);
    EntregaCertificado(certificados->A1(QStringLiteral("a1"), kSenha, -1, 5, 9), QStringLiteral("errada"));
    EXPECT_THROW(DLL_VerificaCertificados(SessaoAtualDLL()), Exception);
    EXPECT_EQ(Mensagens(), 0);
}

TEST_F(VerificaCertificadosTest, RetornaEnquantoAVerificacaoEsperaNumaTrava)
{
    // The latch holds the hook so the test can show VerificaCertificados has returned while the
    // check is still blocked.
    std::latch libera(1);
    std::promise<int> sessao;
    std::future<int> terminou = sessao.get_future();
    DefineVerificacaoCertificados([&](int s) {
        libera.wait();
        sessao.set_value(s);
    });
    dmFuncoesGerais->VerificaCertificados(); // would never return if it ran the check itself
    // A zero wait must time out, because the latch has not been counted down yet.
    EXPECT_EQ(terminou.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    libera.count_down();
    ASSERT_EQ(terminou.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(terminou.get(), 0); // the new thread has no session
}

TEST_F(VerificaCertificadosTest, VerificacaoQueLevantaSoEscreveNoLog)
{
    std::promise<void> chamada;
    // The hook signals first, then throws; the exception must not reach the caller and only shows
    // up in the log.
    DefineVerificacaoCertificados([&](int) {
        chamada.set_value();
        throw Exception(QStringLiteral("falha de teste na verificação"));
    });
    dmFuncoesGerais->VerificaCertificados();
    ASSERT_EQ(chamada.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    QString log;
    // The worker thread writes the log after the hook throws, so the file is polled up to 300
    // times 10 ms, about 3 seconds.
    for (int i = 0; i < 300 && !log.contains(QStringLiteral("falha de teste")); ++i) {
        QThread::msleep(10);
        QFile f(LogVerificacaoCertificados());
        if (f.open(QIODevice::ReadOnly))
            log = DecodificaCp1252(f.readAll()); // the log writer writes the Windows code page
    }
    EXPECT_TRUE(log.contains(QStringLiteral("VerificaCertificados: falha de teste na verificação"))) << S(log);
}

TEST_F(VerificaCertificadosTest, ThreadDoModuloVerificaOCertificadoDasConfiguracoes)
{
    // Only apl is set, with no EntregaCertificado, so the check on the worker thread must find
    // these settings by itself; 3 days lies inside the window.
    apl.SetPathCertificado(certificados->A1(QStringLiteral("a-vencer"), kSenha, -300, 3, 77));
    apl.SetPasswordCertificado(kSenha);
    std::promise<bool> resultado;
    DefineVerificacaoCertificados([&](int s) {
        try {
            resultado.set_value(DLL_VerificaCertificados(s));
        } catch (...) {
            resultado.set_exception(std::current_exception());
        }
    });
    dmFuncoesGerais->VerificaCertificados();
    std::future<bool> f = resultado.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(f.get());
    EXPECT_EQ(Mensagens(), 1);
}

} // namespace
