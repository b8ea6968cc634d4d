#pragma once

// What the transition row shows of the current row and the output settings, and its texts:
// picker labels, direction symbols and every help text. Pure functions.

#include <QString>

#include <cstdint>
#include <optional>

#include "model/PlaylistItem.h"
#include "settings/SettingsEnums.h"

namespace orvelo {

// Follow-source output on a device plays frame-accurately: no transitions, no fades. An
// external display ("display:…") still takes them; so does any output in fixed mode.
bool transitionsUnavailable(AJAOutputMode mode, const QString& selectedOutputStableID);

struct TransitionRowValues {
    bool editable = false;        // a current row that is not a folder
    bool loopTransition = false;  // the row loops into itself (web pages never do)
    bool available = false;       // editable, some follow-on mode is on, and transitions are allowed
    bool fadesSet = false;
    TransitionType type = TransitionType::none;
    TransitionDirection direction = TransitionDirection::left;
    std::uint32_t colourRGB = 0;
    double seconds = 1.0;
    double fadeIn = 0.0;
    double fadeOut = 0.0;

    friend bool operator==(const TransitionRowValues&, const TransitionRowValues&) = default;
};
TransitionRowValues transitionRowValues(const std::optional<PlaylistItem>& row, bool unavailable);

QString transitionTypeLabel(TransitionType type);
QString directionSymbol(TransitionDirection direction);
QString directionHelp(TransitionDirection direction);

QString typePickerHelp(const TransitionRowValues& values, bool unavailable);
QString directionPickerHelp(bool loopTransition);
QString colourWellHelp();
QString transitionLengthHelp();
QString ftbButtonHelp(bool unavailable, bool fadesSet);
QString fadeInHelp();
QString fadeOutHelp();
QString fadeDoneHelp();

}  // namespace orvelo
