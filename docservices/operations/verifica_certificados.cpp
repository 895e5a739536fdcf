#include "docservices/operations/verifica_certificados.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "util/grava_log_arquivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <thread>

namespace ombrexa {

namespace {

QMutex trava;
std::function<void(int)> verificacaoDefinida;
QString arquivoLog;

std::function<void(int)> Verificacao()
{
    QMutexLocker guarda(&trava);
    if (verificacaoDefinida)
        return verificacaoDefinida;
    return [](int sessao) { DLL_VerificaCertificados(sessao); };
}

void RegistraFalha(const QString &texto)
{
    try {
        GravaLogArquivo(LogVerificacaoCertificados(), QStringLiteral("VerificaCertificados: ") + texto);
    } catch (...) {
        // The log is the last resort of a thread nobody waits for: a failing log leaves nothing to tell.
    }
}

} // namespace

void DefineVerificacaoCertificados(std::function<void(int)> verificacao)
{
    QMutexLocker guarda(&trava);
    verificacaoDefinida = std::move(verificacao);
}

void DefineLogVerificacaoCertificados(const QString &arquivo)
{
    QMutexLocker guarda(&trava);
    arquivoLog = arquivo;
}

QString LogVerificacaoCertificados()
{
    QMutexLocker guarda(&trava);
    if (!arquivoLog.isEmpty())
        return arquivoLog;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LogVerificaCertificados.log"));
}

void TdmFuncoesGeraisServer::VerificaCertificados()
{
    // The settings are copied here, on the caller's thread, so the check never reads the settings object while the
    // user-interface thread changes it; the library opens a connection of its own from the shared one.
    const TAplicacaoDLL dados = DadosAplicacaoDLL(m_apl);
    TSQLConnection *conexao = dmConexao ? dmConexao->SQLConnection : m_conexao;
    std::function<void(int)> verificacao = Verificacao();
    std::thread([dados, conexao, verificacao] {
        try {
            const int sessao = SessaoAtualDLL();
            DLL_AtualizaTAplicacaoFuncoesGerais01(dados, conexao, sessao);
            verificacao(SessaoAtualDLL());
        } catch (const Exception &e) {
            RegistraFalha(e.Message());
        } catch (const std::exception &e) {
            RegistraFalha(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            RegistraFalha(QStringLiteral("falha desconhecida."));
        }
    }).detach();
}

void TdmFuncoesGerais::VerificaCertificados()
{
    if (TdmFuncoesGeraisServer *servidor = Servidor())
        servidor->VerificaCertificados();
}

} // namespace ombrexa
