#include "tools/transcode/TranscodeManager.h"

#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"

namespace orvelo {

const QString TranscodeManager::kWaiting = QStringLiteral("Waiting\u2026");
const QString TranscodeManager::kTranscoding = QStringLiteral("Transcoding\u2026");
const QString TranscodeManager::kReplaced = QStringLiteral("\u2713 Replaced");
const QString TranscodeManager::kSavedNotSwitched = QStringLiteral("Transcoded \u2014 file saved, playlist not updated");
const QString TranscodeManager::kCancelled = QStringLiteral("Cancelled");
const QString TranscodeManager::kFailedPrefix = QStringLiteral("Failed: ");

class TranscodeManager::Worker {};
struct TranscodeManager::Options {};

TranscodeManager::TranscodeManager(QObject* parent, Conversion conversion)
    : QObject(parent), conversion_(std::move(conversion)) {}

TranscodeManager::~TranscodeManager() = default;

void TranscodeManager::setPlaylist(PlaylistManager* playlist) { playlist_ = playlist; }
void TranscodeManager::setProject(ProjectManager* project) { project_ = project; }

void TranscodeManager::setPendingPreselectID(const std::optional<QUuid>& id) {
    if (pendingPreselectID_ == id) return;
    pendingPreselectID_ = id;
    emit pendingPreselectIDChanged();
    emit changed();
}

void TranscodeManager::start(const QList<PlaylistItem>& items, TranscodePreset, TranscodeResolution,
                             TranscodeFrameRate) {
    if (isRunning_ || items.isEmpty()) return;
    isRunning_ = true;
    cancelRequested_ = false;
    queuedCount_ = int(items.size());
    finishedCount_ = 0;
    for (const PlaylistItem& item : items) statusByItem_[item.id] = kWaiting;
    emit changed();
}

void TranscodeManager::clearCompletedBadges() {
    if (recentlyCompletedIDs_.isEmpty()) return;
    recentlyCompletedIDs_.clear();
    emit changed();
}

}  // namespace orvelo
