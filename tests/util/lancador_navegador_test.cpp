/*
 * Starts shell scripts through LancadorNavegador and checks the handle it returns. Iniciou tells
 * whether the start worked, and AguardaFim waits up to a limit and answers true once the process
 * has ended.
 */
#include "util/lancador.h"
#include "util/lancador_navegador.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {
// A stand-in browser: a script that records its arguments and then runs what
// the test asks.
QString Script(const QTemporaryDir &pasta, const QString &corpo)
{
    const QString caminho = pasta.filePath(QStringLiteral("navegador falso.sh"));
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"%1\"; done\n%2\n")
                .arg(pasta.filePath(QStringLiteral("argumentos.txt")), corpo)
                .toUtf8());
    f.close();
    // Without the owner execute bit, the script could not be started as a program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return caminho;
}
} // namespace

TEST(LancadorNavegador, BrowserThatExitsEndsTheWaitAndGetsItsOwnProfile)
{
    QTemporaryDir pasta;
    const QString programa = Script(pasta, QStringLiteral("exit 0"));
    auto processo = LancadorNavegador().Inicia(programa, {QStringLiteral("--app=http://127.0.0.1/x?token=a b")});
    ASSERT_TRUE(processo->Iniciou());
    EXPECT_TRUE(processo->AguardaFim(std::chrono::minutes(5)));
    QFile f(pasta.filePath(QStringLiteral("argumentos.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // There are exactly two lines: the one argument passed and the profile option the launcher
    // adds after it.
    ASSERT_EQ(linhas.size(), 2);
    // One argument, blanks and all: no shell splits it.
    EXPECT_EQ(linhas[0], QStringLiteral("--app=http://127.0.0.1/x?token=a b"));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("--user-data-dir=")));
}

TEST(LancadorNavegador, WaitEndsAtItsLimitAndTheBrowserGoesWithTheHandle)
{
    QTemporaryDir pasta;
    // exec replaces the shell with sleep, so the running process is sleep itself, still busy when
    // the short wait ends.
    const QString programa = Script(pasta, QStringLiteral("exec sleep 60"));
    auto processo = LancadorNavegador().Inicia(programa, {});
    ASSERT_TRUE(processo->Iniciou());
    EXPECT_FALSE(processo->AguardaFim(std::chrono::milliseconds(200)));
    processo.reset(); // ends the child rather than leaving it behind
}

TEST(LancadorNavegador, ProgramThatCannotStart)
{
    auto processo = LancadorNavegador().Inicia(QStringLiteral("/nao/existe/navegador"), {});
    EXPECT_FALSE(processo->Iniciou());
    // A process that never started counts as already ended, so the wait returns true at once.
    EXPECT_TRUE(processo->AguardaFim(std::chrono::milliseconds(10)));
    // EscolheNavegador turns backslashes into forward slashes and keeps the blank in the path.
    EXPECT_EQ(EscolheNavegador(QStringLiteral("C:\\Programas\\Meu Navegador\\nav.exe")),
              QStringLiteral("C:/Programas/Meu Navegador/nav.exe"));
}
