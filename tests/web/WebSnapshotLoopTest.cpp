#include "web/WebSnapshotLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvelo {
namespace {

TEST(WebSnapshotLoop, ASnapshotReportsTheTimeItTook) {
    WebSnapshotLoop loop;
    const int generation = loop.snapshotRequested(100.0);
    EXPECT_TRUE(loop.snapshotInFlight());
    const auto ms = loop.snapshotFinished(generation, 100.025);
    ASSERT_TRUE(ms.has_value());
    EXPECT_NEAR(*ms, 25.0, 1e-6);
    EXPECT_FALSE(loop.snapshotInFlight());
}

TEST(WebSnapshotLoop, AStalledSnapshotIsGivenUpAfterMoreThanFiveSeconds) {
    WebSnapshotLoop loop;
    EXPECT_FALSE(loop.restartIfStalled(50.0)) << "nothing in flight";
    loop.snapshotRequested(10.0);
    EXPECT_FALSE(loop.restartIfStalled(15.0)) << "exactly five seconds is not yet a stall";
    EXPECT_TRUE(loop.snapshotInFlight());
    EXPECT_TRUE(loop.restartIfStalled(15.001));
    EXPECT_FALSE(loop.snapshotInFlight());
    EXPECT_FALSE(loop.restartIfStalled(30.0)) << "restarted once";
}

TEST(WebSnapshotLoop, ALateResultAfterAStallRestartChangesNothing) {
    WebSnapshotLoop loop;
    const int stalled = loop.snapshotRequested(10.0);
    ASSERT_TRUE(loop.restartIfStalled(16.0));
    EXPECT_FALSE(loop.snapshotFinished(stalled, 16.5).has_value()) << "nothing newer in flight";

    const int stalledAgain = loop.snapshotRequested(17.0);
    ASSERT_TRUE(loop.restartIfStalled(23.0));
    const int newer = loop.snapshotRequested(23.0);
    EXPECT_FALSE(loop.snapshotFinished(stalledAgain, 23.1).has_value());
    EXPECT_TRUE(loop.snapshotInFlight()) << "the newer snapshot is still awaited";
    const auto ms = loop.snapshotFinished(newer, 23.2);
    ASSERT_TRUE(ms.has_value());
    EXPECT_NEAR(*ms, 200.0, 1e-6) << "timed from the newer request";
}

TEST(WebSnapshotLoop, TheCuedFrameIsRefreshedAtMostEveryQuarterSecond) {
    WebSnapshotLoop loop;
    struct Push {
        double at;
        bool refreshes;
    };
    const std::vector<Push> pushes{
        {100.0, true}, {100.1, false}, {100.24, false}, {100.25, true}, {100.3, false}, {101.0, true},
    };
    for (const auto& push : pushes) {
        SCOPED_TRACE(push.at);
        EXPECT_EQ(loop.cuedRefreshDue(push.at), push.refreshes);
    }
}

TEST(WebSnapshotLoop, ARefusalIsLoggedOncePerRaster) {
    WebSnapshotLoop loop;
    struct Push {
        const char* shows;
        int code;
        QSize raster;
        bool logged;
    };
    const std::vector<Push> pushes{
        {"a frame taken is never logged", 3, {1920, 1080}, false},
        {"cached only", 1, {1920, 1080}, false},
        {"the first refusal at HD", 0, {1920, 1080}, true},
        {"a second refusal at HD", 0, {1920, 1080}, false},
        {"nothing pushed at HD", -1, {1920, 1080}, false},
        {"taken in between", 2, {1920, 1080}, false},
        {"still silent at HD", 0, {1920, 1080}, false},
        {"a refusal at UHD", 0, {3840, 2160}, true},
        {"back at HD is a new raster", -1, {1920, 1080}, true},
    };
    for (const auto& push : pushes) {
        SCOPED_TRACE(push.shows);
        EXPECT_EQ(loop.logRefusal(push.code, push.raster), push.logged);
    }
}

}  // namespace
}  // namespace orvelo
