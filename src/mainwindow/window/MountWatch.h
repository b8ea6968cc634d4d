#pragma once

// Redraws the playlist's availability when a volume is mounted or unmounted. The kernel
// marks /proc/self/mounts readable-with-priority on every change of the mount table, so
// the watch wakes on changes only, with no polling. A new mount is announced 0.4 s later
// (the files appear a moment after the mount), an unmount at once.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace orvelo {

class MountWatch final : public QObject {
    Q_OBJECT
public:
    explicit MountWatch(std::function<void()> announce, QObject* parent = nullptr);
    ~MountWatch() override;

    void start();
    void stop();
    bool running() const { return notifier_ != nullptr; }
    // Compares the mount table with the last one read and announces as the change asks.
    void mountTableChanged();

private:
    qsizetype readMountCount() const;

    std::function<void()> announce_;
    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    qsizetype mountCount_ = 0;
};

}  // namespace orvelo
