#include "platform/web/http_cliente.h"

#include "platform/core/exception.h"

#include <curl/curl.h>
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

} // namespace

TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo,
                             const QStringList &cabecalhos, int tempoLimiteSegundos)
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
    if (metodoBytes != "GET" || !corpo.isEmpty()) {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(corpo.size()));
    }
    const CURLcode codigo = curl_easy_perform(curl.get());
    if (codigo != CURLE_OK) {
        const QString texto = *erro ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        throw Exception(QStringLiteral("Falha na requisição HTTP [%1]: %2").arg(url, texto));
    }
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &resposta.Status);
    return resposta;
}

} // namespace ombrexa
