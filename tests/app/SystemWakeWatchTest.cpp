// The wake from suspend as logind announces it, on a D-Bus daemon of the test's own.
#include "app/SystemWakeWatch.h"

#include "PrivateBus.h"

#include <gtest/gtest.h>
#include <QDBusMessage>
#include <QTest>

namespace orvelo {
namespace {

class SystemWakeWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/bootstrap installs it)";
        logind = bus.connect(QStringLiteral("wake-test-logind"));
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        stranger = bus.connect(QStringLiteral("wake-test-stranger"));
        watch.emplace(bus.connect(QStringLiteral("wake-test-watch")), [this] { ++wakes; });
    }

    // PrepareForSleep from a connection; it has reached the bus when this returns, so that the
    // watch hears the signals in the order sent.
    static void prepareForSleep(QDBusConnection& from, bool goingToSleep) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << goingToSleep;
        ASSERT_TRUE(from.send(signal));
        from.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }

    test::PrivateBus bus;
    QDBusConnection logind{QString()};
    QDBusConnection stranger{QString()};
    int wakes = 0;
    std::optional<SystemWakeWatch> watch;
};

TEST_F(SystemWakeWatchTest, OnlyLogindsWakeIsHeard) {
    prepareForSleep(stranger, false);  // anyone may send it; only logind is believed
    prepareForSleep(logind, true);     // going to sleep is no wake
    prepareForSleep(logind, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes > 0; }, 30'000));
    prepareForSleep(logind, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes > 1; }, 30'000));
    EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace orvelo
