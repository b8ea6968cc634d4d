#pragma once

// The five routes timecode can leave by (SDI embedded, the card's analog LTC connector,
// LTC on SDI audio, LTC on the XLR breakout, the countdown over OSC): which exist on the
// attached output, which are on, and how the indicator and the popover's rows show them.

#include "settings/SettingsNavigation.h"
#include "ui/Tone.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace orvelo {

class AppSettings;

inline constexpr int kTimecodeRouteCount = 5;

struct TCOutputState {
    bool available = false;
    bool active = false;
    friend bool operator==(const TCOutputState&, const TCOutputState&) = default;
};
using TCOutputStates = std::array<TCOutputState, kTimecodeRouteCount>;

TCOutputStates tcOutputStates(const SettingsNavigation& deviceCaps, const AppSettings& settings);
// Routes both available and on.
int tcOutputsActiveCount(const TCOutputStates& states);
int tcOutputsAvailableCount(const TCOutputStates& states);

// "TC 2/4" and its help.
QString tcOutputsIndicatorText(const TCOutputStates& states);
QString tcOutputsIndicatorHelp(const TCOutputStates& states);

struct TCOutputRowModel {
    QString label;
    bool active = false;
    bool available = false;
    // "E", "R" or "C".
    QString badge;
    SettingsTab tab = SettingsTab::timecode;
    std::optional<TimecodeSection> section;
    friend bool operator==(const TCOutputRowModel&, const TCOutputRowModel&) = default;
};
using TCOutputRowModels = std::array<TCOutputRowModel, kTimecodeRouteCount>;

TCOutputRowModels tcOutputRows(const SettingsNavigation& deviceCaps, const AppSettings& settings);

// How a row draws its state.
struct TCOutputRowLook {
    Tone dotTone = Tone::secondary;
    double dotOpacity = 1.0;
    Tone labelTone = Tone::secondary;
    bool struckThrough = false;
    // The badge letter, "off" or "n/a".
    QString tag;
    bool tagOnChip = false;
    Tone tagTone = Tone::secondary;
    friend bool operator==(const TCOutputRowLook&, const TCOutputRowLook&) = default;
};
TCOutputRowLook tcOutputRowLook(const TCOutputRowModel& row);

inline constexpr char16_t kTCOutputsTitle[] = u"Timecode outputs";
inline constexpr char16_t kTCOutputsLegend[] = u"E = Embedded · R = Relative · C = Countdown";
inline constexpr char16_t kTCOutputsClickHint[] = u"Click a row to configure";
inline constexpr char16_t kTCOutputRowHelp[] = u"Click to open the Settings page for this output and configure it.";

// Asks Settings for the row's place (section first, then tab, as the Settings window
// reads them), then opens it.
void openSettingsAt(const TCOutputRowModel& row, SettingsNavigation& navigation,
                    const std::function<void()>& openSettings);

}  // namespace orvelo
