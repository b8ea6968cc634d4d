/*
 * Works out what the transition row may show and which words it uses, from a playlist row and the
 * output settings alone. The unavailable flag computed from the output mode is handed to the row
 * values and to the help texts, so the controls and their explanations agree when the same flag is
 * used for both. Nothing is stored between calls, and an absent row is a normal input.
 */
#include "mainwindow/column/TransitionRowRules.h"

namespace orvelo {

// The match is case-sensitive and on the prefix alone: in followSource "display:2" gives false and
// "Display:2" gives true. EngineConfigPushes::effectiveOutputMode tests the same prefix, so a
// change of the identifier's form has to be made in both places.
bool transitionsUnavailable(AJAOutputMode mode, const QString& selectedOutputStableID) {
    return mode == AJAOutputMode::followSource && !selectedOutputStableID.startsWith(QStringLiteral("display:"));
}

TransitionRowValues transitionRowValues(const std::optional<PlaylistItem>& row, bool unavailable) {
    TransitionRowValues values;
    // Without a row the struct's defaults stand: not editable, not available, type none and a
    // length of 1.0 s.
    if (!row) return values;
    values.editable = !row->isFolder();
    values.loopTransition = row->isLooping && row->kind != PlaylistItemKind::web;
    // Relies on the two flags set just above. A looping web row with both autoplay flags off is
    // not available, but the same row with autoplayNext on is. The fades are read regardless of
    // this result.
    values.available =
        values.editable && (row->autoplayNext || row->autoplayFirst || values.loopTransition) && !unavailable;
    values.fadesSet = row->ftbInSeconds > 0 || row->ftbOutSeconds > 0;
    values.type = row->transitionType;
    values.direction = row->transitionDirection;
    values.colourRGB = row->transitionColorRGB();
    values.seconds = row->transitionSeconds;
    values.fadeIn = row->ftbInSeconds;
    values.fadeOut = row->ftbOutSeconds;
    return values;
}

// The switches over enums here have no default, so a compiler can warn when a new enumerator lacks
// a text. The return after them gives an empty string for a value outside the enum.
QString transitionTypeLabel(TransitionType type) {
    switch (type) {
    case TransitionType::none: return QStringLiteral("None");
    case TransitionType::crossfade: return QStringLiteral("Cross-fade");
    case TransitionType::slide: return QStringLiteral("Slide");
    case TransitionType::dipToColor: return QStringLiteral("Dip");
    case TransitionType::wipe: return QStringLiteral("Wipe");
    }
    return {};
}

// The direction names the edge the picture enters from, while the arrow points the way it moves:
// left enters at the left and so gets the arrow to the right.
QString directionSymbol(TransitionDirection direction) {
    switch (direction) {
    case TransitionDirection::left: return QStringLiteral("arrow.right.to.line");
    case TransitionDirection::right: return QStringLiteral("arrow.left.to.line");
    case TransitionDirection::up: return QStringLiteral("arrow.down.to.line");
    case TransitionDirection::down: return QStringLiteral("arrow.up.to.line");
    }
    return {};
}

QString directionHelp(TransitionDirection direction) {
    switch (direction) {
    case TransitionDirection::left: return QStringLiteral("From the left");
    case TransitionDirection::right: return QStringLiteral("From the right");
    case TransitionDirection::up: return QStringLiteral("From the top");
    case TransitionDirection::down: return QStringLiteral("From the bottom");
    }
    return {};
}

// Unavailable has to be tested first: values.available is false then too, and the last text would
// wrongly advise turning on a follow-on mode.
QString typePickerHelp(const TransitionRowValues& values, bool unavailable) {
    if (unavailable)
        return QStringLiteral(
            "Follow Source is frame-accurate playback — transitions & fades are disabled. Switch to "
            "Fixed output to use them.");
    if (values.available)
        return values.loopTransition ? QStringLiteral("How this clip blends into its own start at each loop.")
                                     : QStringLiteral("How this clip blends into the next one on auto-advance.");
    return QStringLiteral("Turn on Loop, Auto-Next or Jump-to-First to use a transition.");
}

QString directionPickerHelp(bool loopTransition) {
    return loopTransition ? QStringLiteral("Edge the clip's start enters from (Slide) / the reveal moves from (Wipe).")
                          : QStringLiteral("Edge the next clip enters from (Slide) / the reveal moves from (Wipe).");
}

QString colourWellHelp() {
    return QStringLiteral("The color the picture dips through — black for a classic dip, white for a flash cut.");
}

QString transitionLengthHelp() {
    return QStringLiteral(
        "Transition length in seconds (0.1–30). Return commits; clicking away keeps the previous "
        "value.");
}

// The disabled text wins over the underline text, so a row with fades set still explains why they
// do not play.
QString ftbButtonHelp(bool unavailable, bool fadesSet) {
    if (unavailable)
        return QStringLiteral(
            "Follow Source is frame-accurate playback — fades are disabled. Switch to Fixed output to "
            "use FTB.");
    if (fadesSet)
        return QStringLiteral("Fade from/to black is set (underlined). Click to edit — independent of the transition.");
    return QStringLiteral(
        "Fade from black (start) / to black (end). On top of any transition, in Fixed or "
        "external-display output.");
}

QString fadeInHelp() {
    return QStringLiteral("Fade from black over this many seconds at the clip's start (IN point). 0 = no fade-in.");
}

QString fadeOutHelp() {
    return QStringLiteral("Fade to black over this many seconds at the clip's end (OUT point). 0 = no fade-out.");
}

QString fadeDoneHelp() { return QStringLiteral("Done editing fades — back to the transition menu."); }

}  // namespace orvelo
