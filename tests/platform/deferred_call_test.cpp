/*
 * Checks that a deferred call merges requests made before the event loop turns into one run of its
 * job, and that destroying the object drops a queued run.
 */
#include "platform/deferred_call.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

#include <memory>

namespace quillet {
namespace {

TEST(DeferredCall, RequestsUntilTheNextTurnMakeOneRunAndAGoneObjectNone)
{
    int runs = 0;
    TDeferredCall call([&] { ++runs; });
    call.Request();
    call.Request();
    EXPECT_TRUE(call.IsQueued());
    EXPECT_EQ(runs, 0) << "the job ran before the event loop turned";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(call.IsQueued());
    call.Request();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "a request after a run is met again";

    // The job refers to runs and not to the object, so a run after reset() would show as a 3.
    auto gone = std::make_unique<TDeferredCall>([&] { ++runs; });
    gone->Request();
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "a queued run outlived its object";
}

} // namespace
} // namespace quillet
