#include <QApplication>
#include <csignal>
#include <gtest/gtest.h>

// Tests run inside an application object so that timers, widgets and the event loop work (offscreen).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program keeps ignored what its starter ignores: a test run started in the background of a script (SIGINT
    // ignored) or under nohup (SIGHUP) would hand that on to every program it starts, and the tests that stop one
    // would see it go on. The tests' programs start as a scheduler or a terminal starts them.
    for (int sinal : {SIGHUP, SIGINT, SIGTERM})
        std::signal(sinal, SIG_DFL);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
