#pragma once

// The enumerations of a playlist row and the bookmark record. Enumerations travel as
// their text; an unknown text reads as nothing so that callers pick their default.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvelo {

enum class PlaylistItemKind { clip, folder, web };

enum class TransitionType { none, crossfade, slide, dipToColor, wipe };

enum class TransitionDirection { left, right, up, down };

QString toText(PlaylistItemKind kind);
QString toText(TransitionType type);
QString toText(TransitionDirection direction);
std::optional<PlaylistItemKind> playlistItemKindFromText(const QString& text);
std::optional<TransitionType> transitionTypeFromText(const QString& text);
std::optional<TransitionDirection> transitionDirectionFromText(const QString& text);

// Every case in the order pickers offer them.
const QList<TransitionType>& allTransitionTypes();
const QList<TransitionDirection>& allTransitionDirections();
// Slide and wipe move in a direction; the others ignore it.
bool usesDirection(TransitionType type);

struct TimecodeBookmark {
    QUuid id = QUuid::createUuid();
    std::int64_t frame = 0;  // zero-based frame in the clip
    QString note;

    friend bool operator==(const TimecodeBookmark&, const TimecodeBookmark&) = default;
};

// {"id", "frame", "note"}; reading needs all three with the right types, else nothing.
QJsonObject toJson(const TimecodeBookmark& bookmark);
std::optional<TimecodeBookmark> bookmarkFromJson(const QJsonObject& object);

}  // namespace orvelo
