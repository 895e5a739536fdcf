/*
 * Posts vehicle and labour records as JSON to a data lake API over HTTP. The settings come from
 * DefineConfiguracaoDataLake when set, else from environment variables laid over the struct's
 * defaults. AcessoApiDataLake then lets each company's GER_EMPRESA row replace the endpoint, user
 * and password. PostaRegistro joins those into one POST with Basic authentication and wraps each
 * failure, from the database read to the HTTP status, in an Exception prefixed with the call's
 * name.
 */
#include "platform/closed/vorndmsdlknfepdt.h"

#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"
#include "platform/web/http_cliente.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <mutex>
#include <optional>

namespace ombrexa {

namespace {

std::mutex mutexConfiguracao;
// Empty until set; while set it replaces the environment entirely.
std::optional<TConfiguracaoDataLake> configuracaoDefinida;

void LeAmbiente(const char *nome, QString &valor)
{
    const QString lido = qEnvironmentVariable(nome);
    // An empty or unset variable keeps the default value.
    if (!lido.isEmpty())
        valor = lido;
}

[[noreturn]] void Falha(const QString &chamada, const QString &causa)
{
    throw Exception(QStringLiteral("VornDmsDlkNFePdt.%1: %2").arg(chamada, causa));
}

void PostaRegistro(const QString &chamada, TSQLConnection *conexao, const QString &tecnologia, int empresa,
                   const QString &rota, const QJsonObject &registro)
{
    if (!conexao)
        Falha(chamada, QStringLiteral("conexão não informada."));
    // Only "CLIENTSERVER" is accepted, and the comparison is case-sensitive.
    if (tecnologia != QLatin1String("CLIENTSERVER"))
        Falha(chamada, QStringLiteral("tecnologia \"%1\" não suportada.").arg(tecnologia));
    TAcessoApiDataLake acesso;
    try {
        acesso = AcessoApiDataLake(*conexao, empresa);
    } catch (const Exception &e) {
        // Falha never returns, so after this block acesso is always filled.
        Falha(chamada, e.Message());
    }
    // The route is appended as it is, with no '/' inserted, so Endereco must end with the
    // separator.
    const QString url = acesso.Endereco + rota;
    // Basic credentials: base64 of "usuario:senha" in UTF-8.
    const QByteArray login = (acesso.Usuario + QLatin1Char(':') + acesso.Senha).toUtf8().toBase64();
    TTemposHttp tempos;
    // The setting is in seconds and becomes the limit in milliseconds for the whole request.
    tempos.TotalMs = ConfiguracaoDataLake().TempoLimiteSegundos * 1000;
    TRespostaHttp resposta;
    try {
        resposta = RequisicaoHttp(QStringLiteral("POST"), url, QJsonDocument(registro).toJson(QJsonDocument::Compact),
                                  {QStringLiteral("Content-Type: application/json"),
                                   QStringLiteral("Authorization: Basic ") + QString::fromLatin1(login)},
                                  tempos);
    } catch (const Exception &e) {
        Falha(chamada, e.Message());
    }
    // Only status 400 and above fails; the message carries at most the first 500 bytes of the
    // body.
    if (resposta.Status >= 400)
        Falha(chamada, QStringLiteral("a API do data lake respondeu HTTP %1: %2")
                           .arg(resposta.Status)
                           .arg(QString::fromUtf8(resposta.Corpo.left(500))));
}

} // namespace

void DefineConfiguracaoDataLake(const TConfiguracaoDataLake &configuracao)
{
    std::lock_guard<std::mutex> trava(mutexConfiguracao);
    configuracaoDefinida = configuracao;
}

void LimpaConfiguracaoDataLake()
{
    std::lock_guard<std::mutex> trava(mutexConfiguracao);
    configuracaoDefinida.reset();
}

TConfiguracaoDataLake ConfiguracaoDataLake()
{
    {
        std::lock_guard<std::mutex> trava(mutexConfiguracao);
        if (configuracaoDefinida)
            return *configuracaoDefinida;
    }
    TConfiguracaoDataLake cfg;
    LeAmbiente("OMBREXA_DATALAKE_REGISTRO", cfg.EnderecoRegistro);
    LeAmbiente("OMBREXA_DATALAKE_API", cfg.EnderecoApi);
    LeAmbiente("OMBREXA_DATALAKE_USUARIO", cfg.Usuario);
    LeAmbiente("OMBREXA_DATALAKE_SENHA", cfg.Senha);
    LeAmbiente("OMBREXA_DATALAKE_CNPJ_TESTE", cfg.RaizCnpjTeste);
    LeAmbiente("OMBREXA_DATALAKE_PASTA", cfg.Pasta);
    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue("OMBREXA_DATALAKE_TEMPO_LIMITE", &ok);
    // Only a positive whole number replaces the default; zero, negative values and text are
    // ignored.
    if (ok && segundos > 0)
        cfg.TempoLimiteSegundos = segundos;
    return cfg;
}

TAcessoApiDataLake AcessoApiDataLake(TSQLConnection &conexao, int empresa)
{
    const TConfiguracaoDataLake cfg = ConfiguracaoDataLake();
    TAcessoApiDataLake acesso{cfg.EnderecoApi, cfg.Usuario, cfg.Senha};
    QSqlQuery q(conexao.Banco());
    q.prepare(QStringLiteral("select URL_API_DATALAKE, USR_DATALAKE, PWD_DATALAKE from GER_EMPRESA where EMPRESA = ?"));
    q.addBindValue(empresa);
    if (!q.exec())
        throw Exception(QStringLiteral("Erro ao ler o acesso ao data lake da empresa %1: %2")
                            .arg(empresa)
                            .arg(q.lastError().text()));
    // Without a row for the company the settings' values stay; a blank column keeps only its own
    // field from the settings.
    if (LeProximaLinha(q)) {
        const auto usa = [&q](int coluna, QString &valor) {
            const QString lido = q.value(coluna).toString().trimmed();
            if (!lido.isEmpty())
                valor = lido;
        };
        usa(0, acesso.Endereco);
        usa(1, acesso.Usuario);
        usa(2, acesso.Senha);
    }
    return acesso;
}

void EnviaDLVeiculo(TSQLConnection *conexao, const QString &tecnologia, int empresa, int revenda,
                    const QString &veiculo)
{
    // Posts the object of empresa, revenda and veiculo to the "vehicles" route; EnviaDLMaoDeObra
    // does the same with servico on "labour".
    PostaRegistro(QStringLiteral("EnviaDLVeiculo"), conexao, tecnologia, empresa, QStringLiteral("vehicles"),
                  QJsonObject{{QStringLiteral("empresa"), empresa},
                              {QStringLiteral("revenda"), revenda},
                              {QStringLiteral("veiculo"), veiculo}});
}

void EnviaDLMaoDeObra(TSQLConnection *conexao, const QString &tecnologia, int empresa, int revenda, int servico)
{
    PostaRegistro(QStringLiteral("EnviaDLMaoDeObra"), conexao, tecnologia, empresa, QStringLiteral("labour"),
                  QJsonObject{{QStringLiteral("empresa"), empresa},
                              {QStringLiteral("revenda"), revenda},
                              {QStringLiteral("servico"), servico}});
}

} // namespace ombrexa
