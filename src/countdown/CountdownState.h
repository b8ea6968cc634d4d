#pragma once

// What every countdown surface shows: one countdown picture as a plain value, with the closed
// sets of digit formats and colour names that the countdown settings store as text.

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

enum class CountdownFormat { hhmmss, mmss, seconds };
enum class CountdownColor { white, yellow, orange, red, green, blue, gray };

// The format named by a settings text; none for any other text.
std::optional<CountdownFormat> countdownFormatNamed(const QString& rawValue);
// "hhmmss" "%02d:%02d:%02d" with hours not wrapped, "mmss" "%02d:%02d" with minutes not
// wrapped, "seconds" the plain number; a negative count reads as 0.
QString countdownText(CountdownFormat format, std::int64_t seconds);

// The colour named by a settings text ("white" … "gray"); none for any other text.
std::optional<CountdownColor> countdownColorNamed(const QString& rawValue);
// The raw values the settings store, as listed in the pickers.
QString countdownFormatRawValue(CountdownFormat format);
QString countdownColorRawValue(CountdownColor color);
// The one on-screen colour of each name, fully opaque sRGB (gray is the grey of level 0.62).
QColor countdownColorValue(CountdownColor color);
// The same colour as the web page writes it ("#ffffff").
QString countdownColorCss(CountdownColor color);

struct CountdownState {
    bool hasClip = false;
    bool isPlaying = false;
    std::int64_t remainingSeconds = 0;
    double remainingExact = 0.0;
    QString formatted = QStringLiteral("--:--:--");
    CountdownColor colorName = CountdownColor::white;
    QString currentClipName;
    QString nextClipName;
    // Present together or absent together.
    std::optional<QString> bookmarkName;
    std::optional<std::int64_t> bookmarkRemaining;
    std::optional<QString> bookmarkFormatted;
    CountdownColor currentColor = CountdownColor::gray;
    CountdownColor nextColor = CountdownColor::gray;
    CountdownColor bookmarkColor = CountdownColor::white;
    double currentScale = 0.16;
    double nextScale = 0.16;
    double bookmarkScale = 0.2;
    double digitsScale = 1.0;

    friend bool operator==(const CountdownState&, const CountdownState&) = default;
};

}  // namespace orvelo
