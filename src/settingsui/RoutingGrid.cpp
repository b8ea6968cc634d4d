/*
 * Draws a channel map as rows of clickable cells and turns clicks into map writes. Lanes are added
 * and removed only at the end, so the lane number that each cell's click handler captured stays
 * correct. A click goes from the cell to choose, which writes the map but does not light the cell
 * itself. Cells, captions and marks follow the map only when refresh runs, which setLaneCount does
 * but the constructor and the click do not, so the owner has to call it after a change of the map
 * or of what the label callbacks return.
 */
#include "settingsui/RoutingGrid.h"

#include "settingsui/AudioSettingsRules.h"
#include "settingsui/StatusDot.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace orvelo {
namespace {

constexpr int kCellWidth = 24;
constexpr int kCellHeight = 20;
constexpr int kCellSpacing = 3;
constexpr int kGridVerticalPadding = 2;
// A width at scale 1, multiplied by the interface scale in applyLabelWidth; the cell sizes are
// fixed pixels.
constexpr double kLabelColumnWidth = 96;
constexpr int kMarkSpacing = 4;
constexpr int kMarkPadding = 4;
constexpr double kMarkFillOpacity = 0.25;
constexpr double kDisabledOpacity = 0.45;
constexpr double kCellCornerRadius = 4;
constexpr double kIdleFillOpacity = 0.1;
constexpr double kActiveChannelOpacity = 0.85;
constexpr double kActiveSilenceOpacity = 0.45;
constexpr double kDotDiameter = 6;
const QString kSilence = QStringLiteral("\u2013");

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// The "TC" mark: bold orange caption text on an orange-tinted capsule.
class LaneMarkLabel final : public QLabel {
public:
    explicit LaneMarkLabel(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("laneMark"));
        scaledFont(this, TextStyle::caption2, std::nullopt, QFont::Bold);
        setContentsMargins(kMarkPadding, 0, kMarkPadding, 0);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, attentionOrange());
        setPalette(palette);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setToolTip(
            QStringLiteral("This channel carries an LTC timecode output (Settings → Timecode). The timecode "
                           "waveform is written after audio routing and overwrites any audio mapped here."));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(attentionOrange(), kMarkFillOpacity));
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        // Only one painter may be active on a widget, and QLabel opens its own to draw the text
        // over the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }
};

QLabel* columnHeader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(kCellWidth);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    scaledFont(label, TextStyle::caption2, FontDesign::monospaced);
    return label;
}

}  // namespace

MatrixCell::MatrixCell(bool isSilence, int w, int h, std::function<void()> action, QWidget* parent)
    : QWidget(parent), isSilence_(isSilence), action_(std::move(action)) {
    setFixedSize(w, h);
    setCursor(Qt::PointingHandCursor);
    if (isSilence_) scaledFont(this, TextStyle::caption2);
}

void MatrixCell::setActive(bool active) {
    // refresh calls this on every cell, so an unchanged state is dropped here to spare the
    // repaint.
    if (active == active_) return;
    active_ = active;
    update();
}

void MatrixCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor secondary = secondaryTextColor(*this);
    QColor fill = withOpacity(secondary, kIdleFillOpacity);
    if (active_)
        fill = isSilence_ ? withOpacity(secondary, kActiveSilenceOpacity)
                          : withOpacity(orveloAccent(), kActiveChannelOpacity);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kCellCornerRadius, kCellCornerRadius);
    if (!active_) return;
    if (isSilence_) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, kSilence);
        return;
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(rect()).center(), kDotDiameter / 2, kDotDiameter / 2);
}

void MatrixCell::mouseReleaseEvent(QMouseEvent* event) {
    // As a button: the click counts where the press is let go over the cell.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
}

// Column 0 holds the captions, column 1 silence and column 2 onwards the clip channels, whose
// headers count from 1: channel 0 is headed "1" in column 2. No lanes exist until setLaneCount is
// called.
RoutingGrid::RoutingGrid(Setting<ChannelMap>& map, LaneLabel label, LaneMark tcBadge, QWidget* parent)
    : QWidget(parent), map_(map), label_(std::move(label)), tcBadge_(std::move(tcBadge)) {
    setObjectName(QStringLiteral("routingGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, kGridVerticalPadding, 0, kGridVerticalPadding);
    grid_->setHorizontalSpacing(kCellSpacing);
    grid_->setVerticalSpacing(kCellSpacing);

    auto* clipChannels = new QLabel(QStringLiteral("Clip ch."), this);
    clipChannels->setForegroundRole(QPalette::PlaceholderText);
    scaledFont(clipChannels, TextStyle::caption2);
    headerLabel_ = clipChannels;
    grid_->addWidget(clipChannels, 0, 0);
    grid_->addWidget(columnHeader(kSilence, this), 0, 1);
    for (int channel = 0; channel < kRoutingLanes; ++channel)
        grid_->addWidget(columnHeader(QString::number(channel + 1), this), 0, channel + 2);
    // The grid keeps to the left of a wider row.
    grid_->setColumnStretch(kRoutingLanes + 2, 1);

    // The effect is installed once and switched on and off, since setGraphicsEffect deletes the
    // effect it replaces. While it is off, the grid is drawn normally.
    fade_ = new QGraphicsOpacityEffect(this);
    fade_->setOpacity(kDisabledOpacity);
    fade_->setEnabled(false);
    setGraphicsEffect(fade_);
    applyLabelWidth();
}

// The count must be zero or more: with a negative one the second loop would reach for a lane in an
// empty list.
void RoutingGrid::setLaneCount(int count) {
    while (laneCount() < count) addLane();
    while (laneCount() > count) removeLastLane();
    refresh();
}

// The widget itself stays enabled in Qt's sense, so cells still get clicks and choose has to drop
// them.
void RoutingGrid::setGridEnabled(bool enabled) {
    enabled_ = enabled;
    fade_->setEnabled(!enabled);
}

void RoutingGrid::refresh() {
    const ChannelMap map = map_.value();
    for (int lane = 0; lane < laneCount(); ++lane) {
        const Lane& row = lanes_[std::size_t(lane)];
        const qint64 source = laneSource(map, lane);
        // Cells start with silence, so index 0 stands for source -1. A source of 3 lights index 4,
        // the cell under header "4"; a source outside -1 to 15 lights none.
        for (std::size_t index = 0; index < row.cells.size(); ++index)
            row.cells[index]->setActive(source == qint64(index) - 1);
        row.caption->setText(label_(lane));
        // The mark callback may be empty, which means no marks; the label callback is called
        // unconditionally and must be set.
        const std::optional<QString> mark = tcBadge_ ? tcBadge_(lane) : std::nullopt;
        row.mark->setText(mark.value_or(QString()));
        row.mark->setVisible(mark.has_value());
    }
}

MatrixCell* RoutingGrid::cell(int lane, int column) const {
    // Columns run from -1, so the index into the cells is one higher; a lane or column out of
    // range gives null.
    if (lane < 0 || lane >= laneCount() || column < -1 || column >= kRoutingLanes) return nullptr;
    return lanes_[std::size_t(lane)].cells[std::size_t(column + 1)];
}

QLabel* RoutingGrid::laneCaption(int lane) const {
    return lane >= 0 && lane < laneCount() ? lanes_[std::size_t(lane)].caption : nullptr;
}

QLabel* RoutingGrid::laneMark(int lane) const {
    return lane >= 0 && lane < laneCount() ? lanes_[std::size_t(lane)].mark : nullptr;
}

void RoutingGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new interface scale reaches the grid as a new font.
    if (event->type() == QEvent::FontChange) applyLabelWidth();
}

void RoutingGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyLabelWidth();
}

void RoutingGrid::addLane() {
    // The new lane's number is the count before it is added; its grid row is one further down
    // because row 0 holds the headers.
    const int lane = laneCount();
    const int row = lane + 1;
    Lane added;
    added.labelColumn = new QWidget(this);
    auto* labelLayout = new QHBoxLayout(added.labelColumn);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->setSpacing(kMarkSpacing);
    added.caption = new QLabel(added.labelColumn);
    added.caption->setObjectName(QStringLiteral("laneCaption"));
    scaledFont(added.caption, TextStyle::caption, FontDesign::monospaced);
    added.mark = new LaneMarkLabel(added.labelColumn);
    added.mark->hide();
    labelLayout->addWidget(added.caption);
    labelLayout->addWidget(added.mark);
    labelLayout->addStretch();
    grid_->addWidget(added.labelColumn, row, 0);
    for (int column = -1; column < kRoutingLanes; ++column) {
        // The column doubles as the source to store: -1 for silence, 0 to 15 for clip channels.
        auto* cell = new MatrixCell(
            column < 0, kCellWidth, kCellHeight, [this, lane, column] { choose(lane, column); }, this);
        grid_->addWidget(cell, row, column + 2);
        added.cells.push_back(cell);
    }
    lanes_.push_back(added);
    applyLabelWidth();
}

void RoutingGrid::removeLastLane() {
    const Lane& last = lanes_.back();
    // Deleting the column widget takes its caption and mark along. Qt drops deleted widgets from
    // the layout by itself, but the pointers here stay, so the lane leaves the list at once.
    delete last.labelColumn;
    for (MatrixCell* cell : last.cells) delete cell;
    lanes_.pop_back();
}

void RoutingGrid::choose(int lane, qint64 source) {
    if (!enabled_) return;
    set(map_, lane, source);
}

void RoutingGrid::applyLabelWidth() {
    // At a scale of 1.25 this gives 96 × 1.25 = 120 pixels. The header and all captions share the
    // width, so addLane has to make this call too.
    const int width = qRound(kLabelColumnWidth * uiFontScaleValue(this));
    headerLabel_->setFixedWidth(width);
    for (const Lane& lane : lanes_) lane.labelColumn->setFixedWidth(width);
}

}  // namespace orvelo
