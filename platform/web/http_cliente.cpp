/*
 * Runs blocking HTTP(S) requests over libcurl. Each public call builds a fresh easy handle with
 * NovoCurl and sets the method and body, or a multipart form. It then hands the handle to Executa,
 * which applies the shared time, protocol and TLS options, runs the transfer, and reads status,
 * body and content type into TRespostaHttp. When a client certificate is given, Executa follows
 * redirects itself. Transport failures raise Exception, or EFalhaTransporte with a cause when TLS
 * options were passed. Every buffer whose pointer is handed to libcurl is a local or a caller
 * argument that lives until Executa returns.
 */
#include "platform/web/http_cliente.h"
#include "platform/web/tls_curl.h"
#include "platform/web/cifras_legadas.h"

#include <QUrl>

#include <cerrno>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <memory>
#include <mutex>
#include <vector>

namespace ombrexa {

namespace {

using CurlPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using ListaPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// libcurl's write callback. It appends each chunk to the QByteArray given through
// CURLOPT_WRITEDATA. Returning the full byte count tells libcurl the chunk was taken; any other
// value would abort the transfer.
size_t GuardaCorpo(char *dados, size_t tamanho, size_t quantidade, void *destino)
{
    static_cast<QByteArray *>(destino)->append(dados, qsizetype(tamanho * quantidade));
    return tamanho * quantidade;
}

CurlPtr NovoCurl()
{
    // curl_global_init must run before the first easy handle exists. call_once runs it a single
    // time even when several threads start requests at once.
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The handle is released with curl_easy_cleanup when the caller's CurlPtr goes out of scope,
    // on return or on a throw.
    CurlPtr curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw Exception(QStringLiteral("Não foi possível iniciar a requisição HTTP."));
    return curl;
}

// curl_slist_append copies each string, so the temporary UTF-8 arrays may die right away. An empty
// list stays null, which sends no extra headers.
ListaPtr ListaCabecalhos(const QStringList &cabecalhos)
{
    struct curl_slist *lista = nullptr;
    for (const QString &c : cabecalhos)
        lista = curl_slist_append(lista, c.toUtf8().constData());
    return ListaPtr(lista, &curl_slist_free_all);
}

// The headers of a request. No "Expect: 100-continue" before larger bodies: a server that ignores it would cost a
// pause on every such request.
ListaPtr CabecalhosRequisicao(const QStringList &cabecalhos)
{
    // An "Expect:" line with no value makes libcurl drop that header. The caller's list is copied,
    // not changed.
    return ListaCabecalhos(QStringList(cabecalhos) << QStringLiteral("Expect:"));
}

// Failures to verify the server's certificate map to CertificadoServidor. Hand-shake and local TLS
// setup failures map to Tls. Every other code maps to Outra.
TCausaTransporte CausaTls(CURLcode c)
{
    switch (c) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return TCausaTransporte::CertificadoServidor;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CLIENTCERT:
        return TCausaTransporte::Tls;
    default:
        return TCausaTransporte::Outra;
    }
}

// The cause of a failed transfer. Under TLS 1.3 a peer that refuses our certificate drops the connection right after
// the hand-shake, which libcurl reports as a send or receive failure (even a connect failure other than a refusal);
// a connection that took the request and closed with nothing back is a server that did not answer, not a TLS fault.
TCausaTransporte Causa(CURL *curl, CURLcode codigo, bool https)
{
    // Example: an https request whose connect fails with ECONNRESET gives Tls, while the same
    // failure on http gives Outra.
    if (codigo == CURLE_OPERATION_TIMEDOUT)
        return TCausaTransporte::TempoEsgotado;
    if (codigo == CURLE_COULDNT_CONNECT) {
        long erroSistema = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &erroSistema);
        // Only a refusal or an unreachable host or network counts as Recusada, for instance
        // ECONNREFUSED from a port where nothing listens.
        return erroSistema == ECONNREFUSED || erroSistema == EHOSTUNREACH || erroSistema == ENETUNREACH
                   ? TCausaTransporte::Recusada
                   : (https ? TCausaTransporte::Tls : TCausaTransporte::Outra);
    }
    if (codigo == CURLE_GOT_NOTHING)
        return TCausaTransporte::SemResposta;
    if (codigo == CURLE_SEND_ERROR || codigo == CURLE_RECV_ERROR)
        return https ? TCausaTransporte::Tls : TCausaTransporte::SemResposta;
    return CausaTls(codigo);
}

// Scheme, host and port of an address, the default port filled in.
QString Origem(const QString &endereco)
{
    const QUrl url(endereco.trimmed());
    const int padrao = url.scheme() == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("%1://%2:%3").arg(url.scheme(), url.host()).arg(url.port(padrao));
}

// Serves both as libcurl's own CURLOPT_MAXREDIRS and as the limit of the manual redirect loop
// below.
constexpr int kMaxRedirecionamentos = 10;

// The options every request shares, the transfer itself and the reading of the reply.
TRespostaHttp Executa(CURL *curl, const QString &url, curl_slist *cabecalhos, const TTemposHttp &tempos,
                      const TOpcoesTls *tls = nullptr)
{
    TRespostaHttp resposta;
    // libcurl writes its detailed message here. The buffer starts zeroed so that an empty one
    // falls back to curl_easy_strerror.
    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &GuardaCorpo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resposta.Corpo);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(tempos.ConexaoMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(tempos.TotalMs));
    // Keeps libcurl from using signals for its time-outs, which is required when requests run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Both the first address and any redirect target must be http or https; any other scheme fails
    // the transfer.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Servers that only speak TLS 1.1 or older are refused; the peer and its host name are always verified.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // certificado, senha and arquivoCA live until Executa returns, which covers every
    // curl_easy_perform below. arquivoCA matters most: only its pointer is kept by the SSL context
    // callback.
    const QByteArray certificado = tls ? tls->CertificadoPkcs12.toLocal8Bit() : QByteArray();
    const QByteArray senha = tls ? tls->SenhaCertificado.toUtf8() : QByteArray();
    // A CA of the dealership's own (a private service, an inspecting proxy) may be trusted beside the system's store
    // for every request that names none.
    QByteArray arquivoCA = tls ? tls->ArquivoCA.toLocal8Bit() : QByteArray();
    // The environment variable is read only when the caller named no CA file, and also when no TLS
    // options were passed at all.
    if (arquivoCA.isEmpty())
        arquivoCA = qgetenv("OMBREXA_HTTP_CA");
    if (!certificado.isEmpty()) {
        // Called before the PKCS#12 file is set on the handle.
        CarregaCifrasLegadas();
        curl_easy_setopt(curl, CURLOPT_SSLCERT, certificado.constData());
        curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(curl, CURLOPT_KEYPASSWD, senha.constData());
    }
    if (!arquivoCA.isEmpty())
        AcrescentaArquivoCA(curl, &arquivoCA);
    // Under a client certificate the redirects are judged here, one by one, instead of by libcurl.
    const bool redirecionamentoVigiado = !certificado.isEmpty();
    // With a client certificate, libcurl stops at each 3xx so the loop can check the target.
    // Otherwise libcurl follows up to kMaxRedirecionamentos hops on its own.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, redirecionamentoVigiado ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(kMaxRedirecionamentos));
    QString atual = url;
    // Each pass sends the request to atual. The method, body and header options stay set on the
    // handle, so a followed redirect re-sends the same request.
    for (int redirecionamentos = 0;; ++redirecionamentos) {
        const QByteArray urlBytes = atual.toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
        // Without this clear, the bodies of the redirect replies would be concatenated ahead of
        // the final body.
        resposta.Corpo.clear();
        erro[0] = 0;
        const CURLcode codigo = curl_easy_perform(curl);
        if (codigo != CURLE_OK) {
            const QString texto = *erro ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
            const QString mensagem = QStringLiteral("Falha na requisição HTTP [%1]: %2").arg(atual, texto);
            // Without TLS options the caller gets a plain Exception. With them, the cause is
            // judged by whether the address that failed is https.
            if (!tls)
                throw Exception(mensagem);
            throw EFalhaTransporte(mensagem, Causa(curl, codigo, Origem(atual).startsWith(QLatin1String("https:"))));
        }
        // This is the status of the last reply only. It is read into a long, the type
        // CURLINFO_RESPONSE_CODE writes.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &resposta.Status);
        const char *destino = nullptr;
        if (redirecionamentoVigiado && resposta.Status >= 300 && resposta.Status < 400 &&
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &destino) == CURLE_OK && destino) {
            const QString proximo = QString::fromUtf8(destino);
            if (Origem(proximo) != Origem(atual))
                throw EFalhaTransporte(QStringLiteral("O servidor [%1] redirecionou a requisição para [%2], outro "
                                                      "endereço; nada foi reenviado.")
                                           .arg(atual, proximo),
                                       TCausaTransporte::Redirecionamento, proximo);
            // The counter starts at 0, so ten redirects are followed and the eleventh raises. The
            // message names the first address, not the current one.
            if (redirecionamentos >= kMaxRedirecionamentos)
                throw EFalhaTransporte(QStringLiteral("Redirecionamentos demais a partir de [%1].").arg(url),
                                       TCausaTransporte::Outra);
            atual = proximo;
            continue;
        }
        break;
    }
    // The string belongs to the handle, so it is copied into a QString before the handle is
    // cleaned up.
    const char *tipo = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo)
        resposta.TipoConteudo = QString::fromLatin1(tipo);
    return resposta;
}

} // namespace

// The message carries status, address and the body decoded as UTF-8. The raw bytes are also kept
// for callers.
EHttpErro::EHttpErro(long status, QByteArray corpo, const QString &url)
    : Exception(QStringLiteral("Erro HTTP %1 em [%2]: %3").arg(status).arg(url, QString::fromUtf8(corpo))),
      m_status(status), m_corpo(std::move(corpo))
{
}

TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo,
                             const QStringList &cabecalhos, int tempoLimiteSegundos)
{
    TTemposHttp tempos;
    // A limit of 0 seconds gives TotalMs 0, which is no limit. The connect limit keeps its default
    // of 10000 ms.
    tempos.TotalMs = tempoLimiteSegundos * 1000;
    return RequisicaoHttp(metodo, url, corpo, cabecalhos, tempos);
}

namespace {

TRespostaHttp Requisicao(const QString &metodo, const QString &url, const QByteArray &corpo,
                         const QStringList &cabecalhos, const TTemposHttp &tempos, const TOpcoesTls *tls)
{
    CurlPtr curl = NovoCurl();
    // An "Accept-Encoding" of the caller is handed to libcurl, which then also inflates the reply it allowed.
    QStringList outros;
    QByteArray codificacoes;
    for (const QString &c : cabecalhos) {
        // "Accept-Encoding:" is 16 characters long, so mid(16) takes the value; for example,
        // "Accept-Encoding: gzip, br" gives "gzip, br". The line leaves the list because libcurl
        // writes its own. A blank value drops it without setting anything.
        if (c.startsWith(QLatin1String("Accept-Encoding:"), Qt::CaseInsensitive))
            codificacoes = c.mid(16).trimmed().toLatin1();
        else
            outros << c;
    }
    if (!codificacoes.isEmpty())
        curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, codificacoes.constData());
    ListaPtr lista = CabecalhosRequisicao(outros);
    // The method is always sent through CURLOPT_CUSTOMREQUEST, so "put" goes out as "PUT".
    const QByteArray metodoBytes = metodo.toUpper().toLatin1();
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, metodoBytes.constData());
    // POSTFIELDS keeps only the pointer, so corpo, a caller reference, must outlive Executa. The
    // explicit size sends binary bodies with zero bytes whole, and a POST with an empty body still
    // goes out with size 0.
    if (metodoBytes != "GET" || !corpo.isEmpty()) {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(corpo.size()));
    }
    return Executa(curl.get(), url, lista.get(), tempos, tls);
}

} // namespace

TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo,
                             const QStringList &cabecalhos, const TTemposHttp &tempos)
{
    return Requisicao(metodo, url, corpo, cabecalhos, tempos, nullptr);
}

TRespostaHttp RequisicaoHttpTls(const QString &metodo, const QString &url, const QByteArray &corpo,
                                const QStringList &cabecalhos, int tempoLimiteSegundos, const TOpcoesTls &tls)
{
    TTemposHttp tempos;
    tempos.TotalMs = tempoLimiteSegundos * 1000;
    // The connect limit is overridden only by a positive value; 0 keeps the 10000 ms default.
    if (tls.TempoConexaoSegundos > 0)
        tempos.ConexaoMs = tls.TempoConexaoSegundos * 1000;
    return Requisicao(metodo, url, corpo, cabecalhos, tempos, &tls);
}

TRespostaHttp PostaFormularioHttp(const QString &url, const QList<TCampoFormulario> &campos,
                                  const QStringList &cabecalhos, const TTemposHttp &tempos)
{
    CurlPtr curl = NovoCurl();
    ListaPtr lista = CabecalhosRequisicao(cabecalhos);
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl.get()), &curl_mime_free);
    // curl_mime_headers with take-ownership 0 does not free the lists, so this vector holds them
    // until the transfer ends. Moving the unique_ptrs as the vector grows leaves the list pointers
    // valid.
    std::vector<ListaPtr> cabecalhosParte;
    for (const TCampoFormulario &campo : campos) {
        curl_mimepart *parte = curl_mime_addpart(mime.get());
        // libcurl copies the name, the data and the type, so the temporaries built here may die at
        // once.
        curl_mime_name(parte, campo.Nome.toUtf8().constData());
        curl_mime_data(parte, campo.Valor.constData(), size_t(campo.Valor.size()));
        if (!campo.Tipo.isEmpty()) {
            // Example: Tipo "text/xml" with Charset "utf-8" gives "text/xml; charset=utf-8".
            const QString tipo = campo.Charset.isEmpty() ? campo.Tipo
                                                         : campo.Tipo + QStringLiteral("; charset=") + campo.Charset;
            curl_mime_type(parte, tipo.toUtf8().constData());
        }
        // Declared only: the value goes as it is, which is what "8bit" means.
        if (!campo.Transferencia.isEmpty()) {
            cabecalhosParte.push_back(ListaCabecalhos(
                {QStringLiteral("Content-Transfer-Encoding: ") + campo.Transferencia}));
            curl_mime_headers(parte, cabecalhosParte.back().get(), 0);
        }
    }
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
    // No TLS options are passed, so failures raise a plain Exception and libcurl follows redirects
    // itself.
    return Executa(curl.get(), url, lista.get(), tempos);
}

void VerificaStatusHttp(const TRespostaHttp &resposta, const QString &url)
{
    // Only 400 and above raise; 1xx, 2xx and 3xx replies pass through.
    if (resposta.Status >= 400)
        throw EHttpErro(resposta.Status, resposta.Corpo, url);
}

namespace {

// Adds the CA file to the store libcurl built from the system's CAs, so both are trusted.
CURLcode AcrescentaCA(CURL *, void *contexto, void *arquivo)
{
    // libcurl calls this with the OpenSSL context before the hand-shake. The file is loaded into
    // the store that already holds the system's CAs. A load failure returns
    // CURLE_SSL_CACERT_BADFILE, which CausaTls maps to Tls.
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(contexto));
    return X509_STORE_load_file(store, static_cast<const QByteArray *>(arquivo)->constData()) == 1
               ? CURLE_OK
               : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

void AcrescentaArquivoCA(CURL *curl, const QByteArray *arquivo)
{
    // Only the pointer is stored and is read later during the transfer, hence the rule that the
    // array outlives it.
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &AcrescentaCA);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, arquivo);
}

} // namespace ombrexa
