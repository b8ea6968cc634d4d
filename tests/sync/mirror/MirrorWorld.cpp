/*
 * Sets up one machine's mirror with its project manager, playlist and settings, and records what
 * the mirror sends and asks for. The callbacks handed to the mirror write into plain members that
 * a test reads afterwards. A test normally attaches the playlist, brings the link up, changes
 * something and then looks at the recorded messages. Time and folders belong to the test, so
 * nothing here touches the user's own data.
 */
#include "MirrorWorld.h"

#include "SyncPairingOfRole.h"

#include <QDir>

namespace orvelo::test {

// The other constructor runs in full first, with a send that also passes messages to the engine.
// This one then sets the pairing and installs services whose send just records, as no link is
// running.
MirrorWorld::MirrorWorld(SyncRole role) : MirrorWorld(ownEngine) {
    engine.setPairing(pairingOfRole(role));
    SyncMirrorServices services = mirrorServices();
    services.send = [this](const SyncMessage& message) { sent.push_back(message); };
    mirror.install(std::move(services));
}

// The callbacks and services hold pointers into this object, so it has to stay in place while the
// project manager and the mirror use them.
MirrorWorld::MirrorWorld(SyncEngine& startedLink, SyncMedia* media) : engine(startedLink) {
    ProjectServices projectServices;
    projectServices.registry = &registry;
    projectServices.settingsSync = &settingsSync;
    projectServices.settings = &settings;
    // The engine is asked at each call, so a pairing set after the project manager was built still
    // counts.
    projectServices.isPairedBackup = [this] { return engine.isPairedBackup(); };
    projectServices.documentsFolder = folder.filePath(QStringLiteral("Documents"));
    project = std::make_unique<ProjectManager>(projectServices);
    // The show folder is left empty, so the mirror's folders fall under the application data path
    // inside the temporary folder, as copy number 1.
    places = MirrorFolderPlaces{{}, folder.filePath(QStringLiteral("AppData/ORVELO")), 1};
    SyncMirrorServices services = mirrorServices();
    services.media = media;
    services.send = [this](const SyncMessage& message) {
        // The message is recorded before it goes to the engine, so the test's list holds it
        // whatever the link does with it.
        sent.push_back(message);
        engine.send(message);
    };
    mirror.install(std::move(services));
}

SyncMirrorServices MirrorWorld::mirrorServices() {
    SyncMirrorServices services;
    services.engine = &engine;
    services.settings = &settings;
    services.time = syncTime.timeBase();
    // The settings themselves are dropped; a test can see how often they were applied, but not
    // their values.
    services.applyRemoteSettings = [this](const std::optional<ProjectSettings>&) { ++remoteSettingsApplied; };
    services.addRecentProject = [this](const QString& path) { recentProjects.append(path); };
    services.folderPlaces = [this] { return currentPlaces(); };
    services.holdTimingActivity = [this](bool held) { activityHolds.push_back(held); };
    return services;
}

// The state is set before the hook is called, so a mirror that asks the engine from inside the
// hook already finds the link connected. Going down keeps the same order.
void MirrorWorld::linkUp() {
    engine.setLinkState(SyncLinkState::connected);
    mirror.linkCameUp();
}

void MirrorWorld::linkDown() {
    engine.setLinkState(SyncLinkState::lost);
    mirror.linkWentDown();
}

// New rows go after the present ones and the list is set once, not once per name. The files are
// never made, so the frame count is given here.
void MirrorWorld::addClips(const QStringList& names) {
    QList<PlaylistItem> rows = playlist.items();
    for (const QString& name : names) {
        PlaylistItem row(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Media/") + name)));
        row.fileInfo.totalFrames = 100;
        rows.append(row);
    }
    playlist.setItems(rows);
}

// The pushes come in the order they were sent, as copies, so later sends do not change a result a
// test already holds.
std::vector<SyncMessage::ProjectPush> MirrorWorld::pushes() const {
    std::vector<SyncMessage::ProjectPush> found;
    for (const SyncMessage& message : sent) {
        if (const auto* push = std::get_if<SyncMessage::ProjectPush>(&message.payload)) found.push_back(*push);
    }
    return found;
}

std::vector<SyncMessage::ProjectAck> MirrorWorld::acks() const {
    std::vector<SyncMessage::ProjectAck> found;
    for (const SyncMessage& message : sent) {
        if (const auto* ack = std::get_if<SyncMessage::ProjectAck>(&message.payload)) found.push_back(*ack);
    }
    return found;
}

// The name goes into both the document and the message. If encoding fails the push carries empty
// bytes, and the caller picks the revision, so a test can send old or repeated ones.
SyncMessage::ProjectPush MirrorWorld::pushOf(qint64 rev, const QString& name, const QList<PlaylistItem>& rows,
                                             std::optional<QString> projectPath) {
    ProjectFile document;
    document.name = name;
    for (const PlaylistItem& row : rows) document.clips.append(ProjectManager::projectClip(row));
    return SyncMessage::ProjectPush{rev, name, document.encode(nullptr).value_or(QByteArray()), std::move(projectPath)};
}

}  // namespace orvelo::test
