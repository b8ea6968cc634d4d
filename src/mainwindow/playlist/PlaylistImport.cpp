/*
 * Turns picked or dropped files into playlist rows. A confirmed pick and a drop on the column both
 * end in appendFiles, which also handles the first row of an empty playlist; a drop on a folder
 * adds its rows directly because it has to pass the folder's ID. Both routes finish in afterImport
 * once the rows are in. Callbacks that run later hold a guarded pointer, as this object may be
 * gone by then.
 */
#include "mainwindow/playlist/PlaylistImport.h"

#include "core/AppTime.h"
#include "mainwindow/playlist/FirstRowLoad.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"

#include <QMimeData>
#include <QPointer>

namespace orvelo {

namespace {

// Keeps the order of the drop. A web link among the files is left out, so the result can be empty
// although the drop carried URLs.
QList<QUrl> localFiles(const QMimeData& data) {
    QList<QUrl> files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) files.append(url);
    }
    return files;
}

}  // namespace

const QString PlaylistImport::kPickerMessage =
    QStringLiteral("Add videos, images, or audio files to the playlist (Ctrl+A selects all)");

PlaylistImport::PlaylistImport(PlaylistColumnServices services, FilePicker& picker, QObject* parent)
    : QObject(parent), services_(std::move(services)), picker_(picker) {}

const QStringList& PlaylistImport::importableExtensions() {
    static const QStringList extensions = [] {
        QStringList all{QStringLiteral("mov"), QStringLiteral("mp4"),  QStringLiteral("m4v"), QStringLiteral("mxf"),
                        QStringLiteral("avi"), QStringLiteral("mkv"),  QStringLiteral("mpg"), QStringLiteral("mpeg"),
                        QStringLiteral("mts"), QStringLiteral("m2ts"), QStringLiteral("ts"),  QStringLiteral("webm")};
        // Sorted as one group, so the list does not depend on the order in which the two
        // containers give their values. The video endings above keep their written order in front.
        QStringList stillsAndSound = PlaylistItem::stillImageExtensions().values();
        stillsAndSound += PlaylistItem::audioFileExtensions().values();
        stillsAndSound.sort();
        all += stillsAndSound;
        return all;
    }();
    return extensions;
}

// Puts each ending in twice, as in "*.mov *.MOV", for pickers that match case. All patterns share
// one entry, so the picker shows every kind at once.
QStringList PlaylistImport::importableNameFilters() {
    QStringList patterns;
    for (const QString& extension : importableExtensions()) {
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
    return {QStringLiteral("Videos, images and audio (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

void PlaylistImport::presentAddFilesPanel() {
    picker_.pickFiles({kPickerMessage, importableNameFilters()}, [self = QPointer(this)](FilePickerResult result) {
        if (!self) return;
        // Cancelled, or confirmed without a file: nothing changes.
        if (const auto* files = std::get_if<QList<QUrl>>(&result); files && files->isEmpty()) return;
        self->handleFileSelection(result);
    });
}

// The result holds either an error or a list. Once the error is ruled out, std::get cannot throw,
// and an empty list stops in appendFiles.
void PlaylistImport::handleFileSelection(const FilePickerResult& result) {
    if (const auto* error = std::get_if<FilePickerError>(&result)) {
        services_.player.setErrorMessage(QStringLiteral("File selection failed: ") + error->description);
        return;
    }
    appendFiles(std::get<QList<QUrl>>(result));
}

bool PlaylistImport::acceptsDrag(const QMimeData& data) { return data.hasUrls() && !data.urls().isEmpty(); }

bool PlaylistImport::handleDrop(const QMimeData& data) {
    if (!acceptsDrag(data)) return false;
    appendFiles(localFiles(data));
    return true;
}

bool PlaylistImport::handleDropIntoFolder(const QMimeData& data, const QUuid& folderID) {
    if (!acceptsDrag(data)) return false;
    const QList<QUrl> files = localFiles(data);
    // A drop of two web links ends here: it counts as accepted, but the project is not marked as
    // changed.
    if (files.isEmpty()) return true;
    services_.playlist.addItems(files, folderID);
    afterImport();
    return true;
}

void PlaylistImport::appendFiles(const QList<QUrl>& files) {
    if (files.isEmpty()) return;
    PlaylistManager& playlist = services_.playlist;
    // Read before the rows go in, since afterwards a first import looks like any other. The second
    // check below covers an import that added no row, where there is nothing to select.
    const bool wasEmpty = playlist.items().isEmpty();
    playlist.addItems(files);
    if (wasEmpty && !playlist.items().isEmpty()) {
        playlist.selectItem(0);
        // Selecting does not make the row current: the load takes whatever row is current then.
        appScheduler().schedule(kFirstRowLoadDelay, [self = QPointer(this)] {
            // Both the object and the optional load hook are checked when the delay has passed,
            // not when it is set.
            if (self && self->services_.transport.loadCurrentItem) self->services_.transport.loadCurrentItem(false);
        });
    }
    afterImport();
}

// Runs after the rows are added, so the preload is chosen from the new list. The refresh hook is
// optional and skipped when unset.
void PlaylistImport::afterImport() {
    services_.project.setHasUnsavedChanges(true);
    if (services_.transport.refreshAutoNextPreload) services_.transport.refreshAutoNextPreload();
}

}  // namespace orvelo
