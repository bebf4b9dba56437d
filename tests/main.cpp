/*
 * Runs the whole test program while one application object stays alive.
 */
#include "support/application.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const quillet::TTestApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
