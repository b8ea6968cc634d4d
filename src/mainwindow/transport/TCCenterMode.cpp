/*
 * Gives the centre readout's mode its label and moves it on at a click. The step starts from the
 * mode in effect for the row, so a stored mode that the row cannot show does not cost the operator
 * an extra click.
 */
#include "mainwindow/transport/TCCenterMode.h"

#include "mainwindow/PlaylistViewState.h"
#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

// No row counts as no bookmarks, so the cycle then has two steps.
bool hasBookmarks(const std::optional<PlaylistItem>& row) { return row && !row->bookmarks.isEmpty(); }

}  // namespace

QString tcCenterModeLabel(TCCenterMode mode) {
    switch (mode) {
    case TCCenterMode::embedded: return QStringLiteral("EMBEDDED TIMECODE");
    case TCCenterMode::relative: return QStringLiteral("RELATIVE TIMECODE");
    case TCCenterMode::nextBookmark: return QStringLiteral("NEXT BOOKMARK");
    }
    // Reached just for a value outside the enumerators; with no default case above, the compiler
    // can still warn when a new mode lacks a label.
    return QStringLiteral("EMBEDDED TIMECODE");
}

TCCenterMode effectiveTCMode(const PlaylistViewState& state, const std::optional<PlaylistItem>& row) {
    return effectiveTCMode(state.tcCenterMode(), row);
}

void cycleTCCenterMode(PlaylistViewState& state, const std::optional<PlaylistItem>& row) {
    switch (effectiveTCMode(state, row)) {
    case TCCenterMode::embedded: state.setTCCenterMode(TCCenterMode::relative); break;
    case TCCenterMode::relative:
        state.setTCCenterMode(hasBookmarks(row) ? TCCenterMode::nextBookmark : TCCenterMode::embedded);
        break;
    case TCCenterMode::nextBookmark: state.setTCCenterMode(TCCenterMode::embedded); break;
    }
}

}  // namespace orvelo
