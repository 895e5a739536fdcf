/*
 * Tests TAplicacao, the application-wide settings object: the values a new instance holds, the
 * global pointer Aplicacao() claimed by the first live instance, how brand and brand type decide
 * KestorVW and the icon, the CNPJ root, the web document folders, the memory report, and the
 * server date and time read through a query object. Most database tests give the instance
 * ConsultaFalsa, a query double whose Responde callback supplies the rows and whose Comandos list
 * holds the SQL texts it received. The last test uses ConsultaBancoQt against a real test
 * database. Each database test passes its query object with SetConsultaBanco before reading dates.
 */
#include "app/aplicacao.h"
#include "app/prx_kestor.h"
#include "app/consulta_banco.h"
#include "platform/core/programa.h"
#include "app/status_memoria.h"
#include "platform/core/exception.h"
#include "tests/app/apoio_app.h"
#include "tests/support/banco_teste.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;
using teste::ConsultaFalsa;
using teste::UmaLinha;

TEST(Aplicacao, ValoresDepoisDaConstrucao)
{
    TAplicacao a;
    // Setting 30 is still expected to read back as 20.
    a.SetPosicaoForm(30);
    EXPECT_EQ(a.PosicaoForm(), 20);
    EXPECT_EQ(a.TempoLock(), -1);
    EXPECT_EQ(a.CaixaUsuarioRevenda(), -1);
    EXPECT_EQ(a.ImpressoraUsuarioRomaneio(), -1);
    EXPECT_EQ(a.VersaoOracle(), 12.0);
    EXPECT_EQ(a.UsuarioOracle(), QStringLiteral("TAV"));
    EXPECT_EQ(a.DataProcessamento(), ToDateTime(QDate::currentDate()));
    EXPECT_EQ(a.SenhadoBanco(), QStringLiteral("trovelpaxud"));
    EXPECT_EQ(a.Redirecionador(), QStringLiteral("N"));
    EXPECT_EQ(a.RevendaMontadora(), QStringLiteral("N"));
    EXPECT_EQ(a.Idioma(), 1);
    EXPECT_EQ(a.PctMaxMemoriaUsada(), 85);
    EXPECT_EQ(a.ReleaseBD(), QStringLiteral("0"));
    EXPECT_EQ(a.VersaoEIS(), QStringLiteral("7.0"));
    EXPECT_EQ(a.DirArquivosWebPadrao(), QStringLiteral("DocumentosWeb\\"));
    EXPECT_EQ(a.Usuario(), 0);
    EXPECT_EQ(a.PilhaCallback(), 0);
    EXPECT_EQ(a.Porta(), QString());
    EXPECT_FALSE(a.KestorVW());
    EXPECT_FALSE(a.JaLogou);
    EXPECT_FALSE(a.MostrarParametrosVW());
    EXPECT_EQ(a.UsuarioAutenticacaoFederada().Usuario, -1);
    EXPECT_TRUE(a.UsuarioAutenticacaoFederada().Login.isEmpty());
    EXPECT_EQ(a.LstMenuSempreVisivel(), (QList<qint64>{10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000}));
    EXPECT_EQ(a.MarcaHyundai(), (QStringList{"HYU", "HYUN", "HYD", "HMB"}));
    EXPECT_EQ(a.MarcaCherry(), (QStringList{"CHE", "CH", "CHER", "CAOA"}));
    EXPECT_TRUE(a.lstServers().isEmpty());
    // This instance is the first one alive, so the global accessor returns it; no other TAplicacao
    // may be alive when the test starts.
    EXPECT_EQ(Aplicacao(), &a);
}

// A second instance neither replaces the global nor clears it when destroyed; only destroying the
// first one leaves Aplicacao() null.
TEST(Aplicacao, SomenteAPrimeiraInstanciaEhAGlobal)
{
    auto primeira = std::make_unique<TAplicacao>();
    {
        TAplicacao segunda;
        EXPECT_EQ(Aplicacao(), primeira.get());
    }
    primeira.reset();
    EXPECT_EQ(Aplicacao(), nullptr);
}

TEST(Aplicacao, MarcaDecideKestorVW)
{
    struct Caso { const char *marca, *tipo; bool vw; };
    // The table shows that the first brand gives true with any type, the second only with type
    // "A", and matching is case-sensitive. Each case sets the type before the brand.
    for (const Caso &c : {Caso{"AUDI", "", true}, Caso{"VW", "A", true}, Caso{"VW", "C", false},
                          Caso{"VW", "", false}, Caso{"vw", "A", false}, Caso{"FORD", "A", false}}) {
        TAplicacao a;
        a.SetTipoMarca(QString::fromLatin1(c.tipo));
        a.SetMarca(QString::fromLatin1(c.marca));
        EXPECT_EQ(a.KestorVW(), c.vw) << c.marca << "/" << c.tipo;
    }
    // After SetKestorVW(false) the first brand still reads true, while the brand/type pair that
    // gave true by itself is turned off.
    TAplicacao audi;
    audi.SetMarca(QStringLiteral("AUDI"));
    audi.SetKestorVW(false);
    EXPECT_TRUE(audi.KestorVW());
    TAplicacao vw;
    vw.SetTipoMarca(QStringLiteral("A"));
    vw.SetMarca(QStringLiteral("VW"));
    vw.SetKestorVW(false);
    EXPECT_FALSE(vw.KestorVW());
}

TEST(Aplicacao, IconeSegueAMarcaQuandoMostraParametrosVW)
{
    TAplicacao a;
    a.SetMarca(QStringLiteral("VW"));
    // The icon stays empty until MostrarParametrosVW is on. After that, each brand set picks the
    // icon, and any brand not in the table gives IconWKestor.
    EXPECT_EQ(a.IconeAplicacao(), QString());
    a.SetMostrarParametrosVW(true);
    a.SetTipoMarca(QStringLiteral("A"));
    a.SetMarca(QStringLiteral("VW"));
    EXPECT_EQ(a.IconeAplicacao(), QStringLiteral("IconVW"));
    a.SetMarca(QStringLiteral("AUDI"));
    EXPECT_EQ(a.IconeAplicacao(), QStringLiteral("IconWAudi"));
    a.SetMarca(QStringLiteral("FORD"));
    EXPECT_EQ(a.IconeAplicacao(), QStringLiteral("IconWKestor"));
}

TEST(Aplicacao, EnderecoDaApiEPastaDeExportacao)
{
    TAplicacao a;
    a.SetAPIVornDMS(QStringLiteral("https://revenda/api"));
    EXPECT_EQ(a.APIVornDMS(), QStringLiteral("https://revenda/api"));
    a.SetURL_API_VORN(QStringLiteral("https://arquivo/api"));
    // After SetURL_API_VORN, APIVornDMS gives that value instead of the one set earlier.
    EXPECT_EQ(a.APIVornDMS(), QStringLiteral("https://arquivo/api"));

    a.SetDirArquivosExportacao(QStringLiteral("/exporta"));
    EXPECT_EQ(a.DirArquivosExportacao(), QStringLiteral("/exporta"));
    // The setter also writes the global default, which other code reading
    // DirArquivosExportacaoPadrao will see.
    EXPECT_EQ(DirArquivosExportacaoPadrao, QStringLiteral("/exporta"));

    a.SetUsuarioAutenticacaoFederada({7, QStringLiteral("u"), QStringLiteral("p")});
    EXPECT_EQ(a.UsuarioAutenticacaoFederada().Usuario, 7);
    EXPECT_EQ(a.UsuarioAutenticacaoFederada().Passwd, QStringLiteral("p"));
}

TEST(Aplicacao, RaizDoCnpj)
{
    // The expectations fit trimming blanks and then dropping the last six characters. Fourteen
    // digits keep eight, six give "", and seven keep one.
    EXPECT_EQ(TAplicacao::BuscaCnpjBase(QStringLiteral(" 12345678000199 ")), QStringLiteral("12345678"));
    EXPECT_EQ(TAplicacao::BuscaCnpjBase(QStringLiteral("123456")), QString());
    EXPECT_EQ(TAplicacao::BuscaCnpjBase(QStringLiteral("1234567")), QStringLiteral("1"));
    EXPECT_EQ(TAplicacao::BuscaCnpjBase(QString()), QString());
}

TEST(Aplicacao, PastasDeDocumentosWeb)
{
    QTemporaryDir raiz;
    TAplicacao a;
    a.SetDirArquivosWeb(raiz.filePath(QStringLiteral("web")) + QStringLiteral("\\"));
    a.SetEmpresa(1);
    a.SetRevenda(2);
    // The folder is named after company 1 and shop 2. The returned path is relative to
    // DirArquivosWeb and uses backslashes, yet the folder is found under web/ with forward
    // separators. A second call, with the folder already there, gives the same path.
    EXPECT_EQ(a.VerificaDiretorioWeb(), QStringLiteral("DocumentosWeb\\1.2\\"));
    EXPECT_TRUE(QDir(raiz.filePath(QStringLiteral("web/DocumentosWeb/1.2"))).exists());
    EXPECT_EQ(a.VerificaDiretorioWeb(), QStringLiteral("DocumentosWeb\\1.2\\"));

    QFile arquivo(raiz.filePath(QStringLiteral("ocupado")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // A plain file stands where the folder should be, so creating the folder fails with
    // EInOutError.
    a.SetDirArquivosWeb(raiz.filePath(QStringLiteral("ocupado")) + QStringLiteral("/"));
    EXPECT_THROW(a.VerificaDiretorioWeb(), EInOutError);
}

TEST(Aplicacao, RelatorioDeMemoria)
{
    // kB counts as 1024 bytes: 8000000 kB gives 8,192,000,000. The load uses MemAvailable, not
    // MemFree: (8000000 − 2000000) / 8000000 = 75%. The virtual figures add physical and swap:
    // 8,192,000,000 + 1,024,000 = 8,193,024,000 in total and 2,048,000,000 + 512,000 available.
    const TStatusMemoria s = StatusMemoriaDeMeminfo(QStringLiteral(
        "MemTotal:        8000000 kB\nMemFree:   100 kB\nMemAvailable:    2000000 kB\nSwapTotal:  1000 kB\nSwapFree: 500 kB\n"));
    EXPECT_EQ(s.Carga, 75);
    EXPECT_EQ(s.FisicaTotal, 8192000000ull);
    EXPECT_EQ(RelatorioMemoria(s),
              QStringLiteral("Current memory load: 75%\nTotal physical memory: 8.192.000.000 bytes\n"
                             "Total available physical memory: 2.048.000.000 bytes\nTotal paging file size: 1.024.000 bytes\n"
                             "Total available paging file memory: 512.000 bytes\nTotal virtual memory: 8.193.024.000 bytes\n"
                             "Total available virtual memory: 2.048.512.000 bytes"));

    QTemporaryDir pasta;
    // The program folder sets where the default log name points. It is reset to empty at the end
    // so later tests do not see it.
    DefinePastaPrograma(pasta.path());
    TAplicacao a;
    // This reads the live machine, so only the report's shape and a positive load are checked.
    // With false, a log name set earlier is kept.
    a.AtualizaMemoriaUsada(true);
    EXPECT_EQ(a.NomeArquivoLog(), pasta.path() + QStringLiteral("/logmemo.txt"));
    EXPECT_EQ(a.StrMensagem().count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(a.StrMensagem().startsWith(QStringLiteral("Current memory load: ")));
    EXPECT_GT(a.PctMemoriaUsada(), 0);
    a.SetNomeArquivoLog(QStringLiteral("outro.txt"));
    a.AtualizaMemoriaUsada(false);
    EXPECT_EQ(a.NomeArquivoLog(), QStringLiteral("outro.txt"));
    DefinePastaPrograma(QString());
}

TEST(Aplicacao, DataHoraDoServidorComDataDeProcessamentoEFuso)
{
    ConsultaFalsa banco;
    // The double answers every query with 10 May 2024 14:30.
    banco.Responde = [](const QString &, const QVariantList &) {
        return UmaLinha(QDateTime(QDate(2024, 5, 10), QTime(14, 30)));
    };
    TAplicacao a;
    a.SetConsultaBanco(&banco);
    a.SetBancoDados(QStringLiteral("INTERBASE"));
    a.SetDataProcessamento(ToDateTime(QDate(2024, 1, 31)));
    // With both flags false, the date comes from DataProcessamento and the time from the server.
    // The first flag takes the server's date, and the second applies QtdHorasDifServidor.
    EXPECT_EQ(FromDateTime(a.DataHora(false, false)), QDateTime(QDate(2024, 1, 31), QTime(14, 30)));
    EXPECT_EQ(banco.Comandos.last(), QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null"));
    a.SetQtdHorasDifServidor(-3);
    // 14:30 shifted by −3 h gives 11:30 on the server's date.
    EXPECT_EQ(FromDateTime(a.DataHora(true, true)), QDateTime(QDate(2024, 5, 10), QTime(11, 30)));
    // The shift may cross midnight before the processing date takes the date part.
    a.SetQtdHorasDifServidor(-15);
    // 14:30 minus 15 h is 23:30 on 9 May. Only the time survives the swap to 31 January.
    EXPECT_EQ(FromDateTime(a.DataHora(false, true)), QDateTime(QDate(2024, 1, 31), QTime(23, 30)));
    // DataServidor is expected to give the server's date at midnight, with neither the −15 h shift
    // nor the processing date applied.
    EXPECT_EQ(FromDateTime(a.DataServidor()), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
}

TEST(Aplicacao, DataHoraComoTextoNoOracleENoSqlServer)
{
    ConsultaFalsa banco;
    QString resposta = QStringLiteral("10/05/2024 14:30:05");
    // The answer is read day first: "10/05/2024" is 10 May.
    banco.Responde = [&](const QString &, const QVariantList &) { return UmaLinha(resposta); };
    TAplicacao a;
    a.SetConsultaBanco(&banco);
    for (const char *tipo : {"ORACLE", "SQLSERVER"}) {
        a.SetBancoDados(QString::fromLatin1(tipo));
        EXPECT_EQ(FromDateTime(a.DataHora(true, false)), QDateTime(QDate(2024, 5, 10), QTime(14, 30, 5))) << tipo;
    }
    // The first command was sent for ORACLE and the second for SQLSERVER, each with its own query
    // text.
    EXPECT_TRUE(banco.Comandos[0].contains(QStringLiteral("from DUAL")));
    EXPECT_TRUE(banco.Comandos[1].startsWith(QStringLiteral("SELECT convert(varchar, CURRENT_TIMESTAMP, 103)")));
    a.SetBancoDados(QStringLiteral("ORACLE"));
    resposta = QStringLiteral("10/05/2024");
    // A date without a time is accepted here. Text that is not a date raises EConvertError from
    // both methods.
    EXPECT_EQ(FromDateTime(a.DataServidor()), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    resposta = QStringLiteral("ontem");
    EXPECT_THROW(a.DataHora(true, false), EConvertError);
    EXPECT_THROW(a.DataServidor(), EConvertError);
}

TEST(Aplicacao, ErroDoBancoChegaAoChamador)
{
    ConsultaFalsa banco;
    // Whatever the query object throws reaches the caller of DataHora and DataServidor with its
    // type kept.
    banco.Responde = [](const QString &, const QVariantList &) -> QList<QSqlRecord> {
        throw EDatabaseError(QStringLiteral("conexão perdida"));
    };
    TAplicacao a;
    a.SetConsultaBanco(&banco);
    EXPECT_THROW(a.DataHora(true, true), EDatabaseError);
    EXPECT_THROW(a.DataServidor(), EDatabaseError);
}

TEST(Aplicacao, DataHoraNumBancoFirebirdDeVerdade)
{
    teste::BancoTeste banco;
    // The INTERBASE query selects from GER_DBVERSAO where VERSAO is not null, so one such row must
    // exist for it to return a value.
    banco.Executa(QStringLiteral("INSERT INTO GER_DBVERSAO (VERSAO, ATUALIZADO) VALUES ('5.19', 'S')"));
    ConsultaBancoQt consulta(banco.Conexao().connectionName());
    TAplicacao a;
    a.SetConsultaBanco(&consulta);
    a.SetBancoDados(QStringLiteral("INTERBASE"));
    // The five-second margin on each side allows for the time the query takes and for clock
    // differences.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-5);
    const QDateTime agora = FromDateTime(a.DataHora(true, false));
    EXPECT_GE(agora, antes);
    EXPECT_LE(agora, QDateTime::currentDateTime().addSecs(5));
    EXPECT_EQ(a.DataServidor(), ToDateTime(QDate::currentDate()));

    // A connection name that was never opened makes the query fail, and DataHora raises
    // EDatabaseError.
    ConsultaBancoQt semConexao(QStringLiteral("nao-existe"));
    a.SetConsultaBanco(&semConexao);
    EXPECT_THROW(a.DataHora(true, false), EDatabaseError);
}
