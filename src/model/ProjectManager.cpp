#include "model/ProjectManager.h"

#include "core/AtomicFileWrite.h"
#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace orvelo {
namespace {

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

ProjectFileInfo projectFileInfo(const VideoFileInfo& info) {
    return {info.width,           info.height,      info.frameRate, info.duration,      info.format,
            info.containerFormat, info.pixelFormat, info.hasAudio,  info.audioChannels, info.audioSampleRate,
            info.totalFrames,     info.startFrame,  info.dropFrame, info.hasAlpha};
}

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

PlaylistItem fileRow(const ProjectClip& clip) {
    const QUrl url = QUrl::fromLocalFile(clip.filePath);
    std::optional<VideoFileInfo> info;
    if (!QFileInfo::exists(clip.filePath)) {
        log::untagged(
            QStringLiteral("Warning: File not found at %1 — loading as unavailable").arg(clip.filePath).toStdString(),
            log::Level::warning);
        info = savedFileInfo(clip);
    } else if (PlaylistItem::stillImageExtensions().contains(pathExtension(clip.filePath).toLower())) {
        info = PlaylistItem::makeStillFileInfo(url);
    }
    // Without saved metadata an existing movie or audio file is probed again.
    PlaylistItem row(url, info);
    row.id = clip.id;
    row.displayName = clip.displayName;
    return row;
}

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

ProjectManager::ProjectManager(ProjectServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

void ProjectManager::setHasUnsavedChanges(bool changed) {
    if (hasUnsavedChanges_ == changed) return;
    hasUnsavedChanges_ = changed;
    emit hasUnsavedChangesChanged();
}

void ProjectManager::setCurrentProject(const std::optional<QString>& name, const std::optional<QString>& path) {
    currentProjectName_ = name;
    currentProjectPath_ = path;
    emit currentProjectChanged();
    setHasUnsavedChanges(false);
}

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
        const bool isWeb = clip.kind == QLatin1String("web") && clip.webURL && !clip.webURL->isEmpty();
        PlaylistItem row = isWeb ? webRow(clip) : fileRow(clip);
        copySavedFields(clip, row);
        // The first row with a trigger text keeps it; later duplicates would fire twice.
        if (clip.triggerTC && !usedTriggers.contains(*clip.triggerTC)) {
            row.triggerTC = clip.triggerTC;
            usedTriggers.insert(*clip.triggerTC);
        }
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
    const double now = secondsSinceReferenceDate(stableDates ? 0 : QDateTime::currentMSecsSinceEpoch());
    file.createdDate = now;
    file.modifiedDate = now;
    for (const PlaylistItem& item : playlist.items()) file.clips.append(projectClip(item));
    if (services_.registry) file.settings = services_.registry->snapshot();
    return file;
}

QString ProjectManager::saveLocation(const QString& name) const {
    return QDir(services_.documentsFolder).filePath(plainFileName(name) + QLatin1Char('.') + fileExtension);
}

bool ProjectManager::saveProject(const QString& name, const PlaylistManager& playlist,
                                 const std::optional<QString>& path) {
    QString error;
    const auto bytes = makeProjectFile(name, playlist, false).encode(&error);
    const QString destination = path.value_or(saveLocation(name));
    if (bytes) writeFileAtomically(destination, *bytes, &error);
    if (!error.isEmpty()) {
        log::untagged(("Failed to save project: " + error).toStdString(), log::Level::error);
        return false;
    }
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
        const bool saved = saveProject(QFileInfo(*path).completeBaseName(), *list, path);
        completion(saved ? PanelSave::saved : PanelSave::failed);
    });
}

bool ProjectManager::loadProject(const QString& path, PlaylistManager& playlist) {
    QFile source(path);
    QString error;
    std::optional<ProjectFile> file;
    if (!source.open(QIODevice::ReadOnly))
        error = QStringLiteral("%1 (%2)").arg(source.errorString(), path);
    else
        file = ProjectFile::decode(source.readAll(), &error);
    if (!file) {
        log::untagged(("Failed to load project: " + error).toStdString(), log::Level::error);
        return false;
    }

    const QList<PlaylistItem> rows = buildItems(*file);
    const bool pairedBackup = services_.isPairedBackup && services_.isPairedBackup();
    if (file->settings && !pairedBackup && services_.settingsSync) {
        postToMainLoop(this,
                       [sync = services_.settingsSync, settings = *file->settings] { sync->applyRemote(settings); });
    }
    QPointer<PlaylistManager> list(&playlist);
    postToMainLoop(this, [this, list, rows, name = file->name, path] {
        if (list) {
            list->setItems(rows);
            list->sanitizeAttachedLinks(std::nullopt);
            list->setCurrentIndex(-1);
            list->setSelectedIndex(-1);
            list->setSelectedIndices({});
        }
        setCurrentProject(name, path);
        if (services_.settings) services_.settings->lastOpenedProjectPath.set(path);
    });
    return true;
}

void ProjectManager::newProject() { setCurrentProject(std::nullopt, std::nullopt); }

}  // namespace orvelo
