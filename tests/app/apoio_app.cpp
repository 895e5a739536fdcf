/*
 * Creates the tests' QApplication at most once per process, leaving any Qt application that
 * already exists in place.
 */
#include "tests/app/apoio_app.h"

#include <QApplication>

namespace ombrexa::teste {

void GaranteAplicacaoQt()
{
    if (QCoreApplication::instance())
        return;
    // Static because QApplication keeps references to argc and argv, which must outlive this
    // function.
    static int argc = 1;
    static char nome[] = "test_app";
    static char *argv[] = {nome, nullptr};
    new QApplication(argc, argv);
}

} // namespace ombrexa::teste
