/*
 * Paints the dB scale and the channel meters, and turns pointer events into hover state, mute
 * toggles and tooltips. Levels, mutes and timecode settings are read afresh at each paint, so the
 * change signals need do no more than ask for a repaint. Painting and hit-testing build the same
 * geometry from the widget's current size and scale. The segment artwork is the one thing cached
 * between paints, keyed by bar size and pixel ratio.
 */
#include "mainwindow/column/AudioMeterRow.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

#include "mainwindow/ColourOpacity.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/column/AudioMeterRules.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"

namespace orvelo {

namespace {

constexpr double kNumberSize = 9.0;
constexpr double kMarkSize = 7.0;
constexpr double kLabelSize = 9.0;
constexpr double kMarkToTick = 2.0;
constexpr QSizeF kTickSize{4.0, 1.0};
constexpr double kHighlightRadius = 3.0;
constexpr double kWellInset = 2.0;
constexpr double kWellRadius = 2.0;
constexpr double kSegmentRadius = 1.5;
constexpr double kHatchInset = 3.0;
constexpr double kHatchStep = 6.0;
constexpr double kSlashWidth = 1.5;
constexpr double kSlashInset = 2.0;
constexpr int kMinimumMeterHeight = 80;
constexpr int kPreferredMeterHeight = 120;

void paintWell(QPainter& painter, const QSizeF& size, const QColor& colour) {
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(kWellInset, kWellInset, -kWellInset, -kWellInset),
                            kWellRadius, kWellRadius);
}

struct BarLook {
    double dB = kMeterSilentDB;
    bool muted = false;
    TimecodeChannelUse ltc;
    bool hovered = false;
};

// Draws in the bar's own coordinates. The hatch has its own save and restore, so its clip and
// offset are gone before the label is drawn about the bar's centre.
void paintTimecodeOverlay(QPainter& painter, const QSizeF& size, TimecodeChannelUse use, const QFont& labelFont) {
    const QRectF canvas = QRectF(QPointF(0, 0), size).adjusted(kHatchInset, kHatchInset, -kHatchInset, -kHatchInset);
    painter.save();
    painter.setClipRect(canvas);
    painter.translate(canvas.topLeft());
    painter.setPen(QPen(withOpacity(toneColor(Tone::orange), 0.35), 1.0));
    const double w = canvas.width();
    const double h = canvas.height();
    // Lines run down to the right at 45 degrees. Starting at −h lets the first ones enter through
    // the left edge, so the lower left corner is hatched too; the clip trims what falls outside.
    for (double x = -h; x < w; x += kHatchStep) painter.drawLine(QPointF(x, 0), QPointF(x + h, h));
    painter.restore();

    painter.save();
    painter.translate(size.width() / 2, size.height() / 2);
    // After the quarter turn the text reads from bottom to top, and a rectangle centred on the
    // origin is centred on the bar.
    painter.rotate(-90);
    painter.setFont(labelFont);
    painter.setPen(toneColor(Tone::orange));
    const QString label = ltcChannelLabel(use);
    const QFontMetricsF metrics(labelFont);
    const double labelWidth = metrics.horizontalAdvance(label);
    painter.drawText(QRectF(-labelWidth / 2, -metrics.height() / 2, labelWidth, metrics.height()), Qt::AlignCenter,
                     label);
    painter.restore();
}

// The segments come in as a callable because their cached images belong to the widget, which this
// free function cannot reach.
template <typename PaintSegments>
void paintBar(QPainter& painter, const QRectF& bar, const BarLook& look, const QFont& labelFont,
              const PaintSegments& paintSegments) {
    painter.save();
    painter.translate(bar.topLeft());
    const QSizeF size = bar.size();
    const QRectF whole(QPointF(0, 0), size);
    if (look.hovered) {
        painter.setBrush(withOpacity(Qt::white, 0.12));
        painter.setPen(QPen(withOpacity(Qt::white, 0.35), 1.0));
        // The half-point inset keeps the one-point outline, which straddles its path, inside the
        // bar.
        painter.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), kHighlightRadius, kHighlightRadius);
    }
    // Drops the hover outline's pen, which would otherwise also stroke the edge of the well
    // painted next.
    painter.setPen(Qt::NoPen);
    // Timecode takes precedence: such a channel shows neither level segments nor the mute slash,
    // even while muted.
    if (look.ltc.any()) {
        paintWell(painter, size, withOpacity(toneColor(Tone::orange), 0.18));
        paintTimecodeOverlay(painter, size, look.ltc, labelFont);
    } else {
        paintSegments(painter, size);
        if (look.muted) {
            painter.setPen(QPen(withOpacity(toneColor(Tone::red), 0.85), kSlashWidth));
            painter.drawLine(QPointF(kSlashInset, size.height() - kSlashInset),
                             QPointF(size.width() - kSlashInset, kSlashInset));
        }
    }
    painter.restore();
}

void paintScale(QPainter& painter, const AudioMeterGeometry& geometry, const QFont& markFont) {
    painter.setFont(markFont);
    const double lineHeight = QFontMetricsF(markFont).height();
    const QRectF area = geometry.scaleArea();
    for (const int mark : kMeterScaleMarks) {
        const double top = area.top() + geometry.markOffset(mark);
        painter.setPen(toneColor(Tone::secondary));
        painter.drawText(QRectF(area.left(), top, geometry.markLabelWidth(), lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(mark));
        // The tick is centred on the label's line height, so it stays level with the middle of the
        // number as the font scales.
        const QRectF tick(area.left() + geometry.markLabelWidth() + kMarkToTick,
                          top + (lineHeight - kTickSize.height()) / 2, kTickSize.width(), kTickSize.height());
        painter.fillRect(tick, withOpacity(toneColor(Tone::secondary), 0.4));
    }
}

}  // namespace

AudioMeterRow::AudioMeterRow(AudioMeterState& meters, VideoPlayer& player, AppSettings& settings,
                             PlaylistViewState& state, QWidget* parent)
    : QWidget(parent), meters_(meters), player_(player), settings_(settings), state_(state) {
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events would arrive just while a button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const auto repaint = [this] { update(); };
    connect(&meters_, &AudioMeterState::levelsChanged, this, repaint);
    connect(&player_, &VideoPlayer::audioChannelMutedChanged, this, repaint);
    connect(&state_, &PlaylistViewState::hoveredAudioChannelChanged, this, repaint);
    // The casts give the braced list one element type, so settings of different value types can
    // share the loop.
    for (SettingBase* setting :
         {static_cast<SettingBase*>(&settings_.outputLTC), static_cast<SettingBase*>(&settings_.ltcChannel),
          static_cast<SettingBase*>(&settings_.xlrLtcEnabled), static_cast<SettingBase*>(&settings_.xlrLtcChannel)})
        connect(setting, &SettingBase::changed, this, repaint);
}

// Must resolve the same font as the channel numbers in paintEvent; otherwise the hit areas would
// drift from what is drawn.
double AudioMeterRow::numberLineHeight() const {
    return QFontMetricsF(
               ScaledSizeFont{uiFontScaleValue(this), kNumberSize, std::nullopt, FontDesign::monospaced}.resolved())
        .height();
}

// Built anew on each call, so a resize or a scale change needs no invalidation.
AudioMeterGeometry AudioMeterRow::geometryNow() const {
    return AudioMeterGeometry(width(), height(), uiFontScaleValue(this), numberLineHeight());
}

// A channel beyond the reported levels, as when the list is still short or empty, reads as 0.0 and
// so as silent.
double AudioMeterRow::levelOf(int channel) const {
    const auto& levels = meters_.levels();
    return channel >= 0 && std::size_t(channel) < levels.size() ? double(levels[std::size_t(channel)]) : 0.0;
}

// A channel without a mute entry counts as not muted.
bool AudioMeterRow::mutedOf(int channel) const {
    const auto& mutes = player_.audioChannelMuted();
    return channel >= 0 && std::size_t(channel) < mutes.size() && mutes[std::size_t(channel)];
}

QString AudioMeterRow::helpText(int channel) const {
    const TimecodeChannelUse use = timecodeChannelUse(settings_, channel);
    return ltcChannelHelp(channel, use.sdi, use.xlr, mutedOf(channel), levelOf(channel));
}

// The height follows the interface scale and the width does not: at scale 1.5 the hint is 360 ×
// 180.
QSize AudioMeterRow::sizeHint() const { return {360, int(kPreferredMeterHeight * uiFontScaleValue(this))}; }

QSize AudioMeterRow::minimumSizeHint() const { return {200, int(kMinimumMeterHeight * uiFontScaleValue(this))}; }

void AudioMeterRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = uiFontScaleValue(this);
    const QFont numberFont = ScaledSizeFont{scale, kNumberSize, std::nullopt, FontDesign::monospaced}.resolved();
    const QFont labelFont = ScaledSizeFont{scale, kLabelSize, QFont::Bold, FontDesign::monospaced}.resolved();
    // Uses the number font resolved above, which gives the same line height as geometryNow and
    // saves resolving it twice.
    const AudioMeterGeometry geometry(width(), height(), scale, QFontMetricsF(numberFont).height());
    paintScale(painter, geometry, ScaledSizeFont{scale, kMarkSize, std::nullopt, FontDesign::monospaced}.resolved());

    const std::optional<int> hovered = state_.hoveredAudioChannel();
    painter.setFont(numberFont);
    for (int channel = 0; channel < kMeterChannelCount; ++channel) {
        BarLook look;
        look.dB = meterDB(levelOf(channel));
        look.muted = mutedOf(channel);
        look.ltc = timecodeChannelUse(settings_, channel);
        // An empty optional equals no channel, so nothing is highlighted while the pointer is off
        // the bars.
        look.hovered = hovered == channel;
        paintBar(painter, geometry.barRect(channel), look, labelFont,
                 [&](QPainter& target, const QSizeF& size) { paintSegments(target, size, look.dB, look.muted); });

        painter.setFont(numberFont);
        // The order sets the priority: timecode over mute, mute over hover, hover over the plain
        // colour.
        painter.setPen(look.ltc.any() ? toneColor(Tone::orange)
                       : look.muted   ? toneColor(Tone::red)
                       : look.hovered ? toneColor(Tone::primary)
                                      : toneColor(Tone::secondary));
        painter.drawText(geometry.numberRect(channel), Qt::AlignHCenter | Qt::AlignTop, QString::number(channel + 1));
    }
}

// Holds artwork for one size at a time, which is enough because the bars all share a size; a paint
// rebuilds it at most once after a resize or a move to a screen with another pixel ratio. The
// returned reference points at the member, so a later call with another size changes what it
// refers to.
const AudioMeterRow::SegmentImages& AudioMeterRow::segmentImages(const QSizeF& size, qreal pixelRatio) {
    if (segmentImages_.size == size && segmentImages_.pixelRatio == pixelRatio) return segmentImages_;
    segmentImages_.size = size;
    segmentImages_.pixelRatio = pixelRatio;
    for (const bool lit : {false, true}) {
        // Rounds up so that a fractional size still fits: a bar 18.75 wide at ratio 2 needs 37.5
        // pixels and gets 38.
        QPixmap image(QSize(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio))));
        // With the ratio set, the painter below works in points, the same units segmentRect
        // returns.
        image.setDevicePixelRatio(pixelRatio);
        // A new pixmap's contents are undefined, so it is cleared before the translucent shapes
        // are blended onto it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        paintWell(painter, size, withOpacity(Qt::black, 0.6));
        for (int segment = 0; segment < kMeterSegmentCount; ++segment) {
            painter.setBrush(withOpacity(segmentColour(segmentTone(segment)), lit ? 0.95 : 0.18));
            painter.drawRoundedRect(AudioMeterGeometry::segmentRect(segment, size.width(), size.height()),
                                    kSegmentRadius, kSegmentRadius);
        }
        (lit ? segmentImages_.lit : segmentImages_.unlit) = image;
    }
    return segmentImages_;
}

// Finds how many segments are lit, then copies the unlit image above the split and the lit image
// below it. Both images contain the same well, so the join shows no seam in the background.
void AudioMeterRow::paintSegments(QPainter& painter, const QSizeF& size, double dB, bool muted) {
    const SegmentImages& images = segmentImages(size, painter.device()->devicePixelRatioF());
    // Lit segments run without a gap from the bottom up, so one split line divides the bar.
    int litCount = 0;
    while (litCount < kMeterSegmentCount && segmentLit(litCount, dB, muted)) ++litCount;
    // The split falls in the middle of the one-point gap above the top lit segment, so no segment
    // is cut. In a bar 100 high with two lit, that segment's top is 89.3 and the split is 88.8.
    // With none lit the split is the bar's full height and the unlit image covers everything.
    const double split = litCount == 0
                             ? size.height()
                             : AudioMeterGeometry::segmentRect(litCount - 1, size.width(), size.height()).top() - 0.5;
    const double ratio = images.pixelRatio;
    const double pixelWidth = size.width() * ratio;
    // Target rectangles are in points but source rectangles are in image pixels, hence the ratio.
    // The unrounded width keeps the rounded-up part of a pixel out of the copy.
    painter.drawPixmap(QRectF(0, 0, size.width(), split), images.unlit, QRectF(0, 0, pixelWidth, split * ratio));
    if (litCount > 0)
        painter.drawPixmap(QRectF(0, split, size.width(), size.height() - split), images.lit,
                           QRectF(0, split * ratio, pixelWidth, (size.height() - split) * ratio));
}

// Takes the channel now under the pointer, or −1 for none, from both moves and leaves. Moves
// within one bar stop at the first test, so the shared state is written just on a change.
void AudioMeterRow::pointerOver(int channel) {
    if (channel == channelUnderPointer_) return;
    // Leaving a bar clears the hover only if it still names that bar, as an entry into the
    // next may have been reported first.
    if (channelUnderPointer_ >= 0 && state_.hoveredAudioChannel() == channelUnderPointer_)
        state_.setHoveredAudioChannel(std::nullopt);
    // Recorded even for −1, so coming back to the same bar counts as a new entry and sets the
    // hover again.
    channelUnderPointer_ = channel;
    if (channel >= 0) state_.setHoveredAudioChannel(channel);
}

// The gaps between bars, the scale and the number line all give −1 and end the hover.
void AudioMeterRow::mouseMoveEvent(QMouseEvent* event) { pointerOver(geometryNow().channelAt(event->position())); }

void AudioMeterRow::leaveEvent(QEvent*) { pointerOver(-1); }

// Acts on the press, not the release, and on the bar alone: a click on the number below it finds
// no channel.
void AudioMeterRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int channel = geometryNow().channelAt(event->position());
    // The player ignores a click without an engine, as for a channel outside 0…15.
    if (channel >= 0) player_.toggleAudioChannelMute(channel);
}

// Tooltips are answered here because the text depends on the channel under the pointer and is
// composed when asked for, so it shows the level of that moment. Passing the meter's rectangle
// makes Qt hide the tip once the pointer leaves that meter.
bool AudioMeterRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const AudioMeterGeometry geometry = geometryNow();
        const int channel = geometry.meterAt(help->pos());
        if (channel >= 0)
            QToolTip::showText(help->globalPos(), helpText(channel), this,
                               geometry.barRect(channel).united(geometry.numberRect(channel)).toRect());
        else
            QToolTip::hideText();
        // Reports the event as handled, so QWidget does not go on to its own tooltip handling.
        return true;
    }
    return QWidget::event(event);
}

}  // namespace orvelo
