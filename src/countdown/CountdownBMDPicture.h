#pragma once

// The countdown as a full 1080p frame for a DeckLink output: up to four lines centred on
// black, sized from the digits' base size (340 points at scale 1) in a 72 dpi picture, so a
// point is a pixel. The lines are a pure function of the state; drawing them needs fonts.

#include "countdown/CountdownState.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <vector>

namespace orvelo {

inline constexpr int kCountdownPictureWidth = 1920;
inline constexpr int kCountdownPictureHeight = 1080;

struct CountdownPictureLine {
    QString text;
    // In points, which are pixels here.
    double size = 0.0;
    QFont::Weight weight = QFont::Normal;
    QColor color;
    // Where the line's middle sits, as a fraction of the height from the bottom edge.
    double heightFromBottom = 0.0;
    // How many leading characters are set bold and underlined ("Next:").
    int boldUnderlinedPrefix = 0;

    friend bool operator==(const CountdownPictureLine&, const CountdownPictureLine&) = default;
};

// The colour of a countdown colour name on the DeckLink picture.
QColor countdownPictureColor(CountdownColor color);

// The lines of a state in drawing order: digits, current clip, bookmark, next clip; a line
// whose text is missing is left out.
std::vector<CountdownPictureLine> countdownPictureLines(const CountdownState& state);

// The state drawn into a 1920 × 1080 image whose bytes are blue, green, red, alpha in memory,
// 7,680 bytes a row, top row first. Nothing is shrunk to fit: a text wider than the frame is
// cut at both edges.
QImage renderCountdownPicture(const CountdownState& state);

}  // namespace orvelo
