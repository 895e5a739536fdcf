// The README's daily crontab line, run as cron runs it, on the real program: a person gets a mail of every run that
// left work not done (a status other than 0, or files sent to XMLNaoLidos, which no later run takes up again), and
// nothing of a run that did all its work.

#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace ombrexa;

namespace {

QByteArray Le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Grava(const QString &arquivo, const QByteArray &conteudo, QFileDevice::Permissions permissoes)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
    f.write(conteudo);
    f.close();
    ASSERT_TRUE(f.setPermissions(permissoes));
}

// The command of the README's crontab line of the daily job (its five time fields taken off), with the two prefixes
// the README says change together put where this test has the clone, the program and the run's files.
QString ComandoDoCrontab(const QString &programa, const QString &arquivos)
{
    const QString readme = QString::fromUtf8(Le(QDir(teste::RaizProjeto()).filePath(QStringLiteral("README.md"))));
    static const QRegularExpression linha(QStringLiteral(R"(^    30 6 \* \* \* (.*/PRO=2.*)$)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = linha.match(readme);
    EXPECT_TRUE(m.hasMatch()) << "the README has no daily crontab line";
    return m.captured(1)
        .replace(QStringLiteral("/opt/ombrexa/build/main/ombrexa"), programa)
        .replace(QStringLiteral("/opt/ombrexa"), teste::RaizProjeto())
        .replace(QStringLiteral("/srv/ombrexa"), arquivos);
}

// Cron's part: the command through /bin/sh -c in cron's own small environment (no display, PATH /usr/bin:/bin), and
// all it printed, when it printed anything, handed as one mail to the mail transport, "sendmail" (here a fake one
// on PATH that keeps each mail in a file of the folder "correio"; a fake "logger" keeps the system log's lines).
class Cron {
public:
    Cron()
    {
        Grava(Falso(QStringLiteral("sendmail")),
              QStringLiteral("#!/bin/sh\nn=$(ls '%1' | wc -l)\n{ echo \"sendmail $*\"; cat; } > '%1'/$((n + 1))\n")
                  .arg(Correio())
                  .toUtf8(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Grava(Falso(QStringLiteral("logger")), QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(Syslog()).toUtf8(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(QDir().mkpath(Correio()));
    }

    // "crontab" names what the crontab sets at its head for every line (a DISPLAY, say).
    void Executa(const QString &comando, const QProcessEnvironment &crontab = {}) const
    {
        QProcessEnvironment amb = crontab;
        amb.insert(QStringLiteral("HOME"), m_pasta.path());
        amb.insert(QStringLiteral("LOGNAME"), QStringLiteral("agenda"));
        amb.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
        amb.insert(QStringLiteral("PATH"), m_pasta.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        QProcess sh;
        sh.setProcessEnvironment(amb);
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando});
        ASSERT_TRUE(sh.waitForFinished(120000)) << "the crontab's command did not end";
        const QByteArray saida = sh.readAll();
        if (saida.isEmpty())
            return;
        QProcess correio;
        correio.setProcessEnvironment(amb);
        correio.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("sendmail -FCronDaemon -i -B8BITMIME -oem agenda")});
        ASSERT_TRUE(correio.waitForStarted());
        correio.write("Subject: Cron <agenda> " + comando.toUtf8() + "\n\n" + saida);
        correio.closeWriteChannel();
        ASSERT_TRUE(correio.waitForFinished(10000));
    }

    // Each mail sent, in order.
    QStringList Mensagens() const
    {
        QStringList mensagens;
        for (const QString &n : QDir(Correio()).entryList(QDir::Files, QDir::Name))
            mensagens << QString::fromUtf8(Le(QDir(Correio()).filePath(n)));
        return mensagens;
    }
    QString Registro() const { return QString::fromUtf8(Le(Syslog())); }
    void Esquece() const
    {
        QDir(Correio()).removeRecursively();
        QDir().mkpath(Correio());
        QFile::remove(Syslog());
    }

private:
    QString Falso(const QString &nome) const
    {
        QDir().mkpath(m_pasta.filePath(QStringLiteral("bin")));
        return m_pasta.filePath(QStringLiteral("bin/") + nome);
    }
    QString Correio() const { return m_pasta.filePath(QStringLiteral("correio")); }
    QString Syslog() const { return m_pasta.filePath(QStringLiteral("syslog")); }

    QTemporaryDir m_pasta;
};

} // namespace

TEST(ExecucaoAgendada, TheDailyCrontabLineMailsEveryRunThatLeftFilesOrFailedAndNothingElse)
{
    teste::AreaDemo area(3);
    area.programa.RaizFirebirdAoLado();
    const QString arquivos = area.Dados();
    Grava(QDir(arquivos).filePath(QStringLiteral("senha")), "DEMO\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The daily job's login and row as the README writes them; the login shares the demo user's password.
        TConexaoDemo banco(BancoDemo(arquivos));
        banco.Executa(QStringLiteral(
            "insert into GER_USUARIO (USUARIO, LOGIN, NOME, SENHA, ATIVO, BLOQUEADO, GRUPO) select 900, 'AGENDA', "
            "'Execução agendada diária', SENHA, 'S', 'N', 0 from GER_USUARIO where LOGIN = 'DEMO'"));
        banco.Executa(QStringLiteral(
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (900, 1, 1, 'S')"));
        banco.Executa(QStringLiteral(
            "insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, DIA_GERACAO, PERIODO, SITUACAO, FORMULARIO, "
            "PANEL, BOTAO, CONFIGURACAO, ULTIMA_GERACAO) values (42900, 2, 'D', '1', 'AU', 'A', 'frmAtualizaDados', "
            "'pnlGeral', 'btnExecutar', ?, current_timestamp)"),
                      {QStringLiteral("edtDirEntradaXML||%1;;edtDataIni||01/01/2000;;edtDataFim||31/12/2099;;"
                                      "edtRevendas||1;;")
                           .arg(area.xml)});
    }
    const QString comando = ComandoDoCrontab(area.programa.Executavel(), arquivos);
    const QString log = QDir(arquivos).filePath(QStringLiteral("diaria.log"));

    // The files wait aside and come into the folder one per run.
    QTemporaryDir fora;
    const QStringList arquivosNotas = area.Arquivos();
    ASSERT_EQ(arquivosNotas.size(), 3);
    for (const QString &nome : arquivosNotas.mid(1))
        ASSERT_TRUE(QFile::rename(QDir(area.xml).filePath(nome), fora.filePath(nome)));
    auto entrega = [&](const QString &nome) {
        ASSERT_TRUE(QFile::rename(fora.filePath(nome), QDir(area.xml).filePath(nome)));
    };

    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        int status;
        // The mail's first line, empty for a run that must send none; <log> stands for the job's log.
        const char *aviso;
        // What else the mail holds: the file's line or the message that says what went wrong, with the lines under
        // it that give the cause (a pattern).
        QString detalhe;
        // Puts back what the case changed, once its run is over.
        std::function<void()> desfaz;
    };
    const QString senha = QDir(arquivos).filePath(QStringLiteral("senha"));
    const QString arquivoBanco = BancoDemo(arquivos);
    const QString encerramento =
        TConexaoDemo(arquivoBanco).Valor(QStringLiteral("select DATA_ENCERRAMENTO from PEC_PARAMETRO where EMPRESA = 1 and "
                                                 "REVENDA = 1")).toDate().toString(Qt::ISODate);
    const auto texto = [](const QString &t) { return QRegularExpression::escape(t); };
    const Caso casos[] = {
        {"all done", [] {}, 0, "", QString(), nullptr},
        {"rows entered after the file came",
         [&] {
             // The invoice's header is in, its rows are not: the file goes to XMLNaoLidos "com erro".
             TConexaoDemo banco(BancoDemo(arquivos));
             for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"})
                 banco.Executa(QStringLiteral("delete from %1 L where exists (select 1 from FAT_MOVIMENTO_CAPA C "
                                              "where C.NFE_CHAVE_ACESSO = '%2' and C.NUMERO_NOTA_FISCAL = "
                                              "L.NUMERO_NOTA_FISCAL and C.CONTADOR = L.CONTADOR)")
                                   .arg(QLatin1String(tabela), arquivosNotas[1].mid(3, 44)));
             entrega(arquivosNotas[1]);
         },
         0, "ombrexa diária: status 0, 1 XML(s) com erro e 0 ignorado(s) em XMLNaoLidos (<log>)",
         texto(QStringLiteral("/Erro: XML [%1]").arg(arquivosNotas[1])), nullptr},
        {"outside the period",
         [&] {
             TConexaoDemo(BancoDemo(arquivos))
                 .Executa(QStringLiteral("update GER_AGENDAMENTO set CONFIGURACAO = replace(CONFIGURACAO, "
                                         "'31/12/2099', '31/12/2000') where MENU = 42900 and CONTADOR = 2"));
             entrega(arquivosNotas[2]);
         },
         0, "ombrexa diária: status 0, 0 XML(s) com erro e 1 ignorado(s) em XMLNaoLidos (<log>)",
         texto(QStringLiteral("/Erro: XML [%1] foi ignorado").arg(arquivosNotas[2])), nullptr},
        // A refused login and a database the program cannot reach: the mail says why, as the program said it.
        {"a wrong password",
         [&] { Grava(senha, "ERRADA\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner); }, 4,
         "ombrexa diária: status 4, 0 XML(s) com erro e 0 ignorado(s) em XMLNaoLidos (<log>)",
         texto(QStringLiteral("Usuário ou senha inválida.")),
         [&] { Grava(senha, "DEMO\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner); }},
        {"the parts closing of last month not recorded",
         [&] {
             TConexaoDemo(arquivoBanco).Executa(
                 QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = '2000-01-31' where EMPRESA = 1"));
         },
         4, "ombrexa diária: status 4, 0 XML(s) com erro e 0 ignorado(s) em XMLNaoLidos (<log>)",
         texto(QStringLiteral("Mês/Ano da Data de processamento não pode ser superior a dois meses que a data de "
                              "encerramento.")),
         [&] {
             TConexaoDemo(arquivoBanco).Executa(
                 QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = ? where EMPRESA = 1"), {encerramento});
         }},
        {"the database gone",
         [&] { ASSERT_TRUE(QFile::rename(arquivoBanco, arquivoBanco + QStringLiteral(".fora"))); }, 3,
         "ombrexa diária: status 3, 0 XML(s) com erro e 0 ignorado(s) em XMLNaoLidos (<log>)",
         texto(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\n")) + QStringLiteral("[^\n]*") +
             texto(arquivoBanco),
         [&] { ASSERT_TRUE(QFile::rename(arquivoBanco + QStringLiteral(".fora"), arquivoBanco)); }},
        {"no folder", [&] { ASSERT_TRUE(QDir(area.xml).removeRecursively()); }, 5,
         "ombrexa diária: status 5, 0 XML(s) com erro e 0 ignorado(s) em XMLNaoLidos (<log>)",
         texto(QStringLiteral("Informe um diretório de entrada válido. Pasta [%1]: não existe.").arg(area.xml)), nullptr},
    };
    Cron cron;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        cron.Esquece();
        caso.prepara();
        cron.Executa(comando);
        if (caso.desfaz)
            caso.desfaz();
        const QString aviso = QString::fromUtf8(caso.aviso).replace(QStringLiteral("<log>"), log);
        EXPECT_TRUE(QString::fromUtf8(Le(log)).endsWith(QStringLiteral(" status %1\n").arg(caso.status)))
            << Le(log).right(300).toStdString();
        const QStringList mensagens = cron.Mensagens();
        if (aviso.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QStringLiteral("\n----\n")).toStdString();
            EXPECT_TRUE(cron.Registro().isEmpty()) << cron.Registro().toStdString();
            continue;
        }
        ASSERT_EQ(mensagens.size(), 1);
        const QString corpo = mensagens[0].section(QStringLiteral("\n\n"), 1);
        EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("sendmail ")));
        EXPECT_TRUE(corpo.startsWith(aviso + QLatin1Char('\n'))) << corpo.toStdString();
        EXPECT_TRUE(corpo.contains(QRegularExpression(caso.detalhe))) << corpo.toStdString();
        EXPECT_TRUE(corpo.contains(QStringLiteral("\nFim do trabalho, status "))) << corpo.toStdString();
        EXPECT_TRUE(cron.Registro().contains(QStringLiteral("-t ombrexa ") + aviso)) << cron.Registro().toStdString();
    }
}

namespace {

// A job the script starts in place of the program: it writes where it was started and what it found of a display to
// the file "iniciado" beside itself, prints the lines it is given to standard output and those of "erro" to standard
// error, and ends with the status it is given.
class TrabalhoFalso {
public:
    TrabalhoFalso()
    {
        Grava(m_pasta.filePath(QStringLiteral("trabalho")),
              QStringLiteral("#!/bin/sh\n"
                             "printf 'DISPLAY=%s WAYLAND_DISPLAY=%s QT_QPA_PLATFORM=%s\\n' \"${DISPLAY-nenhum}\" "
                             "\"${WAYLAND_DISPLAY-nenhum}\" \"${QT_QPA_PLATFORM-nenhum}\" > '%1'\n"
                             "cat '%2'\ncat '%3' >&2\nexit $(cat '%4')\n")
                  .arg(Iniciado(), Arquivo(QStringLiteral("saida")), Arquivo(QStringLiteral("erro")),
                       Arquivo(QStringLiteral("status")))
                  .toUtf8(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void Prepara(const QByteArray &saida, const QByteArray &erro, int status)
    {
        QFile::remove(Iniciado());
        Grava(Arquivo(QStringLiteral("saida")), saida, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Grava(Arquivo(QStringLiteral("erro")), erro, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Grava(Arquivo(QStringLiteral("status")), QByteArray::number(status), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString Executavel() const { return Arquivo(QStringLiteral("trabalho")); }
    QString Iniciado() const { return Arquivo(QStringLiteral("iniciado")); }

private:
    QString Arquivo(const QString &nome) const { return m_pasta.filePath(nome); }

    QTemporaryDir m_pasta;
};

// The crontab line of a daily job whose log is "log" (relative to the line's folder), the script starting the job.
QString LinhaDoScript(const QString &pasta, const QString &log, const QString &trabalho)
{
    return QStringLiteral("cd '%1' && sh '%2' diária '%3' '%4' /USU=AGENDA /MEN=42900 /PRO=2")
        .arg(pasta, QDir(teste::RaizProjeto()).filePath(QStringLiteral("scripts/execucao-agendada.sh")), log, trabalho);
}

// The status the crontab's command ends with, run by the shell as cron runs it; -1 when it did not end by itself.
int StatusDaLinha(const QString &comando, QByteArray *saida = nullptr)
{
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando});
    if (!sh.waitForFinished(60000) || sh.exitStatus() != QProcess::NormalExit)
        return -1;
    if (saida)
        *saida = sh.readAll();
    return sh.exitCode();
}

const char kFimLimpo[] = "Fim do trabalho, status 0: 2 XML(s) em XMLLidos, 0 ignorado(s) e 0 com erro em XMLNaoLidos, 0 "
                         "ficaram na pasta. Cópias: 1 (pid 10) status 0.\n";

} // namespace

// The script's log keeps every run, and the mail tells of this run only: a run that printed no last line is not
// reported by an earlier run's, and the earlier runs' error lines are not mailed again. The job never sees the
// display a crontab may name, where it would wait for someone at the screen.
TEST(ExecucaoAgendada, TheScriptTellsOfThisRunOnlyAndStartsTheJobWithoutADisplay)
{
    struct Caso {
        const char *nome;
        QByteArray saida, erro;
        int status;
        // The mail's lines, empty for a run that must send none; <log> stands for the job's log.
        QStringList correio;
    };
    const QByteArray okLinha = " NF: 0000000501/OK: Atualizou XPROD_XML do XML [501.xml].\n";
    const Caso casos[] = {
        {"a run that left a file", okLinha + " NF: 0000000502/Erro: XML [502.xml] foi ignorado pois não atende os "
                                              "critérios selecionados para atualização.\n",
         "Fim do trabalho, status 0: 1 XML(s) em XMLLidos, 1 ignorado(s) e 0 com erro em XMLNaoLidos, 0 ficaram na "
         "pasta. Cópias: 1 (pid 10) status 0.\n",
         0,
         {"ombrexa diária: status 0, 0 XML(s) com erro e 1 ignorado(s) em XMLNaoLidos (<log>)",
          "Fim do trabalho, status 0: 1 XML(s) em XMLLidos, 1 ignorado(s) e 0 com erro em XMLNaoLidos, 0 ficaram na "
          "pasta. Cópias: 1 (pid 10) status 0.",
          " NF: 0000000502/Erro: XML [502.xml] foi ignorado pois não atende os critérios selecionados para "
          "atualização."}},
        {"a clean run after it", okLinha, kFimLimpo, 0, {}},
        {"a run killed before its last line", okLinha, QByteArray(), 137,
         {"ombrexa diária: status 137, sem a linha final do trabalho (<log>)"}},
        {"a run that left another file",
         " NF: 0000000503/Erro: XML [503.xml] a nota de entrada foi encontrada, mas nenhuma linha dela em "
         "FAT_MOVIMENTO_ITEM ou FAT_MOVIMENTO_VEICULO.\n",
         "Fim do trabalho, status 0: 0 XML(s) em XMLLidos, 0 ignorado(s) e 1 com erro em XMLNaoLidos, 0 ficaram na "
         "pasta. Cópias: 1 (pid 11) status 0.\n",
         0,
         {"ombrexa diária: status 0, 1 XML(s) com erro e 0 ignorado(s) em XMLNaoLidos (<log>)",
          "Fim do trabalho, status 0: 0 XML(s) em XMLLidos, 0 ignorado(s) e 1 com erro em XMLNaoLidos, 0 ficaram na "
          "pasta. Cópias: 1 (pid 11) status 0.",
          " NF: 0000000503/Erro: XML [503.xml] a nota de entrada foi encontrada, mas nenhuma linha dela em "
          "FAT_MOVIMENTO_ITEM ou FAT_MOVIMENTO_VEICULO."}},
    };
    QTemporaryDir arquivos;
    const QString log = arquivos.filePath(QStringLiteral("diaria.log"));
    TrabalhoFalso trabalho;
    // A crontab written for a desktop session names its display; a job that saw it would open windows.
    QProcessEnvironment comTela;
    comTela.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    comTela.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    comTela.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Cron cron;
    qint64 tamanho = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        cron.Esquece();
        trabalho.Prepara(caso.saida, caso.erro, caso.status);
        cron.Executa(LinhaDoScript(arquivos.path(), QStringLiteral("diaria.log"), trabalho.Executavel()), comTela);
        EXPECT_EQ(Le(trabalho.Iniciado()), "DISPLAY=nenhum WAYLAND_DISPLAY=nenhum QT_QPA_PLATFORM=nenhum\n");
        // The log grows by this run's lines and its status line.
        const QByteArray todo = Le(log);
        const QByteArray desta = todo.mid(tamanho);
        tamanho = todo.size();
        EXPECT_TRUE(desta.startsWith(caso.saida + caso.erro)) << desta.toStdString();
        EXPECT_TRUE(desta.endsWith(QStringLiteral(" status %1\n").arg(caso.status).toUtf8())) << desta.toStdString();
        const QStringList mensagens = cron.Mensagens();
        if (caso.correio.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QStringLiteral("\n----\n")).toStdString();
            continue;
        }
        ASSERT_EQ(mensagens.size(), 1);
        const QString corpo = mensagens[0].section(QStringLiteral("\n\n"), 1);
        EXPECT_EQ(corpo, caso.correio.join(QLatin1Char('\n')).replace(QStringLiteral("<log>"), log) + QLatin1Char('\n'));
    }
}

// A log the script cannot write would lose everything the job says: the job is not started, and the script says so
// and why, with a status of its own that no job ends with.
TEST(ExecucaoAgendada, ALogTheScriptCannotWriteStartsNoJob)
{
    struct Caso {
        const char *nome;
        const char *log;                   // relative to the crontab's folder
        std::function<void(const QDir &)> prepara;
        const char *causa;                 // the end of the line under the first, the shell's own words
    };
    const Caso casos[] = {
        {"its folder is missing", "logs/diaria.log", [](const QDir &) {}, "Directory nonexistent"},
        {"a folder in its place", "diaria.log", [](const QDir &d) { ASSERT_TRUE(d.mkdir(QStringLiteral("diaria.log"))); },
         "Is a directory"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir arquivos;
        caso.prepara(QDir(arquivos.path()));
        TrabalhoFalso trabalho;
        trabalho.Prepara(kFimLimpo, QByteArray(), 0);
        Cron cron;
        const QString comando = LinhaDoScript(arquivos.path(), QString::fromUtf8(caso.log), trabalho.Executavel());

        EXPECT_EQ(StatusDaLinha(comando), 19);
        EXPECT_FALSE(QFile::exists(trabalho.Iniciado())) << "the job was started";

        cron.Executa(comando);
        const QString aviso = QStringLiteral("ombrexa diária: status 19, o trabalho não foi iniciado: o usuário %1 não "
                                             "consegue gravar o log (%2)")
                                  .arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name),
                                       arquivos.filePath(QString::fromUtf8(caso.log)));
        const QStringList mensagens = cron.Mensagens();
        ASSERT_EQ(mensagens.size(), 1);
        const QStringList corpo = mensagens[0].section(QStringLiteral("\n\n"), 1).split(QLatin1Char('\n'));
        ASSERT_EQ(corpo.size(), 3) << corpo.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(corpo[0], aviso);
        EXPECT_TRUE(corpo[1].endsWith(QLatin1String(caso.causa))) << corpo[1].toStdString();
        EXPECT_EQ(cron.Registro(), QStringLiteral("-p user.err -t ombrexa %1\n").arg(aviso));
        EXPECT_FALSE(QFile::exists(trabalho.Iniciado())) << "the job was started";
    }
}

// A log that did not take the job's lines lost all the job said: the script does not end with the job's 0, it ends 19
// and says so, with the job's status. Where the status line cannot be written either (a full disk: appending nothing
// succeeds and every write fails, as /dev/full does) the shell's own words are under it; where the status line went
// in but the job's last line, which a job that ends 0 always writes, is not there (the disk was full while the job
// wrote and had room again for the script's line), the line says that.
TEST(ExecucaoAgendada, ALogThatTakesNoLinesEndsWithTheScriptsStatus)
{
    struct Caso {
        const char *nome;
        const char *log;    // relative to the crontab's folder
        QByteArray erro;    // the job's standard error: its last line, or nothing where the log lost it
        const char *aviso;  // the mail's first line; <log> stands for the job's log
        const char *causa;  // the end of the line under it, the shell's own words (none: the mail has one line)
    };
    const Caso casos[] = {
        {"a log that takes no write", "/dev/full", kFimLimpo,
         "ombrexa diária: status 19, o log (<log>) não recebeu as linhas do trabalho, que terminou com status 0",
         "No space left on device"},
        {"a log without the job's last line", "diaria.log", QByteArray(),
         "ombrexa diária: status 19, o log (<log>) não recebeu a linha final do trabalho, que terminou com status 0",
         nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir arquivos;
        TrabalhoFalso trabalho;
        trabalho.Prepara(" NF: 0000000501/OK: Atualizou XPROD_XML do XML [501.xml].\n", caso.erro, 0);
        Cron cron;
        const QString comando = LinhaDoScript(arquivos.path(), QString::fromUtf8(caso.log), trabalho.Executavel());

        QByteArray saida;
        EXPECT_EQ(StatusDaLinha(comando, &saida), 19) << saida.toStdString();
        EXPECT_TRUE(QFile::exists(trabalho.Iniciado())) << "the job was not started";

        cron.Executa(comando);
        const QString aviso = QString::fromUtf8(caso.aviso)
                                  .replace(QStringLiteral("<log>"),
                                           QDir(arquivos.path()).absoluteFilePath(QString::fromUtf8(caso.log)));
        const QStringList mensagens = cron.Mensagens();
        ASSERT_EQ(mensagens.size(), 1);
        const QStringList corpo = mensagens[0].section(QStringLiteral("\n\n"), 1).split(QLatin1Char('\n'));
        ASSERT_EQ(corpo.size(), caso.causa ? 3 : 2) << corpo.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(corpo[0], aviso);
        if (caso.causa) {
            EXPECT_TRUE(corpo[1].endsWith(QLatin1String(caso.causa))) << corpo[1].toStdString();
        }
        EXPECT_EQ(cron.Registro(), QStringLiteral("-p user.err -t ombrexa %1\n").arg(aviso));
    }
}

// The README's crontab line that puts the script's logs aside once a month, as cron runs it ("\%" is "%" to the
// shell): each log moves under the day it was put aside, the next run starts a new one, and those put aside a year
// ago go; nothing else in the folder is touched.
TEST(ExecucaoAgendada, TheCleanUpLineOfTheReadmePutsTheLogsAsideAndRemovesTheOldOnes)
{
    const QString readme = QString::fromUtf8(Le(QDir(teste::RaizProjeto()).filePath(QStringLiteral("README.md"))));
    static const QRegularExpression linha(QStringLiteral(R"(^    0 5 2 \* \* (.*)$)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = linha.match(readme);
    ASSERT_TRUE(m.hasMatch()) << "the README has no clean-up line of the script's logs";
    QTemporaryDir arquivos;
    const QString comando = m.captured(1)
                                .replace(QStringLiteral("/srv/ombrexa"), arquivos.path())
                                .replace(QStringLiteral("\\%"), QStringLiteral("%"));

    struct Arquivo {
        const char *nome;
        int diasSemEscrita;
        bool fica; // still there under its name afterwards
    };
    const Arquivo antes[] = {
        {"diaria-20240101.log", 400, false}, {"mensal-20240101.log", 366, false}, {"mensal-20251201.log", 100, true},
        {"diaria-20251201.log", 364, true},  {"ombrexa.fdb", 400, true},           {"senha", 400, true},
    };
    for (const Arquivo &a : antes) {
        QFile f(arquivos.filePath(QString::fromUtf8(a.nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.nome);
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-a.diasSemEscrita).addSecs(-3600),
                                  QFileDevice::FileModificationTime));
    }
    const char *const logs[] = {"diaria", "mensal"};
    for (const char *log : logs)
        Grava(arquivos.filePath(QStringLiteral("%1.log").arg(QLatin1String(log))), QByteArray("linhas de ") + log,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    Cron cron;
    const QDate dia = QDate::currentDate();
    cron.Executa(comando);
    EXPECT_TRUE(cron.Mensagens().isEmpty()) << cron.Mensagens().join(QStringLiteral("\n----\n")).toStdString();

    for (const char *log : logs) {
        SCOPED_TRACE(log);
        EXPECT_FALSE(QFile::exists(arquivos.filePath(QStringLiteral("%1.log").arg(QLatin1String(log)))));
        // The day the line ran (the day before or after midnight, when it ran across it).
        QString guardado;
        for (const QDate &d : {dia, QDate::currentDate()}) {
            const QString nome = QStringLiteral("%1-%2.log").arg(QLatin1String(log), d.toString(QStringLiteral("yyyyMMdd")));
            if (QFile::exists(arquivos.filePath(nome)))
                guardado = nome;
        }
        ASSERT_FALSE(guardado.isEmpty()) << QDir(arquivos.path()).entryList(QDir::Files).join(' ').toStdString();
        EXPECT_EQ(Le(arquivos.filePath(guardado)), QByteArray("linhas de ") + log);
    }
    for (const Arquivo &a : antes)
        EXPECT_EQ(QFile::exists(arquivos.filePath(QString::fromUtf8(a.nome))), a.fica) << a.nome;
}
