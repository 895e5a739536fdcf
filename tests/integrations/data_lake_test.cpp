/*
 * Integration tests for the data lake configuration loader and the registration post of dm(), on
 * the AmbienteDataLake fixture. CarregaParametrosDataLake(empresa, revenda) fills members such as
 * FLinkDataLake and FCNPJDataLake from the company and branch rows and picks the production or
 * test environment. EnviaDataLake reads those members to post a URL-encoded form to the
 * registration endpoint, logging request and reply when the log switch is on. Loading errors reach
 * the caller; posting errors are only logged. The customer lookup of dmFuncoesGerais, which posts
 * JSON and raises on an error status, is checked last.
 */
#include "tests/integrations/apoio_data_lake.h"

#include <QJsonObject>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

using DataLakeConfiguracao = AmbienteDataLake;

TEST_F(DataLakeConfiguracao, EmptyCompanyColumnsTakeTheDefaultsAndABranchWithoutRowKeepsThePreviousValues)
{
    // With the company's data lake columns empty, link and user come from the fixture's cfg and
    // password and domain from fixed defaults; CNPJ, brand, trade name and municipality come from
    // branch 2.
    dm().CarregaParametrosDataLake(1, 2);
    EXPECT_EQ(dm().FLinkDataLake, cfg.EnderecoApi);
    EXPECT_EQ(dm().FUsuarioDataLake, cfg.Usuario);
    EXPECT_EQ(dm().FSenhaDataLake.toStdString(), "q3zt8kmw1hxv5rpyd0b");
    EXPECT_EQ(dm().FDominioDataLake.toStdString(), "kestor");
    EXPECT_EQ(dm().FCNPJDataLake.toStdString(), "12345678000190");
    EXPECT_EQ(dm().FMarcaDataLake.toStdString(), "FORD");
    EXPECT_EQ(dm().FFantasiaDataLake.toStdString(), "Loja Centro");
    EXPECT_EQ(dm().FCodigoMunicipio.toStdString(), "3550308");
    EXPECT_EQ(dm().FAmbienteDataLake.toStdString(), "P");

    // Filled company columns override each of those defaults on the next load.
    banco.Executa(QStringLiteral("update GER_EMPRESA set URL_API_DATALAKE = 'https://dl.exemplo/', USR_DATALAKE = "
                                 "'usr', PWD_DATALAKE = 'pwd', DMN_DATALAKE = 'dom' where EMPRESA = 1"));
    dm().CarregaParametrosDataLake(1, 2);
    EXPECT_EQ(dm().FLinkDataLake.toStdString(), "https://dl.exemplo/");
    EXPECT_EQ(dm().FUsuarioDataLake.toStdString(), "usr");
    EXPECT_EQ(dm().FSenhaDataLake.toStdString(), "pwd");
    EXPECT_EQ(dm().FDominioDataLake.toStdString(), "dom");

    // Branch 9 has no row: the previous load's values stay, since nothing clears the members
    // first, so a load for an unknown branch does not reset them.
    dm().CarregaParametrosDataLake(1, 9);
    EXPECT_EQ(dm().FDominioDataLake.toStdString(), "dom");
    EXPECT_EQ(dm().FCNPJDataLake.toStdString(), "12345678000190");
    EXPECT_EQ(dm().FCodigoMunicipio.toStdString(), "3550308");
}

TEST_F(DataLakeConfiguracao, EnvironmentByTradeNameOrTestCnpjRoot)
{
    // Trade name written to branch 2, CNPJ reported as logged on, expected environment ('H' test,
    // 'P' production) and expected final trade name.
    struct Caso {
        const char *fantasia;
        const char *cnpjLogado;
        const char *ambiente;
        const char *fantasiaFinal;
    };
    // A trade name marking a test branch gives 'H' whatever the CNPJ; a regular name gives 'P'
    // unless the logged-on CNPJ has a test root, as 11111111000191 here.
    const Caso casos[] = {
        {"loja teste", "99888777000166", "H", "loja teste"},
        {"Oficina Vorn", "99888777000166", "H", "Oficina Vorn"},
        {"Centro de Treinamento", "99888777000166", "H", "Centro de Treinamento"},
        {"Loja Centro", "99888777000166", "P", "Loja Centro"},
        {"Loja Centro", "11111111000191", "H", "Loja Centro"},
        // The empty name is tested as it is, before the logged-on branch's name fills it.
        {"", "99888777000166", "P", "Fantasia Logada"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.fantasia);
        banco.Executa(QStringLiteral("update GER_REVENDA set NOME_FANTASIA = '%1' where REVENDA = 2")
                          .arg(QString::fromUtf8(c.fantasia)));
        // Set in every case so none inherits the previous case's logged-on CNPJ.
        apl.SetCNPJ(QString::fromLatin1(c.cnpjLogado));
        dm().CarregaParametrosDataLake(1, 2);
        EXPECT_EQ(dm().FAmbienteDataLake.toStdString(), c.ambiente);
        EXPECT_EQ(dm().FFantasiaDataLake.toStdString(), c.fantasiaFinal);
    }
}

TEST_F(DataLakeConfiguracao, AFailingStatementStillAppliesTheDefaultsAndReachesTheCaller)
{
    // Dropping a column makes the company query fail: the load throws, yet domain and environment
    // already hold their defaults, so defaults are in place before the query runs.
    banco.Executa(QStringLiteral("alter table GER_EMPRESA drop DMN_DATALAKE"));
    EXPECT_THROW(dm().CarregaParametrosDataLake(1, 2), Exception);
    EXPECT_EQ(dm().FDominioDataLake.toStdString(), "kestor");
    EXPECT_EQ(dm().FAmbienteDataLake.toStdString(), "P");
}

using DataLakeRegistro = AmbienteDataLake;

TEST_F(DataLakeRegistro, PostsTheFormFieldsInOrderWithTheHeadersAndLogsRequestAndReply)
{
    api.Sucesso(kRegistro, "{\"ok\":true}");
    dm().CarregaParametrosDataLake(1, 2);
    // The sales detail argument is cut on '|' into dlkauto, placa, chassi and origem; the '&' in
    // the name and the '+', '=' and '&' in the body check the form encoding.
    dm().EnviaDataLake(QStringLiteral("sold-items"), QStringLiteral("Loja Centro & Cia"), QStringLiteral("12345678000190"),
                       ToDateTime(QDate(2026, 3, 10)),
                       QStringLiteral("{\"vendas\": []}|ABC1D23|9BWZZZ377VT004251|V"),
                       QStringLiteral("[{\"a\":\"x+y=z&w\"}]"));
    const std::vector<TChamadaApi> posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    const TChamadaApi &post = posts.front();
    QStringList nomes;
    for (const auto &[nome, valor] : Formulario(post))
        nomes << nome;
    // Field order is fixed, and every field is present here because none of the values is empty.
    EXPECT_EQ(nomes.join(QLatin1Char(',')).toStdString(),
              "operacao,company,razao,ibge,dlkauto,placa,chassi,origem,versao,CNPJ,referenceDate,dateTime,bodyJson");
    EXPECT_EQ(Campo(post, QStringLiteral("operacao")).toStdString(), "sold-items");
    // '&' in the company name becomes 'e' in the form, while the log below keeps it.
    EXPECT_EQ(Campo(post, QStringLiteral("company")).toStdString(), "Loja Centro e Cia");
    EXPECT_EQ(Campo(post, QStringLiteral("razao")).toStdString(), "Revenda Logada Ltda");
    EXPECT_EQ(Campo(post, QStringLiteral("ibge")).toStdString(), "3550308");
    EXPECT_EQ(Campo(post, QStringLiteral("dlkauto")).toStdString(), "{\"vendas\": []}");
    EXPECT_EQ(Campo(post, QStringLiteral("placa")).toStdString(), "ABC1D23");
    EXPECT_EQ(Campo(post, QStringLiteral("chassi")).toStdString(), "9BWZZZ377VT004251");
    EXPECT_EQ(Campo(post, QStringLiteral("origem")).toStdString(), "V");
    EXPECT_EQ(Campo(post, QStringLiteral("versao")).toStdString(), "5.19");
    EXPECT_EQ(Campo(post, QStringLiteral("referenceDate")).toStdString(), "2026-03-10");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(Campo(post, QStringLiteral("dateTime")))
                    .hasMatch());
    // The body must come through URL encoding with '+', '=' and '&' intact.
    EXPECT_EQ(Documento(Campo(post, QStringLiteral("bodyJson"))).at(0).toObject().value(QStringLiteral("a")).toString()
                  .toStdString(),
              "x+y=z&w");
    EXPECT_EQ(post.Cabecalho("User-Agent").toStdString(),
              "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0");
    EXPECT_EQ(post.Cabecalho("Accept").toStdString(), "application/json, text/plain; q=0.9, text/html;q=0.8,");
    EXPECT_EQ(post.Cabecalho("Accept-Charset").toStdString(), "UTF-8");
    EXPECT_EQ(post.Cabecalho("Content-Encoding").toStdString(), "raw");
    // Only the prefix is fixed; a charset parameter may follow.
    EXPECT_TRUE(post.Cabecalho("Content-Type").startsWith(QLatin1String("application/x-www-form-urlencoded")));

    const QStringList log = TextosLog();
    // An entry opens with an empty line and ends with two, around start and end markers; the body
    // is logged as sent and the reply after 'Retorno:'.
    const QStringList esperado{QString(),
                               QStringLiteral("===== Inicio Envio Vorn DLK ====="),
                               QStringLiteral("Empresa: [Loja Centro & Cia]"),
                               QStringLiteral("Operacao: [sold-items]"),
                               QStringLiteral("Envio: [{\"a\":\"x+y=z&w\"}]"),
                               QStringLiteral("Retorno: {\"ok\":true}"),
                               QStringLiteral("===== Fim Envio Vorn DLK ====="),
                               QString(),
                               QString()};
    EXPECT_EQ(log.join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());
    // Raw log lines carry a bracketed prefix with the user's name, which the texts compared above
    // lack.
    EXPECT_TRUE(Log().at(1).startsWith(QLatin1String("[JOAO ")));
}

TEST_F(DataLakeRegistro, EmptyFieldsAreLeftOutAndTheTestEnvironmentPostsAsDemonstracao)
{
    // This trade name switches to the test environment, where the company field becomes
    // 'Demonstracao' in both post and log.
    banco.Executa(QStringLiteral("update GER_REVENDA set NOME_FANTASIA = 'loja teste' where REVENDA = 2"));
    dm().CarregaParametrosDataLake(1, 2);
    // With municipality, CNPJ and sales detail empty, ibge, CNPJ and the four fields cut from the
    // detail are left out of the form.
    dm().FCodigoMunicipio.clear();
    dm().EnviaDataLake(QStringLiteral("stores"), dm().FFantasiaDataLake, QString(), ToDateTime(QDate(2026, 3, 10)),
                       QString(), QStringLiteral("[]"));
    ASSERT_EQ(Posts().size(), 1u);
    QStringList nomes;
    for (const auto &[nome, valor] : Formulario(Posts().front()))
        nomes << nome;
    EXPECT_EQ(nomes.join(QLatin1Char(',')).toStdString(),
              "operacao,company,razao,versao,referenceDate,dateTime,bodyJson");
    EXPECT_EQ(Campo(Posts().front(), QStringLiteral("company")).toStdString(), "Demonstracao");
    EXPECT_TRUE(TextosLog().contains(QStringLiteral("Empresa: [Demonstracao]")));
}

TEST_F(DataLakeRegistro, ErrorStatusesAreLoggedWithTheBodyOrTheClientsMessage)
{
    struct Caso {
        int status;
        QByteArray corpo;
        QString esperado; // empty: the client's message, naming the status
    };
    // A 422 without body logs empty brackets, while a 500 without body logs the HTTP client's own
    // message; other bodies are logged as they come.
    const Caso casos[] = {
        {422, QByteArray(), QStringLiteral("Erro ao enviar Vorn DLK: []")},
        {404, QByteArray("rota?"), QStringLiteral("Erro ao enviar Vorn DLK: [rota?]")},
        {500, QByteArray("falhou"), QStringLiteral("Erro ao enviar Vorn DLK: [falhou]")},
        {500, QByteArray(), QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        // Removing the log file per case keeps each case's lines apart.
        QFile::remove(ArquivoLogDataLake());
        api.Joga(kRegistro, {c.status, c.corpo, "text/plain"});
        dm().EnviaDataLake(QStringLiteral("stores"), QStringLiteral("Loja"), QStringLiteral("1"),
                           ToDateTime(QDate(2026, 3, 10)), QString(), QStringLiteral("[{}]"));
        const QStringList log = TextosLog();
        QString erro;
        for (const QString &linha : log)
            if (linha.startsWith(QLatin1String("Erro ao enviar Vorn DLK: [")))
                erro = linha;
        if (c.esperado.isEmpty())
            EXPECT_TRUE(erro.contains(QLatin1String("500")) && erro.length() > 30) << erro.toStdString();
        else
            EXPECT_EQ(erro.toStdString(), c.esperado.toStdString());
        // A failed post writes no reply line but still closes the entry with the end marker.
        EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QLatin1String("Retorno:")));
        EXPECT_TRUE(log.contains(QStringLiteral("===== Fim Envio Vorn DLK =====")));
    }
}

TEST_F(DataLakeRegistro, WithoutTheSwitchFileThePostGoesAheadAndNoLogFileIsMade)
{
    // With the switch off the post still goes, and neither the log file nor any other file appears
    // in the folder.
    LigaLog(false);
    dm().EnviaDataLake(QStringLiteral("stores"), QStringLiteral("Loja"), QStringLiteral("1"),
                       ToDateTime(QDate(2026, 3, 10)), QString(), QStringLiteral("[{}]"));
    EXPECT_EQ(Posts().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(ArquivoLogDataLake()));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DataLakeRegistro, AnUnwritableLogDoesNotStopThePost)
{
    // A folder in the log file's place: nothing can be appended to it.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QFileInfo(ArquivoLogDataLake()).fileName()));
    // Neither the direct write nor the post's own logging may stop the post.
    dm().GravaLogDataLake(QStringLiteral("linha"));
    dm().EnviaDataLake(QStringLiteral("stores"), QStringLiteral("Loja"), QStringLiteral("1"),
                       ToDateTime(QDate(2026, 3, 10)), QString(), QStringLiteral("[{}]"));
    EXPECT_EQ(Posts().size(), 1u);
}

TEST_F(DataLakeRegistro, TransportFailuresAreLoggedAndEndThePostQuietly)
{
    api.Fecha();
    dm().EnviaDataLake(QStringLiteral("stores"), QStringLiteral("Loja"), QStringLiteral("1"),
                       ToDateTime(QDate(2026, 3, 10)), QString(), QStringLiteral("[{}]"));
    const QStringList log = TextosLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &l) {
        // 27 characters is the prefix with both brackets and nothing inside, so the line must
        // carry a transport error message.
        return l.startsWith(QLatin1String("Erro ao enviar Vorn DLK: [")) && l.length() > 27;
    }));
    EXPECT_TRUE(log.contains(QStringLiteral("===== Fim Envio Vorn DLK =====")));
}

TEST_F(DataLakeRegistro, TheCustomerLookUpGoesThroughTheGeneralFunctionsLibrary)
{
    // The lookup posts JSON and returns the reply body as text.
    api.Sucesso(QStringLiteral("/api/customers/search"), "{\"cliente\":\"achado\"}");
    EXPECT_EQ(dmFuncoesGerais->BuscaClienteDataLake(QStringLiteral("12345678901"), QStringLiteral("JOAO"),
                                                    QStringLiteral("12345678000190"), QString())
                  .toStdString(),
              "{\"cliente\":\"achado\"}");
    const auto chamadas = api.ChamadasDe(QStringLiteral("/api/customers/search"));
    ASSERT_EQ(chamadas.size(), 1u);
    const QJsonObject corpo = QJsonDocument::fromJson(chamadas.front().Corpo).object();
    EXPECT_EQ(corpo.value(QStringLiteral("cpf")).toString().toStdString(), "12345678901");
    EXPECT_EQ(corpo.value(QStringLiteral("cnpjEmpresa")).toString().toStdString(), "12345678000190");
    // With empty company columns the Basic credentials are the loader's defaults: the fixture user
    // and the fixed password.
    EXPECT_EQ(chamadas.front().Cabecalho("Authorization").toStdString(),
              ("Basic " + QByteArray("ombrexa:q3zt8kmw1hxv5rpyd0b").toBase64()).toStdString());

    // An explicit URL as fourth argument replaces the default endpoint, and an error status there
    // is raised to the caller rather than logged.
    api.Joga(QStringLiteral("/api/outra"), {500, QByteArray(), "text/plain"});
    EXPECT_THROW(dmFuncoesGerais->BuscaClienteDataLake(QStringLiteral("1"), QStringLiteral("JOAO"), QString(),
                                                       api.Base() + QStringLiteral("/api/outra")),
                 Exception);
}

} // namespace
