/*
 * Lays out the status row and fills its three text segments from the player and the settings.
 * Signals from the player, the settings and the navigation all lead to refresh, which builds the
 * segments anew from current values, so no handler depends on which value changed or on the order
 * of the signals. Genlock and the fixed-output notice are hidden when they have nothing to say.
 * Clicks on the device indicator and the Settings button go out through the openSettings callback,
 * which may be empty.
 */
#include "mainwindow/column/DeviceStatusBar.h"

#include "mainwindow/GenlockMatch.h"
#include "mainwindow/column/ColumnPainting.h"
#include "mainwindow/column/DeviceStatusRules.h"
#include "mainwindow/column/GenlockStatusRules.h"
#include "mainwindow/column/PreviewColumnLayout.h"
#include "mainwindow/column/StatusSegmentView.h"
#include "player/VideoPlayer.h"
#include "player/VideoPlayerRules.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "syncui/SyncStatusPill.h"
#include "ui/Theme.h"
#include "ui/Tone.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace orvelo {
namespace {

// The platform's default spacing between the groups of a row.
constexpr int kGroupSpacing = 8;
// Added to the layout's own spacing of 8, which makes 16 between the sync pill and the Settings
// button.
constexpr int kPillTrailingMargin = 8;
constexpr double kGenlockSpacing = 5;

}  // namespace

// The services are copied, but the player, settings and navigation they lead to are not, and must
// live as long as the bar.
DeviceStatusBar::DeviceStatusBar(const PreviewColumnServices& services, QWidget* parent)
    : QWidget(parent), services_(services), deviceIndicator_(new StatusSegmentView(this)),
      genlock_(new StatusSegmentView(this)), fixedNotice_(new StatusSegmentView(this)),
      syncPill_(new SyncStatusPill(services.settings, services.syncEngine, this)),
      settingsButton_(new QPushButton(QStringLiteral("Settings"), this)) {
    setFocusPolicy(Qt::NoFocus);
    deviceIndicator_->setClickable(true);
    settingsButton_->setFocusPolicy(Qt::NoFocus);
    settingsButton_->setToolTip(QString::fromUtf16(kSettingsButtonHelp));
    settingsButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scaledControlSize(settingsButton_, ControlSize::small);
    scaledFont(settingsButton_, TextStyle::caption);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kColumnMargin, kStatusBarVerticalInset, kColumnMargin, kStatusBarVerticalInset);
    layout->setSpacing(kGroupSpacing);
    layout->addWidget(deviceIndicator_);
    layout->addWidget(genlock_);
    layout->addWidget(fixedNotice_);
    // The stretch takes the spare width, which keeps the segments at the left and the pill and
    // button at the right.
    layout->addStretch(1);
    layout->addWidget(syncPill_);
    layout->addSpacing(kPillTrailingMargin);
    layout->addWidget(settingsButton_);

    connect(deviceIndicator_, &StatusSegmentView::clicked, this, &DeviceStatusBar::openDeviceSettings);
    connect(settingsButton_, &QPushButton::clicked, this, [this] {
        // Reads the bar's own copy of the services at the click; the constructor's parameter may
        // be gone by then.
        if (services_.openSettings) services_.openSettings();
    });

    VideoPlayer& player = services_.player;
    // The loop needs signals with one common signature, since the list deduces a single pointer
    // type.
    for (auto signal : {&VideoPlayer::isAJADeviceReadyChanged, &VideoPlayer::genlockStatusTextChanged,
                        &VideoPlayer::genlockFramerateChanged, &VideoPlayer::deviceMetricsChanged})
        connect(&player, signal, this, &DeviceStatusBar::refresh);
    connect(&services_.navigation, &SettingsNavigation::deviceCapabilitiesChanged, this, &DeviceStatusBar::refresh);
    AppSettings& settings = services_.settings;
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings.outputMode, &settings.selectedOutputStableID, &settings.defaultOutputFormat})
        connect(setting, &SettingBase::changed, this, &DeviceStatusBar::refresh);
    refresh();
}

void DeviceStatusBar::refresh() {
    refreshDeviceIndicator();
    refreshGenlock();
    refreshFixedNotice();
}

void DeviceStatusBar::refreshDeviceIndicator() {
    const VideoPlayer& player = services_.player;
    const DeviceIndicator indicator =
        deviceIndicator(player.isAJADeviceReady(), player.attachedDeviceName(), player.lastAJAError());
    StatusSegment segment;
    segment.help = QString::fromUtf16(kDeviceIndicatorHelp);
    // In these runs the fourth value is true for a symbol name and false for text; the last is the
    // help of that run alone.
    segment.runs.push_back({indicator.symbol, toneColor(indicator.symbolTone), TextStyle::caption, true, {}});
    if (!indicator.deviceName.isEmpty())
        segment.runs.push_back({indicator.deviceName, toneColor(Tone::primary), TextStyle::caption, false, {}});
    segment.runs.push_back(
        {indicator.statusText, toneColor(indicator.statusTone), TextStyle::caption, false, indicator.statusHelp});
    deviceIndicator_->setSegment(std::move(segment));
}

void DeviceStatusBar::refreshGenlock() {
    const VideoPlayer& player = services_.player;
    const QString& text = player.genlockStatusText();
    // A hidden view takes no room in the layout, so the notice moves up next to the device
    // indicator.
    genlock_->setVisible(!text.isEmpty());
    // The hidden view keeps its old segment, which is replaced when a text arrives again.
    if (text.isEmpty()) return;
    const AppSettings& settings = services_.settings;
    const AJAOutputFormat format = settings.defaultOutputFormat.value();
    // The genlock frame rate is used twice: here to judge the match with the fixed format, and
    // below, beside that format's own fps, for the texts and colours.
    const bool mismatch = genlockMismatchesFixed(settings.selectedOutputStableID.value(), settings.outputMode.value(),
                                                 format, player.genlockFramerate());
    const GenlockStatusLook look =
        genlockStatusLook(text, mismatch, player.genlockFramerate(), outputFormatSpec(format).fps);
    StatusSegment segment;
    segment.leadingDivider = true;
    segment.spacing = kGenlockSpacing;
    segment.runs.push_back(
        {QString::fromUtf16(kGenlockSymbol), toneColor(look.iconTone), TextStyle::caption2, true, {}});
    // The label is optional but the value is not; both carry the same help, the symbol none.
    if (look.label)
        segment.runs.push_back({*look.label, toneColor(Tone::primary), TextStyle::caption, false, look.help});
    segment.runs.push_back({look.value, toneColor(look.valueTone), TextStyle::caption, false, look.help});
    genlock_->setSegment(std::move(segment));
}

void DeviceStatusBar::refreshFixedNotice() {
    const AppSettings& settings = services_.settings;
    const bool shown = showsFixedOutputNotice(settings.outputMode.value(), services_.player.isAJADeviceReady(),
                                              settings.selectedOutputStableID.value());
    fixedNotice_->setVisible(shown);
    if (!shown) return;
    const QColor accent = toneColor(Tone::accent);
    StatusSegment segment;
    segment.leadingDivider = true;
    segment.help = fixedOutputNoticeHelp();
    segment.runs.push_back({QStringLiteral("lock.fill"), accent, TextStyle::caption2, true, {}});
    segment.runs.push_back(
        {fixedOutputNoticeText(settings.defaultOutputFormat.value()), accent, TextStyle::caption, false, {}});
    fixedNotice_->setSegment(std::move(segment));
}

void DeviceStatusBar::openDeviceSettings() {
    // Requested before the callback runs, so the tab is already set when Settings opens.
    services_.navigation.setRequestedTab(SettingsTab::device);
    if (services_.openSettings) services_.openSettings();
}

void DeviceStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Qt paints a parent before its children, so this rounded background lies behind the segments
    // and the button.
    paintRoundedFill(painter, QRectF(rect()), kStatusBarCornerRadius, orveloSurface());
}

}  // namespace orvelo
