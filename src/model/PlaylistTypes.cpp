/*
 * Converts the playlist enumerations to and from their stored text, and bookmarks to and from JSON
 * objects. Each enumeration has one table of value and text pairs that serves both directions, and
 * for transitions also the list of cases, so the two directions cannot drift apart. Texts without
 * an entry and malformed bookmarks come back as nullopt, leaving the decision to the caller.
 */
#include "model/PlaylistTypes.h"

#include "model/UuidText.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <cmath>

#include <array>
#include <utility>

namespace orvelo {
namespace {

template <typename Enum, std::size_t N>
using TextTable = std::array<std::pair<Enum, const char*>, N>;

constexpr TextTable<PlaylistItemKind, 3> kKindTexts{{
    {PlaylistItemKind::clip, "clip"},
    {PlaylistItemKind::folder, "folder"},
    {PlaylistItemKind::web, "web"},
}};

// The order of the entries is also the order allTransitionTypes returns. A new enumerator needs an
// entry here and a larger count, or it is written as an empty text.
constexpr TextTable<TransitionType, 5> kTransitionTexts{{
    {TransitionType::none, "none"},
    {TransitionType::crossfade, "crossfade"},
    {TransitionType::slide, "slide"},
    {TransitionType::dipToColor, "dipToColor"},
    {TransitionType::wipe, "wipe"},
}};

constexpr TextTable<TransitionDirection, 4> kDirectionTexts{{
    {TransitionDirection::left, "left"},
    {TransitionDirection::right, "right"},
    {TransitionDirection::up, "up"},
    {TransitionDirection::down, "down"},
}};

template <typename Enum, std::size_t N>
QString textOf(const TextTable<Enum, N>& table, Enum value) {
    for (const auto& [entry, text] : table) {
        if (entry == value) return QString::fromLatin1(text);
    }
    // Reached only for a value that has no entry in its table.
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const TextTable<Enum, N>& table, const QString& text) {
    for (const auto& [entry, entryText] : table) {
        // The comparison is exact, including case: "Slide" does not match "slide".
        if (text == QLatin1String(entryText)) return entry;
    }
    return std::nullopt;
}

template <typename Enum, std::size_t N>
QList<Enum> casesOf(const TextTable<Enum, N>& table) {
    QList<Enum> cases;
    for (const auto& entry : table) cases.append(entry.first);
    return cases;
}

}  // namespace

QString toText(PlaylistItemKind kind) { return textOf(kKindTexts, kind); }
QString toText(TransitionType type) { return textOf(kTransitionTexts, type); }
QString toText(TransitionDirection direction) { return textOf(kDirectionTexts, direction); }

std::optional<PlaylistItemKind> playlistItemKindFromText(const QString& text) { return valueOf(kKindTexts, text); }
std::optional<TransitionType> transitionTypeFromText(const QString& text) { return valueOf(kTransitionTexts, text); }
std::optional<TransitionDirection> transitionDirectionFromText(const QString& text) {
    return valueOf(kDirectionTexts, text);
}

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const QList<TransitionType>& allTransitionTypes() {
    static const QList<TransitionType> cases = casesOf(kTransitionTexts);
    return cases;
}

const QList<TransitionDirection>& allTransitionDirections() {
    static const QList<TransitionDirection> cases = casesOf(kDirectionTexts);
    return cases;
}

bool usesDirection(TransitionType type) { return type == TransitionType::slide || type == TransitionType::wipe; }

QJsonObject toJson(const TimecodeBookmark& bookmark) {
    return {{QStringLiteral("id"), uuidText(bookmark.id)},
            {QStringLiteral("frame"), static_cast<qint64>(bookmark.frame)},
            {QStringLiteral("note"), bookmark.note}};
}

std::optional<TimecodeBookmark> bookmarkFromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue frame = object.value(QStringLiteral("frame"));
    const QJsonValue note = object.value(QStringLiteral("note"));
    // Checked before any conversion, since QJsonValue would quietly turn a missing or wrongly
    // typed field into an empty text or zero.
    if (!id.isString() || !frame.isDouble() || !note.isString()) return std::nullopt;
    // Text that is not a UUID gives a null QUuid, which the test below refuses.
    const QUuid uuid(id.toString());
    // A frame is a whole number; a fraction or an out-of-range number is not one.
    const double number = frame.toDouble();
    // 12.0 passes and 12.5 does not; negative whole numbers pass. The limit lies just under 2 to
    // the power of 53, up to which a double holds each whole number exactly.
    if (uuid.isNull() || number != std::floor(number) || std::abs(number) > 9.0e15) return std::nullopt;
    return TimecodeBookmark{uuid, frame.toInteger(), note.toString()};
}

}  // namespace orvelo
