#pragma once

// One row of the playlist: a media clip, a folder that groups the rows after it, or a web
// page played as a live clip. A plain value; every edit replaces the row in the list.

#include "model/PlaylistTypes.h"
#include "model/VideoFileInfo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem {
    // A clip row for a media file; without metadata the file is read on this thread.
    explicit PlaylistItem(const QUrl& url, std::optional<VideoFileInfo> fileInfo = std::nullopt);
    static PlaylistItem folderNamed(const QString& name);

    QUuid id = QUuid::createUuid();
    QUrl url;
    QString filename;
    QString displayName;
    PlaylistItemKind kind = PlaylistItemKind::clip;
    std::optional<QString> webURLString;
    std::optional<QUuid> groupID;  // the folder row this row belongs to
    bool isCollapsed = false;
    VideoFileInfo fileInfo;
    QString fileInfoVersion;
    bool isLooping = false;
    bool autoplayNext = false;
    bool autoplayFirst = false;
    std::optional<std::int64_t> inFrame;
    std::optional<std::int64_t> outFrame;  // exclusive end of the section
    QList<TimecodeBookmark> bookmarks;
    std::optional<QString> triggerTC;
    bool startInBlack = false;
    double gainDB = 0.0;
    bool clipMuted = false;
    TransitionType transitionType = TransitionType::none;
    double transitionSeconds = 1.0;
    TransitionDirection transitionDirection = TransitionDirection::left;
    QString transitionColorHex = QStringLiteral("000000");
    double ftbInSeconds = 0.0;
    double ftbOutSeconds = 0.0;
    bool audioLinkedToPrev = false;  // plays under the still directly above it

    friend bool operator==(const PlaylistItem&, const PlaylistItem&) = default;

    bool isStillItem() const;
    bool isAudioItem() const;
    bool isAttachedAudio() const;
    bool isFolder() const { return kind == PlaylistItemKind::folder; }
    QString filePath() const { return url.path(QUrl::FullyDecoded); }
    // Folder and web rows always are; files are checked at most every 2 s per path.
    bool isAvailable() const;
    std::int64_t effectiveOutFrame() const;
    double trimmedDuration() const;
    // The dip colour as 0xRRGGBB; 0 for a text that is not hexadecimal or too long for 24 bits.
    std::uint32_t transitionColorRGB() const;

    static const QSet<QString>& stillImageExtensions();
    static const QSet<QString>& audioFileExtensions();
    static bool isStillImagePath(const QString& path);
    // A still's information, its size and whether it can be shown read from its header.
    static VideoFileInfo makeStillFileInfo(const QUrl& url);
    // A clip file's information as a row reads it on the calling thread: a still's from its
    // header, any other file's from the installed probe.
    static VideoFileInfo readFileInfo(const QString& path);
    static VideoFileInfo makeWebFileInfo();
    static QUrl webRowURL(const QUuid& id);
    static QString webHost(const QString& address);
    // Takes a background sweep's readability results; true when a cached answer flipped.
    static bool applyAvailabilitySweep(const QHash<QString, bool>& results);

private:
    PlaylistItem() = default;
    QString lowerCaseExtension() const;
};

// The file at the path exists and this process may read it. Touches the file system: any thread.
bool isReadableFile(const QString& path);

// The extension of a path's last component, as file managers see it ("" for ".hidden").
QString pathExtension(const QString& path);

}  // namespace orvelo
