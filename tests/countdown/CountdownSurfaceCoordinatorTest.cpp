// The countdown surfaces follow the settings once at start and then after each burst of
// changes, debounced by 80 ms.
#include "countdown/CountdownSurfaceCoordinator.h"
#include "settings/AppSettings.h"

#include "ManualTime.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

TEST(CountdownSurfaceCoordinator, AppliesOnceAtStartThenOncePerBurstOfChanges) {
    test::ManualTime time;
    test::SettingsTestStore fixture;
    AppSettings settings(fixture.store());
    CountdownSurfaceCoordinator coordinator(settings);
    QSignalSpy applied(&coordinator, &CountdownSurfaceCoordinator::applySettings);

    settings.countdownBaseColor.set(QStringLiteral("red"));
    EXPECT_EQ(applied.count(), 0) << "nothing before start()";

    coordinator.start();
    coordinator.start();
    EXPECT_EQ(applied.count(), 1);

    settings.countdownBaseColor.set(QStringLiteral("green"));
    time.advance(50ms);
    settings.countdownDigitsSize.set(120);
    time.advance(79ms);
    EXPECT_EQ(applied.count(), 1);
    time.advance(1ms);
    EXPECT_EQ(applied.count(), 2);
    time.advance(1s);
    EXPECT_EQ(applied.count(), 2);
}

}  // namespace
}  // namespace orvelo
