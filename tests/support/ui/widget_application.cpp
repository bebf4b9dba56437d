/*
 * Supplies tests with a QApplication, which widgets need, as a QCoreApplication.
 */
#include "support/application.h"

#include <QApplication>

namespace quillet {

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace quillet
