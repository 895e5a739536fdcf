#include "platform/web/http_cliente.h"

#include "platform/core/exception.h"

#include <cerrno>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <memory>
#include <mutex>

namespace ombrexa {

namespace {

size_t GuardaCorpo(char *dados, size_t tamanho, size_t quantidade, void *destino)
{
    static_cast<QByteArray *>(destino)->append(dados, qsizetype(tamanho * quantidade));
    return tamanho * quantidade;
}

void IniciaCurl()
{
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Adds the CA file to the store libcurl built from the system's CAs, so both are trusted.
CURLcode AcrescentaCA(CURL *, void *contexto, void *arquivo)
{
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(contexto));
    return X509_STORE_load_file(store, static_cast<const QByteArray *>(arquivo)->constData()) == 1
               ? CURLE_OK
               : CURLE_SSL_CACERT_BADFILE;
}

bool FalhaTls(CURLcode c)
{
    switch (c) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

TRespostaHttp Executa(const QString &metodo, const QString &url, const QByteArray &corpo,
                      const QStringList &cabecalhos, int tempoLimiteSegundos, const TOpcoesTls *tls)
{
    IniciaCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw Exception(QStringLiteral("Não foi possível iniciar a requisição HTTP."));
    struct curl_slist *lista = nullptr;
    for (const QString &c : cabecalhos)
        lista = curl_slist_append(lista, c.toUtf8().constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> guardaLista(lista, &curl_slist_free_all);

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray metodoBytes = metodo.toUpper().toLatin1();
    TRespostaHttp resposta;
    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl.get(), CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, metodoBytes.constData());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, lista);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &GuardaCorpo);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &resposta.Corpo);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, long(tempoLimiteSegundos));
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    const QByteArray certificado = tls ? tls->CertificadoPkcs12.toLocal8Bit() : QByteArray();
    const QByteArray senha = tls ? tls->SenhaCertificado.toUtf8() : QByteArray();
    const QByteArray arquivoCA = tls ? tls->ArquivoCA.toLocal8Bit() : QByteArray();
    if (tls) {
        if (!certificado.isEmpty()) {
            curl_easy_setopt(curl.get(), CURLOPT_SSLCERT, certificado.constData());
            curl_easy_setopt(curl.get(), CURLOPT_SSLCERTTYPE, "P12");
            curl_easy_setopt(curl.get(), CURLOPT_KEYPASSWD, senha.constData());
        }
        if (!arquivoCA.isEmpty()) {
            curl_easy_setopt(curl.get(), CURLOPT_SSL_CTX_FUNCTION, &AcrescentaCA);
            curl_easy_setopt(curl.get(), CURLOPT_SSL_CTX_DATA, &arquivoCA);
        }
        if (tls->TempoConexaoSegundos > 0)
            curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, long(tls->TempoConexaoSegundos));
    }
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (metodoBytes != "GET" || !corpo.isEmpty()) {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(corpo.size()));
    }
    const CURLcode codigo = curl_easy_perform(curl.get());
    if (codigo != CURLE_OK) {
        const QString texto = *erro ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        const QString mensagem = QStringLiteral("Falha na requisição HTTP [%1]: %2").arg(url, texto);
        if (!tls)
            throw Exception(mensagem);
        // A peer that refuses our certificate drops the connection during or right after the hand-shake, which
        // libcurl reports as a send, receive or even connect failure; only a refused port is plain transport.
        long erroSistema = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_OS_ERRNO, &erroSistema);
        const bool https = url.trimmed().startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
        const bool tempoEsgotado = codigo == CURLE_OPERATION_TIMEDOUT;
        const bool derrubado = codigo == CURLE_SEND_ERROR || codigo == CURLE_RECV_ERROR ||
                               codigo == CURLE_GOT_NOTHING ||
                               (codigo == CURLE_COULDNT_CONNECT && erroSistema != ECONNREFUSED &&
                                erroSistema != EHOSTUNREACH && erroSistema != ENETUNREACH);
        const bool falhaTls = https && !tempoEsgotado && (FalhaTls(codigo) || derrubado);
        throw EFalhaTransporte(mensagem, falhaTls, tempoEsgotado);
    }
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &resposta.Status);
    return resposta;
}

} // namespace

TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo,
                             const QStringList &cabecalhos, int tempoLimiteSegundos)
{
    return Executa(metodo, url, corpo, cabecalhos, tempoLimiteSegundos, nullptr);
}

TRespostaHttp RequisicaoHttpTls(const QString &metodo, const QString &url, const QByteArray &corpo,
                                const QStringList &cabecalhos, int tempoLimiteSegundos, const TOpcoesTls &tls)
{
    return Executa(metodo, url, corpo, cabecalhos, tempoLimiteSegundos, &tls);
}

} // namespace ombrexa
