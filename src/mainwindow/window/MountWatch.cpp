#include "mainwindow/window/MountWatch.h"

#include "core/AppTime.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace orvelo {
namespace {
constexpr std::chrono::milliseconds kMountSettleDelay{400};
}

MountWatch::MountWatch(std::function<void()> announce, QObject* parent, QString mountTable)
    : QObject(parent), announce_(std::move(announce)), mountTable_(std::move(mountTable)) {}

MountWatch::~MountWatch() { stop(); }

void MountWatch::start() {
    if (notifier_) return;
    descriptor_ = ::open(mountTable_.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) return;
    mountCount_ = readMountCount();
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatch::mountTableChanged);
}

void MountWatch::stop() {
    delete std::exchange(notifier_, nullptr);
    if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

qsizetype MountWatch::readMountCount() const {
    // Reading the table through the watched descriptor also acknowledges the change.
    if (descriptor_ >= 0) {
        ::lseek(descriptor_, 0, SEEK_SET);
        char buffer[4096];
        while (::read(descriptor_, buffer, sizeof buffer) > 0) {
        }
    }
    QFile table(mountTable_);
    if (!table.open(QIODevice::ReadOnly)) return 0;
    return table.readAll().count('\n');
}

void MountWatch::mountTableChanged() {
    const qsizetype count = readMountCount();
    const bool unmounted = count < mountCount_;
    mountCount_ = count;
    if (unmounted) {
        announce_();
        return;
    }
    // A mount's files appear a moment after it. The kernel may wake us more than once for
    // one mount (a loaded machine sees its notices apart): one announcement covers them all.
    if (settlePending_) return;
    settlePending_ = true;
    QPointer<MountWatch> self(this);
    appScheduler().schedule(kMountSettleDelay, [self] {
        if (!self) return;
        self->settlePending_ = false;
        self->announce_();
    });
}

}  // namespace orvelo
