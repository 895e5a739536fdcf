#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace ombrexa {

// One browser window started as a child process: it lives as long as its
// window.
class IProcessoNavegador {
public:
    virtual ~IProcessoNavegador() = default;
    // Whether the program could be started at all.
    virtual bool Iniciou() const = 0;
    // Waits until the browser ends or the limit passes, letting events flow
    // meanwhile; true when it ended.
    virtual bool AguardaFim(std::chrono::milliseconds limite) = 0;
};

// Starts a browser program with its arguments, never through a shell. Tests
// install their own.
class ILancadorNavegador {
public:
    virtual ~ILancadorNavegador() = default;
    virtual std::unique_ptr<IProcessoNavegador> Inicia(const QString &programa, const QStringList &argumentos) = 0;
};

// The process-wide launcher: the installed one, else one over QProcess. nullptr
// restores that one.
ILancadorNavegador &LancadorNavegador();
void DefineLancadorNavegador(ILancadorNavegador *lancador);

} // namespace ombrexa
