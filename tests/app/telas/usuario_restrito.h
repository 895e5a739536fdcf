#pragma once

// The real program run as a user whom file permissions bind. Root reads a file of mode 000 all the same, and the
// tests run as root on CI: there the program is started as "nobody" (with the group "firebird", whose folder
// /tmp/firebird the embedded database engine keeps its locks in), and what it must use is handed to that user
// first. Run by anyone else, the program runs as that user and nothing is handed over.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <ftw.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrexa::teste {

class UsuarioRestrito {
public:
    static constexpr uid_t kUsuario = 65534;
    static constexpr gid_t kGrupo = 65534;

    // True when the program must be started as another user for permissions to count.
    static bool Necessario() { return ::geteuid() == 0; }

    // The command line that starts the executable with the arguments, as the restricted user when needed.
    static QStringList Comando(const QString &executavel, const QStringList &argumentos)
    {
        if (!Necessario())
            return QStringList{executavel} + argumentos;
        QStringList comando{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kUsuario),
                            QStringLiteral("--regid=%1").arg(kGrupo)};
        const struct group *firebird = ::getgrnam("firebird");
        EXPECT_NE(firebird, nullptr) << "the group firebird is missing: the embedded engine's lock folder needs it";
        comando << (firebird ? QStringLiteral("--groups=%1").arg(firebird->gr_gid) : QStringLiteral("--clear-groups"));
        return comando << QStringLiteral("--") << executavel << argumentos;
    }

    // The restricted user's environment: a home of its own (root's cannot be read), and the embedded engine's root
    // (FIREBIRD) copied into the program's folder: the build's own may lie in a folder only its owner can enter (a
    // clone under a private folder). The copy holds the same configuration and links to the same system engine.
    static void AjustaAmbiente(QProcessEnvironment &ambiente, const QString &casa, const QString &pastaPrograma)
    {
        if (!Necessario())
            return;
        ambiente.insert(QStringLiteral("HOME"), casa);
        const QString raiz = ambiente.value(QStringLiteral("FIREBIRD"));
        if (raiz.isEmpty())
            return;
        const QString copia = pastaPrograma + QStringLiteral("/firebird-restrito");
        if (!QFileInfo::exists(copia)) {
            EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), raiz, copia}), 0) << raiz.toStdString();
            Entrega(copia);
        }
        ambiente.insert(QStringLiteral("FIREBIRD"), copia);
    }

    // Hands the folder and everything in it to the restricted user (a workspace: its database, its key file of mode
    // 600, its XML files). Links are handed over themselves, never what they point to.
    static void Entrega(const QString &pasta)
    {
        if (!Necessario())
            return;
        EXPECT_EQ(::nftw(QFile::encodeName(pasta).constData(), &UsuarioRestrito::EntregaUm, 32, FTW_PHYS), 0)
            << pasta.toStdString();
    }

    // Hands over only the folder itself, so the program can create files in it; what it holds stays as it is (the
    // program's folder holds a hard link to the built executable, whose owner must not change).
    static void EntregaPasta(const QString &pasta)
    {
        if (Necessario()) {
            EXPECT_EQ(::chown(QFile::encodeName(pasta).constData(), kUsuario, kGrupo), 0) << pasta.toStdString();
        }
    }

    // A file the program cannot open: no permission at all for anyone but root.
    static void TornaIlegivel(const QString &arquivo)
    {
        EXPECT_EQ(::chmod(QFile::encodeName(arquivo).constData(), 0), 0) << arquivo.toStdString();
    }

private:
    static int EntregaUm(const char *caminho, const struct stat *, int, struct FTW *)
    {
        return ::lchown(caminho, kUsuario, kGrupo);
    }
};

} // namespace ombrexa::teste
