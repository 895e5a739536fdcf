/*
 * Tests VerificaAtualizacao, which compares the executable with a file of the same name in the
 * configured update folder. Each test gets a fresh program folder holding a two-day-old executable
 * and a fake updater, plus an empty update folder. Dialogs are recorded rather than shown, so
 * their text and type can be checked.
 */
#include "app/aplicacao.h"
#include "app/verifica_atualizacao.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "tests/app/atualizador_falso.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class VerificaAtualizacaoTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder must point at the temporary one before the fake updater is created
        // and looked for there.
        DefinePastaPrograma(programa.path());
        executavel = programa.filePath(QStringLiteral("ombrexa"));
        Cria(executavel, QDateTime::currentDateTime().addDays(-2));
        teste::CriaAtualizadorFalso(programa.filePath(QStringLiteral("TAVUpd")));
    }
    // The program folder is cleared so later tests do not see a folder the QTemporaryDir has
    // already removed.
    void TearDown() override { DefinePastaPrograma(QString()); }

    static void Cria(const QString &caminho, const QDateTime &data)
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // The file is closed and reopened before its time is set, so no pending write can move the
        // time set below.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(data, QFileDevice::FileModificationTime));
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
    // A missing folder gives exactly one notice, of confirmation type, and no update.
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
    // Three cases start nothing: no copy, a copy with the executable's own time, and an older copy
    // (three days old against two).
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QFileInfo(executavel).lastModified());
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QDateTime::currentDateTime().addDays(-3));
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    EXPECT_TRUE(dialogos.Registros().empty());
    // No arguments file in the program folder means the fake updater never ran.
    EXPECT_FALSE(QFile::exists(programa.filePath(QStringLiteral("argumentos.txt"))));
}

TEST_F(VerificaAtualizacaoTeste, NewerCopyStartsTheUpdaterWithItsThreeArguments)
{
    // Windows separators in the configured folder are accepted.
    apl.SetDirAtualizacao(QDir::toNativeSeparators(atualizacao.path()).replace(QLatin1Char('/'), QLatin1Char('\\')));
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QDateTime::currentDateTime());
    // A copy with the current time is newer than the two-day-old executable. The updater is
    // started with the copy's path, the executable's path and the bare name.
    ASSERT_TRUE(VerificaAtualizacao(executavel));
    EXPECT_EQ(teste::ArgumentosDoAtualizadorFalso(programa.filePath(QStringLiteral("TAVUpd"))),
              QStringList({atualizacao.filePath(QStringLiteral("ombrexa")), executavel, QStringLiteral("ombrexa")}));
}

TEST_F(VerificaAtualizacaoTeste, MissingUpdaterIsError2099)
{
    // The updater is removed first, so starting it fails and a numbered error is shown.
    QFile::remove(programa.filePath(QStringLiteral("TAVUpd")));
    apl.SetDirAtualizacao(atualizacao.path());
    Cria(atualizacao.filePath(QStringLiteral("ombrexa")), QDateTime::currentDateTime());
    EXPECT_FALSE(VerificaAtualizacao(executavel));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_TRUE(dialogos.Registros()[0].texto.startsWith(QStringLiteral("[Erro 2099] ")));
}
