#pragma once

// The real program installed in a folder of its own (it reads "kestor.ini" beside itself), run without a display as
// a scheduler runs it on a workstation.

#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/usuario_restrito.h"
#include "tests/support/banco_teste.h"
#include "tests/support/cenario_demo_teste.h"
#include "tests/support/esperas_teste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace ombrexa::teste {

// Waits up to ms for the process to end and tells whether it still runs. A loop that only slept and asked state()
// would never see the end: a QProcess learns of it in an event loop or a wait.
inline bool AindaRodando(QProcess &p, int ms)
{
    p.waitForFinished(ms);
    return p.state() != QProcess::NotRunning;
}

// The process has taken the signal over from the default that would end it (it holds it back or handles it), as
// /proc tells: from then on the signal is the program's to handle. Until then (the kernel still loading the program)
// the signal ends it as it ends any program. False when the process ended or the machine's wait ran out first.
inline bool SinalTomado(qint64 pid, int sinal)
{
    const quint64 bit = quint64{1} << (sinal - 1);
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < kEsperaMaquinaMs) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &linha : status.readAll().split('\n'))
            if ((linha.startsWith("SigBlk:") || linha.startsWith("SigCgt:")) &&
                (linha.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0)
                return true;
        ::usleep(1000);
    }
    return false;
}

// The program starts with SIGINT and SIGQUIT at their defaults, as a terminal or a scheduler starts it, whatever the
// test run's own starter left ignored: a script's "cmd &" without job control ignores both, an ignore survives exec,
// and a program that inherited it would go on where the tests stop it. Tests that start it with a signal ignored on
// purpose give their process a modifier of their own.
inline void IniciaComParadasPadrao(QProcess &p)
{
    p.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
    });
}

class ProgramaTeste {
public:
    struct Saida {
        int codigo = -1;
        QString erro;
        QString saida;
    };

    // The environment a scheduler gives the program: this process's, with no display at all (ctest runs the tests
    // themselves offscreen) and no session's runtime folder, as cron starts it.
    static QProcessEnvironment AmbienteAgendador()
    {
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        for (const char *variavel : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            amb.remove(QString::fromLatin1(variavel));
        return amb;
    }

    ProgramaTeste() : m_executavel(m_pasta.filePath(QStringLiteral("ombrexa")))
    {
        const QByteArray origem = QByteArrayLiteral(OMBREXA_EXECUTAVEL);
        if (::link(origem.constData(), QFile::encodeName(m_executavel).constData()) != 0) {
            EXPECT_TRUE(QFile::copy(QString::fromUtf8(origem), m_executavel));
        }
    }

    QString Pasta() const { return m_pasta.path(); }

    // A demo workspace created in the folder "dados" for this program (its "kestor.ini" names it): the given number of
    // invoices of one or two items each, without the demo's two odd files. Answers its folder of XML files.
    // A database named gives the workspace that one, made beforehand with the schema (scripts/cria-banco.sh).
    QString CriaAreaDemo(const QString &dados, int notas, const QString &bancoCriado = QString()) const
    {
        TCenarioDemo c;
        c.pasta = dados;
        c.dataBase = bancoCriado;
        c.bancoCriado = !bancoCriado.isEmpty();
        c.raizProjeto = RaizProjeto();
        c.pastaPrograma = Pasta();
        c.notas = notas;
        c.itensMinimo = 1;
        c.itensMaximo = 2;
        const QString xml = CriaCenarioDemoDoModelo(c);
        QFile::remove(QDir(xml).filePath(QStringLiteral("sem-nota-de-entrada.xml")));
        QFile::remove(QDir(xml).filePath(QStringLiteral("arquivo-quebrado.xml")));
        return xml;
    }

    // From now on the program runs as a user whom file permissions bind (see usuario_restrito.h), and may write in
    // its own folder; the workspace is the test's to hand over.
    void ComoUsuarioRestrito()
    {
        m_restrito = true;
        UsuarioRestrito::EntregaPasta(m_pasta.path());
    }
    QString Executavel() const { return m_executavel; }

    // From now on the program finds the embedded engine's folder as an installed copy does: "firebird" beside it, a
    // link to the build's, with no FIREBIRD in its environment.
    void RaizFirebirdAoLado()
    {
        ASSERT_TRUE(QFile::link(qEnvironmentVariable("FIREBIRD"), QDir(Pasta()).filePath(QStringLiteral("firebird"))));
        m_raizAoLado = true;
    }

    // The processes that run this copy of the program: a job and its copies.
    QList<pid_t> Processos() const
    {
        QList<pid_t> processos;
        const QString alvo = QFileInfo(m_executavel).absoluteFilePath();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (pid.toInt() != 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == alvo)
                processos << pid.toInt();
        return processos;
    }
    bool Rodando() const { return !Processos().isEmpty(); }

    // Starts the program in the working folder with the password key file and any extra variables.
    std::unique_ptr<QProcess> Inicia(const QStringList &argumentos, const QString &pastaTrabalho, const QString &chave,
                                     const QProcessEnvironment &extras = {}) const
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment amb = AmbienteAgendador();
        amb.insert(QStringLiteral("OMBREXA_CHAVE"), chave);
        amb.insert(extras);
        if (m_raizAoLado)
            amb.remove(QStringLiteral("FIREBIRD"));
        QStringList comando = QStringList{m_executavel} + argumentos;
        if (m_restrito) {
            UsuarioRestrito::AjustaAmbiente(amb, pastaTrabalho, m_pasta.path());
            comando = UsuarioRestrito::Comando(m_executavel, argumentos);
        }
        p->setProcessEnvironment(amb);
        p->setWorkingDirectory(pastaTrabalho);
        IniciaComParadasPadrao(*p);
        p->start(comando.first(), comando.mid(1));
        EXPECT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        return p;
    }

    // Also of a program whose end a wait has seen already.
    static Saida Termina(QProcess &p)
    {
        EXPECT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(kEsperaExecucaoMs))
            << "the program did not end";
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError()),
                QString::fromLocal8Bit(p.readAllStandardOutput())};
    }

    Saida Executa(const QStringList &argumentos, const QString &pastaTrabalho, const QString &chave,
                  const QProcessEnvironment &extras = {}) const
    {
        return Termina(*Inicia(argumentos, pastaTrabalho, chave, extras));
    }

private:
    QTemporaryDir m_pasta;
    QString m_executavel;
    bool m_restrito = false;
    bool m_raizAoLado = false;
};

// A demo workspace of the given number of invoices (the demo's two odd files left out) and a copy of the program,
// run unattended ("/AUT=S") as the demo's user.
struct AreaDemo {
    explicit AreaDemo(int notas) : xml(programa.CriaAreaDemo(Dados(), notas)) {}

    QString Dados() const { return area.filePath(QStringLiteral("dados")); }
    // The XML files of the folder (or of a subfolder) in the order the program takes them: by the names' bytes.
    QStringList Arquivos(const QString &subpasta = QString()) const
    {
        QStringList nomes = QDir(QDir(xml).filePath(subpasta)).entryList({QStringLiteral("*.xml")}, QDir::Files);
        std::sort(nomes.begin(), nomes.end(),
                  [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        return nomes;
    }
    // A process to start by hand as the scheduler starts the program on this workspace.
    void Prepara(QProcess &p) const
    {
        QProcessEnvironment amb = ProgramaTeste::AmbienteAgendador();
        amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(Dados()));
        p.setProcessEnvironment(amb);
        p.setWorkingDirectory(area.path());
    }
    ProgramaTeste::Saida Executa(const QProcessEnvironment &extras = {}) const
    {
        return programa.Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")},
                                area.path(), ChaveDemo(Dados()), extras);
    }

    QTemporaryDir area;
    ProgramaTeste programa;
    QString xml;
};

// Holds the rows of the files' invoices in a transaction until Libera (or the end of the object).
class NotasEmUso {
public:
    NotasEmUso(const QString &banco, const QStringList &arquivos) : m_conexao(banco)
    {
        EXPECT_TRUE(m_conexao.Banco().transaction());
        for (const QString &arquivo : arquivos)
            for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"}) {
                QSqlQuery q(m_conexao.Banco());
                EXPECT_TRUE(q.exec(QStringLiteral("update %1 L set XPROD_XML = XPROD_XML where exists (select 1 from "
                                                  "FAT_MOVIMENTO_CAPA C where C.NFE_CHAVE_ACESSO = '%2' and C.EMPRESA "
                                                  "= L.EMPRESA and C.REVENDA = L.REVENDA and C.NUMERO_NOTA_FISCAL = "
                                                  "L.NUMERO_NOTA_FISCAL and C.SERIE_NOTA_FISCAL = L.SERIE_NOTA_FISCAL "
                                                  "and C.TIPO_TRANSACAO = L.TIPO_TRANSACAO and C.CONTADOR = L.CONTADOR)")
                                       .arg(QLatin1String(tabela), arquivo.mid(3, 44))));
            }
    }
    ~NotasEmUso() { Libera(); }
    void Libera()
    {
        if (m_conexao.Banco().isOpen())
            m_conexao.Banco().rollback();
    }

private:
    TConexaoDemo m_conexao;
};

// A copy of the program waits on an invoice held by NotasEmUso: a statement of another attachment updating invoice
// rows is running.
inline bool EsperaNaNotaRetida(const QString &banco)
{
    TConexaoDemo monitor(banco);
    return monitor
               .Valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID <> "
                                     "CURRENT_CONNECTION and MON$STATE = 1 and MON$SQL_TEXT containing "
                                     "'UPDATE FAT_MOVIMENTO_ITEM'"))
               .toInt() > 0;
}

} // namespace ombrexa::teste
