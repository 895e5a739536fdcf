#include "app/aplicacao.h"
#include "app/verifica_atualizacao.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class VerificaAtualizacaoTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefinePastaPrograma(programa.path());
        executavel = programa.filePath(QStringLiteral("ombrexa"));
        Cria(executavel, QDateTime::currentDateTime().addDays(-2));
        // The fake updater writes each argument it gets on a line of its own.
        const QString atualizador = programa.filePath(QStringLiteral("TAVUpd"));
        QFile script(atualizador);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/argumentos.tmp\"\n"
                     "mv \"$(dirname \"$0\")/argumentos.tmp\" \"$(dirname \"$0\")/argumentos.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override { DefinePastaPrograma(QString()); }

    static void Cria(const QString &caminho, const QDateTime &data)
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(data, QFileDevice::FileModificationTime));
    }

    // What the updater received, once it has run (bounded wait; no timing is asserted).
    QStringList Argumentos() const
    {
        QFile f(programa.filePath(QStringLiteral("argumentos.txt")));
        for (int i = 0; i < 200 && !f.exists(); ++i)
            QThread::msleep(50);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir programa;
    QTemporaryDir atualizacao;
    QString executavel;
    TAplicacao apl;
    GravadorDialogos dialogos;
};

} // namespace

TEST_F(VerificaAtualizacaoTeste, MissingFolderOnlyShowsANotice)
{
    apl.SetDirAtualizacao(atualizacao.filePath(QStringLiteral("nao-existe")));
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].texto,
              QStringLiteral("Não foi possível localizar o diretório configurado para verificar se há nova versão do Vorn "
                             "DMS.\r\nConfigure-o para poder utilizar o sistema."));
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtConfirmation);
}

TEST_F(VerificaAtualizacaoTeste, NoCopyOrSameDateStartsNothing)
{
    apl.SetDirAtualizacao(atualizacao.path());
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QFileInfo(executavel).lastModified());
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QDateTime::currentDateTime().addDays(-3));
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    EXPECT_TRUE(dialogos.Registros().empty());
    EXPECT_FALSE(QFile::exists(programa.filePath(QStringLiteral("argumentos.txt"))));
}

TEST_F(VerificaAtualizacaoTeste, NewerCopyStartsTheUpdaterWithItsThreeArguments)
{
    // Windows separators in the configured folder are accepted.
    apl.SetDirAtualizacao(QDir::toNativeSeparators(atualizacao.path()).replace(QLatin1Char('/'), QLatin1Char('\\')));
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QDateTime::currentDateTime());
    ASSERT_TRUE(VerificaAtualizacao(executavel));
    EXPECT_EQ(Argumentos(), QStringList({atualizacao.filePath(QStringLiteral("ombrexa")), executavel, QStringLiteral("ombrexa")}));
}

TEST_F(VerificaAtualizacaoTeste, MissingUpdaterIsError2099)
{
    QFile::remove(programa.filePath(QStringLiteral("TAVUpd")));
    apl.SetDirAtualizacao(atualizacao.path());
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QDateTime::currentDateTime());
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_TRUE(dialogos.Registros()[0].texto.startsWith(QStringLiteral("[Erro 2099] ")));
}
