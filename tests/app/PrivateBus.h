#pragma once

// A D-Bus daemon of the test's own, on a socket in a temporary folder, stopped with the
// object. Services and clients connect to it by its address.

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

namespace orvelo::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // A new connection to the bus under a name unique to this test.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

}  // namespace orvelo::test
