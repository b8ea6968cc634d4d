/*
 * Turns a playlist into a JSON project document and back, and keeps the project's name, path and
 * unsaved flag in step. A save encodes and writes on the calling thread, then records the new
 * state on a later turn of the main loop. An open is split: a detached worker reads, checks and
 * decodes the document and builds the rows, then a mailbox brings them to the main thread, which
 * installs them and starts the media readers. A generation number ties worker, pending open and
 * drive checks together, so whatever belongs to a superseded open changes nothing.
 */
#include "model/ProjectManager.h"

#include "core/AppTime.h"
#include "core/AtomicFileWrite.h"
#include "core/BoundedFileRead.h"
#include "log/Log.h"
#include "model/JsonParseCost.h"
#include "model/PlaylistManager.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <pthread.h>

#include <utility>

#include <thread>

namespace orvelo {
namespace {

// Queued even when called from the main thread, so the work runs after the caller has returned; Qt
// discards it if the context is destroyed first.
void postToMainLoop(QObject* context, std::function<void()> work) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// Path separators in a name would write outside the chosen folder.
QString plainFileName(QString name) {
    return name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
}

// The saved metadata, for rows whose file is not read again.
VideoFileInfo savedFileInfo(const ProjectClip& clip) {
    const ProjectFileInfo& saved = clip.fileInfo;
    VideoFileInfo info;
    info.filename = clip.filename;
    info.format = saved.format;
    info.containerFormat = saved.containerFormat;
    info.pixelFormat = saved.pixelFormat;
    info.width = int(saved.width);
    info.height = int(saved.height);
    info.duration = saved.duration;
    // Rates of 1 or less, the document's default 0.0 among them, become 1.0; 29.97 stays as it is.
    info.frameRate = saved.frameRate > 1.0 ? saved.frameRate : 1.0;
    info.totalFrames = saved.totalFrames;
    info.hasAudio = saved.hasAudio;
    info.audioChannels = int(saved.audioChannels);
    info.audioSampleRate = saved.audioSampleRate;
    info.startFrame = saved.startFrame;
    info.dropFrame = saved.dropFrame;
    info.hasAlpha = saved.hasAlpha;
    return info;
}

// Filled by position, so the order must follow the member order of ProjectFileInfo: swapping two
// of the texts here would still compile and would save each as the other.
ProjectFileInfo projectFileInfo(const VideoFileInfo& info) {
    return {info.width,           info.height,      info.frameRate, info.duration,      info.format,
            info.containerFormat, info.pixelFormat, info.hasAudio,  info.audioChannels, info.audioSampleRate,
            info.totalFrames,     info.startFrame,  info.dropFrame, info.hasAlpha};
}

// Expects a webURL, which it dereferences: buildItems comes here only when one is present and not
// empty. A blank display name falls back to the address's host.
PlaylistItem webRow(const ProjectClip& clip) {
    const QUrl url = PlaylistItem::webRowURL(clip.id);
    PlaylistItem row(url, savedFileInfo(clip));
    row.id = clip.id;
    row.kind = PlaylistItemKind::web;
    row.webURLString = clip.webURL;
    const QString name = clip.displayName.trimmed();
    row.displayName = name.isEmpty() ? PlaylistItem::webHost(*clip.webURL) : name;
    row.fileInfoVersion.clear();
    row.fileInfo.fileInfoVersion.clear();
    return row;
}

// The stored information stands until the file is read again off the main thread.
PlaylistItem fileRow(const ProjectClip& clip) {
    PlaylistItem row(QUrl::fromLocalFile(clip.filePath), savedFileInfo(clip));
    row.id = clip.id;
    row.displayName = clip.displayName;
    return row;
}

// Leaves out what depends on the rows before this one: the folder membership and the trigger text,
// which buildItems decides.
void copySavedFields(const ProjectClip& clip, PlaylistItem& row) {
    row.isLooping = clip.isLooping;
    row.autoplayNext = clip.autoplayNext;
    row.inFrame = clip.inFrame;
    row.outFrame = clip.outFrame;
    row.bookmarks = clip.bookmarks;
    row.startInBlack = clip.startInBlack;
    row.gainDB = clip.gainDB;
    row.autoplayFirst = clip.autoplayFirst;
    row.transitionType = clip.transitionType;
    row.transitionSeconds = clip.transitionSeconds;
    row.transitionDirection = clip.transitionDirection;
    row.transitionColorHex = clip.transitionColor;
    row.audioLinkedToPrev = clip.audioLinkedToPrev;
    row.clipMuted = clip.clipMuted;
    row.ftbInSeconds = clip.ftbInSeconds;
    row.ftbOutSeconds = clip.ftbOutSeconds;
}

}  // namespace

const QStringList& ProjectManager::projectExtensions() {
    static const QStringList extensions{QStringLiteral("orvelo"), QStringLiteral("zkproj")};
    return extensions;
}

// The mailbox is shared with the worker because a read that never returns can outlive this object.
ProjectManager::ProjectManager(ProjectServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), openMailbox_(std::make_shared<WorkerMailbox>(this)),
      rowReaders_([this](const QList<RowReading>& batch) { takeReadings(batch); }) {}

// The worker is never joined, so a stuck read cannot hold up closing. What must end here are the
// ways back into this object: the scheduled drive check and the mailbox's posts, both of which
// capture it.
ProjectManager::~ProjectManager() {
    cancelOpenDeadline();
    openMailbox_->close();
}

void ProjectManager::setHasUnsavedChanges(bool changed) {
    if (hasUnsavedChanges_ == changed) return;
    hasUnsavedChanges_ = changed;
    emit hasUnsavedChangesChanged();
}

// Listeners of currentProjectChanged see the new name and path but still the old unsaved flag,
// which is cleared after that signal.
void ProjectManager::setCurrentProject(const std::optional<QString>& name, const std::optional<QString>& path) {
    currentProjectName_ = name;
    currentProjectPath_ = path;
    emit currentProjectChanged();
    setHasUnsavedChanges(false);
}

// The reverse of buildItems. A folder's id is not stored with its members, only the fact of
// membership, so the rows' order in the document is what ties them to their folder.
ProjectClip ProjectManager::projectClip(const PlaylistItem& item) {
    ProjectClip clip;
    clip.id = item.id;
    clip.filename = item.filename;
    clip.displayName = item.displayName;
    clip.filePath = item.filePath();
    clip.isLooping = item.isLooping;
    clip.autoplayNext = item.autoplayNext;
    clip.fileInfo = projectFileInfo(item.fileInfo);
    clip.inFrame = item.inFrame;
    clip.outFrame = item.outFrame;
    clip.bookmarks = item.bookmarks;
    clip.startInBlack = item.startInBlack;
    clip.gainDB = item.gainDB;
    if (item.kind != PlaylistItemKind::clip) clip.kind = toText(item.kind);
    clip.isMemberOfPrecedingFolder = item.groupID.has_value();
    clip.isCollapsed = item.isFolder() && item.isCollapsed;
    clip.autoplayFirst = item.autoplayFirst;
    clip.transitionType = item.transitionType;
    clip.transitionSeconds = item.transitionSeconds;
    clip.transitionDirection = item.transitionDirection;
    clip.transitionColor = item.transitionColorHex;
    clip.audioLinkedToPrev = item.audioLinkedToPrev;
    clip.clipMuted = item.clipMuted;
    clip.ftbInSeconds = item.ftbInSeconds;
    clip.ftbOutSeconds = item.ftbOutSeconds;
    clip.triggerTC = item.triggerTC;
    if (item.kind == PlaylistItemKind::web) clip.webURL = item.webURLString;
    return clip;
}

// One pass in document order, since a row's folder is known only from the folder row before it. It
// uses no state of the manager, so it can run on loadProject's worker.
QList<PlaylistItem> ProjectManager::buildItems(const ProjectFile& file) {
    QList<PlaylistItem> rows;
    std::optional<QUuid> openFolder;
    QSet<QString> usedTriggers;
    for (const ProjectClip& clip : file.clips) {
        if (clip.kind == QLatin1String("folder")) {
            PlaylistItem folder = PlaylistItem::folderNamed(clip.displayName);
            folder.id = clip.id;
            folder.isCollapsed = clip.isCollapsed;
            openFolder = clip.id;
            rows.append(folder);
            continue;
        }
        // A web row without an address, like a row of an unknown kind, is built as a file row from
        // its path.
        const bool isWeb = clip.kind == QLatin1String("web") && clip.webURL && !clip.webURL->isEmpty();
        PlaylistItem row = isWeb ? webRow(clip) : fileRow(clip);
        copySavedFields(clip, row);
        // The first row with a trigger text keeps it; later duplicates would fire twice.
        if (clip.triggerTC && !usedTriggers.contains(*clip.triggerTC)) {
            row.triggerTC = clip.triggerTC;
            usedTriggers.insert(*clip.triggerTC);
        }
        // A row outside the folder closes it for good. With folder A, then a member, a non-member
        // and another member, the first gets A's id, the second clears openFolder and the third,
        // though marked as a member, stays outside.
        if (clip.isMemberOfPrecedingFolder && openFolder)
            row.groupID = openFolder;
        else
            openFolder.reset();
        rows.append(row);
    }
    return rows;
}

ProjectFile ProjectManager::makeProjectFile(const QString& name, const PlaylistManager& playlist,
                                            bool stableDates) const {
    ProjectFile file;
    file.name = name;
    // The argument is Unix time: 0 lies 978307200 seconds before 2001, so stable dates come out as
    // -978307200.
    const double now = secondsSinceReferenceDate(stableDates ? 0 : QDateTime::currentMSecsSinceEpoch());
    file.createdDate = now;
    file.modifiedDate = now;
    for (const PlaylistItem& item : playlist.items()) file.clips.append(projectClip(item));
    if (services_.registry) file.settings = services_.registry->snapshot();
    return file;
}

std::optional<QByteArray> ProjectManager::projectDocument(const QString& name, const PlaylistManager& playlist,
                                                          QString* error) const {
    return makeProjectFile(name, playlist, false).encode(error);
}

QString ProjectManager::saveLocation(const QString& name) const {
    return QDir(services_.documentsFolder).filePath(plainFileName(name) + QLatin1Char('.') + fileExtension);
}

// Encoding and writing report through the same error text, and its being empty is the test of
// success, so either step must fill it when it fails. Nothing is written when encoding gives no
// bytes.
bool ProjectManager::saveProject(const QString& name, const PlaylistManager& playlist,
                                 const std::optional<QString>& path) {
    QString error;
    const auto bytes = projectDocument(name, playlist, &error);
    const QString destination = path.value_or(saveLocation(name));
    if (bytes) writeFileAtomically(destination, *bytes, &error);
    if (!error.isEmpty()) {
        log::untagged(("Failed to save project: " + error).toStdString(), log::Level::error);
        return false;
    }
    // A caller that gets true still sees the former name, path and unsaved flag until the main
    // loop turns.
    postToMainLoop(this, [this, name, destination] {
        setCurrentProject(name, destination);
        if (services_.settings) services_.settings->lastOpenedProjectPath.set(destination);
    });
    return true;
}

void ProjectManager::saveProjectWithPanel(const PlaylistManager& playlist, std::function<void(PanelSave)> completion) {
    if (!services_.savePanel) {
        completion(PanelSave::failed);
        return;
    }
    const ProjectSavePanelRequest request{
        QStringLiteral("Save Project"),
        QStringLiteral("Choose a location to save your ORVELO project"),
        currentProjectName_.value_or(QStringLiteral("Untitled")) + QLatin1Char('.') + fileExtension,
        QStringLiteral("Save As:"),
        QStringLiteral("Save"),
        projectExtensions(),
    };
    // The playlist may be destroyed while the panel is open; the weak pointer then turns null and
    // the save is reported as failed.
    QPointer<const PlaylistManager> list(&playlist);
    services_.savePanel(request, [this, list, completion = std::move(completion)](std::optional<QString> path) {
        if (!path) {
            completion(PanelSave::cancelled);
            return;
        }
        if (!list) {
            completion(PanelSave::failed);
            return;
        }
        // The project takes its name from the chosen file, less the last suffix: "Tour.v2.orvelo"
        // becomes "Tour.v2".
        const bool saved = saveProject(QFileInfo(*path).completeBaseName(), *list, path);
        completion(saved ? PanelSave::saved : PanelSave::failed);
    });
}

namespace {

// The reason must continue a sentence that starts with the file name. One arg call fills both
// places, so a "%2" in a file name is left as it stands.
QString refusal(const QString& path, const QString& why) {
    return QStringLiteral("\u201c%1\u201d %2, so it was not opened. Open a project document saved by ORVELO.")
        .arg(QFileInfo(path).fileName(), why);
}

// The whole document, when it is a file that may be read; a drive answer is counted for each
// of its reads. `refused` says why a file that is there was not, for the operator.
std::optional<QByteArray> readDocument(const QString& path, std::atomic<std::uint64_t>& answers, QString& error,
                                       QString& refused) {
    BoundedFileReadProblem problem;
    const std::optional<QByteArray> text =
        readBoundedRegularFile(path, ProjectManager::kMaxDocumentBytes, problem, [&answers] { answers.fetch_add(1); });
    // An unreadable file fills error alone, so it reaches the log but not openProblem(); the other
    // two problems fill refused, which loadProject copies into error as well.
    switch (problem.kind) {
    case BoundedFileReadProblem::Kind::none: break;
    case BoundedFileReadProblem::Kind::unreadable: error = QStringLiteral("%1 (%2)").arg(problem.text, path); break;
    case BoundedFileReadProblem::Kind::notRegularFile:
        refused = refusal(path, QStringLiteral("is %1, not a project file").arg(problem.what));
        break;
    case BoundedFileReadProblem::Kind::tooLarge:
        refused = refusal(path, QStringLiteral("is %1, far more than any project holds").arg(problem.text));
        break;
    }
    return text;
}

// Why a document read whole is not parsed, for the operator; empty when it may be.
QString parseRefusal(const QString& path, const QByteArray& text) {
    if (jsonParseBytes(text) <= ProjectManager::kMaxParseBytes) return {};
    return refusal(path, QStringLiteral("holds far more values than any project"));
}

// Each clip row's file with where the row stands.
QList<RowFile> filesToReadAgain(const QList<PlaylistItem>& rows) {
    // The index counts all rows, not clip rows only: folder, clip, web, clip gives 1 and 3.
    // takeReadings passes it with the id to changeRowsInPlace.
    QList<RowFile> files;
    for (int index = 0; index < rows.size(); ++index) {
        const PlaylistItem& row = rows[index];
        if (row.kind == PlaylistItemKind::clip) files.append({row.id, row.filePath(), index});
    }
    return files;
}

}  // namespace

// What the worker made of a project document.
struct ProjectManager::OpenedDocument {
    std::optional<ProjectFile> file;  // without its clips: they are the rows by now
    QList<PlaylistItem> rows;
    QList<RowFile> files;  // the clip rows' files, to be read again
    QString path;
    QString error;
    QString refused;  // why the file was not read or parsed, for the operator
};

void ProjectManager::loadProject(const QString& path, PlaylistManager& playlist,
                                 std::function<void(bool opened)> completion) {
    const std::uint64_t generation = openMailbox_->nextGeneration();
    openProblem_.clear();
    // An empty list starts a new, idle round, which ends the readings of the project opened
    // before.
    rowReaders_.read({});
    cancelOpenDeadline();
    pendingOpen_ = PendingOpen{generation, QPointer<PlaylistManager>(&playlist), std::move(completion)};
    // A fresh counter for each open: an older reader that is still stuck or slow counts into its
    // own, and cannot pass for progress here.
    openDriveAnswers_ = std::make_shared<DriveAnswers>();
    driveAnswersSeen_ = 0;
    lastDriveAnswerAt_ = appClock().now();
    scheduleDriveCheck(generation, path);
    // A read of a file that stopped answering may never return: the thread holds nothing of
    // the window's (the playlist and completion stay on this thread) but the mailbox, which
    // drops its result once the deadline has passed.
    std::thread([this, mailbox = openMailbox_, answers = openDriveAnswers_, generation, path] {
        pthread_setname_np(pthread_self(), "ORVELO open");
        OpenedDocument opened{std::nullopt, {}, {}, path, {}, {}};
        const std::optional<QByteArray> text = readDocument(path, answers->count, opened.error, opened.refused);
        // Set on failure as well, and before the parse estimate and decoding, so that their time
        // is not taken for a silent drive.
        answers->complete.store(true);
        if (text) opened.refused = parseRefusal(path, *text);
        // With neither a refusal nor text, the read itself failed and readDocument has already
        // filled error.
        if (!opened.refused.isEmpty())
            opened.error = opened.refused;
        else if (text)
            opened.file = ProjectFile::decode(*text, &opened.error);
        if (opened.file) {
            opened.rows = buildItems(*opened.file);
            PlaylistManager::sanitizeAttachedLinks(opened.rows, std::nullopt);
            // Made and let go of here, storage and all: tens of thousands of rows cost the
            // window no turn.
            opened.file->clips = {};
            opened.files = filesToReadAgain(opened.rows);
        }
        mailbox->post(generation, [this, generation, opened = std::move(opened)]() mutable {
            takeOpenedDocument(generation, opened);
        });
    }).detach();
}

// The worker's result and the deadline both come through here, and the first to arrive empties
// pendingOpen_; the other gets nothing, so a completion runs at most once. Emptying it before the
// completion runs also lets that completion start another open.
std::optional<ProjectManager::PendingOpen> ProjectManager::takePendingOpen(std::uint64_t generation) {
    if (!openMailbox_->isCurrent(generation) || !pendingOpen_ || pendingOpen_->generation != generation)
        return std::nullopt;
    cancelOpenDeadline();
    return std::exchange(pendingOpen_, std::nullopt);
}

void ProjectManager::scheduleDriveCheck(std::uint64_t generation, const QString& path) {
    openDeadline_ =
        appScheduler().schedule(kReadTimeLimit / 10, [this, generation, path] { checkDriveAnswers(generation, path); });
}

void ProjectManager::checkDriveAnswers(std::uint64_t generation, const QString& path) {
    openDeadline_ = 0;
    if (!pendingOpen_ || pendingOpen_->generation != generation || !openDriveAnswers_) return;
    // The document is read: what is left (decoding it, making the rows) is not the drive's.
    if (openDriveAnswers_->complete.load()) return;
    const std::chrono::nanoseconds now = appClock().now();
    const std::uint64_t answers = openDriveAnswers_->count.load();
    // An answer is dated by the check that notices it, not by its arrival. If the count last moved
    // at the check at 3 s, the open is given up at the first check from 13 s on, so the silence
    // may last about a second longer than the limit.
    if (answers != driveAnswersSeen_) {
        driveAnswersSeen_ = answers;
        lastDriveAnswerAt_ = now;
    }
    if (now - lastDriveAnswerAt_ >= kReadTimeLimit)
        giveUpOpen(generation, path);
    else
        scheduleDriveCheck(generation, path);
}

void ProjectManager::giveUpOpen(std::uint64_t generation, const QString& path) {
    // Must come before nextGeneration below: takePendingOpen accepts only the current generation,
    // so in the other order it would return nothing and the completion would never hear of the
    // failure.
    const std::optional<PendingOpen> open = takePendingOpen(generation);
    if (!open) return;
    // The read still waiting brings nothing back from now on.
    openMailbox_->nextGeneration();
    openProblem_ = QStringLiteral(
                       "\u201c%1\u201d is not responding: a read got no answer within %2 s. Check that its drive or "
                       "network share responds, then open it again.")
                       .arg(QFileInfo(path).fileName())
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(kReadTimeLimit).count());
    log::untagged(("Failed to load project: " + openProblem_).toStdString(), log::Level::error);
    if (open->completion) open->completion(false);
}

void ProjectManager::cancelOpenDeadline() {
    if (openDeadline_ != 0) appScheduler().cancel(std::exchange(openDeadline_, 0));
}

void ProjectManager::takeOpenedDocument(std::uint64_t generation, OpenedDocument& opened) {
    const std::optional<PendingOpen> open = takePendingOpen(generation);
    if (!open) return;
    if (!opened.file) {
        // A refusal is something the operator can act on; decoding and read errors leave this
        // empty and go to the log only.
        openProblem_ = opened.refused;
        log::untagged(("Failed to load project: " + opened.error).toStdString(), log::Level::error);
        if (open->completion) open->completion(false);
        return;
    }
    const bool pairedBackup = services_.isPairedBackup && services_.isPairedBackup();
    if (opened.file->settings && !pairedBackup && services_.settingsSync)
        services_.settingsSync->applyRemote(*opened.file->settings);
    // Null when the playlist was destroyed meanwhile: the rows are then dropped, yet the project
    // still becomes current and the open counts as done.
    PlaylistManager* playlist = open->playlist.data();
    readingsFor_ = playlist;
    if (playlist) {
        // Moved, not shared: the first change of a shared list would copy every row.
        playlist->setItems(std::move(opened.rows));
        playlist->setCurrentIndex(-1);
        playlist->setSelectedIndex(-1);
        playlist->setSelectedIndices({});
    }
    // After the settings and rows, because it clears the unsaved flag that taking them may have
    // set.
    setCurrentProject(opened.file->name, opened.path);
    if (services_.settings) services_.settings->lastOpenedProjectPath.set(opened.path);
    rowReaders_.read(std::move(opened.files));
    if (open->completion) open->completion(true);
}

// A row whose file changed meanwhile keeps what it has. The file changed, not the show: no
// undo step, and nothing for the project to save.
void ProjectManager::takeReadings(const QList<RowReading>& batch) {
    if (!readingsFor_) return;
    QList<std::pair<int, QUuid>> rows;
    QHash<QUuid, const RowReading*> readingOf;
    for (const RowReading& reading : batch) {
        // A missing file, or one that was not read, brings no information; its row keeps what was
        // saved.
        if (!reading.info) continue;
        rows.append({reading.index, reading.id});
        readingOf.insert(reading.id, &reading);
    }
    readingsFor_->changeRowsInPlace(rows, [&readingOf](PlaylistItem& row) {
        const RowReading* reading = readingOf.value(row.id);
        if (reading == nullptr || row.filePath() != reading->path) return false;
        row.fileInfo = *reading->info;
        row.fileInfoVersion = reading->info->fileInfoVersion;
        return true;
    });
}

// Ends an open in progress as loadProject does, its completion uncalled, and forgets name and
// path; the playlist's rows are not touched here.
void ProjectManager::newProject() {
    openMailbox_->nextGeneration();
    cancelOpenDeadline();
    pendingOpen_.reset();
    rowReaders_.read({});
    setCurrentProject(std::nullopt, std::nullopt);
}

}  // namespace orvelo
