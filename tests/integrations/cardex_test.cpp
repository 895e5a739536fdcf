#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/servidor_envios_negocio.h"
#include "integrations/email_vorn.h"
#include "integrations/envios_negocio_padrao.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/dataset.h"
#include "tests/integrations/apoio_crm.h"
#include "tests/support/api_web_falsa.h"
#include "tests/support/certificados_teste.h"
#include "tests/support/smtp_falso.h"
#include "util/json/json_object.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <thread>

namespace ombrexa::teste {
namespace {

std::string S(const QString &t)
{
    return t.toStdString();
}

// A received message with its quoted-printable text read back (the payment-link text goes in ISO-8859-1).
QString Legivel(const QByteArray &dados)
{
    // Quoted-printable is decoded first, then the bytes are read as Latin-1, the encoding the text
    // is sent in.
    return QString::fromLatin1(LeQuotedPrintable(dados));
}

// The only bearer token the hub issues and accepts; in the logs it must appear only as its first
// eight characters followed by "...".
const char *const kToken = "tok0123456789abcdef";

// A payment hub on 127.0.0.1 over HTTPS (server certificate of the test CA). The token route checks the Basic
// credentials; every other route answers what the test scripted (200 with an empty body by default) and only
// when the bearer token is the one it issued (else 401). Every request is recorded.
class HubFalso {
public:
    // A request as the hub received it; Cabecalho returns the value of one matching header, or an
    // empty string when there is none.
    struct Chamada {
        std::string metodo, caminho, corpo;
        httplib::Headers cabecalhos;
        std::string Cabecalho(const char *nome) const
        {
            auto it = cabecalhos.find(nome);
            return it == cabecalhos.end() ? std::string() : it->second;
        }
    };
    // A scripted reply for one path: the status, a JSON body that is left unset when empty, and a
    // delay applied only after the bearer check passes.
    struct Jogada {
        int status = 200;
        std::string corpo;
        int atrasoMs = 0;
    };

    explicit HubFalso(CertificadosTeste &ca)
    {
        const CertificadosTeste::Par par = ca.Servidor(QStringLiteral("hub"));
        // The server certificate and key are issued by the test CA for the name "hub".
        m_servidor = std::make_unique<httplib::SSLServer>(QFile::encodeName(par.certificado).constData(),
                                                          QFile::encodeName(par.chave).constData());
        auto atende = [this](const httplib::Request &req, httplib::Response &res) { Atende(req, res); };
        // Every GET and POST on any path goes to Atende, because ".*" matches all paths.
        m_servidor->Get(".*", atende);
        m_servidor->Post(".*", atende);
        // Binding before the listening thread starts lets Base report the real port at once.
        m_porta = m_servidor->bind_to_any_port("127.0.0.1");
        m_linha = std::thread([this] { m_servidor->listen_after_bind(); });
        // Spins until the server thread is running, so the first request cannot race the start.
        while (!m_servidor->is_running())
            std::this_thread::yield();
    }
    ~HubFalso()
    {
        // stop makes listen_after_bind return, so the thread can be joined.
        m_servidor->stop();
        m_linha.join();
    }
    QString Base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_porta); }
    void Joga(const std::string &caminho, Jogada j)
    {
        std::lock_guard<std::mutex> g(m_trava);
        // A later Joga for the same path replaces the earlier reply.
        m_jogadas[caminho] = std::move(j);
    }
    std::vector<Chamada> Chamadas() const
    {
        std::lock_guard<std::mutex> g(m_trava);
        // Returns a copy taken under the lock, so callers can read while the server thread keeps
        // recording.
        return m_chamadas;
    }
    std::vector<Chamada> ChamadasDe(const std::string &caminho) const
    {
        std::vector<Chamada> r;
        for (const Chamada &c : Chamadas())
            if (c.caminho == caminho)
                r.push_back(c);
        return r;
    }

private:
    void Atende(const httplib::Request &req, httplib::Response &res)
    {
        // With nothing scripted for the path, the reply stays 200 with an empty body.
        Jogada j;
        {
            std::lock_guard<std::mutex> g(m_trava);
            // Every request is recorded before any check, so requests later refused with 401 are
            // recorded too.
            m_chamadas.push_back({req.method, req.path, req.body, req.headers});
            // The reply is copied under the lock, so the delay and the answer happen outside it.
            if (m_jogadas.count(req.path))
                j = m_jogadas[req.path];
        }
        if (req.path == "/oauth/token") {
            // The expected Basic value is base64 of "user:password" taken from the branch 1/2 row
            // seeded in SetUp.
            const std::string basic = "Basic " + QByteArray("cliente-7:segredo 9").toBase64().toStdString();
            // Both the header and the exact form body must match; either mismatch answers 401 with
            // invalid_client.
            if (req.get_header_value("Authorization") != basic || req.body != "grant_type=client_credentials") {
                res.status = 401;
                res.set_content(R"({"error":"invalid_client"})", "application/json");
                return;
            }
            res.set_content(std::string(R"({"access_token":")") + kToken + R"(","token_type":"bearer"})",
                            "application/json");
            return;
        }
        // The bearer check comes before the scripted reply, so a wrong token gets 401 and "token
        // inválido" even on a scripted path.
        if (req.get_header_value("Authorization") != std::string("Bearer ") + kToken) {
            res.status = 401;
            res.set_content("token inválido", "text/plain");
            return;
        }
        // The delay runs on the server thread after the request is recorded, so Chamadas already
        // shows it while the client waits.
        if (j.atrasoMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(j.atrasoMs));
        res.status = j.status;
        if (!j.corpo.empty())
            res.set_content(j.corpo, "application/json");
    }

    std::unique_ptr<httplib::SSLServer> m_servidor;
    std::thread m_linha;
    int m_porta = 0;
    mutable std::mutex m_trava;
    std::map<std::string, Jogada> m_jogadas;
    std::vector<Chamada> m_chamadas;
};

// Branch 2 of company 1 on the hub; company 3's row points nowhere, so a call that read it would fail. The clock
// stands at 10/03/2026 14:05:09 and the log goes to a folder of the test.
class CardexTest : public AmbienteCRM {
protected:
    void SetUp() override
    {
        AmbienteCRM::SetUp();
        ca = std::make_unique<CertificadosTeste>(pastaCA.path());
        hub = std::make_unique<HubFalso>(*ca);
        // The client reads the CA file and the log folder from these variables; TearDown unsets
        // both.
        qputenv("OMBREXA_CARDEX_CA", QFile::encodeName(ca->CA()));
        qputenv("OMBREXA_CARDEX_PASTA_LOG", QFile::encodeName(pasta.path()));
        // With this fixed clock, the log file is named for 10/03/2026 and every line is headed
        // 14:05:09.
        DefineRelogio([] { return QDateTime(QDate(2026, 3, 10), QTime(14, 5, 9)); });
        apl.SetLoginUsuario(QStringLiteral("JOAO"));
        // Company 3's addresses use port 1, so any call that used them would fail to connect.
        banco.Executa(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, USA_CARDEX, USR_CARDEX, PWD_CARDEX, "
                                     "URL_CREDENCIAL_CARDEX, URL_ENVIO_PAGTO_CARDEX, URL_BUSCA_PAGTO_CARDEX) values "
                                     "(1, 2, 'S', 'cliente-7', 'segredo 9', '%1/oauth/token', '%1/checkout', "
                                     "'%1/api/orders/checkout');"
                                     "insert into GER_REVENDA (EMPRESA, REVENDA, USA_CARDEX, USR_CARDEX, PWD_CARDEX, "
                                     "URL_CREDENCIAL_CARDEX, URL_ENVIO_PAGTO_CARDEX, URL_BUSCA_PAGTO_CARDEX) values "
                                     "(3, 1, 'S', 'outro', 'outra', 'https://127.0.0.1:1/t', 'https://127.0.0.1:1/c', "
                                     "'https://127.0.0.1:1/b');")
                          .arg(hub->Base()));
    }
    void TearDown() override
    {
        // The fixed clock is cleared before the base teardown.
        DefineRelogio({});
        qunsetenv("OMBREXA_CARDEX_CA");
        qunsetenv("OMBREXA_CARDEX_PASTA_LOG");
        // The hub stops before the base environment is torn down.
        hub.reset();
        AmbienteCRM::TearDown();
    }
    QStringList Log() const
    {
        // The file name carries the fixed clock's date as yyyyMMdd.
        QFile f(QDir(pasta.path()).filePath(QStringLiteral("VornCardex_20260310.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Lines are split on CRLF, and removeLast drops only the piece after the final CRLF, so
        // blank lines the writer emitted stay as empty strings.
        QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        linhas.removeLast();
        return linhas;
    }
    // The heading the writer puts on each line: user JOAO and the fixed time.
    static QString L(const QString &texto) { return QStringLiteral("[JOAO 14:05:09]-> ") + texto; }

    // Service order 55 of company 1 branch 2: contact 900 of customer 300, salesperson 12.
    void OrdemDeServico(const QString &fisjur, const QString &documento)
    {
        // The seller's name has trailing spaces, and the customer's name has surrounding spaces
        // and double quotes, so tests can check trimming and escaping. Delivery and billing
        // addresses differ, and with ENDERECO_COBRANCA 2 the golden body carries the billing one.
        banco.Executa(QStringLiteral(
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 2, 55, 900);"
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 900, 300);"
            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 2, 900, 12);"
            "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, NOME) values (1, 2, 12, 'Ana Souza  ');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_CASA, DTA_CADASTRO, FISJUR, DDD_TELEFONE, TELEFONE, "
            "DDD_CELULAR, CELULAR, ENDERECO_COBRANCA, CEP_ENTREGA, LOGRADOURO_ENTREGA, MUNICIPIO_ENTREGA, UF_ENTREGA, "
            "CEP_COBRANCA, LOGRADOURO_COBRANCA, MUNICIPIO_COBRANCA, UF_COBRANCA) values (300, ' José \"Zé\" Silva ', "
            "'casa@x.com', '2020-05-04', '%1', '11', '3333-4444', '11', '99999-8888', 2, '01001000', 'Rua A', "
            "'São Paulo', 'SP', '80010010', ' Rua B, 10 ', 'Curitiba', 'PR');")
                          .arg(fisjur));
        // The document goes to the company table or the person table according to FISJUR. It is
        // inserted unquoted, so it is stored as a number without leading zeros.
        if (fisjur == QLatin1String("J"))
            banco.Executa(QStringLiteral("insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC, DTA_FUNDACAO) values (300, %1, "
                                         "'1999-01-02');")
                              .arg(documento));
        else
            banco.Executa(QStringLiteral("insert into FAT_PESSOA_FISICA (CLIENTE, CPF, DTA_NASCIMENTO) values (300, %1, "
                                         "'1980-07-08');")
                              .arg(documento));
    }

    static TPacoteDados Pacote(const QList<QPair<QString, TFieldType>> &campos, const QList<QVariantList> &linhas)
    {
        TPacoteDados p;
        for (const auto &[nome, tipo] : campos)
            p.campos.append({nome, tipo, tipo == TFieldType::ftString ? 100 : 0});
        for (const QVariantList &l : linhas)
            p.linhas.append(QVector<QVariant>(l.begin(), l.end()));
        return p;
    }
    static TPacoteDados Itens(const QString &descricao2 = QStringLiteral("Troca de óleo"))
    {
        // The first description holds double quotes, which the golden body shows replaced by
        // spaces; the default second description has accented characters.
        return Pacote({{QStringLiteral("COD_ITEM"), TFieldType::ftString},
                       {QStringLiteral("DES_ITEM"), TFieldType::ftString},
                       {QStringLiteral("QTDE"), TFieldType::ftFloat},
                       {QStringLiteral("VAL_UNITARIO"), TFieldType::ftFloat},
                       {QStringLiteral("VAL_TOTAL"), TFieldType::ftFloat},
                       {QStringLiteral("VAL_DESCONTO"), TFieldType::ftFloat}},
                      {{QStringLiteral("P-1"), QStringLiteral("Filtro \"A\""), 2.0, 25.5, 51.0, 1.0},
                       {QStringLiteral("S-9"), descricao2, 1.0, 100.0, 100.0, 0.0}});
    }
    static TPacoteDados Pagamentos()
    {
        // Two installments of 75.0 that add up to the 150.0 total used by Checkout.
        return Pacote({{QStringLiteral("PARCELA"), TFieldType::ftInteger}, {QStringLiteral("VALOR"), TFieldType::ftFloat}},
                      {{1, 75.0}, {2, 75.0}});
    }
    QString Checkout(const QString &tipo = QStringLiteral("O"), int numero = 55)
    {
        // Company 1, branch 2, the order number, the issued token, the customer e-mail, total
        // 150.0, discount 1.5, the installments, the items, and the kind, which defaults to "O"
        // for a service order.
        return dmFuncoesGeraisServer->PreCheckoutCardex(1, 2, numero, QString::fromLatin1(kToken),
                                                        QStringLiteral("cli@x.com"), 150.0, 1.5, Pagamentos(), Itens(),
                                                        tipo);
    }

    QTemporaryDir pasta, pastaCA;
    std::unique_ptr<CertificadosTeste> ca;
    std::unique_ptr<HubFalso> hub;
};

TEST_F(CardexTest, TokenUsesTheCurrentBranchAndLogsTheReplyWithTheTokenMasked)
{
    // Company 3's codes are ignored: its address would refuse the connection.
    const QString resposta = dmFuncoesGeraisServer->AutenticacaoCardex(3, 1);
    EXPECT_EQ(S(resposta), std::string(R"({"access_token":")") + kToken + R"(","token_type":"bearer"})");
    const auto chamadas = hub->ChamadasDe("/oauth/token");
    // Exactly one token request reached the hub, even though the arguments name company 3.
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].metodo, "POST");
    EXPECT_EQ(chamadas[0].Cabecalho("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(chamadas[0].Cabecalho("Connection"), "close");
    EXPECT_EQ(chamadas[0].Cabecalho("Accept"), "application/json, text/plain; q=0.9, text/html;q=0.8,");
    // The whole log: a blank line, the start header, the form sent, the reply with the token cut
    // to "tok01234...", the end header and a trailing blank.
    EXPECT_EQ(S(Log().join(QLatin1Char('\n'))),
              S(QStringList{QString(), L(QStringLiteral("===== Autenticação Cardex =====")),
                            L(QStringLiteral("Envio: grant_type=client_credentials")),
                            L(QStringLiteral(R"(Retorno: {"access_token":"tok01234...","token_type":"bearer"})")),
                            L(QStringLiteral("===== Fim Autenticação Cardex =====")), QString()}
                    .join(QLatin1Char('\n'))));
    // The full token never appears anywhere in the log.
    EXPECT_FALSE(Log().join(QString()).contains(QString::fromLatin1(kToken)));

    // Refused credentials: the hub's body is the answer, with the error line and no start lines.
    banco.Executa(QStringLiteral("update GER_REVENDA set PWD_CARDEX = 'errada' where EMPRESA = 1 and REVENDA = 2;"));
    // The log is deleted so the next Log() holds only the failing call's lines.
    QFile::remove(QDir(pasta.path()).filePath(QStringLiteral("VornCardex_20260310.log")));
    // Called through the client module; the refusal comes back as the hub's body rather than as an
    // exception.
    EXPECT_EQ(S(dmFuncoesGerais->AutenticacaoCardex(1, 2)), R"({"error":"invalid_client"})");
    EXPECT_EQ(S(Log().join(QLatin1Char('\n'))),
              S(QStringList{L(QStringLiteral(R"(Erro ao Solicitar Autenticação Cardex [{"error":"invalid_client"}])")),
                            L(QStringLiteral("===== Fim Autenticação Cardex =====")), QString()}
                    .join(QLatin1Char('\n'))));
}

TEST_F(CardexTest, CheckoutBodyIsTheGoldenTextUnderABrazilianLocale)
{
    // The Brazilian locale uses a comma as the decimal separator, yet the body must still read
    // 150.00, so amounts are formatted without depending on the default locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    OrdemDeServico(QStringLiteral("F"), QStringLiteral("1234567"));
    hub->Joga("/checkout", {200, R"({"requestId":"r-1","paymentLink":"https://pague/1"})"});
    const QString resposta = Checkout();
    QLocale::setDefault(QLocale::c());
    // The hub's reply comes back with merchantOrderId put in front. The id is
    // company_branch_number_sequence, which is 1_2_55_1 for the first checkout of order 55.
    EXPECT_EQ(S(resposta), R"({"merchantOrderId":"1_2_55_1","requestId":"r-1","paymentLink":"https://pague/1"})");
    const auto chamadas = hub->ChamadasDe("/checkout");
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].Cabecalho("Content-Type"), "application/json");
    // The golden body ends each section with CRLF, writes amounts with two decimals and dates as
    // yyyy-MM-dd, and trims the customer's name with its quotes escaped. It also pads the CPF to
    // 11 digits, formats the billing CEP as 80010-010 and trims the seller's name.
    const std::string esperado =
        "{\"urlReturn\":\"\",\"urlShoppingCart\":\"https://www.vorndms.com.br/pagamento\","
        "\"urlPaymentTimer\":\"https://www.vorndms.com.br/pagamento\",\r\n"
        "\"order\":{\"merchantOrderId\":\"1_2_55_1\",\"totalAmount\":150.00,\"shippingAmount\":0.00,"
        "\"taxAmount\":0.00,\"discontAmount\":1.50,\"purchasedAt\":\"2026-03-10\",\r\n"
        "\"itemsOrder\":[\r\n"
        "{\"code\":\"P-1\",\"description\":\"Filtro  A \",\"quantity\":2.00,\"unitAmount\":25.50,\"subTotal\":51.00,"
        "\"discontAmount\":1.00,\"category\":\"517\",\"sku\":\"CDG2345\",\"createdAt\":\"2026-03-10\"},\r\n"
        "{\"code\":\"S-9\",\"description\":\"Troca de óleo\",\"quantity\":1.00,\"unitAmount\":100.00,"
        "\"subTotal\":100.00,\"discontAmount\":0.00,\"category\":\"517\",\"sku\":\"CDG2345\","
        "\"createdAt\":\"2026-03-10\"}\r\n"
        "]},\r\n"
        "\"customer\":{\"name\":\"José \\\"Zé\\\" Silva\",\"cpfCnpj\":\"00001234567\",\"email\":\"cli@x.com\","
        "\"cellPhone\":\"11-99999-8888\",\"phone\":\"11-3333-4444\",\"idCustomer\":\"300\","
        "\"birthday\":\"1980-07-08\",\"createdAt\":\"2020-05-04\",\"document\":\"00001234567\"},\r\n"
        "\"address\":[{\"type\":\"both\",\"zipCode\":\"80010-010\",\"address\":\"Rua B, 10\",\"country\":\"BR\","
        "\"city\":\"Curitiba\",\"state\":\"PR\"}],\r\n"
        "\"credit\":{\"acceptedBrand\":[\"AMX\",\"AVI\",\"BNC\",\"CAB\",\"CDZ\",\"CUP\",\"DCI\",\"ELO\",\"HIP\","
        "\"JCB\",\"MCI\",\"SIC\",\"SOR\",\"VIS\"],\r\n"
        "\"installments\":[{\"installment\":1,\"amount\":75.00,\"withInterest\":false},"
        "{\"installment\":2,\"amount\":75.00,\"withInterest\":false}]},\r\n"
        "\"seller\":{\"idSeller\":\"12\",\"name\":\"Ana Souza\",\"createdAt\":\"2000-01-01\"}}\r\n";
    EXPECT_EQ(chamadas[0].corpo, esperado);

    // A JSON reader finds the address beside the customer, not inside it.
    const IJsonObject json = TJsonObject::ParseString(QString::fromStdString(chamadas[0].corpo), true);
    // Parsing shows the hand-built body is valid JSON.
    ASSERT_TRUE(json);
    EXPECT_EQ(S(json->GetS(QStringLiteral("address[0].city"))), "Curitiba");
    // address is a top-level member, and customer has no address member.
    EXPECT_EQ(S(json->GetS(QStringLiteral("customer.address"))), "");
    EXPECT_EQ(S(json->GetS(QStringLiteral("order.merchantOrderId"))), "1_2_55_1");

    // The body spans its own lines in the log: start, 11 body lines and the closing " ]", then the end lines.
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 19) << S(log.join(QLatin1Char('\n')));
    EXPECT_EQ(S(log[1]), S(L(QStringLiteral("===== Inicio Pré-Checkout Cardex===="))));
    EXPECT_EQ(S(log[2]), S(L(QStringLiteral("NroOS: [1_2_55 ]"))));
    EXPECT_EQ(S(log[3]), S(L(QStringLiteral("Token: [tok01234... ]"))));
    EXPECT_EQ(S(log.mid(4, 12).join(QStringLiteral("\r\n"))),
              S(L(QStringLiteral("Dados: [") + QString::fromStdString(esperado) + QStringLiteral(" ]"))));
    EXPECT_EQ(S(log[16]), S(L(QStringLiteral("Resposta: [") + resposta + QStringLiteral(" ]"))));
    EXPECT_EQ(S(log[17]), S(L(QStringLiteral("===== Fim Pré-Checkout Cardex ====="))));
    EXPECT_EQ(S(log[18]), "");
}

TEST_F(CardexTest, DocumentDigitsFollowPersonOrCompany)
{
    struct Caso {
        const char *fisjur;
        const char *documento;
        const char *esperado;
    };
    // A person's document is padded to 11 digits and a company's to 14; a CNPJ that already has 14
    // digits is kept as it is.
    for (const Caso &c : {Caso{"F", "1234567", "00001234567"}, Caso{"J", "1234567", "00000001234567"},
                          Caso{"J", "12345678000199", "12345678000199"}}) {
        // The order's tables are emptied so OrdemDeServico can insert the same keys again.
        banco.Executa(QStringLiteral("delete from OFI_ORDEM_SERVICO; delete from CAC_CONTATO; delete from "
                                     "OFI_ATENDIMENTO; delete from FAT_VENDEDOR; delete from FAT_PESSOA_FISICA; delete "
                                     "from FAT_PESSOA_JURIDICA; delete from FAT_CLIENTE;"));
        OrdemDeServico(QString::fromLatin1(c.fisjur), QString::fromLatin1(c.documento));
        Checkout();
        const auto chamadas = hub->ChamadasDe("/checkout");
        // back() is this iteration's post, since earlier iterations also posted to /checkout.
        ASSERT_FALSE(chamadas.empty());
        const IJsonObject json = TJsonObject::ParseString(QString::fromStdString(chamadas.back().corpo), true);
        ASSERT_TRUE(json) << c.documento;
        EXPECT_EQ(S(json->GetS(QStringLiteral("customer.cpfCnpj"))), c.esperado) << c.fisjur << c.documento;
        EXPECT_EQ(S(json->GetS(QStringLiteral("customer.document"))), c.esperado);
    }
}

TEST_F(CardexTest, CustomerRelationsContactReachesItsCustomerAndSeller)
{
    OrdemDeServico(QStringLiteral("F"), QStringLiteral("1"));
    // A line break typed into the street must not break the body.
    banco.Executa(QStringLiteral("update FAT_CLIENTE set LOGRADOURO_COBRANCA = 'Rua B' || ascii_char(10) || 'fundos', "
                                 "ENDERECO_COBRANCA = 2 where CLIENTE = 300;"));
    // Kind "B" takes 900 as the contact number. No reply is scripted, so the hub's empty 200 body
    // gives an empty result, and the test only inspects what was posted.
    EXPECT_EQ(S(Checkout(QStringLiteral("B"), 900)), "");
    const auto chamadas = hub->ChamadasDe("/checkout");
    ASSERT_EQ(chamadas.size(), 1u);
    const IJsonObject json = TJsonObject::ParseString(QString::fromStdString(chamadas[0].corpo), true);
    ASSERT_TRUE(json);
    EXPECT_EQ(S(json->GetS(QStringLiteral("order.merchantOrderId"))), "1_2_900_1");
    EXPECT_EQ(S(json->GetS(QStringLiteral("seller.idSeller"))), "12");
    // The line feed is escaped in the JSON and reads back as a real line break.
    EXPECT_EQ(S(json->GetS(QStringLiteral("address[0].address"))), "Rua B\nfundos");
    // Kind "B" logs the number as Atendimento instead of NroOS.
    EXPECT_TRUE(Log().contains(L(QStringLiteral("Atendimento: [1_2_900 ]"))));
}

TEST_F(CardexTest, RefusedCheckoutsPostNothingButUseTheirNumber)
{
    OrdemDeServico(QStringLiteral("F"), QStringLiteral("1"));
    // An all-space item description is refused before any log header is written.
    const QString semDescricao = dmFuncoesGeraisServer->PreCheckoutCardex(
        1, 2, 55, QString::fromLatin1(kToken), QStringLiteral("cli@x.com"), 1, 0, Pagamentos(),
        Itens(QStringLiteral("   ")), QStringLiteral("O"));
    EXPECT_EQ(S(semDescricao), "Erro: Peça/Serviço sem descrição informada");
    // The same error text is also kept in sPvErroCardex.
    EXPECT_EQ(S(dmFuncoesGeraisServer->sPvErroCardex), "Erro: Peça/Serviço sem descrição informada");
    EXPECT_FALSE(Log().join(QLatin1Char('\n')).contains(QStringLiteral("Inicio Pré-Checkout")));

    // An order without its seller: a clear error, nothing posted.
    banco.Executa(QStringLiteral("delete from OFI_ATENDIMENTO;"));
    // Without an OFI_ATENDIMENTO row the order has no seller, so it is refused without posting.
    const QString semVendedor = Checkout();
    EXPECT_TRUE(semVendedor.startsWith(QStringLiteral("Erro: o pagamento da OS 1_2_55 precisa de exatamente um "
                                                      "cliente e um vendedor")))
        << S(semVendedor);
    EXPECT_TRUE(hub->ChamadasDe("/checkout").empty());

    banco.Executa(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 2, 900, "
                                 "12);"));
    hub->Joga("/checkout", {200, R"({"requestId":"r-3"})"});
    // The two refused attempts used sequence numbers 1 and 2, so this checkout gets 3.
    EXPECT_EQ(S(Checkout()), R"({"merchantOrderId":"1_2_55_3","requestId":"r-3"})");
    // Without the requestId member the reply comes back as it is.
    hub->Joga("/checkout", {200, R"({"id":"x","requestId":"r-4"})"});
    // Here requestId is not the first member, and the reply is returned unchanged with no id in
    // front.
    EXPECT_EQ(S(Checkout()), R"({"id":"x","requestId":"r-4"})");
}

TEST_F(CardexTest, ErrorStatusesBecomeTheReplyText)
{
    OrdemDeServico(QStringLiteral("F"), QStringLiteral("1"));
    // All three calls get 422 with an empty body.
    hub->Joga("/checkout", {422, ""});
    hub->Joga("/api/orders/checkout/ped-1", {422, ""});
    hub->Joga("/api/sales/cancel", {422, ""});
    // The checkout turns the empty error reply into "Erro desconhecido", while the query and the
    // cancel return the empty body as it is.
    EXPECT_EQ(S(Checkout()), "Erro desconhecido");
    EXPECT_EQ(S(dmFuncoesGeraisServer->BuscaPagamentoCarDex(1, 2, 0, QString::fromLatin1(kToken),
                                                            QStringLiteral("ped-1"))),
              "");
    EXPECT_EQ(S(dmFuncoesGeraisServer->EnviaCancelCarDex(1, 2, QString::fromLatin1(kToken), QStringLiteral("k"),
                                                         QStringLiteral("1_2_55_1"), QStringLiteral("r"))),
              "");
    const QStringList log = Log();
    EXPECT_TRUE(log.contains(L(QStringLiteral("Erro ao Solicitar Pré-Checkout Cardex []"))));
    EXPECT_TRUE(log.contains(L(QStringLiteral("Erro ao Solicitar Get-Order Cardex []"))));
    EXPECT_TRUE(log.contains(L(QStringLiteral("Erro ao Solicitar Cancel Cardex []"))));
    // The checkout's Resposta line shows the substituted text.
    EXPECT_TRUE(log.contains(L(QStringLiteral("Resposta: [Erro desconhecido ]"))));

    // A 500 without a body answers the error's message; with a body, the body.
    hub->Joga("/api/orders/checkout/ped-2", {500, ""});
    // An empty 500 gives a message that contains the status code.
    const QString semCorpo =
        dmFuncoesGeraisServer->BuscaPagamentoCarDex(1, 2, 0, QString::fromLatin1(kToken), QStringLiteral("ped-2"));
    EXPECT_TRUE(semCorpo.contains(QStringLiteral("500"))) << S(semCorpo);
    hub->Joga("/api/orders/checkout/ped-2", {500, R"({"message":"falhou"})"});
    EXPECT_EQ(S(dmFuncoesGeraisServer->BuscaPagamentoCarDex(1, 2, 0, QString::fromLatin1(kToken),
                                                            QStringLiteral("ped-2"))),
              R"({"message":"falhou"})");
    // A wrong token: the hub's 401 body.
    EXPECT_EQ(S(dmFuncoesGerais->BuscaPagamentoCarDex(1, 2, 0, QStringLiteral("outro"), QStringLiteral("ped-2"))),
              "token inválido");
}

TEST_F(CardexTest, OrderQueryWaitsForALateReplyAndLogsItsLines)
{
    // The hub waits 1.5 s before answering; the call must wait for the reply rather than give up.
    hub->Joga("/api/orders/checkout/ped-9", {200, R"({"status":"PAID"})", 1500});
    EXPECT_EQ(S(dmFuncoesGerais->BuscaPagamentoCarDex(1, 2, 77, QString::fromLatin1(kToken), QStringLiteral("ped-9"))),
              R"({"status":"PAID"})");
    // The Get-Order log holds the masked token, the order id and the reply; the number 77 passed
    // as an argument does not appear.
    EXPECT_EQ(S(Log().join(QLatin1Char('\n'))),
              S(QStringList{QString(), L(QStringLiteral("===== Inicio Get-Order Cardex====")),
                            L(QStringLiteral("Token: [tok01234...]")), L(QStringLiteral("Order: [ped-9]")),
                            L(QStringLiteral(R"(Resposta: [{"status":"PAID"} ])")),
                            L(QStringLiteral("===== Fim Get-Order Cardex =====")), QString()}
                    .join(QLatin1Char('\n'))));
}

TEST_F(CardexTest, CancelIsSignedAndPostedBesideTheOrders)
{
    // SHA-256 of "abc" in lowercase hex, the standard test vector.
    EXPECT_EQ(S(TdmFuncoesGeraisServer::HashSHA256Hex(QStringLiteral("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    hub->Joga("/api/sales/cancel", {200, R"({"ok":true})"});
    EXPECT_EQ(S(dmFuncoesGeraisServer->EnviaCancelCarDex(1, 2, QString::fromLatin1(kToken), QStringLiteral("segredo"),
                                                         QStringLiteral("1_2_55_1"), QStringLiteral("req-5"))),
              R"({"ok":true})");
    // The signature expected for these arguments; the secret used to make it must never reach the
    // log.
    const std::string assinatura = "54d2c317d549eb26a7151fc987b4e23d6b3286c9ce82a83ecbd52f50c2796fd4";
    auto chamadas = hub->ChamadasDe("/api/sales/cancel");
    ASSERT_EQ(chamadas.size(), 1u);
    // The cancel is posted to /api/sales/cancel, which is the query address /api/orders/checkout
    // with "/orders/checkout" replaced by "/sales/cancel".
    EXPECT_EQ(chamadas[0].corpo, R"({"signature":")" + assinatura +
                                     R"(","requestId":"req-5","merchantOrderId":"1_2_55_1","transactionType":6})");
    EXPECT_EQ(chamadas[0].Cabecalho("Accept"), "*/*");
    EXPECT_EQ(chamadas[0].Cabecalho("Accept-Encoding"), "gzip, deflate");
    const QStringList log = Log();
    EXPECT_TRUE(log.contains(L(QStringLiteral("Signature      : [") + QString::fromStdString(assinatura) +
                               QStringLiteral("]"))));
    EXPECT_TRUE(log.contains(L(QStringLiteral("Token          : [tok01234...]"))));
    EXPECT_FALSE(log.join(QString()).contains(QStringLiteral("segredo")));

    // Without "/orders/checkout" the cancel goes to the query's own address.
    banco.Executa(QStringLiteral("update GER_REVENDA set URL_BUSCA_PAGTO_CARDEX = '%1/pedidos' where EMPRESA = 1 and "
                                 "REVENDA = 2;")
                      .arg(hub->Base()));
    // The query address now lacks "/orders/checkout", so the cancel is posted to that address
    // unchanged.
    dmFuncoesGeraisServer->EnviaCancelCarDex(1, 2, QString::fromLatin1(kToken), QStringLiteral("segredo"),
                                             QStringLiteral("1_2_55_1"), QStringLiteral("req-6"));
    ASSERT_EQ(hub->ChamadasDe("/pedidos").size(), 1u);
    EXPECT_EQ(hub->ChamadasDe("/pedidos")[0].metodo, "POST");
}

// The business module's client reaches the hub through its forwarders: the cancel directly, the checkout through
// the services the program installs at start.
TEST_F(CardexTest, TheClientModuleForwardsCancelAndCheckout)
{
    hub->Joga("/api/sales/cancel", {200, R"({"ok":true})"});
    EXPECT_EQ(S(dmFuncoesGerais->EnviaCancelCarDex(1, 2, QString::fromLatin1(kToken), QStringLiteral("segredo"),
                                                   QStringLiteral("1_2_55_1"), QStringLiteral("req-7"))),
              R"({"ok":true})");
    ASSERT_EQ(hub->ChamadasDe("/api/sales/cancel").size(), 1u);
    EXPECT_NE(hub->ChamadasDe("/api/sales/cancel")[0].corpo.find(R"("requestId":"req-7")"), std::string::npos);

    // Installs the default business services so the client module's checkout reaches the server
    // module; they are uninstalled with nullptr afterwards.
    InstalaEnviosNegocioPadrao();
    OrdemDeServico(QStringLiteral("F"), QStringLiteral("1"));
    hub->Joga("/checkout", {200, R"({"requestId":"r-8"})"});
    const QString resposta = dmFuncoesGerais->PreCheckoutCardex(1, 2, 55, QString::fromLatin1(kToken),
                                                                QStringLiteral("cli@x.com"), 150.0, 1.5, Pagamentos(),
                                                                Itens(), QStringLiteral("O"));
    // Uninstalled before the assertions run, so a failing check cannot leave the services
    // installed for later tests.
    InstalaServidorEnviosNegocio(nullptr);
    EXPECT_EQ(S(resposta), R"({"merchantOrderId":"1_2_55_1","requestId":"r-8"})");
    EXPECT_EQ(hub->ChamadasDe("/checkout").size(), 1u);
}

TEST_F(CardexTest, AHubOutsideOurCaIsRefusedAfterTheClosingLines)
{
    // Without the test CA the hub's certificate is untrusted: the call throws, and the hub records
    // nothing because no HTTP request gets past the TLS handshake.
    qunsetenv("OMBREXA_CARDEX_CA");
    EXPECT_THROW(dmFuncoesGeraisServer->BuscaPagamentoCarDex(1, 2, 0, QString::fromLatin1(kToken),
                                                             QStringLiteral("ped-1")),
                 Exception);
    EXPECT_TRUE(hub->Chamadas().empty());
    const QStringList log = Log();
    ASSERT_GE(log.size(), 3);
    // The closing header is still written before the exception; it is the second-to-last line,
    // followed by the trailing blank.
    EXPECT_EQ(S(log[log.size() - 2]), S(L(QStringLiteral("===== Fim Get-Order Cardex =====")))) << S(log.join('\n'));
}

TEST_F(CardexTest, ALogThatCannotBeWrittenStopsTheCall)
{
    // A folder that does not exist makes the log impossible to open, so the call throws before
    // contacting the hub.
    qputenv("OMBREXA_CARDEX_PASTA_LOG", QFile::encodeName(pasta.filePath(QStringLiteral("nao/existe"))));
    try {
        dmFuncoesGeraisServer->BuscaPagamentoCarDex(1, 2, 0, QString::fromLatin1(kToken), QStringLiteral("ped-1"));
        ADD_FAILURE() << "sem exceção";
    } catch (const Exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Não foi possível abrir o log do hub de "
                                                                          "pagamentos")))
            << e.what();
    }
    EXPECT_TRUE(hub->Chamadas().empty());
}

TEST_F(CardexTest, OlderGatewayOrderGoesThroughTheWebApi)
{
    ApiWebFalsa api;
    // The older gateway's order query goes through the web API, with the login and password set
    // here.
    apl.SetAPIVornDMS(api.Base());
    apl.SetLoginUsuario(QStringLiteral("JOAO"));
    apl.SetsPbSenhaUsuario(QStringLiteral("SENHA1"));
    // The path has an empty segment, then company 1, branch 2 and the order id.
    api.Sucesso(QStringLiteral("/MundiPagg/ObterPedidoMundipagg//1/2/or_77"), R"({"status":"paid"})");
    EXPECT_EQ(S(dmFuncoesGerais->BuscaPagamentoMundipagg(QStringLiteral("or_77"))), R"({"status":"paid"})");
    const auto chamadas = api.ChamadasDe(QStringLiteral("/MundiPagg/ObterPedidoMundipagg//1/2/or_77"));
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(S(chamadas[0].Metodo), "GET");
    EXPECT_EQ(S(chamadas[0].Cabecalho("CodUser")), "7");

    api.ErroTexto(QStringLiteral("/MundiPagg/ObterPedidoMundipagg//1/2/or_78"), 500, "pedido não encontrado");
    const QString erro = dmFuncoesGeraisServer->BuscaPagamentoMundipagg(QStringLiteral("or_78"));
    // A 500 error returns a text that carries both the status and the body.
    EXPECT_TRUE(erro.contains(QStringLiteral("500")) && erro.contains(QStringLiteral("pedido não encontrado")))
        << S(erro);
    // With the fake API closed, the call still returns a non-empty error text instead of throwing.
    api.Fecha();
    EXPECT_FALSE(dmFuncoesGeraisServer->BuscaPagamentoMundipagg(QStringLiteral("or_79")).isEmpty());
}

// The payment-link mail on a fake mail server; user 9 gets the failure notices.
class EmailCardexTest : public CardexTest {
protected:
    void SetUp() override
    {
        CardexTest::SetUp();
        // No pause before each send during tests; TearDown sets it back to 1000.
        TEmailVornObject::DefinePausaAntesDoEnvio(0);
        smtp = std::make_unique<SmtpFalso>(SmtpFalso::Modo::Plano);
        apl.SetNomeFantasia(QStringLiteral("Auto Teste"));
        // The branch's mail settings point at the fake SMTP. EMAIL_AGENDA is the sender, user 9
        // (USUARIO_RETORNO) receives failure notices, and the read timeout is 5.
        banco.Executa(QStringLiteral("update GER_REVENDA set HOST_EMAIL = '127.0.0.1', PORT_EMAIL = %1, EMAIL_AGENDA = "
                                     "'agenda@revenda.com.br', USUARIO_RETORNO = 9, READTIMEOUT = 5 where EMPRESA = 1 "
                                     "and REVENDA = 2;")
                          .arg(smtp->Porta()));
    }
    void TearDown() override
    {
        TEmailVornObject::DefinePausaAntesDoEnvio(1000);
        smtp.reset();
        CardexTest::TearDown();
    }
    std::unique_ptr<SmtpFalso> smtp;
};

TEST_F(EmailCardexTest, SubjectAndTextFollowTheKindOfPayment)
{
    struct Caso {
        const char *tipo;
        const char *assunto;
        const char *trecho;
    };
    const QList<Caso> casos = {
        {"R", "Auto Teste - Consulta Pagamento", "O pagamento, do atentimento de número 55 realizado em nossa "
                                                 "concessionária, na data de 10/03/2026,"},
        {"B", "Auto Teste - Link para pagamento de peças", "Para conferência e proceder com o pagamento, clique no "
                                                          "link abaixo : "},
        {"O", "Auto Teste - Link para pagamento de serviços", "Para sua conferência, enviamos a OS em anexo neste "
                                                             "e-mail."}};
    // Each send returns an empty string on success.
    for (const Caso &c : casos)
        EXPECT_EQ(S(dmFuncoesGeraisServer->EnviaEmailCardex(QStringLiteral("cli@x.com"),
                                                            QStringLiteral("https://pague/1"), QString(), 55,
                                                            QByteArray(), QString::fromLatin1(c.tipo),
                                                            QStringLiteral("Pago"))),
                  "");
    const auto mensagens = smtp->Mensagens();
    ASSERT_EQ(mensagens.size(), casos.size());
    for (int i = 0; i < casos.size(); ++i) {
        const QString dados = Legivel(mensagens[i].dados);
        const QString assunto = QString::fromUtf8(casos[i].assunto);
        // The subject may arrive plain or base64-encoded, so either form is accepted.
        EXPECT_TRUE(dados.contains(QStringLiteral("Subject: ") + assunto) ||
                    dados.contains(QString::fromLatin1(assunto.toUtf8().toBase64())))
            << casos[i].tipo << S(dados);
        EXPECT_TRUE(dados.contains(QString::fromUtf8(casos[i].trecho))) << casos[i].tipo << S(dados);
        EXPECT_TRUE(dados.contains(QStringLiteral("Prezado(a) cliente,")));
        EXPECT_TRUE(dados.contains(QStringLiteral("https://pague/1\r\n")));
        EXPECT_TRUE(dados.contains(QStringLiteral("Auto Teste")));
        EXPECT_EQ(S(mensagens[i].remetente), "<agenda@revenda.com.br>");
        EXPECT_EQ(S(mensagens[i].destinatarios.join(QLatin1Char(','))), "<cli@x.com>");
    }
    // The status text passed as the last argument is checked only on the first message, kind "R".
    EXPECT_TRUE(Legivel(mensagens[0].dados).contains(QStringLiteral("Pago\r\n")));
}

TEST_F(EmailCardexTest, TheClientModuleMailsThroughTheInstalledServices)
{
    QTemporaryDir anexos;
    const QString os = anexos.filePath(QStringLiteral("OS56.pdf"));
    QFile f(os);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 teste");
    f.close();
    // With the services installed, the client module's mail calls reach the server module's
    // senders.
    InstalaEnviosNegocioPadrao();
    const QString retorno = dmFuncoesGerais->EnviaEmailCardex(QStringLiteral("cli@x.com"),
                                                              QStringLiteral("https://pague/2"), os, 56,
                                                              QStringLiteral("O"), QString());
    dmFuncoesGerais->EnviaEmailGenerico(QStringLiteral("outro@x.com"), QStringLiteral("Aviso"),
                                        QStringLiteral("corpo do aviso"), QString());
    InstalaServidorEnviosNegocio(nullptr);
    EXPECT_EQ(S(retorno), "");
    const auto mensagens = smtp->Mensagens();
    // Both the payment-link mail and the generic mail arrive, in that order.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].dados.contains("filename=\"OS56.pdf\""));
    EXPECT_TRUE(Legivel(mensagens[0].dados).contains(QStringLiteral("https://pague/2")));
    EXPECT_EQ(S(mensagens[1].destinatarios.join(QLatin1Char(','))), "<outro@x.com>");
    EXPECT_TRUE(Legivel(mensagens[1].dados).contains(QStringLiteral("corpo do aviso")));
}

TEST_F(EmailCardexTest, AttachmentGoesWhenItExistsAndAFailureIsReported)
{
    QTemporaryDir anexos;
    const QString os = anexos.filePath(QStringLiteral("OS55.pdf"));
    QFile f(os);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 teste");
    f.close();
    EXPECT_EQ(S(dmFuncoesGeraisServer->EnviaEmailCardex(QStringLiteral("cli@x.com"), QStringLiteral("https://pague/1"),
                                                        os, 55, QByteArray(), QStringLiteral("O"), QString())),
              "");
    // A missing attachment file is skipped, and the mail still goes out with an empty result.
    EXPECT_EQ(S(dmFuncoesGeraisServer->EnviaEmailCardex(QStringLiteral("cli@x.com"), QStringLiteral("https://pague/1"),
                                                        anexos.filePath(QStringLiteral("sumiu.pdf")), 55, QByteArray(),
                                                        QStringLiteral("O"), QString())),
              "");
    ASSERT_EQ(smtp->Mensagens().size(), 2);
    EXPECT_TRUE(smtp->Mensagens()[0].dados.contains("filename=\"OS55.pdf\""));
    EXPECT_FALSE(smtp->Mensagens()[1].dados.contains("filename="));

    // The fake SMTP answers 554 to the message data, so the send fails.
    smtp->RespostaDados(554);
    const QString erro = dmFuncoesGeraisServer->EnviaEmailCardex(QStringLiteral("cli@x.com"),
                                                                 QStringLiteral("https://pague/1"), QString(), 55,
                                                                 QByteArray(), QStringLiteral("B"), QString());
    EXPECT_FALSE(erro.isEmpty());
    // The failure is also stored as a message to user 9.
    EXPECT_EQ(banco.Valor(QStringLiteral("select ASSUNTO from GER_MENSAGEM where USUARIO_DESTINO = 9")).toString().toStdString(),
              "Erro ao enviar e-mail de Pagamento via Link de Pagamento.");
    const QString aviso = banco.Valor(QStringLiteral("select MENSAGEM from GER_MENSAGEM where USUARIO_DESTINO = 9")).toString();
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Ocorreu um erro ao enviar o relatório agendado \nAbaixo seguem "
                                                "maiores detalhes sobre o ocorrido:\n")))
        << S(aviso);
    // The stored notice contains no single quote.
    EXPECT_FALSE(aviso.contains(QLatin1Char('\'')));
}

} // namespace
} // namespace ombrexa::teste
