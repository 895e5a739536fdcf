/*
 * Keeps the VXFuncoesGerais01 session registry and builds these services on it: the login's
 * version check, the A1 certificate expiry warning, recorded appraisal updates, the data-lake
 * customer lookup, and the SMS of a providence with its polling frequency. Each database call
 * first asks the registry for a handed-over session, so DLL_AtualizaTAplicacaoFuncoesGerais01 has
 * to run before them. The certificate warning writes through a cloned connection in its own
 * transaction, while the SMS and frequency calls use the session's shared connection. Process-wide
 * state sits behind mutexes: the appraisal list under travaEnvios, the SMS sender and provider
 * addresses under the ProvedoresSMS lock.
 */
#include "platform/closed/vxfuncoesgerais01.h"

#include "platform/closed/certificado_a1.h"
#include "platform/closed/sessoes_dll.h"
#include "platform/closed/vorndmsdlknfepdt.h"
#include "platform/web/http_cliente.h"
#include "platform/db/sql_connection.h"

#include "platform/core/exception.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QSqlQuery>
#include <atomic>
#include <memory>

namespace ombrexa {

namespace {

SessoesDLL &Sessoes()
{
    // Built on first use, so the registry exists before any export touches it, whatever order
    // statics start in.
    static SessoesDLL sessoes(QStringLiteral("VXFuncoesGerais01"));
    return sessoes;
}

// -1 means nothing was set in code, so DiasAvisoCertificado falls back to the environment and then
// to 30; it is atomic because any thread may set or read it.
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
    // Needs a session that is both opened and handed over; the stamp is only looked at after that.
    if (!s.aberta || !s.atualizada)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 não inicializada.").arg(sessao));
    // The stamp must match day/month/year, a space-hyphen-space, then hours:minutes exactly; only
    // outer blanks are trimmed, so any other layout fails to parse and raises.
    const QDateTime carimbo = QDateTime::fromString(versao.trimmed(), QStringLiteral("dd/MM/yyyy - HH:mm"));
    if (!carimbo.isValid())
        throw Exception(QStringLiteral("Versão do programa %1 inválida: \"%2\".").arg(programa, versao));
    // The refusal is checked last, so a malformed stamp is reported as malformed even when
    // VerificaVersao is refused.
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
    // A value set in code wins, and 0 is accepted: then only certificates that are already expired
    // or expire on today's date warn.
    if (diasAvisoDefinido >= 0)
        return diasAvisoDefinido;
    bool ok = false;
    // An unset, non-numeric or negative variable gives 30; for example, a value of abc leaves ok
    // false and answers 30.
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
    // A blank path, including one of spaces only, means there is no certificate to check, so the
    // call writes no message and answers false.
    if (apl.PathCertificado.trimmed().isEmpty())
        return false;
    // The file is read before any transaction opens, so a failure here leaves the database
    // untouched.
    const TCertificadoA1 certificado = LeCertificadoA1(apl.PathCertificado, apl.PasswordCertificado, apl.NfeCertificado);
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime validade = certificado.ValidoAte.toLocalTime();
    // Counts calendar dates in local time, not 24-hour spans: an expiry tomorrow at 00:30 gives 1
    // even with less than an hour left.
    const qint64 dias = agora.date().daysTo(validade.date());
    // Stays silent only while the certificate is still valid and more than the warning days away;
    // with 30 days, an expiry 31 days ahead returns false and one 30 days ahead writes a warning.
    if (validade > agora && dias > DiasAvisoCertificado())
        return false;
    // The subject tells an expired certificate from an expiring one, and it also keys the
    // once-a-day check below.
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
        // Counts this user's messages with the same subject since local midnight, so a second run
        // on the same day finds one and writes nothing.
        ExecutaComandoDLL(q,
                          QStringLiteral("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = ? and ASSUNTO = ? "
                                         "and DTA_MENSAGEM >= ?"),
                          {apl.Usuario, assunto, QDateTime(agora.date(), QTime(0, 0))});
        const bool jaAvisado = LeProximaLinha(q) && q.value(0).toInt() > 0;
        // Releases the result set before the same query object runs the insert.
        q.finish();
        if (!jaAvisado)
            ExecutaComandoDLL(q,
                              QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, "
                                             "ASSUNTO, MENSAGEM, SITUACAO) values (?, ?, ?, ?, ?, ?)"),
                              {agora, apl.Usuario, apl.Usuario, assunto, texto, QStringLiteral("N")});
        // Commits even when nothing was inserted, closing the transaction opened above; the answer
        // is true only when a new message was written.
        propria->Commit();
        return !jaAvisado;
    } catch (...) {
        // Any failure undoes the transaction on the cloned connection and is rethrown unchanged.
        propria->Rollback();
        throw;
    }
}

namespace {

// Guards the appraisal list; every append, read and clear takes it.
QMutex travaEnvios;
QList<TAtualizacaoVMotorsDLL> &AtualizacoesVM()
{
    static QList<TAtualizacaoVMotorsDLL> atualizacoes;
    return atualizacoes;
}

} // namespace

void DLL_AtualizaVMotors(int avaliacao, int idVMotors, const QString &json, int sessao)
{
    // Refusal is checked before the session, so a refused library raises even for a session never
    // handed over.
    if (BibliotecaRecusada(QStringLiteral("VXFuncoesGerais01")))
        throw Exception(QStringLiteral("VXFuncoesGerais01: atualização VMotors recusada."));
    if (!Sessoes().Sessao(sessao).atualizada)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 não inicializada.").arg(sessao));
    QMutexLocker trava(&travaEnvios);
    // Only recorded in memory; the list grows until LimpaRegistrosFuncoesGerais01 clears it.
    AtualizacoesVM().append({avaliacao, idVMotors, json});
}

QList<TAtualizacaoVMotorsDLL> AtualizacoesVMotorsDLL()
{
    QMutexLocker trava(&travaEnvios);
    // Returns a copy taken under the lock, so callers can read it while other threads keep
    // appending.
    return AtualizacoesVM();
}

void DLL_BuscaClienteDataLake(QString &resultado, const QString &pCpf, const QString &pUsuario,
                              const QString &pCgcEmpresa, const QString &pEnderecoWeb, int sessao)
{
    // Every failure below goes through this lambda, which always throws, so each message carries
    // the export's name as prefix.
    const auto falha = [](const QString &causa) {
        throw Exception(QStringLiteral("VXFuncoesGerais01.DLL_BuscaClienteDataLake: ") + causa);
    };
    if (BibliotecaRecusada(QStringLiteral("VXFuncoesGerais01")))
        falha(QStringLiteral("biblioteca recusada."));
    const SessaoDLL s = Sessoes().Sessao(sessao);
    if (!s.atualizada || !s.conexao)
        falha(QStringLiteral("sessão %1 não inicializada.").arg(sessao));
    // The login and base address come from the data-lake access of the session's company, read on
    // the session's connection.
    const TAcessoApiDataLake acesso = AcessoApiDataLake(*s.conexao, s.aplicacao.Empresa);
    // A non-empty pEnderecoWeb is used as given; otherwise the path is appended with no separator,
    // so the base address has to end in a slash.
    const QString url = pEnderecoWeb.isEmpty() ? acesso.Endereco + QStringLiteral("customers/search") : pEnderecoWeb;
    const QByteArray corpo = QJsonDocument(QJsonObject{{QStringLiteral("cpf"), pCpf},
                                                       {QStringLiteral("usuario"), pUsuario},
                                                       {QStringLiteral("cnpjEmpresa"), pCgcEmpresa}})
                                 .toJson(QJsonDocument::Compact);
    TTemposHttp tempos;
    // Seconds from the data-lake configuration become one total limit in milliseconds; for
    // example, 60 s gives 60000 ms.
    tempos.TotalMs = ConfiguracaoDataLake().TempoLimiteSegundos * 1000;
    TRespostaHttp resposta;
    try {
        // Basic authentication: user and password joined by a colon, encoded as UTF-8, then
        // Base64.
        resposta = RequisicaoHttp(QStringLiteral("POST"), url, corpo,
                                  {QStringLiteral("Content-Type: application/json"),
                                   QStringLiteral("Authorization: Basic ") +
                                       QString::fromLatin1((acesso.Usuario + QLatin1Char(':') + acesso.Senha)
                                                               .toUtf8()
                                                               .toBase64())},
                                  tempos);
    } catch (const Exception &e) {
        // Only Exception is caught and rewrapped with the export's prefix; other exception types
        // pass through as they are.
        falha(e.Message());
    }
    // Any status of 400 or above raises; below that, redirects included, the body is taken as the
    // result.
    if (resposta.Status >= 400)
        falha(QStringLiteral("a API do data lake respondeu HTTP %1.").arg(resposta.Status));
    resultado = QString::fromUtf8(resposta.Corpo);
}

void LimpaRegistrosFuncoesGerais01()
{
    QMutexLocker trava(&travaEnvios);
    AtualizacoesVM().clear();
}

// SMS of a providence -----------------------------------------------------------------------------------------

namespace {

// One lock covers both the installed sender and the provider address map, so setting and reading
// them can happen on different threads.
struct ProvedoresSMS {
    QMutex trava;
    TEnvioSMS envio;
    QMap<QString, QString> enderecos;
};

ProvedoresSMS &Provedores()
{
    static ProvedoresSMS p;
    return p;
}

// Keeps only the ASCII letters and digits of the trimmed, upper-cased name, so "Rede sms-2" and
// "REDE SMS 2" both give "REDESMS2"; accented letters drop out.
QString ChaveProvedor(const QString &provedor)
{
    QString chave;
    for (const QChar c : provedor.trimmed().toUpper())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            chave += c;
    return chave;
}

// Reports the failure through mensagem, when one is given, with the mtError#$# prefix, and answers
// empty; the callback's boolean answer is not used.
QString FalhaSMS(const std::function<bool(const QString &)> &mensagem, const QString &texto)
{
    if (mensagem)
        mensagem(QStringLiteral("mtError#$#") + texto);
    return QString();
}

} // namespace

void DefineEnvioSMS(TEnvioSMS envio)
{
    QMutexLocker trava(&Provedores().trava);
    Provedores().envio = std::move(envio);
}

void DefineEnderecoProvedorSMS(const QString &provedor, const QString &endereco)
{
    QMutexLocker trava(&Provedores().trava);
    Provedores().enderecos.insert(ChaveProvedor(provedor), endereco);
}

QString EnderecoProvedorSMS(const QString &provedor)
{
    const QString chave = ChaveProvedor(provedor);
    // A name with no usable characters has no address, and the environment is not consulted.
    if (chave.isEmpty())
        return QString();
    {
        QMutexLocker trava(&Provedores().trava);
        const auto it = Provedores().enderecos.constFind(chave);
        if (it != Provedores().enderecos.constEnd())
            return *it;
    }
    // When nothing is set in code, the environment decides: provider "Rede sms-2" reads
    // OMBREXA_SMS_REDESMS2, and an unset variable gives an empty text.
    return qEnvironmentVariable(("OMBREXA_SMS_" + chave).toLatin1().constData());
}

QString DLL_EnviaSMSProvidencia(int empresa, int revenda, int contato, int providencia, const QString &provedor,
                                const std::function<bool(const QString &)> &mensagem, int sessao)
{
    SessaoDLL *s = Sessoes().ComConexao(sessao);
    if (!s)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 sem conexão.").arg(sessao));
    // Identifies the providence in messages; for example, [1/2/30/4] stands for company 1, branch
    // 2, contact 30, providence 4.
    const QString rotulo = QStringLiteral("[%1/%2/%3/%4]").arg(empresa).arg(revenda).arg(contato).arg(providencia);
    // The provider's address and an installed sender are both checked before the database is
    // touched.
    const QString endereco = EnderecoProvedorSMS(provedor);
    if (endereco.isEmpty())
        return FalhaSMS(mensagem, QStringLiteral("Provedor de SMS [%1] sem endereço configurado.").arg(provedor));
    TEnvioSMS envio;
    {
        QMutexLocker trava(&Provedores().trava);
        // Copied under the lock so that the send itself runs without holding it.
        envio = Provedores().envio;
    }
    if (!envio)
        return FalhaSMS(mensagem, QStringLiteral("Envio de SMS não disponível neste programa."));

    TSQLConnection &conexao = *s->conexao;
    // The shared session connection is opened on demand and stays open afterwards.
    if (!conexao.Connected())
        conexao.Open();
    QSqlQuery q(conexao.Banco());
    const QVariantList chave{empresa, revenda, contato, providencia};
    ExecutaComandoDLL(q, QStringLiteral("select DES_PROVIDENCIA, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS, "
                                        "STATUS_SMS from CAC_PROVIDENCIA where EMPRESA = ? and REVENDA = ? and "
                                        "CONTATO = ? and PROVIDENCIA = ?"),
                      chave);
    if (!LeProximaLinha(q))
        return FalhaSMS(mensagem, QStringLiteral("Providência %1 não encontrada.").arg(rotulo));
    // Any text already in STATUS_SMS (column 4) means the SMS was sent, so it never goes out
    // twice.
    if (!q.value(4).isNull() && !q.value(4).toString().isEmpty())
        return FalhaSMS(mensagem, QStringLiteral("O SMS da providência %1 já foi enviado.").arg(rotulo));
    // Country, area code and number are joined as plain decimals: 55, 11 and 987654321 give
    // 5511987654321. A missing or zero part stops the send.
    const qint64 pais = q.value(1).toLongLong(), ddd = q.value(2).toLongLong(), numero = q.value(3).toLongLong();
    if (pais <= 0 || ddd <= 0 || numero <= 0)
        return FalhaSMS(mensagem, QStringLiteral("Providência %1 sem celular para o SMS.").arg(rotulo));
    const QString texto = q.value(0).toString();
    // Frees the select's result before the same query runs the update.
    q.finish();

    QString status;
    try {
        status = envio(endereco, QString::number(pais) + QString::number(ddd) + QString::number(numero), texto);
    } catch (const Exception &e) {
        return FalhaSMS(mensagem, QStringLiteral("Erro ao enviar o SMS da providência %1:\r\n%2").arg(rotulo, e.Message()));
    }
    // An empty status would leave the row looking unsent and it would go out again.
    const QString gravado = status.isEmpty() ? QStringLiteral("ENVIADO") : status.left(200);
    // Stores at most 200 characters of the status; the providence's key is appended after it to
    // fill the placeholders in order.
    ExecutaComandoDLL(q, QStringLiteral("update CAC_PROVIDENCIA set STATUS_SMS = ? where EMPRESA = ? and REVENDA = ? "
                                        "and CONTATO = ? and PROVIDENCIA = ?"),
                      QVariantList{gravado} + chave);
    // The caller gets the sender's status as returned, which is empty when ENVIADO was stored.
    return status;
}

int DLL_BuscaFrequenciaSMS(int empresa, int revenda, int sessao)
{
    SessaoDLL *s = Sessoes().ComConexao(sessao);
    if (!s)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 sem conexão.").arg(sessao));
    TSQLConnection &conexao = *s->conexao;
    if (!conexao.Connected())
        conexao.Open();
    QSqlQuery q(conexao.Banco());
    ExecutaComandoDLL(q,
                      QStringLiteral("select coalesce(FREQUENCIA_SMS, 0) from CAC_PARAMETRO where EMPRESA = ? and "
                                     "REVENDA = ?"),
                      {empresa, revenda});
    // No parameter row and a null column (through coalesce) both give 0.
    return LeProximaLinha(q) ? q.value(0).toInt() : 0;
}

} // namespace ombrexa
