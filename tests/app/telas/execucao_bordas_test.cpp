// Unattended runs of the real program at their edges: stop signals at any moment of the start-up, the batch and the
// hand-over to the next copy; odd entries in the folder; a folder that cannot be read.

#include "app/atualiza_xprod.h"
#include "app/telas/frm_atualiza_dados.h"
#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ombrexa;
using teste::ProgramaTeste;

namespace {

// A demo workspace of the given number of invoices (the demo's two odd files left out) and a copy of the program.
struct Area {
    explicit Area(int notas)
    {
        TCenarioDemo c;
        c.pasta = area.filePath(QStringLiteral("dados"));
        c.raizProjeto = teste::RaizProjeto();
        c.pastaPrograma = programa.Pasta();
        c.notas = notas;
        c.itensMinimo = 1;
        c.itensMaximo = 2;
        xml = CriaCenarioDemo(c);
        banco = BancoDemo(c);
        QFile::remove(QDir(xml).filePath(QStringLiteral("sem-nota-de-entrada.xml")));
        QFile::remove(QDir(xml).filePath(QStringLiteral("arquivo-quebrado.xml")));
    }

    std::unique_ptr<QProcess> Inicia() const
    {
        return programa.Inicia({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")},
                               area.path(), ChaveDemo(area.filePath(QStringLiteral("dados"))));
    }
    QString Subpasta(const char *nome) const { return QDir(xml).filePath(QString::fromLatin1(nome)); }

    // True while a copy of this area's program runs (a restarted one included).
    bool ProgramaRodando() const
    {
        const QString alvo = QFileInfo(programa.Executavel()).absoluteFilePath();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (pid.toInt() != 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == alvo)
                return true;
        return false;
    }
    void EsperaProgramas() const
    {
        QElapsedTimer relogio;
        relogio.start();
        while (ProgramaRodando() && relogio.elapsed() < 120000)
            QThread::msleep(20);
        EXPECT_FALSE(ProgramaRodando()) << "a copy of the program never ended";
    }

    // Every invoice is wholly filled with its file in "XMLLidos", or untouched with its file still in the folder;
    // nothing went to "XMLNaoLidos". Answers how many are done.
    int ConfereNadaFoiParaLugarErrado(const std::string &trial) const
    {
        TConexaoDemo db(banco);
        QSqlQuery q(db.Banco());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "select C.NFE_CHAVE_ACESSO, count(*), count(L.XPROD_XML) from FAT_MOVIMENTO_CAPA C join "
            "(select EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, XPROD_XML from FAT_MOVIMENTO_ITEM union all select EMPRESA, "
            "REVENDA, NUMERO_NOTA_FISCAL, XPROD_XML from FAT_MOVIMENTO_VEICULO) L on (L.EMPRESA = C.EMPRESA and "
            "L.REVENDA = C.REVENDA and L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL) group by 1")));
        int feitas = 0;
        while (q.next()) {
            const QString arquivo = QStringLiteral("NFe%1-nfe.xml").arg(q.value(0).toString().trimmed());
            const bool cheia = q.value(1).toInt() == q.value(2).toInt();
            EXPECT_TRUE(cheia || q.value(2).toInt() == 0) << trial << " half-filled " << arquivo.toStdString();
            EXPECT_EQ(QFile::exists(QDir(Subpasta("XMLLidos")).filePath(arquivo)), cheia) << trial << arquivo.toStdString();
            EXPECT_EQ(QFile::exists(QDir(xml).filePath(arquivo)), !cheia) << trial << arquivo.toStdString();
            feitas += cheia ? 1 : 0;
        }
        EXPECT_TRUE(QDir(Subpasta("XMLNaoLidos")).isEmpty()) << trial;
        return feitas;
    }

    // Back to the start: every file in the folder, every row empty.
    void Reinicia() const
    {
        const QDir lidos(Subpasta("XMLLidos"));
        for (const QString &nome : lidos.entryList(QDir::Files))
            EXPECT_TRUE(QFile::rename(lidos.filePath(nome), QDir(xml).filePath(nome)));
        TConexaoDemo db(banco);
        db.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = null"));
        db.Executa(QStringLiteral("update FAT_MOVIMENTO_VEICULO set XPROD_XML = null"));
    }

    QTemporaryDir area;
    ProgramaTeste programa;
    QString xml;
    QString banco;
};

// The process has not ended yet (not even a zombie waiting for its parent).
bool Vivo(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray texto = stat.readAll();
    const qsizetype fim = texto.lastIndexOf(')');
    return fim > 0 && texto.size() > fim + 2 && texto.at(fim + 2) != 'Z' && texto.at(fim + 2) != 'X';
}

// One moment to stop a run: after so many file lines of its log, then so many milliseconds.
struct Momento {
    int linhas;
    int atrasoMs;
    int sinal;
};

// Reads the program's output until it has written that many file lines (or ended).
void EsperaLinhas(QProcess &p, int linhas)
{
    QByteArray saida;
    while (saida.count(" NF: ") < linhas && p.waitForReadyRead(60000))
        saida += p.readAllStandardOutput();
}

} // namespace

// A scheduler may stop the program at any moment: while it starts and logs on, between files, or while it hands
// the folder over to its next copy after 50 files. Every stop ends the program with 128 + the signal's number
// (before the program's first line the kernel ends it by the signal, which the shell reports the same way), no
// next copy goes on with the folder, and every invoice is wholly filled with its file in "XMLLidos" or untouched
// with its file waiting. Lanes of workspaces run side by side to keep the sweep short.
TEST(ExecucaoBordas, AStopAtAnyMomentEndsWith143Or130AndMisfilesNothing)
{
    constexpr int kRaias = 12;
    constexpr int kMomentos = 108;
    // A third over the start-up (the logon waits two seconds), a third between files, a third at the hand-over.
    std::vector<Momento> momentos;
    for (int i = 0; i < kMomentos; ++i) {
        const int parte = i % 36;
        const int sinal = i % 2 ? SIGINT : SIGTERM;
        if (i < 36)
            momentos.push_back({0, parte * 80, sinal});
        else if (i < 72)
            momentos.push_back({1 + parte * 49 / 35, 0, sinal});
        else
            momentos.push_back({50, parte * 9, sinal});
    }
    std::vector<std::unique_ptr<Area>> areas;
    for (int r = 0; r < kRaias; ++r)
        areas.push_back(std::make_unique<Area>(55));

    std::atomic<int> entregues{0};
    std::vector<std::thread> raias;
    for (int r = 0; r < kRaias; ++r)
        raias.emplace_back([&, r]() {
            const Area &a = *areas[r];
            for (int i = r; i < kMomentos; i += kRaias) {
                const Momento &m = momentos[i];
                const std::string trial = "moment " + std::to_string(i) + " ";
                auto p = a.Inicia();
                EsperaLinhas(*p, m.linhas);
                QThread::msleep(m.atrasoMs);
                const qint64 pid = p->processId();
                const bool vivo = Vivo(pid);
                if (vivo)
                    ::kill(static_cast<pid_t>(pid), m.sinal);
                const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
                a.EsperaProgramas();
                if (vivo) {
                    ++entregues;
                    const bool porSinal = s.codigo == 128 + m.sinal ||
                                          (p->exitStatus() == QProcess::CrashExit && p->exitCode() == m.sinal);
                    EXPECT_TRUE(porSinal) << trial << "status " << s.codigo << " after signal " << m.sinal << "\n"
                                          << s.erro.toStdString() << s.saida.toStdString();
                }
                a.ConfereNadaFoiParaLugarErrado(trial);
                a.Reinicia();
            }
        });
    for (std::thread &t : raias)
        t.join();
    EXPECT_GE(entregues.load(), 100) << "too many moments came after the program had ended";
}

