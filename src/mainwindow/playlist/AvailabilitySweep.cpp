#include "mainwindow/playlist/AvailabilitySweep.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/WorkerMailbox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <pthread.h>

#include <optional>
#include <thread>

namespace orvelo {

AvailabilitySweep::AvailabilitySweep(PlaylistManager& playlist, ReadabilityCheck check, QObject* parent)
    : QObject(parent), playlist_(playlist), check_(check ? std::move(check) : ReadabilityCheck(isReadableFile)),
      mailbox_(std::make_shared<WorkerMailbox>(this)) {}

AvailabilitySweep::~AvailabilitySweep() {
    if (started_) appScheduler().cancel(nextTick_);
    mailbox_->close();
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

// What one sweep found, handed from its worker to the main thread.
struct AvailabilitySweep::Findings {
    QHash<QString, bool> readable;
    // The current stamp of each unplayable row's file that could be looked at.
    QHash<QString, FileStamp> stamps;
    // New readings of the files whose stamp changed since their last reading.
    QHash<QString, Reading> fresh;
};

AvailabilitySweep::FileStamp AvailabilitySweep::stampOf(const QString& path) {
    const QFileInfo file(path);
    // A pipe's time moves with every write, and a reading takes what its writer sends,
    // which the cue then misses: only regular files are read again.
    if (!file.isFile()) return {};
    return {file.size(), file.lastModified().toMSecsSinceEpoch()};
}

void AvailabilitySweep::tick() {
    if (sweeping_) {
        if (!reportedStall_) log::line("AVAILABILITY", "The last file check has not finished; checks wait for it");
        reportedStall_ = true;
        return;
    }
    QStringList paths;
    // Unplayable files with the stamp of their last reading (none before the first).
    QHash<QString, std::optional<FileStamp>> unplayable;
    for (const PlaylistItem& row : playlist_.items()) {
        if (row.kind != PlaylistItemKind::clip) continue;
        paths.append(row.filePath());
        if (row.fileInfo.problem.isEmpty()) continue;
        const auto reading = readings_.constFind(row.filePath());
        unplayable.insert(row.filePath(),
                          reading == readings_.constEnd() ? std::nullopt : std::optional(reading->stamp));
    }
    if (paths.isEmpty()) return;

    sweeping_ = true;
    // One sweep at a time: the round is only there to name this one.
    const std::uint64_t round = mailbox_->nextGeneration();
    std::thread([paths = std::move(paths), unplayable = std::move(unplayable), check = check_, mailbox = mailbox_,
                 round, self = this] {
        pthread_setname_np(pthread_self(), "ORVELO avail");
        Findings findings;
        for (const QString& path : paths) findings.readable.insert(path, check(path));
        for (auto file = unplayable.constBegin(); file != unplayable.constEnd(); ++file) {
            const FileStamp stamp = stampOf(file.key());
            if (stamp.size < 0) continue;
            findings.stamps.insert(file.key(), stamp);
            if (file.value() != stamp)
                findings.fresh.insert(file.key(), {stamp, PlaylistItem::readFileInfo(file.key())});
        }
        mailbox->post(round, [self, findings = std::move(findings)] { self->apply(findings); });
    }).detach();
}

void AvailabilitySweep::apply(const Findings& findings) {
    sweeping_ = false;
    reportedStall_ = false;
    takeReadings(findings);
    // Rows, menus and the information panel read availability again on this signal.
    if (PlaylistItem::applyAvailabilitySweep(findings.readable)) emit playlist_.itemsChanged();
}

void AvailabilitySweep::takeReadings(const Findings& findings) {
    for (auto fresh = findings.fresh.constBegin(); fresh != findings.fresh.constEnd(); ++fresh)
        readings_.insert(fresh.key(), fresh.value());
    // Rows are matched by path, whatever happened to the list while the sweep ran; a row
    // that an undo brought back with its old error takes the newest reading again.
    const QList<PlaylistItem> rows = playlist_.items();
    for (const PlaylistItem& row : rows) {
        if (row.kind != PlaylistItemKind::clip || row.fileInfo.problem.isEmpty()) continue;
        const auto stamp = findings.stamps.constFind(row.filePath());
        const auto reading = readings_.constFind(row.filePath());
        if (stamp == findings.stamps.constEnd() || reading == readings_.constEnd() || reading->stamp != *stamp)
            continue;
        if (reading->info.problem == row.fileInfo.problem) continue;
        PlaylistItem updated = row;
        updated.fileInfo = reading->info;
        updated.fileInfoVersion = reading->info.fileInfoVersion;
        log::line("AVAILABILITY", reading->info.problem.isEmpty()
                                      ? log::outsideText(row.filePath().toStdString()) + " can be played again"
                                      : log::outsideText(row.filePath().toStdString()) + ": " +
                                            log::outsideText(reading->info.problem.toStdString()));
        // The file changed, not the show: no undo step, and nothing for the project to save.
        playlist_.updateItem(updated);
    }
}

}  // namespace orvelo
