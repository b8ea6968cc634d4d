/*
 * Works on copies of a row to change its loop and auto flags, and names the undo step by comparing
 * the stored row with the edited one.
 */
#include "mainwindow/playlist/RowEdits.h"

namespace orvelo {

PlaylistItem toggledLoop(const PlaylistItem& item) {
    PlaylistItem copy = item;
    copy.isLooping = !copy.isLooping;
    if (copy.isLooping) {
        copy.autoplayNext = false;
        copy.autoplayFirst = false;
    }
    return copy;
}

PlaylistItem cycledAutoMode(const PlaylistItem& item) {
    PlaylistItem copy = item;
    // Tested first, so a row with both auto flags set moves on to jumping to the first clip.
    if (copy.autoplayNext) {
        copy.autoplayNext = false;
        copy.autoplayFirst = true;
        copy.isLooping = false;
    } else if (!copy.autoplayFirst) {
        copy.autoplayNext = true;
        copy.isLooping = false;
    } else {
        copy.autoplayFirst = false;
    }
    return copy;
}

QString rowEditUndoLabel(const PlaylistItem& stored, const PlaylistItem& edited) {
    // Turning on loop can clear an auto flag too; testing loop first still names the step "Toggle
    // Loop".
    if (stored.isLooping != edited.isLooping) return QStringLiteral("Toggle Loop");
    if (stored.autoplayFirst != edited.autoplayFirst) return QStringLiteral("Toggle Auto-First");
    if (stored.autoplayNext != edited.autoplayNext) return QStringLiteral("Toggle Auto-Follow");
    return {};
}

}  // namespace orvelo
