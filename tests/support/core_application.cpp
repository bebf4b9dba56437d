/*
 * Gives test programs without windows a plain QCoreApplication, with no widgets.
 */
#include "support/application.h"

namespace quillet {

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace quillet
