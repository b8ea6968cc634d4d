/*
 * Replaces the file behind an offline playlist row with one the operator picks. relocateClip first
 * sorts out the rows that need no question, then hands the request from requestFor to the
 * presenter, which relocationDialog supplies as a Qt file dialog. The answer comes later, so the
 * row is looked up again by its id, rebuilt by relocatedRow and swapped in, and the project is
 * marked as changed. Cancelling ends the chain without running the continuation.
 */
#include "mainwindow/playlist/RelocationDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <memory>
#include <utility>

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

bool isFollowingBackup(const SyncEngine& engine, const SyncMirror& mirror) {
    // A connected, paired Backup counts as following only while it has no local control; with
    // local control it goes on to the dialog like any other machine.
    return engine.isPairedBackup() && engine.linkState() == SyncLinkState::connected && !mirror.localControl();
}

RelocationRequest requestFor(const PlaylistItem& row) {
    RelocationRequest request{
        QStringLiteral("Locate ") + row.displayName,
        QStringLiteral("Pick the file to re-grant access. The system may revoke read access after a drive remount."),
        QStringLiteral("Use This File"), QString(), QString()};
    const QFileInfo file(row.filePath());
    // When the folder is gone too, as on an unmounted drive, both fields stay empty. With /media/a
    // still there, /media/a/clip.mov gives the folder /media/a and the preset name clip.mov.
    if (file.absoluteDir().exists()) {
        request.startFolder = file.absolutePath();
        request.presetFileName = file.fileName();
    }
    return request;
}

}  // namespace

RelocationPresenter relocationDialog(QWidget* parent) {
    return [parent](const RelocationRequest& request, std::function<void(std::optional<QString>)> done) {
        auto* dialog = new QFileDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The message label below is added to the grid layout of Qt's own widget dialog, which a
        // native dialog would not show.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setObjectName(QStringLiteral("relocationDialog"));
        dialog->setWindowTitle(request.title);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!request.startFolder.isEmpty()) dialog->setDirectory(request.startFolder);
        if (!request.presetFileName.isEmpty()) dialog->selectFile(request.presetFileName);
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* message = new QLabel(request.message, dialog);
            message->setObjectName(QStringLiteral("relocationMessage"));
            grid->addWidget(message, grid->rowCount(), 0, 1, -1);
        }
        // Both signals share this one reply. Accepting raises finished as well as fileSelected, so
        // each handler empties the reply before calling it and the later signal finds nothing left
        // to call.
        auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
            if (auto reply = std::exchange(*answer, nullptr)) reply(path);
        });
        QObject::connect(dialog, &QFileDialog::finished, dialog, [answer](int) {
            if (auto reply = std::exchange(*answer, nullptr)) reply(std::nullopt);
        });
        dialog->open();
    };
}

PlaylistItem relocatedRow(const PlaylistItem& old, const QString& chosenPath) {
    // The file moved; the cue did not change: only what names and describes the file is new.
    const PlaylistItem file(QUrl::fromLocalFile(chosenPath));
    PlaylistItem row = old;
    row.id = file.id;
    row.url = file.url;
    row.filename = file.filename;
    row.fileInfo = file.fileInfo;
    row.fileInfoVersion = file.fileInfoVersion;
    holdTrimsToLength(row);
    return row;
}

void holdTrimsToLength(PlaylistItem& row) {
    const std::int64_t total = row.fileInfo.totalFrames;
    // A file of unknown length gives nothing to hold the points to.
    if (total < 1) return;
    // With 100 frames, IN at 120 becomes 99 and OUT at 120 becomes 100, so a pair that was in
    // order stays in order with at least one frame between.
    if (row.inFrame && *row.inFrame > total - 1) row.inFrame = total - 1;
    if (row.outFrame && *row.outFrame > total) row.outFrame = total;
}

void relocateClip(const RelocationServices& services, int index, std::function<void()> then) {
    const auto finish = [&then] {
        if (then) then();
    };
    const PlaylistManager& playlist = services.playlist;
    if (!playlist.namesRow(index) || playlist.items()[index].kind == PlaylistItemKind::web) return finish();
    const PlaylistItem row = playlist.items()[index];
    if (isFollowingBackup(services.syncEngine, services.mirror)) {
        services.mirror.setFollowBlocked(row.displayName);
        log::line("SYNC-MIRROR",
                  "can't follow: " + log::outsideText(row.displayName.toStdString()) + " is offline here");
        return finish();
    }
    if (row.isAvailable()) return finish();

    // The playlist and the project are captured by themselves, not through the services struct,
    // which need not live until the answer comes. The continuation is moved away here, so finish
    // must not be called after this point.
    services.presenter(requestFor(row), [&rows = services.playlist, &project = services.project, id = row.id,
                                         then = std::move(then)](std::optional<QString> path) {
        if (!path || path->isEmpty()) return;
        const auto at = rows.indexOfId(id);
        if (!at) {
            log::line("RELOCATE", "The row was removed while its file was being located; nothing was changed");
        } else if (rows.replaceItem(id, relocatedRow(rows.items()[*at], *path), QStringLiteral("Relocate Clip"))) {
            project.setHasUnsavedChanges(true);
            log::line("RELOCATE", "Relocated to " + log::outsideText(path->toStdString()));
        }
        // This also runs when the row was removed meanwhile or the replacement did not go through.
        if (then) then();
    });
}

}  // namespace orvelo
