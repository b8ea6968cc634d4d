#pragma once

// The project document: one playlist and the synced settings that travel with it, as
// compact UTF-8 JSON. Required keys must be present with their type; optional keys are
// written only when they differ from their defaults.

#include "model/PlaylistTypes.h"
#include "settings/SettingValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvelo {

struct ProjectFileInfo {
    std::int64_t width = 0;
    std::int64_t height = 0;
    double frameRate = 0.0;
    double duration = 0.0;
    QString format;
    QString containerFormat;
    QString pixelFormat;
    bool hasAudio = false;
    std::int64_t audioChannels = 0;
    double audioSampleRate = 0.0;
    std::int64_t totalFrames = 0;
    std::int64_t startFrame = 0;
    bool dropFrame = false;
    bool hasAlpha = false;

    bool operator==(const ProjectFileInfo&) const = default;
};

struct ProjectClip {
    QUuid id;
    QString filename;
    QString displayName;
    QString filePath;
    bool isLooping = false;
    bool autoplayNext = false;
    ProjectFileInfo fileInfo;
    std::optional<std::int64_t> inFrame;
    std::optional<std::int64_t> outFrame;
    QList<TimecodeBookmark> bookmarks;
    bool startInBlack = false;
    double gainDB = 0.0;
    std::optional<QString> kind;  // "folder", "web", or nothing for a clip row
    bool isMemberOfPrecedingFolder = false;
    bool isCollapsed = false;
    bool autoplayFirst = false;
    TransitionType transitionType = TransitionType::none;
    double transitionSeconds = 1.0;
    TransitionDirection transitionDirection = TransitionDirection::left;
    QString transitionColor = QStringLiteral("000000");
    bool audioLinkedToPrev = false;
    bool clipMuted = false;
    double ftbInSeconds = 0.0;
    double ftbOutSeconds = 0.0;
    std::optional<QString> triggerTC;
    std::optional<QString> webURL;

    bool operator==(const ProjectClip&) const = default;
};

struct ProjectFile {
    QString name;
    double createdDate = 0.0;  // seconds since 2001-01-01 00:00:00 UTC
    double modifiedDate = 0.0;
    QList<ProjectClip> clips;
    std::optional<ProjectSettings> settings;

    bool operator==(const ProjectFile&) const = default;

    // Compact JSON; nothing (with the reason) when a number in it is not finite.
    std::optional<QByteArray> encode(QString* error) const;
    // The whole document or nothing (with the reason): a missing or wrong-typed key
    // anywhere fails it, except "settings", which is dropped when unreadable.
    static std::optional<ProjectFile> decode(const QByteArray& json, QString* error);
};

// Seconds since 2001-01-01 00:00:00 UTC, the documents' time base.
double secondsSinceReferenceDate(std::int64_t millisecondsSinceUnixEpoch);

}  // namespace orvelo
