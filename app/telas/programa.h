#pragma once

class QApplication;

namespace ombrexa {

// The program: title, dialog service, main window and its start-up, message loop. Answers the exit status: 0 when
// the program ran, non-zero when it could not start (configuration, database, login).
int ExecutaPrograma(QApplication &app);

} // namespace ombrexa
