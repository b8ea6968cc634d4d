#include "web/WebPageLoadState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace orvelo {
namespace {

using std::chrono::seconds;

std::vector<seconds> delays(WebPageLoadState& state, int failures) {
    std::vector<seconds> result;
    for (int i = 0; i < failures; ++i) result.push_back(state.nextRetryDelay());
    return result;
}

TEST(WebPageLoadState, FailuresWaitLongerEachTimeUpToThirtySeconds) {
    WebPageLoadState state;
    EXPECT_EQ(delays(state, 8), (std::vector<seconds>{seconds{2}, seconds{5}, seconds{10}, seconds{20}, seconds{30},
                                                      seconds{30}, seconds{30}, seconds{30}}));
    EXPECT_EQ(state.retryCount(), 8);
}

TEST(WebPageLoadState, AFinishedLoadOrAResetStartsTheBackOffAgain) {
    WebPageLoadState state;
    delays(state, 6);
    state.finished();
    EXPECT_EQ(state.retryCount(), 0);
    EXPECT_EQ(delays(state, 2), (std::vector<seconds>{seconds{2}, seconds{5}}));

    delays(state, 3);
    state.resetRetries();
    EXPECT_EQ(state.nextRetryDelay(), seconds{2});

    // A load that only commits leaves the back-off where it was.
    delays(state, 2);
    state.restart();
    state.commitSettled(state.commit());
    EXPECT_EQ(state.nextRetryDelay(), seconds{20});
}

TEST(WebPageLoadState, AHeldBackOffOutlastsFinishedLoadsUntilTheRowIsReloaded) {
    WebPageLoadState state;
    state.holdBackOff();
    EXPECT_EQ(state.nextRetryDelay(), seconds{2});
    // The page loads each time, and each time ends up stopped again.
    state.finished();
    EXPECT_EQ(state.nextRetryDelay(), seconds{5});
    state.finished();
    EXPECT_EQ(state.nextRetryDelay(), seconds{10});

    // The operator reloads the row: the back-off starts again, and is no longer held.
    state.resetRetries();
    EXPECT_EQ(state.nextRetryDelay(), seconds{2});
    state.finished();
    EXPECT_EQ(state.nextRetryDelay(), seconds{2});
}

TEST(WebPageLoadState, AFinishedPageIsReadyAtOnceWhateverCameBefore) {
    WebPageLoadState state;
    state.restart();
    const int committed = state.commit();
    EXPECT_FALSE(state.pageReady());
    EXPECT_TRUE(state.finished()) << "the loop starts";
    EXPECT_TRUE(state.pageReady());
    EXPECT_FALSE(state.finished()) << "already ready: no second loop";
    EXPECT_FALSE(state.commitSettled(committed)) << "already ready";
    EXPECT_TRUE(state.pageReady());
}

TEST(WebPageLoadState, ACommittedPageIsReadyOnlyWhenNothingHappenedSinceItsLastCommit) {
    {
        SCOPED_TRACE("a page that commits and never finishes");
        WebPageLoadState state;
        state.restart();
        EXPECT_TRUE(state.commitSettled(state.commit()));
        EXPECT_TRUE(state.pageReady());
    }
    {
        SCOPED_TRACE("a second commit within the wait postpones readiness to its own");
        WebPageLoadState state;
        state.restart();
        const int first = state.commit();
        const int second = state.commit();
        EXPECT_FALSE(state.commitSettled(first));
        EXPECT_FALSE(state.pageReady());
        EXPECT_TRUE(state.commitSettled(second));
    }
    {
        SCOPED_TRACE("a new load, a broken navigation or an ended process voids it");
        WebPageLoadState state;
        const int committed = state.commit();
        state.restart();
        EXPECT_FALSE(state.commitSettled(committed));
        EXPECT_FALSE(state.pageReady());
    }
    {
        SCOPED_TRACE("a failure that leaves the generation alone (a failed provisional load) does not");
        WebPageLoadState state;
        const int committed = state.commit();
        EXPECT_EQ(state.nextRetryDelay(), seconds{2});
        EXPECT_TRUE(state.commitSettled(committed));
    }
}

TEST(WebPageLoadState, EveryRestartOrCommitMakesAReadyPageWaitAgain) {
    WebPageLoadState state;
    state.finished();
    const int before = state.loadGeneration();
    state.restart();
    EXPECT_FALSE(state.pageReady());
    EXPECT_EQ(state.loadGeneration(), before + 1);
    state.finished();
    state.commit();
    EXPECT_FALSE(state.pageReady());
    EXPECT_EQ(state.loadGeneration(), before + 2);
}

}  // namespace
}  // namespace orvelo
