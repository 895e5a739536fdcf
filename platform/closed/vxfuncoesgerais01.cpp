#include "platform/closed/vxfuncoesgerais01.h"

#include "platform/closed/certificado_a1.h"
#include "platform/closed/sessoes_dll.h"
#include "platform/db/sql_connection.h"

#include "platform/core/exception.h"

#include <QDateTime>
#include <QMutex>
#include <QSqlQuery>
#include <atomic>
#include <memory>

namespace ombrexa {

namespace {

SessoesDLL &Sessoes()
{
    static SessoesDLL sessoes(QStringLiteral("VXFuncoesGerais01"));
    return sessoes;
}

std::atomic<int> diasAvisoDefinido{-1};

} // namespace

void DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessoes().Atualiza(aplicacao, conexao, sessao);
}

bool DLL_InicializaFuncoesGerais01(const QString &versaoBD, int sessao)
{
    return Sessoes().Inicializa(versaoBD, sessao);
}

QString DLL_VersaoFuncoesGerais01()
{
    return QStringLiteral("5.19.3.2");
}

void DLL_FinalizaFuncoesGerais01(int sessao)
{
    Sessoes().Finaliza(sessao);
}

bool SessaoFuncoesGerais01Aberta(int sessao)
{
    return Sessoes().Aberta(sessao);
}

void DLL_VerificaVersao(const QString &programa, const QString &versao, int sessao)
{
    const SessaoDLL s = Sessoes().Sessao(sessao);
    if (!s.aberta || !s.atualizada)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 não inicializada.").arg(sessao));
    const QDateTime carimbo = QDateTime::fromString(versao.trimmed(), QStringLiteral("dd/MM/yyyy - HH:mm"));
    if (!carimbo.isValid())
        throw Exception(QStringLiteral("Versão do programa %1 inválida: \"%2\".").arg(programa, versao));
    if (BibliotecaRecusada(QStringLiteral("VerificaVersao")))
        throw Exception(QStringLiteral("A versão %1 do programa %2 não é aceita por este banco de dados.")
                            .arg(versao, programa));
}

void DefineDiasAvisoCertificado(int dias)
{
    diasAvisoDefinido = dias;
}

int DiasAvisoCertificado()
{
    if (diasAvisoDefinido >= 0)
        return diasAvisoDefinido;
    bool ok = false;
    const int dias = qEnvironmentVariableIntValue("OMBREXA_DIAS_AVISO_CERTIFICADO", &ok);
    return ok && dias >= 0 ? dias : 30;
}

bool DLL_VerificaCertificados(int sessao)
{
    const SessaoDLL s = Sessoes().Sessao(sessao);
    if (!s.atualizada || !s.conexao)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 sem configurações para verificar o certificado.")
                            .arg(sessao));
    const TAplicacaoDLL &apl = s.aplicacao;
    if (apl.PathCertificado.trimmed().isEmpty())
        return false;
    const TCertificadoA1 certificado = LeCertificadoA1(apl.PathCertificado, apl.PasswordCertificado, apl.NfeCertificado);
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime validade = certificado.ValidoAte.toLocalTime();
    const qint64 dias = agora.date().daysTo(validade.date());
    if (validade > agora && dias > DiasAvisoCertificado())
        return false;
    const QString assunto = validade <= agora ? QStringLiteral("Certificado digital vencido")
                                               : QStringLiteral("Certificado digital a vencer");
    const QString texto =
        validade <= agora
            ? QStringLiteral("O certificado digital %1 (série %2) venceu em %3. Renove-o para emitir documentos "
                             "fiscais.")
                  .arg(certificado.Titular, certificado.Serial, validade.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
            : QStringLiteral("O certificado digital %1 (série %2) vence em %3 (%4 dia(s)). Providencie a renovação.")
                  .arg(certificado.Titular, certificado.Serial, validade.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                  .arg(dias);
    // A connection of its own: the user-interface thread may be using the shared one meanwhile.
    std::unique_ptr<TSQLConnection> propria = s.conexao->CloneConnection();
    propria->StartTransaction();
    try {
        QSqlQuery q(propria->Banco());
        ExecutaComandoDLL(q,
                          QStringLiteral("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = ? and ASSUNTO = ? "
                                         "and DTA_MENSAGEM >= ?"),
                          {apl.Usuario, assunto, QDateTime(agora.date(), QTime(0, 0))});
        const bool jaAvisado = q.next() && q.value(0).toInt() > 0;
        q.finish();
        if (!jaAvisado)
            ExecutaComandoDLL(q,
                              QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, "
                                             "ASSUNTO, MENSAGEM, SITUACAO) values (?, ?, ?, ?, ?, ?)"),
                              {agora, apl.Usuario, apl.Usuario, assunto, texto, QStringLiteral("N")});
        propria->Commit();
        return !jaAvisado;
    } catch (...) {
        propria->Rollback();
        throw;
    }
}

namespace {

QMutex travaEnvios;
QList<TEnvioSMSDLL> &Envios()
{
    static QList<TEnvioSMSDLL> envios;
    return envios;
}
QList<TAtualizacaoVMotorsDLL> &AtualizacoesVM()
{
    static QList<TAtualizacaoVMotorsDLL> atualizacoes;
    return atualizacoes;
}

} // namespace

QString DLL_EnviaSMS(int empresa, int revenda, int contato, const QString &provedor, const TCallbackDLL &callback,
                     int sessao)
{
    if (BibliotecaRecusada(QStringLiteral("VXFuncoesGerais01")))
        return QStringLiteral("Envio de SMS recusado pela biblioteca VXFuncoesGerais01.");
    if (!Sessoes().Sessao(sessao).atualizada)
        return QStringLiteral("VXFuncoesGerais01: sessão %1 não inicializada.").arg(sessao);
    if (provedor.trimmed().isEmpty())
        return QStringLiteral("Provedor de SMS não informado.");
    {
        QMutexLocker trava(&travaEnvios);
        Envios().append({empresa, revenda, contato, provedor.trimmed()});
    }
    if (callback)
        callback(QStringLiteral("I#$#SMS enviado ao contato %1 pelo provedor %2.").arg(contato).arg(provedor.trimmed()));
    return QString();
}

QList<TEnvioSMSDLL> SMSEnviadosDLL()
{
    QMutexLocker trava(&travaEnvios);
    return Envios();
}

void DLL_AtualizaVMotors(int avaliacao, int idVMotors, const QString &json, int sessao)
{
    if (BibliotecaRecusada(QStringLiteral("VXFuncoesGerais01")))
        throw Exception(QStringLiteral("VXFuncoesGerais01: atualização VMotors recusada."));
    if (!Sessoes().Sessao(sessao).atualizada)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 não inicializada.").arg(sessao));
    QMutexLocker trava(&travaEnvios);
    AtualizacoesVM().append({avaliacao, idVMotors, json});
}

QList<TAtualizacaoVMotorsDLL> AtualizacoesVMotorsDLL()
{
    QMutexLocker trava(&travaEnvios);
    return AtualizacoesVM();
}

void LimpaRegistrosFuncoesGerais01()
{
    QMutexLocker trava(&travaEnvios);
    Envios().clear();
    AtualizacoesVM().clear();
}

} // namespace ombrexa
