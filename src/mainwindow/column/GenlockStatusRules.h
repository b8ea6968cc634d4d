#pragma once

// The genlock group of the device status bar: an icon and the device's reference state,
// green when locked, orange when the fixed output format cannot lock to the reference.

#include "ui/Tone.h"

#include <QString>

#include <optional>

namespace orvelo {

inline constexpr char16_t kGenlockSymbol[] = u"waveform.path.ecg";

struct GenlockStatusLook {
    Tone iconTone = Tone::secondary;
    // Before the value in primary while locked ("Locked"); none otherwise.
    std::optional<QString> label;
    QString value;
    Tone valueTone = Tone::secondary;
    // The help of the text part, not the icon.
    QString help;
    friend bool operator==(const GenlockStatusLook&, const GenlockStatusLook&) = default;
};

// `fixedRate` is the nominal rate of the fixed output format, named by the mismatch help.
GenlockStatusLook genlockStatusLook(const QString& statusText, bool mismatchesFixed, double genlockFramerate,
                                    double fixedRate);

}  // namespace orvelo
