// Payment hub client of the business server module: token, checkout with its payment link, order query, sale
// cancel, the older gateway's order through the system's web API, and the hub's daily log.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral_server.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "platform/db/dataset.h"
#include "platform/web/http_cliente.h"
#include "util/formatacao.h"
#include "util/json/json_object.h"
#include "util/requisicao_http.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <algorithm>
#include <openssl/evp.h>

namespace ombrexa {

namespace {

// The same address is sent as the shopping-cart address and the payment-timer address of every
// checkout.
const QString kUrlLoja = QStringLiteral("https://www.vorndms.com.br/pagamento");
// When an item lacks its description, the checkout returns this text instead of the hub's reply.
const QString kErroSemDescricao = QStringLiteral("Erro: Peça/Serviço sem descrição informada");

QString Hoje()
{
    // Gives the local date as yyyy-MM-dd, the form every date member of the body takes.
    return AgoraLocal().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Texts go through the JSON library so that a quote, a backslash or a control character in a name cannot break
// the body; accents stay as they are (the body travels in UTF-8).
QString Texto(const QString &valor)
{
    // The result is a complete JSON string value with its quotes, so it can follow a member name
    // directly. Whether any character below 32 occurs is passed to the serialiser as its second
    // flag.
    const bool controle = std::any_of(valor.begin(), valor.end(), [](QChar c) { return c.unicode() < 32; });
    return TJsonObject::CreateString(valor)->AsJSon(false, controle);
}

// Amounts with two decimals and a point, whatever the machine's locale.
QString Numero(double valor)
{
    // For example, 1234.5 gives 1234.50, with no thousands separator.
    return QString::number(valor, 'f', 2);
}

QString Data(const TField *campo)
{
    // A null date gives empty text, which Texto then sends as an empty JSON string.
    return campo->IsNull() ? QString() : campo->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString Membro(const char *nome, const QString &valorJson)
{
    // valorJson must already be JSON text, such as a Texto result, a Numero result or a literal.
    return Texto(QString::fromLatin1(nome)) + QLatin1Char(':') + valorJson;
}

// A part of the body is the text of a line list: every line ends with CR LF.
QString Linhas(const QStringList &linhas)
{
    // For example, {"a","b"} gives "a" CR LF "b" CR LF.
    QString r;
    for (const QString &l : linhas)
        r += l + QStringLiteral("\r\n");
    return r;
}

// A token never goes whole into the log: its first characters (at most half of it) and "...".
QString MascaraToken(const QString &token)
{
    if (token.isEmpty())
        return token;
    // At most 8 characters are kept: a 40-character token logs its first 8 followed by "...", and
    // a 6-character token logs its first 3.
    return token.left(qMin<qsizetype>(8, token.size() / 2)) + QStringLiteral("...");
}

// The token endpoint's reply with the value of every member whose name speaks of a token masked.
QString MascaraTokensDaResposta(QString resposta)
{
    // A reply that is not a JSON object is logged unchanged.
    const IJsonObject json = TJsonObject::ParseString(resposta, false);
    if (!json || !json->IsType(stObject))
        return resposta;
    for (const QString &nome : {QStringLiteral("access_token"), QStringLiteral("token"), QStringLiteral("accessToken"),
                               QStringLiteral("refresh_token")}) {
        // Each value is replaced wherever it occurs in the raw text, so the rest of the reply is
        // logged as received.
        const QString valor = json->GetS(nome);
        if (!valor.isEmpty())
            resposta.replace(valor, MascaraToken(valor));
    }
    return resposta;
}

QStringList CabecalhosHub(bool cancelamento)
{
    // These headers go with every hub call. A cancel accepts any content type, while the other
    // calls ask for JSON first.
    return {QStringLiteral("Connection: close"),
            QStringLiteral("User-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0"),
            cancelamento ? QStringLiteral("Accept: */*")
                         : QStringLiteral("Accept: application/json, text/plain; q=0.9, text/html;q=0.8,"),
            QStringLiteral("Content-Encoding: raw"), QStringLiteral("Accept-Charset: UTF-8")};
}

QStringList CabecalhosJson(const QString &token, bool cancelamento)
{
    // A cancel also declares gzip and deflate on top of the base set.
    QStringList c = CabecalhosHub(cancelamento);
    if (cancelamento)
        c << QStringLiteral("Accept-Encoding: gzip, deflate");
    c << QStringLiteral("Content-Type: application/json");
    // A token is one line: a line break in it would add a header of the hub's choosing.
    QString t = token;
    t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    c << QStringLiteral("Authorization:Bearer ") + t;
    return c;
}

// One hub request. The peer is verified (OMBREXA_CARDEX_CA: a CA file trusted beside the system's store); the
// connection has 10 s, the reply no limit. An error status is answered as the reply text, logged with its opening
// text; transport failures raise.
struct TRespostaHub {
    QString texto;
    bool erro = false;
};

TRespostaHub ChamaHub(TdmFuncoesGeraisServer &dm, const QString &metodo, const QString &url, const QByteArray &corpo,
                      const QStringList &cabecalhos, const QString &aberturaErro)
{
    TOpcoesTls tls;
    // The variable is read on every call, so a change takes effect with the next request.
    tls.ArquivoCA = qEnvironmentVariable("OMBREXA_CARDEX_CA");
    tls.TempoConexaoSegundos = 10;
    const TRespostaHttp r = RequisicaoHttpTls(metodo, url, corpo, cabecalhos, 0, tls);
    // Any status under 400 is a success, and its body is decoded as UTF-8.
    if (r.Status < 400)
        return {QString::fromUtf8(r.Corpo), false};
    // For the listed statuses the body is returned even when it is empty. For other statuses an
    // empty body is replaced by the text EHttpErro builds: a 500 with a body returns the body, a
    // 500 without one returns that text.
    static const QList<long> corpoSempre = {400, 401, 403, 404, 422};
    const QString texto = corpoSempre.contains(r.Status) || !r.Corpo.isEmpty()
                              ? QString::fromUtf8(r.Corpo)
                              : QString::fromUtf8(EHttpErro(r.Status, r.Corpo, url).what());
    // Each aberturaErro ends in "[", and the bracket is closed here.
    dm.GravaLogCardex(aberturaErro + texto + QStringLiteral("]"));
    return {texto, true};
}

// Writes the closing lines also when a failure leaves the operation, then lets the failure go on.
// The closing step may still rewrite the reply.
template <typename Corpo, typename Fim>
QString ComFechamento(Corpo corpo, Fim fim)
{
    // fim gets the reply by reference. After success it may rewrite what is returned; after a
    // failure it sees the still-empty reply.
    QString resposta;
    try {
        resposta = corpo();
    } catch (...) {
        fim(resposta);
        // The original exception goes on unchanged once the closing lines are written.
        throw;
    }
    fim(resposta);
    return resposta;
}

void FechaLogResposta(TdmFuncoesGeraisServer &dm, const QString &resposta, const QString &operacao)
{
    // Every hub operation ends its log block with three lines: the reply, the end marker and a
    // blank separator.
    dm.GravaLogCardex(QStringLiteral("Resposta: [") + resposta + QStringLiteral(" ]"));
    dm.GravaLogCardex(QStringLiteral("===== Fim ") + operacao + QStringLiteral(" ====="));
    dm.GravaLogCardex(QString());
}

// The rows of a checkout's data packet.
std::unique_ptr<TClientDataSet> Conjunto(const TPacoteDados &pacote)
{
    // The caller owns the dataset, which holds the packet's rows.
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetData(pacote);
    return cds;
}

QString Campo(const TDataSet &ds, const char *nome)
{
    // A column the packet lacks answers empty text.
    const TField *f = ds.FindField(QString::fromLatin1(nome));
    return f ? f->AsString() : QString();
}

double Valor(const TDataSet &ds, const char *nome)
{
    const TField *f = ds.FindField(QString::fromLatin1(nome));
    // A column the packet lacks counts as zero.
    return f ? f->AsFloat() : 0.0;
}

// The items part; empty with sPvErroCardex set when an item has no description.
QString MontaJSONItensCardex(TdmFuncoesGeraisServer &dm, const TPacoteDados &itens)
{
    auto ds = Conjunto(itens);
    QStringList objetos;
    // One JSON object is built per row, in dataset order.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QString descricao = Campo(*ds, "DES_ITEM");
        if (descricao.trimmed().isEmpty()) {
            // The first row without a description stops the build, and none of the items part is
            // kept.
            dm.sPvErroCardex = kErroSemDescricao;
            return QString();
        }
        descricao.replace(QLatin1Char('"'), QLatin1Char(' '));
        // category and sku carry the same fixed texts on every item, and createdAt is today's
        // date.
        objetos << QLatin1Char('{') +
                       QStringList{Membro("code", Texto(Campo(*ds, "COD_ITEM"))), Membro("description", Texto(descricao)),
                                   Membro("quantity", Numero(Valor(*ds, "QTDE"))),
                                   Membro("unitAmount", Numero(Valor(*ds, "VAL_UNITARIO"))),
                                   Membro("subTotal", Numero(Valor(*ds, "VAL_TOTAL"))),
                                   Membro("discontAmount", Numero(Valor(*ds, "VAL_DESCONTO"))),
                                   Membro("category", Texto(QStringLiteral("517"))),
                                   Membro("sku", Texto(QStringLiteral("CDG2345"))), Membro("createdAt", Texto(Hoje()))}
                           .join(QLatin1Char(',')) +
                       QLatin1Char('}');
    }
    // Opens and closes the itemsOrder array and then closes the order object that the order part
    // opened. The items part must therefore follow the order part directly.
    return Linhas({QStringLiteral("\"itemsOrder\":["), objetos.join(QStringLiteral(",\r\n")), QStringLiteral("]},")});
}

// The document is the CPF plus the CNPJ with nulls as zero, so a client with only one of them gets
// that number. DTA_NASC is the birth date, or the foundation date when there is no birth date. The
// address columns come from billing when ENDERECO_COBRANCA is 2 and from delivery otherwise.
const QString kColunasCliente = QStringLiteral(
    "select CLI.NOME, CLI.CLIENTE, CLI.E_MAIL_CASA, CLI.DTA_CADASTRO, CLI.FISJUR, "
    "COALESCE(FPF.CPF,0) + COALESCE(CAST(FPJ.CGC AS NUMERIC(14)),0) as CGCCPF, "
    "coalesce(FPF.DTA_NASCIMENTO,FPJ.DTA_FUNDACAO) as DTA_NASC, CLI.DDD_TELEFONE, CLI.TELEFONE, CLI.DDD_CELULAR, "
    "CLI.CELULAR, "
    "case when CLI.ENDERECO_COBRANCA = 2 then CLI.CEP_COBRANCA else CLI.CEP_ENTREGA end as CEP, "
    "case when CLI.ENDERECO_COBRANCA = 2 then CLI.LOGRADOURO_COBRANCA else CLI.LOGRADOURO_ENTREGA end as LOGRADOURO, "
    "case when CLI.ENDERECO_COBRANCA = 2 then CLI.MUNICIPIO_COBRANCA else CLI.MUNICIPIO_ENTREGA end as MUNICIPIO, "
    "case when CLI.ENDERECO_COBRANCA = 2 then CLI.UF_COBRANCA else CLI.UF_ENTREGA end as UF ");
// The left joins keep a client that has neither a person row nor a company row.
const QString kJuncoesCliente = QStringLiteral(
    "join FAT_CLIENTE CLI on CLI.CLIENTE = CC.CLIENTE "
    "left join FAT_PESSOA_FISICA FPF on FPF.CLIENTE = CLI.CLIENTE "
    "left join FAT_PESSOA_JURIDICA FPJ on FPJ.CLIENTE = CLI.CLIENTE ");

std::unique_ptr<TClientDataSet> ClienteDoPedido(int empresa, int revenda, int numero, bool atendimento)
{
    // A service contact (type B) is found by its own contact number. A work order reaches its
    // contact through the order's CONTATO column.
    const QString origem =
        atendimento ? QStringLiteral("from CAC_CONTATO CC ")
                    : QStringLiteral("from OFI_ORDEM_SERVICO OS join CAC_CONTATO CC on CC.EMPRESA = OS.EMPRESA and "
                                     "CC.REVENDA = OS.REVENDA and CC.CONTATO = OS.CONTATO ");
    const QString filtro = atendimento
                               ? QStringLiteral("where CC.EMPRESA = ? and CC.REVENDA = ? and CC.CONTATO = ?")
                               : QStringLiteral("where OS.EMPRESA = ? and OS.REVENDA = ? and OS.NRO_OS = ?");
    // Company, branch and number bind to the three placeholders in that order.
    return AbreConsultaConexao(kColunasCliente + origem + kJuncoesCliente + filtro, {empresa, revenda, numero});
}

std::unique_ptr<TClientDataSet> VendedorDoPedido(int empresa, int revenda, int numero, bool atendimento)
{
    // Both sources take the alias O, so one join text serves either.
    const QString origem =
        atendimento ? QStringLiteral("from CAC_CONTATO O ") : QStringLiteral("from OFI_ORDEM_SERVICO O ");
    const QString filtro = atendimento
                               ? QStringLiteral("where O.EMPRESA = ? and O.REVENDA = ? and O.CONTATO = ?")
                               : QStringLiteral("where O.EMPRESA = ? and O.REVENDA = ? and O.NRO_OS = ?");
    return AbreConsultaConexao(
        QStringLiteral("select V.VENDEDOR, V.NOME ") + origem +
            QStringLiteral("join OFI_ATENDIMENTO A on A.EMPRESA = O.EMPRESA and A.REVENDA = O.REVENDA and A.CONTATO = "
                           "O.CONTATO join FAT_VENDEDOR V on V.EMPRESA = A.EMPRESA and V.REVENDA = A.REVENDA and "
                           "V.VENDEDOR = A.VENDEDOR ") +
            filtro,
        {empresa, revenda, numero});
}

QString Telefone(const TDataSet &ds, const char *ddd, const char *numero)
{
    // Joins area code and number with a dash: 11 and 99999999 give 11-99999999, and two empty
    // columns give "-".
    return Campo(ds, ddd).trimmed() + QLatin1Char('-') + Campo(ds, numero).trimmed();
}

QString MontaJSONClienteCardex(const TDataSet &ds, const QString &emailCliente)
{
    const qint64 documento = ds.FieldByName(QStringLiteral("CGCCPF"))->AsLargeInt();
    // FISJUR J zero-pads the document to 14 digits and anything else pads to 11. For example, 123
    // as a person becomes 00000000123.
    const int digitos = Campo(ds, "FISJUR").trimmed() == QLatin1String("J") ? 14 : 11;
    const QString doc = QStringLiteral("%1").arg(documento, digitos, 10, QLatin1Char('0'));
    const QString cliente = QLatin1Char('{') +
                            QStringList{Membro("name", Texto(Campo(ds, "NOME").trimmed())),
                                        Membro("cpfCnpj", Texto(doc)), Membro("email", Texto(emailCliente.trimmed())),
                                        Membro("cellPhone", Texto(Telefone(ds, "DDD_CELULAR", "CELULAR"))),
                                        Membro("phone", Texto(Telefone(ds, "DDD_TELEFONE", "TELEFONE"))),
                                        Membro("idCustomer", Texto(Campo(ds, "CLIENTE").trimmed())),
                                        Membro("birthday", Texto(Data(ds.FieldByName(QStringLiteral("DTA_NASC"))))),
                                        Membro("createdAt",
                                               Texto(Data(ds.FieldByName(QStringLiteral("DTA_CADASTRO"))))),
                                        Membro("document", Texto(doc))}
                                .join(QLatin1Char(',')) +
                            QLatin1Char('}');
    // A single address of type both goes in the body, its CEP stripped of formatting and then
    // masked again.
    const QString endereco =
        QStringLiteral("[{") +
        QStringList{Membro("type", Texto(QStringLiteral("both"))),
                    Membro("zipCode", Texto(AplicaMascara(RetiraFormatacao(Campo(ds, "CEP").trimmed()),
                                                          QStringLiteral("00000-000")))),
                    Membro("address", Texto(Campo(ds, "LOGRADOURO").trimmed())),
                    Membro("country", Texto(QStringLiteral("BR"))),
                    Membro("city", Texto(Campo(ds, "MUNICIPIO").trimmed())),
                    Membro("state", Texto(Campo(ds, "UF").trimmed()))}
            .join(QLatin1Char(',')) +
        QStringLiteral("}]");
    // Both lines end in a comma because the payment part follows.
    return Linhas({QStringLiteral("\"customer\":") + cliente + QLatin1Char(','),
                   QStringLiteral("\"address\":") + endereco + QLatin1Char(',')});
}

// An instalment number goes as it stands in the row; one that is not a number goes as text.
QString Parcela(const TDataSet &ds)
{
    // An instalment of 3 goes as the number 3, while "1/3", or an empty value, goes as a JSON
    // string.
    const QString p = Campo(ds, "PARCELA").trimmed();
    bool numero = false;
    p.toDouble(&numero);
    return numero ? p : Texto(p);
}

QString MontaJSONPagamentosCardex(const TPacoteDados &pagamentos)
{
    auto ds = Conjunto(pagamentos);
    QStringList parcelas;
    // One entry is built per payment row, each declared without interest.
    for (ds->First(); !ds->Eof(); ds->Next())
        parcelas << QLatin1Char('{') +
                        QStringList{Membro("installment", Parcela(*ds)), Membro("amount", Numero(Valor(*ds, "VALOR"))),
                                    Membro("withInterest", QStringLiteral("false"))}
                            .join(QLatin1Char(',')) +
                        QLatin1Char('}');
    QStringList bandeiras;
    // The same fixed list of accepted card brands goes on every checkout.
    for (const char *b : {"AMX", "AVI", "BNC", "CAB", "CDZ", "CUP", "DCI", "ELO", "HIP", "JCB", "MCI", "SIC", "SOR", "VIS"})
        bandeiras << Texto(QString::fromLatin1(b));
    // Closes the installments array and the credit object, leaving a comma for the seller part.
    return Linhas({QStringLiteral("\"credit\":{\"acceptedBrand\":[") + bandeiras.join(QLatin1Char(',')) +
                       QStringLiteral("],"),
                   QStringLiteral("\"installments\":[") + parcelas.join(QLatin1Char(',')) + QStringLiteral("]},")});
}

QString MontaJSONVendedorCardex(const TDataSet &ds)
{
    // The final "}}" closes the seller object and the whole body, so this must be the last part.
    return Linhas({QStringLiteral("\"seller\":{") +
                   QStringList{Membro("idSeller", Texto(Campo(ds, "VENDEDOR").trimmed())),
                               Membro("name", Texto(Campo(ds, "NOME").trimmed())),
                               Membro("createdAt", Texto(QStringLiteral("2000-01-01")))}
                       .join(QLatin1Char(',')) +
                   QStringLiteral("}}")});
}

} // namespace

// Settings and log ------------------------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::CarregaCredenciaisCardex(int pEmpresa, int pRevenda)
{
    auto ds = AbreConsultaConexao(QStringLiteral("select USR_CARDEX, PWD_CARDEX, URL_CREDENCIAL_CARDEX, "
                                                 "URL_ENVIO_PAGTO_CARDEX, URL_BUSCA_PAGTO_CARDEX from GER_REVENDA "
                                                 "where EMPRESA = ? and REVENDA = ?"),
                                  {pEmpresa, pRevenda});
    // A branch without its row keeps what the last load found.
    if (ds->IsEmpty())
        return;
    // A branch row overwrites all five settings, including those whose columns are empty.
    FUsernameCardex = Campo(*ds, "USR_CARDEX");
    FPasswordCardex = Campo(*ds, "PWD_CARDEX");
    FUrlCredencialCardex = Campo(*ds, "URL_CREDENCIAL_CARDEX");
    FUrlEnvioPagtoCardex = Campo(*ds, "URL_ENVIO_PAGTO_CARDEX");
    FUrlBuscaPagtoCardex = Campo(*ds, "URL_BUSCA_PAGTO_CARDEX");
}

QString TdmFuncoesGeraisServer::HashSHA256Hex(const QString &texto)
{
    // Each character as one byte, as the hub computes it.
    const QByteArray bytes = texto.toLatin1();
    // EVP_MAX_MD_SIZE fits any digest. tamanho receives the real length, 32 for SHA-256, so the
    // hex text has 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    // EVP_Digest answers 1 on success.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &tamanho, EVP_sha256(), nullptr) != 1)
        throw Exception(QStringLiteral("Não foi possível calcular a assinatura SHA-256."));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(tamanho)).toHex());
}

namespace {

QString PastaLogCardex()
{
    // Without the variable the log goes in the program's folder; the variable's value may use
    // native separators.
    const QString pasta = qEnvironmentVariable("OMBREXA_CARDEX_PASTA_LOG");
    return pasta.isEmpty() ? PastaPrograma() : QDir::fromNativeSeparators(pasta);
}

} // namespace

void TdmFuncoesGeraisServer::GravaLogCardex(const QString &texto)
{
    // Several modules of one process may log at once: one line at a time.
    static QMutex trava;
    // The lock covers the open, the write and the flush, so lines from callers in this process
    // never interleave.
    QMutexLocker travado(&trava);
    const QDateTime agora = AgoraLocal();
    // One file per local day, named with yyyyMMdd and always appended to.
    QFile arquivo(QDir(PastaLogCardex())
                      .filePath(QStringLiteral("VornCardex_") + agora.toString(QStringLiteral("yyyyMMdd")) +
                                QStringLiteral(".log")));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Exception(QStringLiteral("Não foi possível abrir o log do hub de pagamentos %1: %2")
                            .arg(arquivo.fileName(), arquivo.errorString()));
    // An empty text writes a bare blank line. Any other text gets the prefix "[login hh:mm:ss]->
    // ".
    const QString linha = texto.isEmpty() ? QString()
                                          : QStringLiteral("[") + Aplicacao()->LoginUsuario() + QLatin1Char(' ') +
                                                agora.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("]-> ") +
                                                texto;
    const QByteArray bytes = (linha + QStringLiteral("\r\n")).toUtf8();
    // A short write or a failed flush raises like a failed open, and the calling operation's
    // closing step still runs.
    if (arquivo.write(bytes) != bytes.size() || !arquivo.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o log do hub de pagamentos %1: %2")
                            .arg(arquivo.fileName(), arquivo.errorString()));
}

// Hub operations ---------------------------------------------------------------------------------------------------

QString TdmFuncoesGeraisServer::AutenticacaoCardex(int, int)
{
    // The closing lines are written whether the request succeeded, answered an error status or
    // raised.
    return ComFechamento(
        [&] {
            // The current branch's settings, whatever codes the caller gave.
            CarregaCredenciaisCardex(Aplicacao()->Empresa(), Aplicacao()->Revenda());
            const QByteArray form = "grant_type=client_credentials";
            QStringList cabecalhos = CabecalhosHub(false);
            // The Basic credentials are username:password in UTF-8, base64-encoded.
            cabecalhos << QStringLiteral("Content-Type: application/x-www-form-urlencoded")
                       << QStringLiteral("Authorization: Basic ") +
                              QString::fromLatin1(
                                  (FUsernameCardex + QLatin1Char(':') + FPasswordCardex).toUtf8().toBase64());
            const TRespostaHub r = ChamaHub(*this, QStringLiteral("POST"), FUrlCredencialCardex, form, cabecalhos,
                                            QStringLiteral("Erro ao Solicitar Autenticação Cardex ["));
            // Only a success writes this opening block. An error reply was already logged by
            // ChamaHub under its own opening.
            if (!r.erro) {
                GravaLogCardex(QString());
                GravaLogCardex(QStringLiteral("===== Autenticação Cardex ====="));
                GravaLogCardex(QStringLiteral("Envio: ") + QString::fromLatin1(form));
                // Tokens are masked in the log only; the caller gets the whole reply.
                GravaLogCardex(QStringLiteral("Retorno: ") + MascaraTokensDaResposta(r.texto));
            }
            return r.texto;
        },
        [&](QString &) {
            GravaLogCardex(QStringLiteral("===== Fim Autenticação Cardex ====="));
            GravaLogCardex(QString());
        });
}

QString TdmFuncoesGeraisServer::PreCheckoutCardex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken,
                                                  const QString &pEmailCliente, double pValTotal, double pValDesconto,
                                                  const TPacoteDados &pDatasetPagamentos,
                                                  const TPacoteDados &pDatasetItens, const QString &pTipo)
{
    // Both steps share this id: the body sets it and the closing step copies it into the reply.
    // After an early failure it is still empty.
    QString pedido;
    return ComFechamento(
        [&]() -> QString {
            CarregaCredenciaisCardex(Aplicacao()->Empresa(), Aplicacao()->Revenda());
            // Company, branch and order give 1_2_345, and the drawn number is appended, as in
            // 1_2_345_17.
            const QString chave = QStringLiteral("%1_%2_%3").arg(pEmpresa).arg(pRevenda).arg(pNroOs);
            // Drawn before any check: a refused checkout still uses its number.
            const int numero = dmGeralServer->BuscaProximoNumero(1, 1, QStringLiteral("OFI_ORDEM_SERVICO"),
                                                                 QStringLiteral("NUMERACAO_CARDEX"), nullptr, 1);
            pedido = chave + QLatin1Char('_') + QString::number(numero);
            // Cleared so that an error left by an earlier checkout is not taken for this one's.
            sPvErroCardex.clear();
            const QString itens = MontaJSONItensCardex(*this, pDatasetItens);
            // An item error comes back as the reply, and the closing step still logs it.
            if (!sPvErroCardex.isEmpty())
                return sPvErroCardex;
            // Type B reads customer and seller through the service contact; any other type reads
            // them through the work order.
            const bool atendimento = pTipo == QLatin1String("B");
            auto cliente = ClienteDoPedido(pEmpresa, pRevenda, pNroOs, atendimento);
            auto vendedor = VendedorDoPedido(pEmpresa, pRevenda, pNroOs, atendimento);
            // A body without its customer or seller (or with them twice) is no JSON the hub could read.
            if (cliente->RecordCount() != 1 || vendedor->RecordCount() != 1)
                return QStringLiteral("Erro: o pagamento %1 %2 precisa de exatamente um cliente e um vendedor "
                                      "(encontrados %3 cliente(s) e %4 vendedor(es)).")
                    .arg(atendimento ? QStringLiteral("do atendimento") : QStringLiteral("da OS"), chave)
                    .arg(cliente->RecordCount())
                    .arg(vendedor->RecordCount());
            // Opens the whole body and its order object, and the parts after it close them in
            // turn.
            const QString pedidoParte = Linhas(
                {QLatin1Char('{') + Membro("urlReturn", Texto(QString())) + QLatin1Char(',') +
                     Membro("urlShoppingCart", Texto(kUrlLoja)) + QLatin1Char(',') +
                     Membro("urlPaymentTimer", Texto(kUrlLoja)) + QLatin1Char(','),
                 QStringLiteral("\"order\":{") +
                     QStringList{Membro("merchantOrderId", Texto(pedido)), Membro("totalAmount", Numero(pValTotal)),
                                 Membro("shippingAmount", Numero(0)), Membro("taxAmount", Numero(0)),
                                 Membro("discontAmount", Numero(pValDesconto)), Membro("purchasedAt", Texto(Hoje()))}
                         .join(QLatin1Char(',')) +
                     QLatin1Char(',')});
            // The order of concatenation (order, items, customer, payments, seller) matters,
            // because each part closes brackets the earlier parts opened.
            const QString corpo = pedidoParte + itens + MontaJSONClienteCardex(*cliente, pEmailCliente) +
                                  MontaJSONPagamentosCardex(pDatasetPagamentos) + MontaJSONVendedorCardex(*vendedor);
            GravaLogCardex(QString());
            GravaLogCardex(QStringLiteral("===== Inicio Pré-Checkout Cardex===="));
            GravaLogCardex((atendimento ? QStringLiteral("Atendimento: [") : QStringLiteral("NroOS: [")) + chave +
                           QStringLiteral(" ]"));
            GravaLogCardex(QStringLiteral("Token: [") + MascaraToken(pToken) + QStringLiteral(" ]"));
            GravaLogCardex(QStringLiteral("Dados: [") + corpo + QStringLiteral(" ]"));
            const TRespostaHub r = ChamaHub(*this, QStringLiteral("POST"), FUrlEnvioPagtoCardex, corpo.toUtf8(),
                                            CabecalhosJson(pToken, false),
                                            QStringLiteral("Erro ao Solicitar Pré-Checkout Cardex ["));
            // An error status with an empty body, which the statuses ChamaHub always passes
            // through can give, becomes a fixed text.
            if (r.erro && r.texto.trimmed().isEmpty())
                return QStringLiteral("Erro desconhecido");
            return r.texto;
        },
        [&](QString &resposta) {
            // The caller finds the order id as the first member of the reply.
            const QString marca = QStringLiteral("{\"requestId\":");
            // Only the first occurrence is changed: {"requestId":... becomes
            // {"merchantOrderId":"1_2_345_17","requestId":.... A reply without the marker,
            // including an error text, is left as it is.
            const qsizetype i = resposta.indexOf(marca);
            if (i >= 0)
                resposta.insert(i + 1, Membro("merchantOrderId", Texto(pedido)) + QLatin1Char(','));
            FechaLogResposta(*this, resposta, QStringLiteral("Pré-Checkout Cardex"));
        });
}

QString TdmFuncoesGeraisServer::BuscaPagamentoCarDex(int pEmpresa, int pRevenda, int, const QString &pToken,
                                                     const QString &pOrder)
{
    return ComFechamento(
        [&] {
            // Like the cancel, this query loads the settings of the company and branch it is
            // given, not the current ones.
            CarregaCredenciaisCardex(pEmpresa, pRevenda);
            GravaLogCardex(QString());
            GravaLogCardex(QStringLiteral("===== Inicio Get-Order Cardex===="));
            GravaLogCardex(QStringLiteral("Token: [") + MascaraToken(pToken) + QStringLiteral("]"));
            GravaLogCardex(QStringLiteral("Order: [") + pOrder + QStringLiteral("]"));
            // The order id is percent-encoded as a single path segment, so a "/" in it becomes
            // %2F.
            const QString url = FUrlBuscaPagtoCardex + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(pOrder));
            return ChamaHub(*this, QStringLiteral("GET"), url, QByteArray(), CabecalhosJson(pToken, false),
                            QStringLiteral("Erro ao Solicitar Get-Order Cardex ["))
                .texto;
        },
        [&](QString &resposta) { FechaLogResposta(*this, resposta, QStringLiteral("Get-Order Cardex")); });
}

QString TdmFuncoesGeraisServer::EnviaCancelCarDex(int pEmpresa, int pRevenda, const QString &pToken,
                                                  const QString &pSecretKey, const QString &pMerchantOrderId,
                                                  const QString &pRequestId)
{
    return ComFechamento(
        [&] {
            // "6" is the transaction type the body declares.
            const QString assinatura = HashSHA256Hex(pMerchantOrderId + QLatin1Char('6') + pSecretKey);
            CarregaCredenciaisCardex(pEmpresa, pRevenda);
            QString url = FUrlBuscaPagtoCardex;
            // The cancel address is the query address with its 16-character "/orders/checkout"
            // swapped for "/sales/cancel". Without that text the query address is used unchanged.
            const qsizetype i = url.indexOf(QStringLiteral("/orders/checkout"));
            if (i >= 0)
                url.replace(i, 16, QStringLiteral("/sales/cancel"));
            const QString corpo = QLatin1Char('{') +
                                  QStringList{Membro("signature", Texto(assinatura)),
                                              Membro("requestId", Texto(pRequestId)),
                                              Membro("merchantOrderId", Texto(pMerchantOrderId)),
                                              Membro("transactionType", QStringLiteral("6"))}
                                      .join(QLatin1Char(',')) +
                                  QLatin1Char('}');
            GravaLogCardex(QString());
            GravaLogCardex(QStringLiteral("===== Inicio Cancel Cardex===="));
            GravaLogCardex(QStringLiteral("Token          : [") + MascaraToken(pToken) + QStringLiteral("]"));
            GravaLogCardex(QStringLiteral("RequestID      : [") + pRequestId + QStringLiteral("]"));
            GravaLogCardex(QStringLiteral("MerchantOrderID: [") + pMerchantOrderId + QStringLiteral("]"));
            GravaLogCardex(QStringLiteral("Signature      : [") + assinatura + QStringLiteral("]"));
            return ChamaHub(*this, QStringLiteral("POST"), url, corpo.toUtf8(), CabecalhosJson(pToken, true),
                            QStringLiteral("Erro ao Solicitar Cancel Cardex ["))
                .texto;
        },
        [&](QString &resposta) { FechaLogResposta(*this, resposta, QStringLiteral("Cancel Cardex")); });
}

QString TdmFuncoesGeraisServer::BuscaPagamentoMundipagg(const QString &pOrder)
{
    TAplicacao *apl = Aplicacao();
    try {
        // The route carries the current company and branch, then the percent-encoded order id.
        const QString rota = QStringLiteral("MundiPagg/ObterPedidoMundipagg//%1/%2/")
                                 .arg(apl->Empresa())
                                 .arg(apl->Revenda()) +
                             QString::fromLatin1(QUrl::toPercentEncoding(pOrder));
        return RequisicaoAutenticada(apl->APIVornDMS(), rota, QStringLiteral("GET"), QString(), apl->LoginUsuario(),
                                     apl->sPbSenhaUsuario(), apl->Usuario());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace ombrexa
