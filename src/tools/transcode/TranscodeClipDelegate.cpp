/*
 * Paints the clip table's cells from the model's roles and tells the table how large they must be.
 * paint draws the background and divider first and then branches by column to the tick box, the
 * playback cell or one or two lines of text. Painting and measuring share lineStyles and fontOf,
 * so that a width or height computed for the layout belongs to the font later drawn. Nothing is
 * cached: the scale is read from the option's widget or passed in by the caller.
 */
#include "tools/transcode/TranscodeClipDelegate.h"

#include "tools/transcode/TranscodeClipTableModel.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

using Model = TranscodeClipTableModel;

// Multiplies the divider's alpha of 38, so the line between rows is drawn with int(38 * 0.35) =
// 13.
constexpr double kDividerOpacity = 0.35;
constexpr double kBadgeFillOpacity = 0.18;
constexpr int kLineSpacing = 1;
constexpr int kProgressBarHeight = 6;

// How one line of a cell looks. `secondary` makes drawText use the secondary tone and ignore the
// primary colour it is given.
struct LineStyle {
    TextStyle style = TextStyle::caption;
    std::optional<FontDesign> design;
    std::optional<QFont::Weight> weight;
    bool secondary = false;
    Qt::TextElideMode elide = Qt::ElideRight;
};

// The arguments are ordered by how often callers set them, not in field order, so the braces below
// reorder them.
LineStyle lineStyle(TextStyle style, bool secondary = false, std::optional<FontDesign> design = std::nullopt,
                    std::optional<QFont::Weight> weight = std::nullopt, Qt::TextElideMode elide = Qt::ElideRight) {
    return {style, design, weight, secondary, elide};
}

// Every font used here for drawing or measuring comes from this function. A font made elsewhere
// could make the measured widths and heights disagree with the painted text.
QFont fontOf(const LineStyle& line, double scale) {
    return ScaledStyleFont{scale, line.style, line.design, line.weight}.resolved();
}

// The styles of a cell's first and second lines.
std::pair<LineStyle, LineStyle> lineStyles(int column) {
    const LineStyle caption2Secondary = lineStyle(TextStyle::caption2, true);
    switch (column) {
    // Both lines lose their middle when too long, so the beginning and the end of the text stay
    // readable.
    case Model::clip:
        return {lineStyle(TextStyle::callout, false, std::nullopt, std::nullopt, Qt::ElideMiddle),
                lineStyle(TextStyle::caption2, true, std::nullopt, std::nullopt, Qt::ElideMiddle)};
    case Model::codec: return {lineStyle(TextStyle::caption), caption2Secondary};
    case Model::audio: return {caption2Secondary, caption2Secondary};
    case Model::size: {
        const LineStyle mono = lineStyle(TextStyle::caption2, true, FontDesign::monospaced);
        return {mono, mono};
    }
    // Columns without a case of their own share one monospaced style for both lines.
    default: {
        const LineStyle mono = lineStyle(TextStyle::caption, false, FontDesign::monospaced);
        return {mono, mono};
    }
    }
}

double scaleOf(const QStyleOptionViewItem& option) { return uiFontScaleValue(option.widget); }

// An option or caller may have no widget; the application's style then stands in.
QStyle* styleOf(const QWidget* widget) { return widget ? widget->style() : QApplication::style(); }

// The cell's room for its content: half the column spacing on each side, the row's insets
// before the first and after the last column.
QRect contentRect(const QStyleOptionViewItem& option, int column) {
    // Takes 4 pixels off each side and 5 off the top and bottom. The neighbouring cell gives up
    // its own 4, which makes the full spacing of 8.
    QRect rect =
        option.rect.adjusted(TranscodeClipDelegate::kColumnSpacing / 2, TranscodeClipDelegate::kRowVerticalInset,
                             -TranscodeClipDelegate::kColumnSpacing / 2, -TranscodeClipDelegate::kRowVerticalInset);
    // Measured from the cell's edge again, so the 12 pixel inset replaces the 4 taken off above
    // and is not added to it.
    if (column == Model::playback) rect.setRight(option.rect.right() - TranscodeClipDelegate::kRowInset);
    return rect;
}

// Elides with the same font it draws with, against the width of the given rectangle. Callers with
// two lines pass one rectangle for each.
void drawText(QPainter& painter, const QRect& rect, const QString& text, const LineStyle& line, double scale,
              Qt::Alignment alignment, const QColor& primary) {
    const QFont font = fontOf(line, scale);
    painter.setFont(font);
    painter.setPen(line.secondary ? toneColor(Tone::secondary) : primary);
    painter.drawText(rect, int(alignment), QFontMetrics(font).elidedText(text, line.elide, rect.width()));
}

// Draws the box as a style primitive; no widget exists in the cell. Clicks are therefore handled
// by the table, not here.
void drawTick(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index, bool enabled) {
    QStyleOptionButton box;
    QStyle* style = styleOf(option.widget);
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
    // The left edge is the row inset, the same room that tickColumnWidth reserves and the header's
    // select-all box uses, so the boxes line up.
    box.rect =
        QRect(option.rect.left() + TranscodeClipDelegate::kRowInset, option.rect.center().y() - side / 2, side, side);
    box.state =
        index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    box.palette = option.palette;
    // The state flag and the palette's colour group are set together, since a style may take its
    // look from either one.
    if (enabled)
        box.state |= QStyle::State_Enabled;
    else
        box.palette.setCurrentColorGroup(QPalette::Disabled);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, option.widget);
}

// Draws one of three kinds of cell: a progress bar, a badge, or plain status text for what is
// left. The first two return early.
void drawPlayback(QPainter& painter, const QRect& rect, const Model::PlaybackCell& cell, double scale) {
    using Kind = Model::PlaybackCell::Kind;
    if (cell.kind == Kind::progress) {
        // Uses floating-point geometry centred on the row. The radius is half the bar's height,
        // which makes the ends round.
        const QRectF track(rect.left(), rect.center().y() - kProgressBarHeight / 2.0, rect.width(), kProgressBarHeight);
        const double radius = kProgressBarHeight / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(toneColor(Tone::secondary, 0.3));
        painter.drawRoundedRect(track, radius, radius);
        QRectF filled = track;
        // Clamping keeps the fill inside the track for a progress outside 0 to 1. At 0.25 a track
        // 80 wide is filled for 20.
        filled.setWidth(track.width() * std::clamp(cell.progress, 0.0, 1.0));
        painter.setBrush(toneColor(Tone::accent));
        if (filled.width() > 0) painter.drawRoundedRect(filled, radius, radius);
        return;
    }
    if (cell.kind == Kind::badge) {
        const QFont font = fontOf(lineStyle(TextStyle::caption2, false, std::nullopt, QFont::Medium), scale);
        const QFontMetrics metrics(font);
        // Adds 6 pixels of padding left and right and 2 above and below: text of 30 by 12 gives a
        // badge of 42 by 16. The width is then capped at the cell's.
        const QSize size(metrics.horizontalAdvance(cell.text) + 2 * 6, metrics.height() + 2 * 2);
        const QRectF badge(rect.left(), rect.center().y() - size.height() / 2.0, std::min(size.width(), rect.width()),
                           size.height());
        QPainterPath capsule;
        capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        // The same tone serves twice, faint for the capsule and full for the text on it.
        painter.fillPath(capsule, toneColor(cell.tone, kBadgeFillOpacity));
        painter.setFont(font);
        painter.setPen(toneColor(cell.tone));
        painter.drawText(badge, Qt::AlignCenter, cell.text);
        return;
    }
    const QFont font = fontOf(lineStyle(TextStyle::caption2), scale);
    painter.setFont(font);
    painter.setPen(toneColor(cell.tone));
    painter.drawText(rect, Qt::AlignLeading | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, rect.width()));
}

}  // namespace

// Works only when the view's model is the clip model itself. With a proxy in between the cast
// gives null and nothing is drawn.
void TranscodeClipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const auto* model = qobject_cast<const Model*>(index.model());
    if (!model) return;
    // The helpers change font, pen and brush freely; restore at the end keeps that from reaching
    // the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid())
        painter->fillRect(option.rect, background.value<QColor>());
    // The divider is the cell's bottom pixel row and comes after the background, which would
    // otherwise cover it.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      QColor(255, 255, 255, int(38 * kDividerOpacity)));

    const int column = index.column();
    const double scale = scaleOf(option);
    if (column == Model::tick) {
        // The box looks disabled while the model is running.
        drawTick(*painter, option, index, !model->isRunning());
    } else if (column == Model::playback) {
        drawPlayback(*painter, contentRect(option, column), model->playbackCell(index.row()), scale);
    } else {
        const QRect rect = contentRect(option, column);
        const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const auto [first, second] = lineStyles(column);
        const QString firstText = index.data(Qt::DisplayRole).toString();
        const QVariant secondText = index.data(Model::kSecondLineRole);
        const QColor primary = option.palette.color(QPalette::Text);
        // A missing second line is an invalid variant, not an empty string. The single line then
        // gets the whole rectangle and the model's alignment unchanged.
        if (!secondText.isValid()) {
            drawText(*painter, rect, firstText, first, scale, alignment, primary);
        } else {
            const int firstHeight = QFontMetrics(fontOf(first, scale)).height();
            const int secondHeight = QFontMetrics(fontOf(second, scale)).height();
            // Centres the two lines as one block: heights of 16 and 13 with 1 between make 30, so
            // the block starts 15 above the centre.
            const int top = rect.center().y() - (firstHeight + kLineSpacing + secondHeight) / 2;
            // Only the horizontal part of the model's alignment is kept, because each line now
            // sits in a strip of its own height.
            const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
            drawText(*painter, QRect(rect.left(), top, rect.width(), firstHeight), firstText, first, scale,
                     horizontal | Qt::AlignVCenter, primary);
            drawText(*painter, QRect(rect.left(), top + firstHeight + kLineSpacing, rect.width(), secondHeight),
                     secondText.toString(), second, scale, horizontal | Qt::AlignVCenter, primary);
        }
    }
    painter->restore();
}

// Does not look at the cell's text: the width is the column's set content width plus spacing, and
// the height is the same for all rows.
QSize TranscodeClipDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto column = Model::Column(index.column());
    const int width =
        column == Model::tick ? tickColumnWidth(option.widget) : Model::contentWidth(column) + kColumnSpacing;
    return {width, rowHeight(scaleOf(option))};
}

// The clip column's styles set the height for every row. Lines of 16 and 13 give 16 + 1 + 13 + 2 *
// 5 = 40.
int TranscodeClipDelegate::rowHeight(double scale) {
    const auto [first, second] = lineStyles(Model::clip);
    return QFontMetrics(fontOf(first, scale)).height() + kLineSpacing + QFontMetrics(fontOf(second, scale)).height() +
           2 * kRowVerticalInset;
}

int TranscodeClipDelegate::textWidth(const QModelIndex& index, double scale) {
    // Whole pixels up from the exact advance: a width rounded down elides the last letters.
    const auto width = [scale](const LineStyle& line, const QVariant& text) {
        // An advance of 40.2 becomes 41.
        return int(std::ceil(QFontMetricsF(fontOf(line, scale)).horizontalAdvance(text.toString())));
    };
    const auto [first, second] = lineStyles(index.column());
    const QVariant secondText = index.data(Model::kSecondLineRole);
    const int firstWidth = width(first, index.data(Qt::DisplayRole));
    return secondText.isValid() ? std::max(firstWidth, width(second, secondText)) : firstWidth;
}

// Accepts a null widget, through styleOf. Half a spacing is enough on the right because the next
// cell brings the other half.
int TranscodeClipDelegate::tickColumnWidth(const QWidget* widget) {
    return kRowInset + styleOf(widget)->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) + kColumnSpacing / 2;
}

}  // namespace orvelo
