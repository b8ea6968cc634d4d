#pragma once

// The number fields of the preview column (clip gain, transition length, fades): how a typed
// draft becomes a stored value and how a stored value is shown again. A draft is trimmed and
// a decimal comma read as a point; the whole text must be a number. Out-of-range values are
// clamped silently; a rejected text stores nothing.

#include <QString>

#include <optional>

namespace orvelo {

inline constexpr double kClipGainMinDB = -60.0;
inline constexpr double kClipGainMaxDB = 20.0;
inline constexpr double kTransitionMinSeconds = 0.1;
inline constexpr double kTransitionMaxSeconds = 30.0;
inline constexpr double kFadeMaxSeconds = 30.0;

// What a draft holds: nothing, a number (possibly NaN or infinite), or text that is no number.
struct DraftNumber {
    enum class Kind { empty, number, rejected };
    Kind kind = Kind::empty;
    double value = 0.0;
};
DraftNumber readDraftNumber(const QString& draft);

// The value to store, or none when the text is rejected.
std::optional<double> clipGainFromDraft(const QString& draft);           // empty 0; NaN −60; −60…20
std::optional<double> transitionSecondsFromDraft(const QString& draft);  // empty 0.1; NaN 0.1; 0.1…30
std::optional<double> fadeSecondsFromDraft(const QString& draft);        // empty 0; NaN 0; 0…30

// The C "%g" form: up to six significant digits, no trailing zeros ("1", "0.1", "2.5").
QString formatG(double value);
// A gain rounded to whole dB, halves away from zero, without a plus sign ("-7", "0", "12").
QString formattedClipGain(double gainDB);
// The slider's whole-dB step of a gain, halves away from zero.
int wholeDB(double gainDB);

}  // namespace orvelo
