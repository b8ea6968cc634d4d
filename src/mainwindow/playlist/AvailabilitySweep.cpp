#include "mainwindow/playlist/AvailabilitySweep.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"

#include <QMetaObject>
#include <QStringList>

#include <pthread.h>

#include <mutex>
#include <thread>

namespace orvelo {

// Where a finished sweep finds its way back: the sweep may be gone by then, and a check
// on a dead mount may never return, so the worker owns nothing of the sweep's.
struct AvailabilitySweep::Mailbox {
    std::mutex mutex;
    AvailabilitySweep* owner = nullptr;  // null once the sweep is destroyed
};

AvailabilitySweep::AvailabilitySweep(PlaylistManager& playlist, ReadabilityCheck check, QObject* parent)
    : QObject(parent), playlist_(playlist), check_(check ? std::move(check) : ReadabilityCheck(isReadableFile)),
      mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->owner = this;
}

AvailabilitySweep::~AvailabilitySweep() {
    if (started_) appScheduler().cancel(nextTick_);
    const std::lock_guard lock(mailbox_->mutex);
    mailbox_->owner = nullptr;
}

void AvailabilitySweep::start() {
    if (started_) return;
    started_ = true;
    scheduleTick();
}

void AvailabilitySweep::scheduleTick() {
    nextTick_ = appScheduler().schedule(kInterval, [this] {
        tick();
        scheduleTick();
    });
}

void AvailabilitySweep::tick() {
    if (sweeping_) {
        if (!reportedStall_) log::line("AVAILABILITY", "The last file check has not finished; checks wait for it");
        reportedStall_ = true;
        return;
    }
    QStringList paths;
    for (const PlaylistItem& row : playlist_.items()) {
        if (row.kind == PlaylistItemKind::clip) paths.append(row.filePath());
    }
    if (paths.isEmpty()) return;

    sweeping_ = true;
    std::thread([paths = std::move(paths), check = check_, mailbox = mailbox_] {
        pthread_setname_np(pthread_self(), "ORVELO avail");
        QHash<QString, bool> results;
        for (const QString& path : paths) results.insert(path, check(path));
        const std::lock_guard lock(mailbox->mutex);
        if (AvailabilitySweep* owner = mailbox->owner) {
            QMetaObject::invokeMethod(
                owner, [owner, results] { owner->apply(results); }, Qt::QueuedConnection);
        }
    }).detach();
}

void AvailabilitySweep::apply(const QHash<QString, bool>& results) {
    sweeping_ = false;
    reportedStall_ = false;
    // Rows, menus and the information panel read availability again on this signal.
    if (PlaylistItem::applyAvailabilitySweep(results)) emit playlist_.itemsChanged();
}

}  // namespace orvelo
