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

    void Executa(const QString &comando) const
    {
        QProcessEnvironment amb;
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
        // What else the mail holds: the file's line or the message that says what went wrong.
        QString detalhe;
    };
    const Caso casos[] = {
        {"all done", [] {}, 0, "", QString()},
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
         QStringLiteral("/Erro: XML [%1]").arg(arquivosNotas[1])},
        {"outside the period",
         [&] {
             TConexaoDemo(BancoDemo(arquivos))
                 .Executa(QStringLiteral("update GER_AGENDAMENTO set CONFIGURACAO = replace(CONFIGURACAO, "
                                         "'31/12/2099', '31/12/2000') where MENU = 42900 and CONTADOR = 2"));
             entrega(arquivosNotas[2]);
         },
         0, "ombrexa diária: status 0, 0 XML(s) com erro e 1 ignorado(s) em XMLNaoLidos (<log>)",
         QStringLiteral("/Erro: XML [%1] foi ignorado").arg(arquivosNotas[2])},
        {"no folder", [&] { ASSERT_TRUE(QDir(area.xml).removeRecursively()); }, 5,
         "ombrexa diária: status 5, 0 XML(s) com erro e 0 ignorado(s) em XMLNaoLidos (<log>)",
         QStringLiteral("Informe um diretório de entrada válido. Pasta [%1]: não existe.").arg(area.xml)},
    };
    Cron cron;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        cron.Esquece();
        caso.prepara();
        cron.Executa(comando);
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
        EXPECT_TRUE(corpo.contains(caso.detalhe)) << corpo.toStdString();
        EXPECT_TRUE(corpo.contains(QStringLiteral("\nFim do trabalho, status "))) << corpo.toStdString();
        EXPECT_TRUE(cron.Registro().contains(QStringLiteral("-t ombrexa ") + aviso)) << cron.Registro().toStdString();
    }
}
