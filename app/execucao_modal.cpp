/*
 * Every modal dialog runs through one replaceable function object kept in this file, and a dialog
 * falls back to its own exec when none is installed.
 */
#include "app/execucao_modal.h"

#include <QDialog>

namespace ombrexa {

namespace {
TExecutorModal g_executor;
}

int ExecutaModal(QDialog &dialogo)
{
    return g_executor ? g_executor(dialogo) : dialogo.exec();
}

bool ExecutorModalDefinido()
{
    return static_cast<bool>(g_executor);
}

TExecutorModal DefineExecutorModal(TExecutorModal executor)
{
    // The old executor is moved out before the new one is stored, so the caller can put it back
    // later.
    TExecutorModal anterior = std::move(g_executor);
    g_executor = std::move(executor);
    return anterior;
}

} // namespace ombrexa
