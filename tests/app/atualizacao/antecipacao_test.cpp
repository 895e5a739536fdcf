#include "app/antecipacao.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace ombrexa;

namespace {

using Leitor = Antecipacao<QByteArray>;

// Files named 00.xml, 01.xml, ... in a temporary folder, each of the size given and starting with its number.
QStringList CriaArquivos(const QTemporaryDir &pasta, int quantos, qint64 tamanho)
{
    QStringList caminhos;
    for (int i = 0; i < quantos; ++i) {
        const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("%1.xml").arg(i, 2, 10, QLatin1Char('0')));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray conteudo = QByteArray::number(i) + ';';
        conteudo.append(QByteArray(std::max<qint64>(0, tamanho - conteudo.size()), 'x'));
        f.write(conteudo);
        caminhos << caminho;
    }
    return caminhos;
}

// The job counts the files it started to read; the test counts the results it took.
struct Contagem {
    std::atomic<int> iniciados{0};
    int tomados = 0;
};

std::function<QByteArray(const QString &)> LeContando(Contagem &c)
{
    return [&c](const QString &caminho) {
        ++c.iniciados;
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("não abriu");
        const QByteArray conteudo = f.readAll();
        if (conteudo.startsWith("2;"))
            throw std::runtime_error("arquivo 2");
        return conteudo;
    };
}

// Waits up to five seconds for the reading thread to have started the number of files given.
bool AguardaIniciados(const std::atomic<int> &iniciados, int n)
{
    for (int i = 0; i < 5000 && iniciados.load() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return iniciados.load() == n;
}

bool AguardaIniciados(const Contagem &c, int n)
{
    return AguardaIniciados(c.iniciados, n);
}

// Gives the reading thread time to go on if it were going to.
void Pausa()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

QByteArray Toma(Leitor &l, Contagem &c)
{
    QByteArray r = l.Espera();
    ++c.tomados;
    return r;
}

TEST(Antecipacao, SmallFilesAreReadAFewAheadAndTheThreadIsWokenOnlyWhenNearlyCaughtUp)
{
    QTemporaryDir pasta;
    const QStringList arquivos = CriaArquivos(pasta, 12, 100);
    Contagem c;
    Leitor leitor(arquivos, LeContando(c));
    const int n = int(Leitor::kDocumentos);

    // It runs ahead until it holds kDocumentos, then stops.
    ASSERT_TRUE(AguardaIniciados(c, n));
    Pausa();
    EXPECT_EQ(c.iniciados.load(), n);

    // Taking results while more than one is left does not wake it.
    EXPECT_TRUE(Toma(leitor, c).startsWith("0;"));
    EXPECT_TRUE(Toma(leitor, c).startsWith("1;"));
    Pausa();
    EXPECT_EQ(c.iniciados.load(), n);

    // Down to one, it reads ahead again up to kDocumentos.
    EXPECT_THROW(Toma(leitor, c), std::runtime_error); // file 2 threw while being read: it comes back in its turn
    ++c.tomados;
    ASSERT_TRUE(AguardaIniciados(c, c.tomados + n));
    Pausa();
    EXPECT_EQ(c.iniciados.load(), c.tomados + n);

    // Every other result in order, and nothing past the last file.
    for (int i = 3; i < arquivos.size(); ++i) {
        EXPECT_TRUE(Toma(leitor, c).startsWith(QByteArray::number(i) + ';')) << i;
        EXPECT_LE(c.iniciados.load() - c.tomados, n);
    }
    EXPECT_EQ(c.iniciados.load(), arquivos.size());
    EXPECT_THROW(leitor.Espera(), std::logic_error);
}

TEST(Antecipacao, LargeFilesAreHeldAheadOneAtATime)
{
    QTemporaryDir pasta;
    const QStringList arquivos = CriaArquivos(pasta, 4, Leitor::kBytes);
    Contagem c;
    Leitor leitor(arquivos, LeContando(c));
    for (int i = 0; i < 4; ++i) {
        // One large document read ahead, never a second one beside it.
        ASSERT_TRUE(AguardaIniciados(c, i + 1)) << i;
        Pausa();
        EXPECT_EQ(c.iniciados.load(), i + 1) << i;
        if (i == 2)
            EXPECT_THROW(leitor.Espera(), std::runtime_error);
        else
            EXPECT_TRUE(Toma(leitor, c).startsWith(QByteArray::number(i) + ';')) << i;
    }
    EXPECT_THROW(leitor.Espera(), std::logic_error);
}

TEST(Antecipacao, GoingAwayWithResultsUntakenStopsReading)
{
    QTemporaryDir pasta;
    const QStringList arquivos = CriaArquivos(pasta, 20, 100);
    Contagem c;
    {
        Leitor leitor(arquivos, LeContando(c));
        ASSERT_TRUE(AguardaIniciados(c, int(Leitor::kDocumentos)));
        EXPECT_TRUE(Toma(leitor, c).startsWith("0;"));
    }
    const int aoSair = c.iniciados.load();
    Pausa();
    EXPECT_EQ(c.iniciados.load(), aoSair);
    EXPECT_LE(aoSair, 1 + int(Leitor::kDocumentos));
}

// Counts where it is destroyed: on the test's thread or another one (a moved-from one counts nowhere).
std::thread::id threadDoTeste;
std::atomic<int> destruidosNoTeste{0}, destruidosFora{0};

struct Rastreado {
    bool vivo = true;
    Rastreado() = default;
    Rastreado(Rastreado &&o) noexcept : vivo(std::exchange(o.vivo, false)) {}
    Rastreado &operator=(Rastreado &&o) noexcept
    {
        vivo = std::exchange(o.vivo, false);
        return *this;
    }
    ~Rastreado()
    {
        if (vivo)
            ++(std::this_thread::get_id() == threadDoTeste ? destruidosNoTeste : destruidosFora);
    }
};

TEST(Antecipacao, ResultsHandedBackAreFreedOnTheReadingThread)
{
    threadDoTeste = std::this_thread::get_id();
    destruidosNoTeste = 0;
    destruidosFora = 0;
    QTemporaryDir pasta;
    const QStringList arquivos = CriaArquivos(pasta, 12, 100);
    std::atomic<int> iniciados{0};
    {
        Antecipacao<Rastreado> leitor(arquivos, [&iniciados](const QString &) {
            ++iniciados;
            return Rastreado();
        });
        const int n = int(Antecipacao<Rastreado>::kDocumentos);
        ASSERT_TRUE(AguardaIniciados(iniciados, n));
        // Two handed back while the thread sleeps; taking the next wakes it, and it frees them before reading on.
        leitor.Descarta(leitor.Espera());
        leitor.Descarta(leitor.Espera());
        Rastreado terceiro = leitor.Espera();
        ASSERT_TRUE(AguardaIniciados(iniciados, 2 * n - 1));
        EXPECT_EQ(destruidosFora.load(), 2);
        EXPECT_EQ(destruidosNoTeste.load(), 0);
        leitor.Descarta(std::move(terceiro));
        for (int i = 3; i < arquivos.size(); ++i)
            leitor.Descarta(leitor.Espera());
    }
    // Every result freed exactly once, wherever it was.
    EXPECT_EQ(destruidosFora.load() + destruidosNoTeste.load(), 12);
}

} // namespace
