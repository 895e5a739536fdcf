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
    const int resultado = RUN_ALL_TESTS();
    // A test that could not run here (GTEST_SKIP) makes the run "not run" for ctest (SKIP_RETURN_CODE, see
    // cmake/ombrexa.cmake), so the summary says it; a failure still fails the run.
    if (resultado == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return OMBREXA_SAIDA_TESTE_NAO_RODOU;
    return resultado;
}
