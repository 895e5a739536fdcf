#pragma once

#include <functional>

class QDialog;

namespace ombrexa {

// Shows a dialog modally and answers its result (QDialog::Accepted or Rejected). The login and the forms it opens
// go through here, so that tests can drive a dialog without an event loop by installing their own executor.
using TExecutorModal = std::function<int(QDialog &)>;
int ExecutaModal(QDialog &dialogo);
// Installs an executor (empty: the dialog's own exec) and answers the one it replaces.
TExecutorModal DefineExecutorModal(TExecutorModal executor);
// True while an executor is installed.
bool ExecutorModalDefinido();

} // namespace ombrexa
