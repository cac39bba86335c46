/*
 * Creates a QCoreApplication with static arguments once, unless an application object already
 * exists.
 */
#include "tests/support/testCoreApp.h"

#include <QCoreApplication>

void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zv_tests";
    static char *argv[] = {name, nullptr};
    // Lives until the process ends.
    new QCoreApplication(argc, argv);
}
