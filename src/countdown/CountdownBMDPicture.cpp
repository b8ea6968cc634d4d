/*
 * Paints a countdown state as a full-size picture of centred text lines on black. The state is
 * first turned into a list of lines, each with its text, size, weight, colour and height, and
 * every line is then measured and drawn on its own. Layout choices therefore sit in
 * countdownPictureLines(), while drawPictureLine() only places what it is given. Nothing is kept
 * from one picture to the next.
 */
#include "countdown/CountdownBMDPicture.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace orvelo {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the picture's bytes are blue, green, red, alpha only on little-endian");

namespace {

constexpr double kDigitsBaseSize = 340.0;
// A name line never gets smaller than this, however small its scale.
constexpr double kSmallestPictureLineSize = 20.0;
constexpr double kGreyLevel = 0.62;
// 72 dots an inch: a point of the fonts is one pixel of the picture.
constexpr int kDotsPerMeter = 2835;

// The size is in points, which equal pixels only on an image set to 72 dots an inch. Qt's font
// database needs the GUI application object to exist.
QFont pictureFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

// Draws one line centred across the width, its box's middle at its height fraction.
void drawPictureLine(QPainter& painter, const QImage& image, const CountdownPictureLine& line) {
    const QFont plain = pictureFont(line.size, line.weight);
    QFont prefixFont = pictureFont(line.size, QFont::Bold);
    prefixFont.setUnderline(true);
    const QString prefix = line.text.left(line.boldUnderlinedPrefix);
    // Cutting at the prefix's real length, not the requested one, leaves an empty rest when the
    // text is shorter than the requested prefix.
    const QString rest = line.text.mid(prefix.size());
    // Measuring against the image uses its resolution; metrics for the screen's could give widths
    // that don't match the drawn text.
    const QFontMetricsF plainMetrics(plain, &image);
    const QFontMetricsF prefixMetrics(prefixFont, &image);

    const double prefixWidth = prefix.isEmpty() ? 0.0 : prefixMetrics.horizontalAdvance(prefix);
    const double width = prefixWidth + plainMetrics.horizontalAdvance(rest);
    double ascent = plainMetrics.ascent();
    double descent = plainMetrics.descent();
    // Both parts share one baseline, so the box takes the taller ascent and the deeper descent of
    // the two fonts.
    if (!prefix.isEmpty()) {
        ascent = std::max(ascent, prefixMetrics.ascent());
        descent = std::max(descent, prefixMetrics.descent());
    }
    // The fraction counts up from the bottom while the painter's y grows downwards: 0.55 of 1080
    // gives 486 from the top.
    const double middleFromTop = kCountdownPictureHeight * (1.0 - line.heightFromBottom);
    // With the middle at 486, an ascent of 300 and a descent of 80, the baseline is 486 - 190 +
    // 300 = 596, and the box runs from 296 to 676.
    const double baseline = middleFromTop - (ascent + descent) / 2.0 + ascent;
    // Text is not shrunk or wrapped: a width of 2000 gives -40, so both ends run equally past the
    // edges.
    const double left = (kCountdownPictureWidth - width) / 2.0;

    painter.setPen(line.color);
    if (!prefix.isEmpty()) {
        painter.setFont(prefixFont);
        painter.drawText(QPointF(left, baseline), prefix);
    }
    painter.setFont(plain);
    painter.drawText(QPointF(left + prefixWidth, baseline), rest);
}

}  // namespace

QColor countdownPictureColor(CountdownColor color) {
    switch (color) {
    case CountdownColor::white: return QColor::fromRgbF(1.0f, 1.0f, 1.0f);
    case CountdownColor::yellow: return QColor::fromRgbF(1.0f, 0.84f, 0.2f);
    case CountdownColor::orange: return QColor::fromRgbF(1.0f, 0.58f, 0.1f);
    case CountdownColor::red: return QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    case CountdownColor::green: return QColor::fromRgbF(0.2f, 0.85f, 0.35f);
    case CountdownColor::blue: return QColor::fromRgbF(0.25f, 0.6f, 1.0f);
    // Grey shares the final return with any value outside the enum, so a colour always comes back.
    case CountdownColor::gray: break;
    }
    return QColor::fromRgbF(kGreyLevel, kGreyLevel, kGreyLevel);
}

std::vector<CountdownPictureLine> countdownPictureLines(const CountdownState& state) {
    const double base = kDigitsBaseSize * state.digitsScale;
    // The other lines scale with the digits: a base of 340 and a scale of 0.2 give 68, while 0.05
    // gives 17 and is raised to 20. The digits use the base without this floor.
    const auto lineSize = [base](double scale) { return std::max(base * scale, kSmallestPictureLineSize); };
    std::vector<CountdownPictureLine> lines;
    // Without a clip the digits are grey whatever colour the state names.
    lines.push_back(
        {state.formatted, base, QFont::Bold,
         state.hasClip ? countdownPictureColor(state.colorName) : countdownPictureColor(CountdownColor::gray), 0.55});
    if (!state.currentClipName.isEmpty())
        lines.push_back({state.currentClipName, lineSize(state.currentScale), QFont::Medium,
                         countdownPictureColor(state.currentColor), 0.86});
    // Both parts are dereferenced for the text, so a bookmark with just one of them gets no line.
    if (state.bookmarkName && state.bookmarkFormatted)
        lines.push_back(
            {QStringLiteral("\u2691 ") + *state.bookmarkName + QStringLiteral(" \u2014 ") + *state.bookmarkFormatted,
             lineSize(state.bookmarkScale), QFont::DemiBold, countdownPictureColor(state.bookmarkColor), 0.14});
    // The 5 covers "Next:" without its space, so the underline ends at the colon.
    if (!state.nextClipName.isEmpty())
        lines.push_back({QStringLiteral("Next: ") + state.nextClipName, lineSize(state.nextScale), QFont::Medium,
                         countdownPictureColor(state.nextColor), 0.26, 5});
    return lines;
}

QImage renderCountdownPicture(const CountdownState& state) {
    // Premultiplied ARGB is blue, green, red, alpha in memory on this little-endian platform;
    // on opaque black every pixel stays opaque.
    QImage image(kCountdownPictureWidth, kCountdownPictureHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // Must precede the drawing, since font sizes and metrics depend on it; 72 / 0.0254 is about
    // 2834.6, rounded up.
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    // A new QImage holds uninitialised memory, so the fill also clears what the text leaves
    // uncovered.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const CountdownPictureLine& line : countdownPictureLines(state)) drawPictureLine(painter, image, line);
    // Ends painting before the image is handed back, as the painter would otherwise still be
    // active on it at the return.
    painter.end();
    return image;
}

}  // namespace orvelo
