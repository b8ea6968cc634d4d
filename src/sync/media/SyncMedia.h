#pragma once

// The Backup's media: the Primary's manifest of the project's files, their resolution on
// the Backup, the copies into its show folder and the Primary's retries for what is missing.

#include "sync/model/SyncMessage.h"

#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

namespace orvelo {

class SyncMedia {
public:
    // A clip row's identifier (upper-case UUID text) and its file.
    using ClipFile = std::pair<QString, QUrl>;

    static SyncMedia& shared() {
        static SyncMedia instance;
        return instance;
    }

    // Not built yet: starts no retries.
    void startHealTimer() {}
    // Not built yet: does nothing.
    void stop() {}
    // Not built yet: keeps nothing.
    void rememberURLs(const std::vector<ClipFile>&) {}
    // Not built yet: offers no manifest.
    void offerManifest(const QString&, const std::vector<ClipFile>&) {}
    // Not built yet: ignores the manifest.
    void handleManifest(const SyncMessage::MediaManifest&) {}
    // Not built yet: ignores the report.
    void handleResolvedReport(const SyncMessage::ResolvedReport&) {}
};

}  // namespace orvelo
