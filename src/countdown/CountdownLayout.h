#pragma once

// Where every line of the countdown picture goes for a given surface size: the running
// clip's name, the digits and the next clip's name stacked and centred, and the bookmark
// line hanging below the stack. Nothing here paints, so the picture's geometry can be
// checked on its own and the view only draws what this returns.

#include "countdown/CountdownState.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace orvelo {

enum class CountdownLineRole { currentClip, digits, nextClip, bookmark };

// A piece of one line drawn in one font ("Next:" is bold and underlined, the rest not).
struct CountdownTextRun {
    QString text;
    QFont font;
};

struct CountdownLine {
    CountdownLineRole role = CountdownLineRole::digits;
    std::vector<CountdownTextRun> runs;
    // A clip's marker, drawn after the runs in the line's colour: "repeat", "forward.fill",
    // "arrow.uturn.up"; empty for none.
    QString symbol;
    QRectF symbolRect;
    // The size the line is set in, in points (device-independent pixels).
    double fontSize = 0;
    QColor color;
    // The line's box: its text width and its font's height, centred horizontally.
    QRectF rect;
    double baseline = 0;
};

struct CountdownPicture {
    // The digits' size before `digitsScale`; every other line is sized from it.
    double baseSize = 0;
    // In drawing order: the stack from top to bottom, then the bookmark line.
    std::vector<CountdownLine> lines;

    const CountdownLine* line(CountdownLineRole role) const;
};

// The digits' grey when no clip is loaded.
QColor countdownIdleDigitsColor();

// The picture of `state` on a surface of `size`.
CountdownPicture layoutCountdown(const CountdownState& state, QSizeF size);

// A clip name's trailing marker (" ↻", " →", " ↺") split off as its symbol's name; the name
// unchanged and no symbol when it ends in none of them.
struct MarkedName {
    QString name;
    QString symbol;
};
MarkedName splitClipMarker(const QString& name);

}  // namespace orvelo
