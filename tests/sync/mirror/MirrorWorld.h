#pragma once

// One machine's mirror for a test: the link's published state set by the test (no link
// thread), a playlist and project manager on the test's own settings, time that the test
// steps, the mirror's folders in a temporary folder, and a record of what the mirror sent
// and asked of its neighbours.

#include "ManualTime.h"
#include "SteppedSyncTime.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

#include "../../settings/SettingsTestStore.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace orvelo::test {

class MirrorWorld {
public:
    // The link's state is the test's to set.
    explicit MirrorWorld(SyncRole role);
    // On a started link: what the mirror sends goes to its peer; the media work, when given,
    // is the mirror's.
    explicit MirrorWorld(SyncEngine& startedLink, SyncMedia* media = nullptr);

    // The link comes up (the hook the link calls, as it arrives on the main thread).
    void linkUp();
    void linkDown();
    void attach() { mirror.attach(playlist, *project); }
    // Rows of clips (files need not exist) named after the given names.
    void addClips(const QStringList& names);
    // What the mirror sent, by case.
    std::vector<SyncMessage::ProjectPush> pushes() const;
    std::vector<SyncMessage::ProjectAck> acks() const;
    // A push of this playlist's rows as a Primary would send it.
    static SyncMessage::ProjectPush pushOf(qint64 rev, const QString& name, const QList<PlaylistItem>& rows,
                                           std::optional<QString> projectPath = std::nullopt);

    SyncMirrorServices mirrorServices();

    ManualTime time;
    SteppedSyncTime syncTime{time};
    QTemporaryDir folder;
    SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    SettingsRegistry registry{settings};
    ProjectSettingsSync settingsSync{registry, settings, fixture.store()};
    SyncEngine ownEngine;
    SyncEngine& engine;
    PlaylistManager playlist;
    std::unique_ptr<ProjectManager> project;
    MirrorFolderPlaces places;
    // The folders the mirror (and the media work) ask for, afresh on every use: `places`,
    // unless a test puts the application's own reading of the settings in its stead.
    std::function<MirrorFolderPlaces()> currentPlaces = [this] { return places; };
    std::vector<SyncMessage> sent;
    QStringList recentProjects;
    int remoteSettingsApplied = 0;
    std::vector<bool> activityHolds;
    SyncMirror mirror;
};

}  // namespace orvelo::test
