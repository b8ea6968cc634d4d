// Window work run on the main thread and waited for: directly when the caller is the main
// thread (queueing to itself would never return), queued from another thread, and given
// up, never run, when the main thread does not get to it in time.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "player/MainThreadCall.h"

namespace orvelo::player {
namespace {

using namespace std::chrono_literals;

TEST(MainThreadCall, OnTheMainThreadTheWorkRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(runOnMainThreadAndWait([&] { ran = true; }, 10ms));
    EXPECT_TRUE(ran);
}

TEST(MainThreadCall, FromAnotherThreadTheWorkRunsOnTheMainThread) {
    QThread* ranOn = nullptr;
    std::atomic<bool> returned{false};
    bool result = false;
    std::thread caller([&] {
        result = runOnMainThreadAndWait([&] { ranOn = QThread::currentThread(); }, 5s);
        returned = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    caller.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(MainThreadCall, AMainThreadThatDoesNotAnswerInTimeIsGivenUpAndTheWorkNeverRuns) {
    std::atomic<bool> ran{false};
    bool result = true;
    // The main thread is busy (joining) for the whole call.
    std::thread caller([&] { result = runOnMainThreadAndWait([&] { ran = true; }, 50ms); });
    caller.join();
    EXPECT_FALSE(result);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace orvelo::player
