// The wake from suspend as logind announces it, on a D-Bus daemon of the test's own.
#include "app/SystemWakeWatch.h"

#include "PrivateBus.h"

#include <gtest/gtest.h>
#include <QDBusMessage>
#include <QTest>

namespace orvelo {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// Hears logind's PrepareForShutdown, which the test sends last: the signals sent before it
// have then all reached the watch, which hears them on the same connection, in order.
class LastSignal : public QObject {
    Q_OBJECT
public:
    bool heard = false;
public slots:
    void arrived(bool) { heard = true; }
};

class SystemWakeWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/bootstrap installs it)";
        logind = bus.connect(QStringLiteral("wake-test-logind"));
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        stranger = bus.connect(QStringLiteral("wake-test-stranger"));
        QDBusConnection watching = bus.connect(QStringLiteral("wake-test-watch"));
        watch.emplace(watching, [this] { ++wakes; });
        ASSERT_TRUE(watching.connect(QString(), kPath, kManager, QStringLiteral("PrepareForShutdown"), &lastSignal,
                                     SLOT(arrived(bool))));
    }

    // A signal from a connection; it has reached the bus when this returns, so that the watch
    // hears the signals of both connections in the order sent.
    static void send(QDBusConnection& from, const QString& member, bool value) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kManager, member);
        signal << value;
        ASSERT_TRUE(from.send(signal));
        from.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }

    test::PrivateBus bus;
    QDBusConnection logind{QString()};
    QDBusConnection stranger{QString()};
    LastSignal lastSignal;
    int wakes = 0;
    std::optional<SystemWakeWatch> watch;
};

TEST_F(SystemWakeWatchTest, OnlyLogindsWakeIsHeard) {
    send(stranger, QStringLiteral("PrepareForSleep"), false);  // anyone may send it; only logind is believed
    send(logind, QStringLiteral("PrepareForSleep"), true);     // going to sleep is no wake
    send(logind, QStringLiteral("PrepareForSleep"), false);
    send(logind, QStringLiteral("PrepareForShutdown"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastSignal.heard; }, 30'000));
    EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace orvelo

#include "SystemWakeWatchTest.moc"
