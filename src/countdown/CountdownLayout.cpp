/*
 * Builds each line at the origin first, with its fonts, shortened text and measured box, and moves
 * it into place afterwards. The clip names come before the digits because the height they take
 * decides how far the digits must shrink. Once all heights are known the stack is centred as a
 * whole, and the bookmark is added last from the stack's bottom edge. Sizes are measured with Qt's
 * font metrics, so a QGuiApplication must exist before any of this runs.
 */
#include "countdown/CountdownLayout.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvelo {

namespace {

// Texts of fewer characters are sized as if they had this many, so that "7" is no larger
// than "00:07".
constexpr int kFewestSizedCharacters = 5;
// An estimate of one character's width as a share of the font size. It only sets the base size;
// digitsLine measures the real font afterwards.
constexpr double kDigitWidthPerSize = 0.62;
constexpr double kUsableWidth = 0.88;
constexpr double kLineSpacing = 0.02;
constexpr double kBookmarkWidth = 0.94;
constexpr double kSmallestLineSize = 9;
constexpr double kSmallestDigitsShrink = 0.3;
// The marker symbol's side against the font's cap height.
constexpr double kSymbolPerCapHeight = 1.2;

QFont fontOf(const QFont& family, QFont::Weight weight, double size) {
    QFont font(family);
    font.setWeight(weight);
    // QFont does not accept a pixel size of zero or less, so tiny surfaces end at 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

QFont textFont(QFont::Weight weight, double size) { return fontOf(QFont(), weight, size); }

QFont monospacedFont(QFont::Weight weight, double size) {
    return fontOf(QFontDatabase::systemFont(QFontDatabase::FixedFont), weight, size);
}

double widthOf(const std::vector<CountdownTextRun>& runs) {
    double width = 0;
    for (const CountdownTextRun& run : runs) width += QFontMetricsF(run.font).horizontalAdvance(run.text);
    return width;
}

// A line of the given runs and marker, its box placed at the origin; placed later.
CountdownLine makeLine(CountdownLineRole role, std::vector<CountdownTextRun> runs, const QString& symbol,
                       double fontSize, const QColor& color) {
    CountdownLine line;
    line.role = role;
    line.runs = std::move(runs);
    line.symbol = symbol;
    line.fontSize = fontSize;
    line.color = color;
    // The last run's font gives the line its height, baseline and symbol size, so `runs` must not
    // be empty. In a clip-name line that is the name's medium font, not the bold prefix.
    const QFontMetricsF metrics(line.runs.back().font);
    double width = widthOf(line.runs);
    if (!symbol.isEmpty()) {
        const double side = metrics.capHeight() * kSymbolPerCapHeight;
        // Centres the symbol on the middle of the capitals. With an ascent of 40 and a cap height
        // of 30 the side is 36, the middle lies at 25 and the top at 7.
        line.symbolRect = QRectF(width, metrics.ascent() - metrics.capHeight() / 2 - side / 2, side, side);
        width += side;
    }
    line.rect = QRectF(0, 0, width, metrics.height());
    line.baseline = metrics.ascent();
    return line;
}

// A clip-name line: an optional bold underlined prefix, then the name cut in the middle to
// what the width leaves, then its marker's symbol.
CountdownLine nameLine(CountdownLineRole role, const QString& prefix, const QString& name, double size,
                       const QColor& color, double width) {
    const MarkedName marked = splitClipMarker(name);
    const QFont font = textFont(QFont::Medium, size);
    const QFontMetricsF metrics(font);
    std::vector<CountdownTextRun> runs;
    double left = width;
    if (!prefix.isEmpty()) {
        QFont bold = textFont(QFont::Bold, size);
        bold.setUnderline(true);
        runs.push_back({prefix, bold});
        left -= QFontMetricsF(bold).horizontalAdvance(prefix);
    }
    // The space belongs to the name's run, not the prefix, so the underline stops at the end of
    // the prefix.
    const QString gap = (prefix.isEmpty() ? QString() : QStringLiteral(" "));
    const QString afterName = marked.symbol.isEmpty() ? QString() : QStringLiteral(" ");
    left -= metrics.horizontalAdvance(gap + afterName);
    // Must match the side makeLine gives the symbol, or a shortened name and its marker would no
    // longer fill the width exactly.
    if (!marked.symbol.isEmpty()) left -= metrics.capHeight() * kSymbolPerCapHeight;
    runs.push_back({gap + metrics.elidedText(marked.name, Qt::ElideMiddle, std::max(left, 0.0)) + afterName, font});
    return makeLine(role, std::move(runs), marked.symbol, size, color);
}

// The digits at B × digitsScale, shrunk (down to 0.3 of that) to fit the width and the
// height the other lines of the stack leave.
CountdownLine digitsLine(const CountdownState& state, double baseSize, QSizeF room) {
    const QColor color = state.hasClip ? countdownColorValue(state.colorName) : countdownIdleDigitsColor();
    double size = baseSize * state.digitsScale;
    const QFontMetricsF natural(monospacedFont(QFont::Bold, size));
    const double width = natural.horizontalAdvance(state.formatted);
    double fit = 1.0;
    // Text of zero width is left alone, which keeps the division defined.
    if (width > room.width() && width > 0) fit = room.width() / width;
    // The room can be negative when the clip names alone are taller than the surface; it then
    // counts as zero and the smallest shrink below takes over.
    if (natural.height() > room.height()) fit = std::min(fit, std::max(room.height(), 0.0) / natural.height());
    // At size 200, text 800 wide in a room of 600 gives a fit of 0.75 and a new size of 150. With
    // no height left the size stops at 60, so the digits may then overrun their room. Rounding
    // down keeps the result from exceeding the computed fit.
    if (fit < 1.0) size = std::floor(size * std::max(fit, kSmallestDigitsShrink));
    return makeLine(CountdownLineRole::digits, {{state.formatted, monospacedFont(QFont::Bold, size)}}, {}, size, color);
}

// Reads both optional bookmark texts without checking them, so the caller must have made sure that
// they are set.
CountdownLine bookmarkLine(const CountdownState& state, double baseSize, double width) {
    const double size = std::max(baseSize * state.bookmarkScale, kSmallestLineSize);
    const QFont font = monospacedFont(QFont::DemiBold, size);
    const QString text =
        QStringLiteral("\u2691 ") + *state.bookmarkName + QStringLiteral(" \u2014 ") + *state.bookmarkFormatted;
    // Cutting in the middle keeps the two ends longest: the flag with the start of the name, and
    // the time.
    const QString fitted = QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, kBookmarkWidth * width);
    return makeLine(CountdownLineRole::bookmark, {{fitted, font}}, {}, size, countdownColorValue(state.bookmarkColor));
}

// Shifts the line by an offset instead of setting its position, so it must still be at the origin:
// a second call would move it twice.
void placeAt(CountdownLine& line, double width, double top) {
    const QPointF offset((width - line.rect.width()) / 2, top);
    line.rect.translate(offset);
    line.symbolRect.translate(offset);
    line.baseline += top;
}

}  // namespace

// The pointer leads into `lines` and holds only until that vector changes; it is null when the
// picture has no line of this role.
const CountdownLine* CountdownPicture::line(CountdownLineRole role) const {
    const auto found = std::find_if(lines.begin(), lines.end(), [role](const auto& line) { return line.role == role; });
    return found == lines.end() ? nullptr : &*found;
}

QColor countdownIdleDigitsColor() { return countdownColorValue(CountdownColor::gray); }

MarkedName splitClipMarker(const QString& name) {
    static const struct {
        const char16_t* suffix;
        const char* symbol;
    } kMarkers[] = {{u" \u21BB", "repeat"}, {u" \u2192", "forward.fill"}, {u" \u21BA", "arrow.uturn.up"}};
    // Each suffix is a space and one UTF-16 unit, which is why two units are cut off below; a
    // longer marker would need its own length there. Only one marker is removed, so a name ending
    // in two keeps the first.
    for (const auto& marker : kMarkers)
        if (name.endsWith(QStringView(marker.suffix))) return {name.chopped(2), QString::fromLatin1(marker.symbol)};
    return {name, {}};
}

CountdownPicture layoutCountdown(const CountdownState& state, QSizeF size) {
    CountdownPicture picture;
    const double width = size.width();
    const double height = size.height();
    // An empty surface gives a picture with no lines at all, not even the digits, so users of the
    // result must allow for that.
    if (width <= 0 || height <= 0) return picture;

    const auto characters = static_cast<double>(std::max<qsizetype>(state.formatted.size(), kFewestSizedCharacters));
    // The tighter of the two limits wins. For "00:01:30" on 1920 by 1080, half the height is 540
    // and the width allows 0.88 × 1920 / (0.62 × 8), about 341, so the base size is about 341.
    picture.baseSize = std::min(0.5 * height, kUsableWidth * width / (kDigitWidthPerSize * characters));
    const double base = picture.baseSize;

    const double spacing = kLineSpacing * height;
    std::optional<CountdownLine> current;
    std::optional<CountdownLine> next;
    // Each clip name takes its own height and one gap from this, so it must be final before
    // digitsLine is called.
    double roomForDigits = height;
    if (!state.currentClipName.isEmpty()) {
        current = nameLine(CountdownLineRole::currentClip, {}, state.currentClipName,
                           std::max(base * state.currentScale, kSmallestLineSize),
                           countdownColorValue(state.currentColor), width);
        roomForDigits -= current->rect.height() + spacing;
    }
    if (!state.nextClipName.isEmpty()) {
        next =
            nameLine(CountdownLineRole::nextClip, QStringLiteral("Next:"), state.nextClipName,
                     std::max(base * state.nextScale, kSmallestLineSize), countdownColorValue(state.nextColor), width);
        roomForDigits -= next->rect.height() + spacing;
    }
    if (current) picture.lines.push_back(std::move(*current));
    picture.lines.push_back(digitsLine(state, base, QSizeF(width, roomForDigits)));
    if (next) picture.lines.push_back(std::move(*next));

    // The digits line is added whatever the state holds, so there is at least one line here: the
    // subtraction cannot wrap around, and back() below has an element to return.
    double stackHeight = spacing * static_cast<double>(picture.lines.size() - 1);
    for (const CountdownLine& line : picture.lines) stackHeight += line.rect.height();
    // Negative when the stack is taller than the surface; it then sticks out equally above and
    // below.
    double top = (height - stackHeight) / 2;
    for (CountdownLine& line : picture.lines) {
        placeAt(line, width, top);
        top += line.rect.height() + spacing;
    }

    // Hangs below the stack without moving it.
    if (state.bookmarkName && state.bookmarkFormatted) {
        const double stackBottom = picture.lines.back().rect.bottom();
        CountdownLine bookmark = bookmarkLine(state, base, width);
        placeAt(bookmark, width, stackBottom + spacing);
        picture.lines.push_back(std::move(bookmark));
    }
    return picture;
}

}  // namespace orvelo
