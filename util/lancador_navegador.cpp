/*
 * Starts a browser as a child process with a throwaway profile folder and lets callers wait for
 * its window to close. LancadorNavegador hands out the installed launcher or the QProcess default.
 * The object returned by Inicia owns both the folder and the process, so destroying it ends the
 * browser and removes the profile.
 */
#include "util/lancador_navegador.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace ombrexa {

namespace {

class ProcessoQt : public IProcessoNavegador {
public:
    ProcessoQt(const QString &programa, const QStringList &argumentos)
    {
        // A profile folder of its own makes the window a process of its own: an
        // already open browser would otherwise take the address over and this
        // process would end at once.
        QStringList todos = argumentos;
        if (m_perfil.isValid())
            todos << QStringLiteral("--user-data-dir=") + QDir::toNativeSeparators(m_perfil.path());
        m_processo.setProgram(programa);
        m_processo.setArguments(todos);
        m_processo.setProcessChannelMode(QProcess::ForwardedChannels);
        m_processo.start();
        // An unstarted process leaves m_iniciou false, and AguardaFim then answers true at once.
        m_iniciou = m_processo.waitForStarted(10000);
    }

    ~ProcessoQt() override
    {
        // Terminate first, kill after 3 s, then wait again so the child has ended before the
        // QProcess is destroyed.
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.terminate();
            if (!m_processo.waitForFinished(3000))
                m_processo.kill();
            m_processo.waitForFinished(1000);
        }
    }

    bool Iniciou() const override { return m_iniciou; }

    bool AguardaFim(std::chrono::milliseconds limite) override
    {
        if (!m_iniciou)
            return true;
        QElapsedTimer relogio;
        relogio.start();
        while (m_processo.state() != QProcess::NotRunning) {
            if (relogio.elapsed() >= limite.count())
                return false;
            // Short 50 ms waits with processEvents between them keep the caller's events flowing,
            // so the limit is checked roughly every 50 ms.
            m_processo.waitForFinished(50);
            QCoreApplication::processEvents();
        }
        return true;
    }

private:
    // Declared before m_processo, so it exists when the constructor reads its path and is removed
    // only after the destructor has stopped the process.
    QTemporaryDir m_perfil;
    QProcess m_processo;
    bool m_iniciou = false;
};

class LancadorQt : public ILancadorNavegador {
public:
    std::unique_ptr<IProcessoNavegador> Inicia(const QString &programa, const QStringList &argumentos) override
    {
        return std::make_unique<ProcessoQt>(programa, argumentos);
    }
};

ILancadorNavegador *g_lancador = nullptr;

} // namespace

ILancadorNavegador &LancadorNavegador()
{
    static LancadorQt padrao;
    // Non-owning pointer: an installed launcher must outlive every use.
    return g_lancador ? *g_lancador : padrao;
}

void DefineLancadorNavegador(ILancadorNavegador *lancador) { g_lancador = lancador; }

} // namespace ombrexa
