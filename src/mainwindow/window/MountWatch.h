#pragma once

// Redraws the playlist's availability when a volume is mounted or unmounted. The kernel
// marks /proc/self/mounts as having priority data on every change of the mount table, so
// the watch wakes on changes only, with no polling. A new mount is announced 0.4 s later
// (the files appear a moment after the mount), an unmount at once.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace orvelo {

class MountWatch final : public QObject {
    Q_OBJECT
public:
    // mountTable: this process's table unless told otherwise (any /proc/<pid>/mounts).
    explicit MountWatch(std::function<void()> announce, QObject* parent = nullptr,
                        QString mountTable = QStringLiteral("/proc/self/mounts"));
    ~MountWatch() override;

    void start();
    void stop();
    bool running() const { return notifier_ != nullptr; }
    // Compares the mount table with the last one read and announces as the change asks.
    void mountTableChanged();

private:
    qsizetype readMountCount() const;

    std::function<void()> announce_;
    QString mountTable_;
    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    qsizetype mountCount_ = 0;
    // A new mount's announcement is waiting for its files to settle.
    bool settlePending_ = false;
};

}  // namespace orvelo
