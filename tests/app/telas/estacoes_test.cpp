// Several workstations on one database: each a copy of the real program in a folder of its own, run at the same
// time against the test's Firebird server (and, where the embedded engine shares the file too, against that).

#include "app/telas/frm_atualiza_dados.h"
#include "app/telas/frm_login.h"
#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/support/ambiente_login.h"
#include "tests/support/banco_teste.h"
#include "tests/support/servidor_firebird.h"
#include "util/cp1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;
using teste::MotorBanco;
using teste::ProgramaTeste;
using teste::ServidorFirebird;

namespace {

int ContaXML(const QString &pasta)
{
    return static_cast<int>(QDir(pasta).entryList({QStringLiteral("*.xml")}, QDir::Files).size());
}

// Filled and total rows (parts and vehicles) of each invoice number.
QMap<int, QPair<int, int>> Preenchimento(const TConexaoDemo &banco)
{
    QMap<int, QPair<int, int>> r;
    QSqlQuery q(banco.Banco());
    EXPECT_TRUE(q.exec(QStringLiteral("select NUMERO_NOTA_FISCAL, XPROD_XML from FAT_MOVIMENTO_ITEM union all "
                                      "select NUMERO_NOTA_FISCAL, XPROD_XML from FAT_MOVIMENTO_VEICULO")));
    while (q.next()) {
        auto &par = r[q.value(0).toInt()];
        par.first += q.value(1).isNull() ? 0 : 1;
        par.second += 1;
    }
    return r;
}

// A demo scenario on the chosen back end: the database, the configuration folder, the user DEMO whose saved
// folder is the scenario's, and the XML files (without the two odd ones).
class CenarioEstacoes {
public:
    CenarioEstacoes(MotorBanco motor, int notas, ServidorFirebird *servidor = nullptr)
    {
        TCenarioDemo c;
        c.pasta = area.filePath(QStringLiteral("dados"));
        c.raizProjeto = teste::RaizProjeto();
        c.pastaPrograma = primeira.Pasta();
        c.notas = notas;
        c.itensMinimo = 8;
        c.itensMaximo = 12;
        if (motor == MotorBanco::Servidor) {
            ServidorFirebird &s = servidor ? *servidor : ServidorFirebird::Compartilhado();
            c.dataBase = s.Endereco(area.filePath(QStringLiteral("ombrexa.fdb")));
            // The schema over TCP costs tens of seconds: the server opens a copy of the test program's model, which
            // takes the rows without forced writes and then writes through to disk as the server's databases do.
            teste::CopiaBancoComEsquema(area.filePath(QStringLiteral("ombrexa.fdb")), &s);
            c.bancoCriado = true;
            c.usuarioBanco = ServidorFirebird::UsuarioTeste();
            c.senhaBanco = s.SenhaTeste();
            // The program reads the fixed user's password from its setting, as at a dealership.
            extras.insert(QStringLiteral("OMBREXA_SENHA_FIREBIRD"), s.SenhaSysdba());
        }
        xml = teste::CriaCenarioDemoDoModelo(c);
        if (motor == MotorBanco::Servidor)
            teste::EscritaForcada(c.dataBase, true, c.usuarioBanco, c.senhaBanco);
        banco = BancoDemo(c);
        usuario = c.usuarioBanco;
        senha = c.senhaBanco;
        QFile::remove(QDir(xml).filePath(QStringLiteral("sem-nota-de-entrada.xml")));
        QFile::remove(QDir(xml).filePath(QStringLiteral("arquivo-quebrado.xml")));
        // The second workstation reads the same configuration folder.
        GravaLinhasArquivoTexto(QDir(segunda.Pasta()).filePath(QStringLiteral("kestor.ini")), {c.pasta});
    }

    QString Chave() const { return ChaveDemo(area.filePath(QStringLiteral("dados"))); }
    std::unique_ptr<QProcess> Roda(const ProgramaTeste &estacao, const QString &login, const QString &senhaLogin) const
    {
        return estacao.Inicia({QStringLiteral("/USU=") + login, QStringLiteral("/SEN=") + senhaLogin,
                               QStringLiteral("/AUT=S")},
                              area.path(), Chave(), extras);
    }

    QTemporaryDir area;
    ProgramaTeste primeira;
    ProgramaTeste segunda;
    QProcessEnvironment extras;
    QString xml;
    QString banco;
    QString usuario;
    QString senha;
};

// Waits until the run has moved its first file to "XMLLidos" (false when it ended or the machine's wait ran out first).
bool EsperaPrimeiroArquivo(QProcess &p, const QString &lidos)
{
    QElapsedTimer relogio;
    relogio.start();
    while (ContaXML(lidos) == 0 && teste::AindaRodando(p, 1) && relogio.elapsed() < teste::kEsperaMaquinaMs) {
    }
    return ContaXML(lidos) > 0;
}

class Estacoes : public ::testing::TestWithParam<MotorBanco> {};

INSTANTIATE_TEST_SUITE_P(Motores, Estacoes, ::testing::ValuesIn(teste::kMotoresBanco), teste::NomeParametroMotor);

const QRegularExpression kLinhaArquivo(QStringLiteral("^ NF: (\\d{10})/(OK|Erro): "));

} // namespace

// Two workstations run the update task at once on different folders that share most of their invoices: whatever
// the order in which they meet, an invoice is never left half filled, and each file is where its log line says.
TEST_P(Estacoes, OverlappingRunsLeaveNoInvoiceHalfFilled)
{
    CenarioEstacoes c(GetParam(), 40);
    const QString outra = c.area.filePath(QStringLiteral("outra"));
    ASSERT_TRUE(QDir().mkpath(outra));
    const QStringList arquivos = QDir(c.xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_EQ(arquivos.size(), 40);
    // Files 11 to 30 are in both folders, 31 to 40 only in the second one.
    for (int i = 10; i < 40; ++i) {
        const QString origem = QDir(c.xml).filePath(arquivos[i]);
        const QString destino = QDir(outra).filePath(arquivos[i]);
        ASSERT_TRUE(i < 30 ? QFile::copy(origem, destino) : QFile::rename(origem, destino));
    }
    {
        TConexaoDemo banco(c.banco, c.usuario, c.senha);
        banco.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, SENHA, ATIVO, BLOQUEADO, STATUS, "
                                     "GRUPO) values (2, 'DEMO2', 'Segunda estação', ?, 'S', 'N', 'A', 0)"),
                      {DLL_Cript(QStringLiteral("DEMO2"))});
        banco.Executa(QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, "
                                     "PADRAO) values (2, 1, 1, 0, 0, 'S')"));
        banco.Executa(QStringLiteral("insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, "
                                     "CONFIGURACAO, TITULO) values (1, 1, 'frmAtualizaDados', 2, 0, ?, '')"),
                      {QStringLiteral("edtDirEntradaXML||%1;;edtDataIni||01/11/2026;;edtDataFim||30/11/2026;;"
                                      "edtRevendas||1;;")
                           .arg(outra)});
    }

    auto a = c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO"));
    auto b = c.Roda(c.segunda, QStringLiteral("DEMO2"), QStringLiteral("DEMO2"));
    const ProgramaTeste::Saida sa = ProgramaTeste::Termina(*a);
    const ProgramaTeste::Saida sb = ProgramaTeste::Termina(*b);
    EXPECT_EQ(sa.codigo, 0) << sa.erro.toStdString();
    EXPECT_EQ(sb.codigo, 0) << sb.erro.toStdString();

    TConexaoDemo banco(c.banco, c.usuario, c.senha);
    const QMap<int, QPair<int, int>> preenchimento = Preenchimento(banco);
    ASSERT_EQ(preenchimento.size(), 40);
    for (auto it = preenchimento.cbegin(); it != preenchimento.cend(); ++it)
        EXPECT_TRUE(it->first == 0 || it->first == it->second)
            << "invoice " << it.key() << ": " << it->first << " of " << it->second << " rows filled";

    struct Execucao {
        const char *nome;
        const ProgramaTeste::Saida *saida;
        QString pasta;
        int arquivos;
    };
    const Execucao execucoes[] = {{"primeira", &sa, c.xml, 30}, {"segunda", &sb, outra, 30}};
    int conflitos = 0;
    for (const Execucao &e : execucoes) {
        SCOPED_TRACE(e.nome);
        int ok = 0;
        int erro = 0;
        for (const QString &linha : e.saida->saida.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = kLinhaArquivo.match(linha);
            if (!m.hasMatch())
                continue;
            const int nota = m.captured(1).toInt();
            if (m.captured(2) == QLatin1String("OK")) {
                ++ok;
                EXPECT_EQ(preenchimento.value(nota).first, preenchimento.value(nota).second) << nota;
            } else {
                ++erro;
            }
        }
        EXPECT_EQ(ok + erro, e.arquivos) << e.saida->saida.toStdString();
        EXPECT_EQ(ContaXML(e.pasta), 0);
        EXPECT_EQ(ContaXML(QDir(e.pasta).filePath(QStringLiteral("XMLLidos"))), ok);
        EXPECT_EQ(ContaXML(QDir(e.pasta).filePath(QStringLiteral("XMLNaoLidos"))), erro);
        conflitos += erro;
    }
    // Every invoice is in some folder, and a file refused because the other workstation got there first leaves
    // that invoice to the other one, which filled it.
    for (auto it = preenchimento.cbegin(); it != preenchimento.cend(); ++it)
        EXPECT_EQ(it->first, it->second) << "invoice " << it.key();
    RecordProperty("conflitos", conflitos);
}

// The server stops while a workstation is in the middle of its folder: the run ends with a non-zero status and the
// "[Erro 2004]" text with the driver's reason, and no file is blamed: what was committed moved to "XMLLidos", the
// file in hand rolled back and stays in the folder with the ones not reached yet.
TEST(EstacaoServidor, AServerThatStopsMidRunEndsTheRunWithoutBlamingAFile)
{
    ServidorFirebird servidor;
    CenarioEstacoes c(MotorBanco::Servidor, 45, &servidor);
    auto p = c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO"));
    const QString lidos = QDir(c.xml).filePath(QStringLiteral("XMLLidos"));
    ASSERT_TRUE(EsperaPrimeiroArquivo(*p, lidos)) << "the run never moved a file";
    servidor.Derruba();
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);

    EXPECT_EQ(s.codigo, kSaidaFalhaBanco) << s.erro.toStdString();
    EXPECT_TRUE((s.erro + s.saida).contains(QStringLiteral("ficaram na pasta para a próxima execução.")))
        << s.erro.toStdString();
    EXPECT_FALSE(s.erro.contains(QStringLiteral("Processo Concluído.")));
    const int movidos = ContaXML(lidos);
    EXPECT_LT(movidos, 45) << "the server stopped too late to test anything";
    EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLNaoLidos"))), 0);
    EXPECT_EQ(ContaXML(c.xml), 45 - movidos);
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), movidos) << s.saida.toStdString();
}

// The server stops (killed) or refuses the row while a full batch hands over and saves the window's values
// (GER_DEFAULT) for the next copy: the database failed, and the job ends with the database's status, not with the one
// of a program folder that could not start the next copy. No next copy goes on; the file left waits in the folder. The
// line of the values not saved names a cause also where the row's refusal comes without the database's text (a row
// refused as it is written is only counted), and the saved log does not read as a finished hand-over: it ends with the
// lines that say why. The moments: the log just saved (the values' read fails), or the copy's update of its row
// waiting on a session that changed the row and has not committed.
TEST(EstacaoServidor, AServerThatStopsOrRefusesTheValuesOfAFullBatchsHandOverEndsWithTheDatabaseStatus)
{
    enum class Momento { LogSalvo, LinhaRetida };
    struct Caso {
        const char *nome;
        Momento momento;
        bool derruba;      // the server is killed; otherwise the session that holds the row commits
        const char *causa; // nullptr: the database's own text
    };
    const Caso casos[] = {
        {"servidor derrubado com o log salvo", Momento::LogSalvo, true, nullptr},
        {"servidor derrubado na gravação", Momento::LinhaRetida, true, "a conexão com o banco de dados foi perdida"},
        {"linha alterada na gravação", Momento::LinhaRetida, false, "o banco de dados recusou a gravação"},
    };
    const QString fim = QStringLiteral("Falha do banco de dados: 1 XML(s) ficaram na pasta para a próxima execução; o "
                                       "programa não foi reiniciado.");
    const QString inicioValores = QStringLiteral("Erro: Não foi possível gravar os valores da tela (GER_DEFAULT) para "
                                                 "a próxima cópia do programa, falha do banco de dados: ");
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ServidorFirebird servidor;
        CenarioEstacoes c(MotorBanco::Servidor, 51, &servidor);
        const QString liberacao = c.area.filePath(QStringLiteral("libera-entrega"));
        std::unique_ptr<TConexaoDemo> sessao;
        if (caso.momento == Momento::LogSalvo) {
            c.extras.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
            c.extras.insert(QStringLiteral("OMBREXA_TESTE_LOG_SALVO"), liberacao);
        } else {
            // A person's isql-fb session that changed the user's row of values and has not committed yet.
            sessao = std::make_unique<TConexaoDemo>(c.banco, c.usuario, c.senha);
            ASSERT_TRUE(sessao->Banco().transaction());
            QSqlQuery muda(sessao->Banco());
            ASSERT_TRUE(muda.exec(QStringLiteral("update GER_DEFAULT set TITULO = 'isql' where FORMULARIO = "
                                                 "'frmAtualizaDados'")));
            ASSERT_EQ(muda.numRowsAffected(), 1);
        }
        auto p = c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO"));
        if (caso.momento == Momento::LogSalvo) {
            const QString salvo = liberacao + QStringLiteral(".salvo");
            teste::Espera([&] { return QFile::exists(salvo) || !teste::AindaRodando(*p, 0); },
                          teste::kEsperaExecucaoMs);
            ASSERT_TRUE(QFile::exists(salvo))
                << "the full batch never saved its log\n" << p->readAllStandardError().toStdString();
        } else {
            TConexaoDemo monitor(c.banco, c.usuario, c.senha);
            const auto espera = [&] {
                return monitor
                           .Valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID <> "
                                                 "CURRENT_CONNECTION and MON$STATE = 1 and MON$SQL_TEXT containing "
                                                 "'update GER_DEFAULT'"))
                           .toInt() > 0;
            };
            teste::Espera([&] { return espera() || !teste::AindaRodando(*p, 0); }, teste::kEsperaExecucaoMs);
            ASSERT_TRUE(espera()) << "the full batch never waited on its row of values\n"
                                  << p->readAllStandardError().toStdString();
        }
        if (caso.derruba)
            servidor.Derruba();
        else
            ASSERT_TRUE(sessao->Banco().commit());
        GravaLinhasArquivoTexto(liberacao, {QString()});
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);

        EXPECT_EQ(s.codigo, kSaidaFalhaBanco) << s.erro.toStdString();
        EXPECT_TRUE(s.erro.contains(fim)) << s.erro.toStdString();
        const qsizetype onde = s.saida.indexOf(inicioValores);
        ASSERT_GE(onde, 0) << s.saida.toStdString();
        const QString linhaValores = s.saida.mid(onde).section(QLatin1Char('\n'), 0, 0);
        const QString causa = linhaValores.mid(inicioValores.size());
        if (caso.causa)
            EXPECT_EQ(causa, QString::fromUtf8(caso.causa));
        else
            EXPECT_FALSE(causa.trimmed().isEmpty()) << "no cause";
        EXPECT_TRUE(s.erro.contains(
            QStringLiteral("Fim do trabalho, status %1: 50 XML(s) em XMLLidos").arg(kSaidaFalhaBanco)))
            << s.erro.toStdString();
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLLidos"))), 50);
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLNaoLidos"))), 0);
        EXPECT_EQ(ContaXML(c.xml), 1);

        const QDir pasta(c.primeira.Pasta());
        const QStringList logs = pasta.entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files);
        ASSERT_EQ(logs.size(), 1) << logs.join(QLatin1Char(' ')).toStdString();
        const QStringList linhas = LeLinhasArquivoTexto(pasta.filePath(logs[0]));
        EXPECT_EQ(linhas.filter(QStringLiteral("/OK: ")).size(), 50) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas.mid(linhas.size() - 2), (QStringList{linhaValores, fim}))
            << linhas.join(QLatin1Char('\n')).toStdString();
    }
}

// The main thread of the job's first copy (the child of the process the scheduler started) sleeps (the unattended
// login's pause, after the start-up has connected): it waits in the kernel's nanosleep. False when the process ended
// or a minute went by first.
bool EsperaPausaDoLogin(QProcess &p)
{
    QFile filhos(QStringLiteral("/proc/%1/task/%1/children").arg(p.processId()));
    QFile chamada;
    QElapsedTimer relogio;
    relogio.start();
    while (teste::AindaRodando(p, 0) && relogio.elapsed() < teste::kEsperaMaquinaMs) {
        if (chamada.fileName().isEmpty() && filhos.open(QIODevice::ReadOnly)) {
            const QByteArray copia = filhos.readAll().split(' ').value(0).trimmed();
            filhos.close();
            if (!copia.isEmpty())
                chamada.setFileName(QStringLiteral("/proc/%1/syscall").arg(QString::fromLatin1(copia)));
        }
        if (!chamada.fileName().isEmpty() && chamada.open(QIODevice::ReadOnly)) {
            const QByteArray numero = chamada.readAll().split(' ').value(0);
            chamada.close();
            // clock_nanosleep and nanosleep on x86-64.
            if (numero == "230" || numero == "35")
                return true;
        }
        QThread::msleep(1);
    }
    return false;
}

// The server stops after the program connected, while it logs on: the login ends with the database's status and
// its "[Erro 2004]" text with the driver's cause, not as a refused login, and no file is touched.
TEST(EstacaoServidor, AServerThatStopsDuringTheLoginEndsWithTheDatabaseStatus)
{
    ServidorFirebird servidor;
    CenarioEstacoes c(MotorBanco::Servidor, 2, &servidor);
    auto p = c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO"));
    ASSERT_TRUE(EsperaPausaDoLogin(*p)) << "the program never reached the login";
    servidor.Derruba();
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);

    EXPECT_EQ(s.codigo, 3) << s.erro.toStdString();
    const QString primeira = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\n");
    const qsizetype onde = s.erro.indexOf(primeira);
    ASSERT_GE(onde, 0) << s.erro.toStdString();
    EXPECT_FALSE(s.erro.mid(onde + primeira.size()).section(QLatin1Char('\n'), 0, 0).trimmed().isEmpty())
        << "the cause follows on the next line: " << s.erro.toStdString();
    EXPECT_FALSE(s.erro.contains(QStringLiteral("Usuário ou senha inválida."))) << s.erro.toStdString();
    EXPECT_FALSE(QFile::exists(c.area.filePath(QStringLiteral("logkestor.txt"))));
    EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
    EXPECT_EQ(ContaXML(c.xml), 2);
}

// Each row's record version (the transaction that last wrote it) of the invoice of that number, parts and vehicles.
QStringList VersoesDasLinhas(const TConexaoDemo &banco, int nota)
{
    QStringList versoes;
    QSqlQuery q(banco.Banco());
    q.prepare(QStringLiteral("select 'I' || ORDEM || ':' || RDB$RECORD_VERSION from FAT_MOVIMENTO_ITEM "
                             "where NUMERO_NOTA_FISCAL = ? union all "
                             "select 'V' || ORDEM || ':' || RDB$RECORD_VERSION from FAT_MOVIMENTO_VEICULO "
                             "where NUMERO_NOTA_FISCAL = ?"));
    q.addBindValue(nota);
    q.addBindValue(nota);
    EXPECT_TRUE(q.exec());
    while (q.next())
        versoes << q.value(0).toString();
    versoes.sort();
    return versoes;
}

// A server that hangs (held still, not gone: the connection stays open and nothing answers) holds a run only so
// long: a stop signal ends it within seconds with the signal's status, and without one the wait ends at the
// time-out (OMBREXA_TEMPO_LIMITE_BANCO) with the database's status. The file in hand rolls back and stays, and once
// the server goes on every invoice is wholly filled with its file in "XMLLidos", or untouched with its file waiting.
// The hang may also fall after a file's commit, before the program has read the invoice back: that file then stays
// in the folder with its line, its invoice filled, and the next run moves it to "XMLLidos" without writing its rows
// again. Which of the two the machine gives is its own pace; each is checked.
TEST(EstacaoServidor, AHungServerHoldsTheRunNoLongerThanAStopOrTheTimeOut)
{
    struct Caso {
        const char *nome;
        int sinal;
        int codigo;
    };
    const Caso casos[] = {{"SIGTERM", SIGTERM, 128 + SIGTERM}, {"tempo limite", 0, kSaidaFalhaBanco}};
    ServidorFirebird servidor;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioEstacoes c(MotorBanco::Servidor, 45, &servidor);
        if (caso.sinal == 0)
            c.extras.insert(QStringLiteral("OMBREXA_TEMPO_LIMITE_BANCO"), QStringLiteral("2"));
        auto p = c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO"));
        const QString lidos = QDir(c.xml).filePath(QStringLiteral("XMLLidos"));
        ASSERT_TRUE(EsperaPrimeiroArquivo(*p, lidos)) << "the run never moved a file";
        servidor.Congela();
        if (caso.sinal != 0)
            ::kill(static_cast<pid_t>(p->processId()), caso.sinal);
        const bool terminou = p->waitForFinished(teste::kEsperaMaquinaMs);
        servidor.Retoma();
        ASSERT_TRUE(terminou) << "the hung server held the run";
        const QString erro = QString::fromLocal8Bit(p->readAllStandardError());
        const QString saida = QString::fromLocal8Bit(p->readAllStandardOutput());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), caso.codigo) << erro.toStdString();

        const int movidos = ContaXML(lidos);
        EXPECT_LT(movidos, 45) << "the server was held too late to test anything";
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLNaoLidos"))), 0);
        EXPECT_EQ(ContaXML(c.xml), 45 - movidos);
        TConexaoDemo banco(c.banco, c.usuario, c.senha);
        QList<int> cheias;
        const QMap<int, QPair<int, int>> preenchimento = Preenchimento(banco);
        for (auto it = preenchimento.cbegin(); it != preenchimento.cend(); ++it) {
            EXPECT_TRUE(it->first == 0 || it->first == it->second) << "invoice " << it.key();
            if (it->first == it->second)
                cheias << it.key();
        }
        // The files whose invoice was committed but not read back: each kept with its line, at most the one in hand.
        const QRegularExpression linhaMantida(
            QStringLiteral("^ NF: (\\d{10})/Erro: XML \\[([^\\]]+)\\] ficou na pasta para a próxima execução"),
            QRegularExpression::MultilineOption);
        QMap<int, QString> mantidos;
        for (auto achado = linhaMantida.globalMatch(saida); achado.hasNext();) {
            const QRegularExpressionMatch m = achado.next();
            if (cheias.contains(m.captured(1).toInt()))
                mantidos.insert(m.captured(1).toInt(), m.captured(2));
        }
        EXPECT_EQ(cheias.size(), movidos + mantidos.size()) << saida.toStdString();
        ASSERT_LE(mantidos.size(), 1) << saida.toStdString();
        if (mantidos.isEmpty())
            continue;

        // The next run, on the kept file alone, moves it without a second write of its rows.
        const int nota = mantidos.firstKey();
        const QString arquivo = mantidos.first();
        SCOPED_TRACE("kept after its commit: " + arquivo.toStdString());
        EXPECT_TRUE(QFile::exists(QDir(c.xml).filePath(arquivo)));
        const QString aparte = c.area.filePath(QStringLiteral("aparte"));
        ASSERT_TRUE(QDir().mkpath(aparte));
        for (const QString &outro : QDir(c.xml).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            if (outro != arquivo) {
                ASSERT_TRUE(QDir(c.xml).rename(outro, QDir(aparte).filePath(outro)));
            }
        }
        const QStringList versoes = VersoesDasLinhas(banco, nota);
        c.extras.remove(QStringLiteral("OMBREXA_TEMPO_LIMITE_BANCO"));
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO")));
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_TRUE(s.saida.contains(QStringLiteral("/OK: Atualizou XPROD_XML do XML [%1].").arg(arquivo)))
            << s.saida.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(lidos).filePath(arquivo)));
        EXPECT_EQ(VersoesDasLinhas(banco, nota), versoes) << "the kept file's rows were written again";
    }
}

// A server already hung when the run starts (held still before the program's first attachment) holds the start-up
// no longer: a stop signal ends it at once with the signal's status, and without one the attachment gives up once,
// at the time limit, with the database's status. No file is touched.
TEST(EstacaoServidor, AServerHungBeforeTheStartHoldsItNoLongerThanAStopOrTheTimeOut)
{
    struct Caso {
        const char *nome;
        int sinal;
        int codigo;
    };
    const Caso casos[] = {{"SIGTERM", SIGTERM, 128 + SIGTERM}, {"SIGINT", SIGINT, 128 + SIGINT}, {"tempo limite", 0, 3}};
    // Long enough that the program's own steps around one wait, however slow the machine, end well before a
    // second wait would.
    constexpr int kLimiteSegundos = 20;
    ServidorFirebird servidor;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioEstacoes c(MotorBanco::Servidor, 2, &servidor);
        c.extras.insert(QStringLiteral("OMBREXA_TEMPO_LIMITE_BANCO"),
                        QString::number(caso.sinal != 0 ? 10 * kLimiteSegundos : kLimiteSegundos));
        servidor.Congela();
        auto p = c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO"));
        // Timed from the program's first steps, which take the stop signals: the kernel's loading of it before that
        // is the machine's pace, not the program's.
        ASSERT_TRUE(teste::SinalTomado(p->processId(), caso.sinal != 0 ? caso.sinal : SIGTERM))
            << "the program never took the signals";
        QElapsedTimer relogio;
        relogio.start();
        if (caso.sinal != 0)
            ::kill(static_cast<pid_t>(p->processId()), caso.sinal);
        // Well before a second wait of the limit (or the first one, for a stop) could end.
        const bool terminou = p->waitForFinished(1750 * kLimiteSegundos);
        const qint64 decorrido = relogio.elapsed();
        servidor.Retoma();
        if (!terminou)
            p->waitForFinished(teste::kEsperaMaquinaMs);
        const QString erro = QString::fromLocal8Bit(p->readAllStandardError());
        ASSERT_TRUE(terminou) << "the start-up was held " << decorrido << " ms: " << erro.toStdString();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), caso.codigo) << erro.toStdString();
        if (caso.sinal == 0) {
            EXPECT_TRUE(erro.contains(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.")))
                << erro.toStdString();
        }
        EXPECT_EQ(ContaXML(c.xml), 2);
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLLidos"))), 0);
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLNaoLidos"))), 0);
    }
}

// A workstation that cannot reach the server ends at once with "[Erro 2004]" and touches no file.
TEST(EstacaoServidor, AnUnreachableServerOrAWrongPasswordEndsWithError2004)
{
    struct Caso {
        const char *nome;
        const char *senha;      // the fixed user's password setting; empty keeps the right one
        bool portaFechada;      // conexao.dat names a port nobody listens on
    };
    const Caso casos[] = {{"senha errada", "errada", false}, {"conexão recusada", "", true}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioEstacoes c(MotorBanco::Servidor, 2);
        if (*caso.senha)
            c.extras.insert(QStringLiteral("OMBREXA_SENHA_FIREBIRD"), QString::fromUtf8(caso.senha));
        if (caso.portaFechada)
            GravaLinhasArquivoTexto(c.area.filePath(QStringLiteral("dados/conexao.dat")),
                                    {QStringLiteral("[BANCODADOS]=INTERBASE"),
                                     QStringLiteral("[DATABASE]=127.0.0.1/1:") + c.area.filePath(QStringLiteral("ombrexa.fdb"))});
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO")));
        EXPECT_NE(s.codigo, 0);
        EXPECT_TRUE(s.erro.contains(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.")))
            << s.erro.toStdString();
        EXPECT_EQ(ContaXML(c.xml), 2);
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLLidos"))), 0);
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLNaoLidos"))), 0);
    }
}

namespace {

// Workstations as copies of the real program on the server database of the logged-off program's fixture rows.
class EstacoesLogin : public teste::AmbienteLogin {
protected:
    EstacoesLogin() : AmbienteLogin(MotorBanco::Servidor) {}

    void SetUp() override
    {
        AmbienteLogin::SetUp();
        const QString conf = pasta.filePath(QStringLiteral("conf"));
        QDir().mkpath(conf);
        GravaLinhasArquivoTexto(QDir(conf).filePath(QStringLiteral("conexao.dat")),
                                {QStringLiteral("[BANCODADOS]=INTERBASE"), QStringLiteral("[DATABASE]=") + banco.Caminho()});
        for (const ProgramaTeste *estacao : {&primeira, &segunda})
            GravaLinhasArquivoTexto(QDir(estacao->Pasta()).filePath(QStringLiteral("kestor.ini")), {conf});
        extras.insert(QStringLiteral("OMBREXA_SENHA_FIREBIRD"), ServidorFirebird::Compartilhado().SenhaSysdba());
    }

    std::unique_ptr<QProcess> Programa(const ProgramaTeste &estacao, const QStringList &argumentos, const QString &login)
    {
        const QString trabalho = pasta.filePath(login);
        QDir().mkpath(trabalho);
        return estacao.Inicia(argumentos, trabalho, pasta.filePath(QStringLiteral("chave.key")), extras);
    }

    ProgramaTeste primeira;
    ProgramaTeste segunda;
    QProcessEnvironment extras;
};

} // namespace

TEST_F(EstacoesLogin, TwoUsersAtOnceAndOneSessionPerSingleSessionUser)
{
    // The first workstation: UNICO logged on. Without a display and without an automatic run the program ends
    // right after the login; a lock held by the test keeps it in the removal of its session row, so the session
    // lives as long as the test needs it.
    banco.Executa(QStringLiteral("create table TRAVA_SAIDA (X integer);"
                                 "insert into TRAVA_SAIDA (X) values (0);"
                                 "SET TERM ^ ;"
                                 "create trigger T_SEGURA_SAIDA for GER_SESSAO_USUARIO before delete as begin "
                                 "if (old.USUARIO = 15) then update TRAVA_SAIDA set X = 1; end^"
                                 "SET TERM ; ^"));
    QSqlDatabase trava = QSqlDatabase::cloneDatabase(banco.Conexao(), QStringLiteral("trava-saida"));
    ASSERT_TRUE(trava.open());
    ASSERT_TRUE(trava.transaction());
    QSqlQuery segura(trava);
    ASSERT_TRUE(segura.exec(QStringLiteral("update TRAVA_SAIDA set X = 2")));
    auto aberta = Programa(primeira, {QStringLiteral("/USU=UNICO"), QStringLiteral("/SEN=SENHA5")}, QStringLiteral("UNICO-1"));
    QElapsedTimer relogio;
    relogio.start();
    while (banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 15")) == 0 &&
           teste::AindaRodando(*aberta, 50) && relogio.elapsed() < teste::kEsperaMaquinaMs) {
    }
    ASSERT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 15")), 1)
        << aberta->readAllStandardError().toStdString();

    // The same user from the second workstation is refused while the first session lives.
    auto repetida = Programa(segunda, {QStringLiteral("/USU=UNICO"), QStringLiteral("/SEN=SENHA5"), QStringLiteral("/AUT=S")},
                             QStringLiteral("UNICO-2"));
    const ProgramaTeste::Saida recusado = ProgramaTeste::Termina(*repetida);
    EXPECT_NE(recusado.codigo, 0);
    const QString arquivoLog = pasta.filePath(QStringLiteral("UNICO-2/logkestor.txt"));
    const QString logRecusa =
        QFile::exists(arquivoLog) ? LeLinhasArquivoTexto(arquivoLog).join(QLatin1Char('\n')) : QString();
    EXPECT_TRUE((recusado.erro + logRecusa).contains(QStringLiteral("Usuário [UNICO] já está logado no sistema. Estação [")))
        << recusado.erro.toStdString() << logRecusa.toStdString();
    EXPECT_FALSE(recusado.erro.contains(QStringLiteral("Processo Concluído.")));

    // Another user works from the second workstation at the same time: an empty folder, so the run ends at once.
    const QString vazia = pasta.filePath(QStringLiteral("xml-joao"));
    QDir().mkpath(vazia);
    QSqlQuery q(banco.Conexao());
    q.prepare(QStringLiteral("insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, CONFIGURACAO, "
                             "TITULO) values (1, 1, 'frmAtualizaDados', 10, 0, ?, '')"));
    q.addBindValue(QStringLiteral("edtDirEntradaXML||%1;;edtDataIni||01/11/2026;;edtDataFim||30/11/2026;;edtRevendas||1;;")
                       .arg(vazia));
    ASSERT_TRUE(q.exec());
    auto outra = Programa(segunda, {QStringLiteral("/USU=JOAO"), QStringLiteral("/SEN=SENHA1"), QStringLiteral("/AUT=S")},
                          QStringLiteral("JOAO"));
    const ProgramaTeste::Saida outro = ProgramaTeste::Termina(*outra);
    EXPECT_EQ(outro.codigo, 0) << outro.erro.toStdString();
    EXPECT_TRUE(outro.erro.contains(QStringLiteral("Processo Concluído."))) << outro.erro.toStdString();

    // The first workstation's session outlived the other programs coming and going.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 15")), 1);
    EXPECT_EQ(aberta->state(), QProcess::Running);
    // Switched off, as a workstation may be: its session row stays until it expires.
    aberta->kill();
    aberta->waitForFinished(30000);
    segura = QSqlQuery();
    trava.rollback();
    trava.close();
    trava = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("trava-saida"));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 15")), 1);
}

// A workstation holds an uncommitted change to one invoice's item: the run waits on that row only its own lock
// time ([TEMPO_LOCK] of conexao.dat, 10 seconds when unset), keeps that file in the folder with a line saying the
// invoice is in use, does the other files, and ends with status 16, long before the hung-server limit.
TEST(EstacaoServidor, AnInvoiceLockedByAnOpenTransactionKeepsOnlyItsFile)
{
    struct Caso {
        const char *nome;
        const char *tempoLock; // the [TEMPO_LOCK] line, or none
    };
    const Caso casos[] = {{"[TEMPO_LOCK] unset", nullptr}, {"[TEMPO_LOCK]=2", "[TEMPO_LOCK]=2"}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioEstacoes c(MotorBanco::Servidor, 3);
        c.extras.insert(QStringLiteral("OMBREXA_TEMPO_LIMITE_BANCO"), QStringLiteral("600"));
        if (caso.tempoLock) {
            const QString conexao = c.area.filePath(QStringLiteral("dados/conexao.dat"));
            GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao) << QString::fromLatin1(caso.tempoLock));
        }
        const QStringList arquivos = QDir(c.xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        ASSERT_EQ(arquivos.size(), 3);
        const QString travado = arquivos[1];
        const QString chave = travado.mid(3, 44);

        TConexaoDemo outra(c.banco, c.usuario, c.senha);
        ASSERT_TRUE(outra.Banco().transaction());
        QSqlQuery trava(outra.Banco());
        ASSERT_TRUE(trava.exec(QStringLiteral(
            "update FAT_MOVIMENTO_ITEM I set XPROD_XML = XPROD_XML where exists (select 1 from FAT_MOVIMENTO_CAPA C "
            "where C.NFE_CHAVE_ACESSO = '%1' and C.EMPRESA = I.EMPRESA and C.REVENDA = I.REVENDA and "
            "C.NUMERO_NOTA_FISCAL = I.NUMERO_NOTA_FISCAL and C.SERIE_NOTA_FISCAL = I.SERIE_NOTA_FISCAL and "
            "C.TIPO_TRANSACAO = I.TIPO_TRANSACAO and C.CONTADOR = I.CONTADOR)").arg(chave)));
        ASSERT_GT(trava.numRowsAffected(), 0) << "the file's invoice has no item rows to hold";

        QElapsedTimer relogio;
        relogio.start();
        auto p = c.Roda(c.primeira, QStringLiteral("DEMO"), QStringLiteral("DEMO"));
        const bool terminou = p->waitForFinished(300000);
        const qint64 decorrido = relogio.elapsed();
        outra.Banco().rollback();
        ASSERT_TRUE(terminou) << "the locked invoice held the run";
        const QString saida = QString::fromLocal8Bit(p->readAllStandardOutput());
        const QString erro = QString::fromLocal8Bit(p->readAllStandardError());
        EXPECT_LT(decorrido, 120000) << "the run waited on the lock like on a hung server";
        EXPECT_EQ(p->exitCode(), kSaidaArquivosMantidos) << erro.toStdString() << saida.toStdString();
        EXPECT_TRUE((saida + erro).contains(QStringLiteral("Erro: XML [%1] ficou na pasta para a próxima execução: a "
                                                           "nota está em uso por outra transação (")
                                                .arg(travado)))
            << saida.toStdString() << erro.toStdString();
        EXPECT_FALSE((saida + erro).contains(QStringLiteral("não responde"))) << erro.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(c.xml).filePath(travado)));
        EXPECT_EQ(ContaXML(c.xml), 1);
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLLidos"))), 2);
        EXPECT_EQ(ContaXML(QDir(c.xml).filePath(QStringLiteral("XMLNaoLidos"))), 0);
    }
}
