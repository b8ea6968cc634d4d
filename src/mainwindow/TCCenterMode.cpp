/*
 * Converts the centre readout's mode to and from its stored text and picks the mode that suits the
 * current row.
 */
#include "mainwindow/TCCenterMode.h"

#include "model/PlaylistItem.h"

namespace orvelo {

QString rawValue(TCCenterMode mode) {
    switch (mode) {
    case TCCenterMode::embedded: return QStringLiteral("embedded");
    case TCCenterMode::relative: return QStringLiteral("relative");
    case TCCenterMode::nextBookmark: return QStringLiteral("nextBookmark");
    }
    return QStringLiteral("embedded");
}

TCCenterMode tcCenterModeFromRaw(const QString& text) {
    // Matches through rawValue, so both directions share one spelling. A new mode must join this
    // list as well as the switch.
    for (TCCenterMode mode : {TCCenterMode::embedded, TCCenterMode::relative, TCCenterMode::nextBookmark})
        if (rawValue(mode) == text) return mode;
    return TCCenterMode::embedded;
}

TCCenterMode effectiveTCMode(TCCenterMode stored, const std::optional<PlaylistItem>& currentRow) {
    if (stored == TCCenterMode::nextBookmark && (!currentRow || currentRow->bookmarks.isEmpty()))
        return TCCenterMode::embedded;
    // The stored choice is not altered, so nextBookmark returns once a row has bookmarks.
    return stored;
}

}  // namespace orvelo
