/*
 * Shows a summary of the timecode outputs as a small button and opens a popover with one row per
 * route. A click does not touch the popover: it flips a flag in the shared view state, and the
 * flag's change signal shows or hides the popover, so other code can open or close it the same
 * way. Device capabilities and output settings lead to refresh, which updates the button and, if
 * open, the popover. Picking a row clears the flag and then opens the settings for it.
 */
#include "mainwindow/column/TCOutputsIndicator.h"

#include "mainwindow/HoverBrighten.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/column/ColumnPainting.h"
#include "mainwindow/column/TCOutputsPopover.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

#include <QPainter>

#include <cmath>

namespace orvelo {
namespace {

constexpr double kIndicatorDot = 6;
constexpr double kIndicatorSpacing = 4;
constexpr double kIndicatorPadX = 6;
constexpr double kIndicatorPadY = 2;
constexpr double kIndicatorChevronPoints = 8;
constexpr double kIndicatorCornerRadius = 4;
constexpr double kHoverBrighten = 0.18;

}  // namespace

TCOutputsIndicator::TCOutputsIndicator(const PreviewColumnServices& services, QWidget* parent)
    : QAbstractButton(parent), services_(services) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followInterfaceScale(this);
    hoverBrighten(this, kHoverBrighten);

    PlaylistViewState& state = services_.state;
    // Capturing the local reference is sound after the constructor ends because it refers to the
    // view state itself, which must outlive this button.
    connect(this, &QAbstractButton::clicked, this,
            [&state] { state.setTcOutputsPopoverShown(!state.tcOutputsPopoverShown()); });
    connect(&state, &PlaylistViewState::tcOutputsPopoverShownChanged, this, &TCOutputsIndicator::showPopoverIfAsked);
    connect(&services_.navigation, &SettingsNavigation::deviceCapabilitiesChanged, this, &TCOutputsIndicator::refresh);
    AppSettings& settings = services_.settings;
    // A setting that the states or rows depend on has to be in this list, or its change would not
    // show until another signal brought a refresh.
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings.embedSDITimecode, &settings.sdiTimecodeAbsoluteMode, &settings.outputLTC,
             &settings.ltcAbsoluteMode, &settings.ltcChannel, &settings.analogLTCAbsoluteMode, &settings.xlrLtcEnabled,
             &settings.xlrLtcChannel, &settings.xlrLtcRelativeMode, &settings.oscEnabled, &settings.oscHost,
             &settings.oscPort, &settings.oscAddress})
        connect(setting, &SettingBase::changed, this, &TCOutputsIndicator::refresh);
    refresh();
}

void TCOutputsIndicator::refresh() {
    const TCOutputStates states = tcOutputStates(services_.navigation, services_.settings);
    // The button is laid out and repainted only when its states differ, as many setting changes
    // leave the summary as it was.
    if (states != states_) {
        states_ = states;
        setToolTip(tcOutputsIndicatorHelp(states_));
        setAccessibleName(tcOutputsIndicatorText(states_));
        updateGeometry();
        update();
    }
    // This stands outside the comparison because a row can change while the states stay equal. A
    // hidden popover is skipped, since it gets new rows when it is next shown.
    if (popover_ && popover_->isVisible()) popover_->setRows(tcOutputRows(services_.navigation, services_.settings));
}

QSize TCOutputsIndicator::sizeHint() const {
    const QFont font = columnFont(this, TextStyle::caption2, FontDesign::monospaced);
    const double chevron = scaledPoints(this, kIndicatorChevronPoints);
    // The sum follows paintEvent's order: with a text of 40 and a chevron of 8 it is 12 + 6 + 4 +
    // 40 + 4 + 8 = 74. Painting puts the text at 16 and the chevron from 60 to 68, leaving the
    // right padding of 6.
    const double width = 2 * kIndicatorPadX + kIndicatorDot + kIndicatorSpacing +
                         textWidth(font, tcOutputsIndicatorText(states_)) + kIndicatorSpacing + chevron;
    return {int(std::ceil(width)), int(std::ceil(lineHeight(font) + 2 * kIndicatorPadY))};
}

void TCOutputsIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is 0.5 wide and centred on its path, so an inset of 0.25 keeps all of it inside
    // the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QColor surface = orveloSurface();
    surface.setAlphaF(0.7f);
    painter.setBrush(surface);
    painter.setPen(QPen(toneColor(Tone::secondary, 0.2), 0.5));
    painter.drawRoundedRect(bounds, kIndicatorCornerRadius, kIndicatorCornerRadius);

    const double middle = bounds.center().y();
    const bool anyActive = tcOutputsActiveCount(states_) >= 1;
    double x = kIndicatorPadX;
    paintDot(painter, QRectF(x, middle - kIndicatorDot / 2, kIndicatorDot, kIndicatorDot),
             anyActive ? toneColor(Tone::green) : toneColor(Tone::secondary, 0.4));
    x += kIndicatorDot + kIndicatorSpacing;
    const QFont font = columnFont(this, TextStyle::caption2, FontDesign::monospaced);
    const QString text = tcOutputsIndicatorText(states_);
    const double width = textWidth(font, text);
    // The box is one unit wider than the text to allow for rounding; the chevron's position does
    // not count that unit.
    paintText(painter, QRectF(x, 0, width + 1, height()), font, toneColor(Tone::primary), text);
    x += width + kIndicatorSpacing;
    const double chevron = scaledPoints(this, kIndicatorChevronPoints);
    paintSymbol(painter, QStringLiteral("chevron.down"), QRectF(x, middle - chevron / 2, chevron, chevron),
                toneColor(Tone::secondary));
}

void TCOutputsIndicator::showPopoverIfAsked() {
    const bool shown = services_.state.tcOutputsPopoverShown();
    if (!shown) {
        if (popover_) popover_->hide();
        return;
    }
    // The popover is made when first asked for and then reused, so its signals are connected only
    // once.
    if (!popover_) {
        popover_ = new TCOutputsPopover(this);
        connect(popover_, &TCOutputsPopover::rowClicked, this, &TCOutputsIndicator::openRow);
        // When the popover is dismissed the flag has to follow, or the next click would turn it
        // off instead of opening the popover again.
        connect(popover_, &TCOutputsPopover::dismissed, this,
                [this] { services_.state.setTcOutputsPopoverShown(false); });
    }
    // Rows are set before showing, because refresh passes over a hidden popover and its rows may
    // be out of date.
    popover_->setRows(tcOutputRows(services_.navigation, services_.settings));
    popover_->showBelow(this);
}

void TCOutputsIndicator::openRow(const TCOutputRowModel& row) {
    // Clearing the flag hides the popover through the change signal, before the settings are
    // opened.
    services_.state.setTcOutputsPopoverShown(false);
    openSettingsAt(row, services_.navigation, services_.openSettings);
}

}  // namespace orvelo
