/*
 * Builds the audio page and keeps its controls in step with the stored settings. A control writes
 * to its setting, the setting's changed signal leads to refresh(), and refresh() reads the
 * settings back into the widgets, so a change made elsewhere shows in the same way as a click. The
 * device list and the sample rates are the page's only cached data; they are filled when the page
 * is shown and have to be read before the refresh that uses them. The typed delay goes its own way
 * through AudioDelayField, which talks to the setting alone so that it can outlast the page's
 * interest in it.
 */
#include "settingsui/AudioSettingsPanel.h"

#include "settings/AppSettings.h"
#include "settings/ChannelMaps.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/AudioSettingsRules.h"
#include "settingsui/DisclosureGroup.h"
#include "settingsui/RoutingGrid.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/TypedNumber.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/InterfaceScaling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace orvelo {
namespace {

constexpr int kDelayFieldWidth = 52;
constexpr int kDelayLineSpacing = 2;

const QString kDeviceAudioFooter = QStringLiteral(
    "Routes clip channels onto the AJA / Blackmagic device's embedded audio. Channels tagged TC carry an LTC "
    "timecode output (Settings → Timecode) — the timecode is written after this mapping, so it overwrites any "
    "audio routed there.");
const QString kNoDeviceAudioFooter = QStringLiteral(
    "Not available on this output — an external display has no SDI embedded audio channels. Clip audio plays "
    "through the Monitor output above instead.");

QLabel* placeholderLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    scaledFont(label, style);
    return label;
}

// A group's content: the grid, then its "Reset" button at the right.
QWidget* gridWithReset(RoutingGrid* grid, QPushButton* reset, QWidget* parent) {
    // The grid and the button are created without a parent; adding them to this layout makes them
    // children of content, which then owns them.
    auto* content = new QWidget(parent);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    layout->addWidget(reset, 0, Qt::AlignRight);
    return content;
}

void enableRow(QFormLayout& form, QWidget* field, bool enabled) {
    field->setEnabled(enabled);
    // The label is a widget of its own and does not follow the field's enabled state.
    // labelForField() gives null for a field that spans the row, hence the test.
    if (QWidget* label = form.labelForField(field)) label->setEnabled(enabled);
}

}  // namespace

// The delay as the operator types it: stored, rounded to whole milliseconds and held in
// range, on Return and when the field is left. The field commits by itself, so that a field
// left while its page is being taken down reaches nothing of the page.
class AudioDelayField final : public QLineEdit {
public:
    AudioDelayField(Setting<double>& delay, QWidget* parent) : QLineEdit(parent), delay_(delay) {
        connect(this, &QLineEdit::returnPressed, this, &AudioDelayField::commit);
    }

    // Text that is not a number leaves the setting as it was, and showStored() then replaces that
    // text with the stored delay. The display has to be renewed here because after Return the
    // field still has focus, and the page's own handler passes over a focused field.
    void commit() {
        if (const std::optional<double> typed = parseTypedNumber(text())) delay_.set(committedDelayMs(*typed));
        showStored();
    }

    void showStored() {
        QLocale locale;
        // Without this option a value from 1000 up would be written with a group separator in many
        // locales, and the field would hold text that the operator did not type and that has to be
        // parsed again on the next commit.
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        setText(locale.toString(delay_.value()));
    }

protected:
    // Runs whenever focus goes, also when another window is activated, so a typed delay is stored
    // without Return. The base class goes first to finish its own handling before the text is
    // replaced.
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        commit();
    }

private:
    // The only thing outside itself that the field uses. It must not hold a pointer to the page,
    // since it may lose focus while the page is being destroyed.
    Setting<double>& delay_;
};

AudioSettingsPanel::AudioSettingsPanel(AppSettings& settings, SettingsNavigation& navigation, QWidget* parent)
    : QWidget(parent), settings_(settings), navigation_(navigation) {
    // The builders have to run first: they create the widgets that connectSettings() and refresh()
    // use without a null test. The device list and the rates are still empty at this point and
    // come with the first showEvent().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildMonitorOutput());
    layout->addWidget(buildDeviceAudio());
    layout->addStretch();
    connectSettings();
    // refresh() moves the slider but never touches the text field, so the field needs its first
    // text separately.
    showStoredDelay();
    refresh();
}

QWidget* AudioSettingsPanel::buildMonitorOutput() {
    QGroupBox* box = settingsSection(QStringLiteral("Monitor output"), this);
    monitorEnabled_ = new QCheckBox(QStringLiteral("Play clip audio on this computer"), box);
    monitorEnabled_->setObjectName(QStringLiteral("monitorToggle"));
    box->layout()->addWidget(monitorEnabled_);

    monitorForm_ = new QFormLayout;
    devicePicker_ = settingsPicker(QStringLiteral("monitorDevicePicker"), box);
    monitorForm_->addRow(QStringLiteral("Output device"), devicePicker_);
    ratePicker_ = settingsPicker(QStringLiteral("sampleRatePicker"), box);
    monitorForm_->addRow(QStringLiteral("Sample rate"), ratePicker_);
    // Added without a label, so the row spans both columns. It is therefore enabled through
    // delayRow_ itself, not through enableRow().
    monitorForm_->addRow(buildDelayRow(box));
    // The cast is unchecked and relies on settingsSection() giving its box a QVBoxLayout.
    static_cast<QVBoxLayout*>(box->layout())->addLayout(monitorForm_);

    // Lanes count from 0 and the labels from 1, so lane 0 reads "Out 1". The empty last argument
    // means that these lanes have no timecode badge, unlike those of the SDI grid.
    monitorGrid_ = new RoutingGrid(settings_.monitorChannelMap,
                                   [](int lane) { return QStringLiteral("Out %1").arg(lane + 1); }, {});
    monitorReset_ = new QPushButton(QStringLiteral("Reset"));
    monitorReset_->setObjectName(QStringLiteral("monitorReset"));
    monitorGroup_ = new DisclosureGroup(gridWithReset(monitorGrid_, monitorReset_, box), box);
    monitorGroup_->setObjectName(QStringLiteral("monitorRouting"));
    box->layout()->addWidget(monitorGroup_);
    box->layout()->addWidget(captionText(QStringLiteral("Plays clip audio on the chosen output of this computer — "
                                                        "internal speakers, headphone jack, USB interfaces."),
                                         box));

    // clicked and activated come from the operator only, not from setChecked() or a changed index,
    // so refresh() can update the toggle and the pickers without writing back to the settings.
    connect(monitorEnabled_, &QCheckBox::clicked, this, [this](bool on) { settings_.monitorAudioEnabled.set(on); });
    connect(devicePicker_, &QComboBox::activated, this,
            [this] { settings_.monitorDeviceUID.set(devicePicker_->currentData().toString()); });
    // The stored rate is the entry's data, not its visible text, so the wording of the entries can
    // change freely.
    connect(ratePicker_, &QComboBox::activated, this,
            [this] { settings_.monitorSampleRate.set(ratePicker_->currentData().toDouble()); });
    connect(monitorReset_, &QPushButton::clicked, this,
            [this] { settings_.monitorChannelMap.set(channel_maps::defaultMonitor()); });
    return box;
}

QWidget* AudioSettingsPanel::buildDelayRow(QWidget* parent) {
    delayRow_ = new QWidget(parent);
    delayRow_->setObjectName(QStringLiteral("delayRow"));
    auto* rows = new QVBoxLayout(delayRow_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kDelayLineSpacing);

    auto* fieldLine = new QHBoxLayout;
    fieldLine->addWidget(new QLabel(QStringLiteral("Audio delay"), delayRow_));
    fieldLine->addStretch();
    // Given the setting directly instead of a callback into the page, which is what lets it commit
    // during teardown.
    delayField_ = new AudioDelayField(settings_.monitorDelayMs, delayRow_);
    delayField_->setObjectName(QStringLiteral("delayField"));
    delayField_->setFixedWidth(kDelayFieldWidth);
    delayField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scaledFont(delayField_, TextStyle::body, FontDesign::monospaced);
    fieldLine->addWidget(delayField_);
    fieldLine->addWidget(placeholderLabel(QStringLiteral("ms"), TextStyle::body, delayRow_));
    rows->addLayout(fieldLine);

    auto* sliderLine = new QHBoxLayout;
    delaySlider_ = new QSlider(Qt::Horizontal, delayRow_);
    delaySlider_->setObjectName(QStringLiteral("delaySlider"));
    delaySlider_->setAccessibleName(QStringLiteral("Audio delay"));
    // The slider works in whole milliseconds. The "-500" and "500" beside it are fixed texts, so a
    // change of the limit needs a change of both labels.
    delaySlider_->setRange(int(-kMonitorDelayLimitMs), int(kMonitorDelayLimitMs));
    delaySlider_->setSingleStep(int(kDelaySliderStepMs));
    delaySlider_->setPageStep(int(kDelaySliderStepMs) * 10);
    sliderLine->addWidget(placeholderLabel(QStringLiteral("-500"), TextStyle::caption2, delayRow_));
    sliderLine->addWidget(delaySlider_, 1);
    sliderLine->addWidget(placeholderLabel(QStringLiteral("500"), TextStyle::caption2, delayRow_));
    rows->addLayout(sliderLine);

    // valueChanged also fires when code moves the slider, so whoever sets its value from the
    // stored delay has to block its signals, as refreshMonitor() does.
    connect(delaySlider_, &QSlider::valueChanged, this,
            [this](int value) { settings_.monitorDelayMs.set(sliderDelayMs(value)); });
    return delayRow_;
}

QWidget* AudioSettingsPanel::buildDeviceAudio() {
    // The section gets no title of its own, because the header row below carries the title
    // together with the badge.
    QGroupBox* box = settingsSection({}, this);
    const BadgedHeader header = badgedHeader(QStringLiteral("Device audio (16 channels)"), box);
    deviceBadge_ = header.badge;
    box->layout()->addWidget(header.row);
    deviceAudioEnabled_ = new QCheckBox(QStringLiteral("Output audio on the SDI device"), box);
    deviceAudioEnabled_->setObjectName(QStringLiteral("deviceAudioToggle"));
    box->layout()->addWidget(deviceAudioEnabled_);

    // The grid asks for labels and badges through these callbacks, which read the settings and the
    // device's capabilities at the time of the call. A change in either shows only after the grid
    // has been refreshed.
    sdiGrid_ = new RoutingGrid(
        settings_.sdiChannelMap, [this](int lane) { return laneLabel(lane); },
        [this](int lane) { return laneTCBadge(lane); });
    sdiReset_ = new QPushButton(QStringLiteral("Reset"));
    sdiReset_->setObjectName(QStringLiteral("sdiReset"));
    sdiGroup_ = new DisclosureGroup(gridWithReset(sdiGrid_, sdiReset_, box), box);
    sdiGroup_->setObjectName(QStringLiteral("sdiRouting"));
    sdiGroup_->setTitle(QStringLiteral("Channel routing  \u2014  16 SDI lanes"));
    // Set once, as the SDI lane count does not depend on a chosen device; the monitor grid's count
    // is set anew in each refreshMonitor().
    sdiGrid_->setLaneCount(kRoutingLanes);
    box->layout()->addWidget(sdiGroup_);
    // Starts empty; refreshDeviceAudio() picks the text that fits the current output.
    deviceFooter_ = captionText({}, box);
    deviceFooter_->setObjectName(QStringLiteral("deviceAudioFooter"));
    box->layout()->addWidget(deviceFooter_);

    connect(deviceAudioEnabled_, &QCheckBox::clicked, this, [this](bool on) { settings_.deviceAudioEnabled.set(on); });
    connect(sdiReset_, &QPushButton::clicked, this,
            [this] { settings_.sdiChannelMap.set(channel_maps::defaultSDI()); });
    return box;
}

void AudioSettingsPanel::connectSettings() {
    // The four LTC settings have no control on this page, but laneTCBadge() reads them. Without
    // them in the list, the badges would stay on the old lanes when the timecode channel is
    // changed.
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings_.monitorAudioEnabled, &settings_.monitorSampleRate, &settings_.monitorChannelMap,
             &settings_.deviceAudioEnabled, &settings_.sdiChannelMap, &settings_.outputLTC, &settings_.ltcChannel,
             &settings_.xlrLtcEnabled, &settings_.xlrLtcChannel})
        connect(setting, &SettingBase::changed, this, &AudioSettingsPanel::refresh);
    connect(&settings_.monitorDeviceUID, &SettingBase::changed, this, [this] {
        // The rates belong to the chosen device and have to be read before refresh(), which fills
        // the rate picker from them. The other order would show the rates of the previous device.
        readMonitorRates();
        refresh();
    });
    // The operator's typing is never overwritten; the committed value shows when they leave.
    connect(&settings_.monitorDelayMs, &SettingBase::changed, this, [this] {
        // Only the text field is held back while it has focus; the slider follows at once through
        // refresh().
        if (!delayField_->hasFocus()) showStoredDelay();
        refresh();
    });
    // A change of output device can alter whether SDI audio is available, the lane labels and the
    // XLR badge.
    connect(&navigation_, &SettingsNavigation::deviceCapabilitiesChanged, this, &AudioSettingsPanel::refresh);
}

void AudioSettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Read on showing and then reused by every refresh, so that a mere setting change does not
    // query the sound system for its outputs again.
    outputDevices_ = AudioDeviceLists::installed().outputDevices();
    readMonitorRates();
    refresh();
}

void AudioSettingsPanel::readMonitorRates() {
    monitorRates_ = AudioDeviceLists::installed().availableSampleRates(settings_.monitorDeviceUID.value());
}

int AudioSettingsPanel::monitorDeviceChannels() const {
    // The orvelo:: is needed here and in the two methods below: the unqualified name would find
    // the member function itself, which hides the free function.
    return orvelo::monitorDeviceChannels(settings_.monitorDeviceUID.value(), outputDevices_);
}

QString AudioSettingsPanel::laneLabel(int lane) const {
    return orvelo::laneLabel(lane, navigation_.deviceSupportsXLRLTC());
}

std::optional<QString> AudioSettingsPanel::laneTCBadge(int lane) const {
    // The braces fill the argument by position: SDI LTC on, its channel, XLR LTC on, its channel,
    // XLR support. The two flag and channel pairs are easy to swap without a compile error.
    return orvelo::laneTCBadge(
        lane, {settings_.outputLTC.value(), settings_.ltcChannel.value(), settings_.xlrLtcEnabled.value(),
               settings_.xlrLtcChannel.value(), navigation_.deviceSupportsXLRLTC()});
}

AudioSettingsPanel::~AudioSettingsPanel() {
    // A delay being typed as the page goes is committed while the page can still follow the
    // change; the field goes first, so that leaving it later reaches nothing of the page.
    if (delayField_->hasFocus()) delayField_->commit();
    // Deleting the row takes the field and the slider with it while the page's members still
    // exist. Left to the QWidget destructor, it would go only after they are gone. A deleted child
    // leaves its parent's list, so it is not deleted twice.
    delete delayRow_;
}

void AudioSettingsPanel::showStoredDelay() { delayField_->showStored(); }

void AudioSettingsPanel::refresh() {
    refreshMonitor();
    refreshDeviceAudio();
}

void AudioSettingsPanel::refreshMonitor() {
    const bool on = settings_.monitorAudioEnabled.value();
    {
        // The slider has to be silent here. A typed delay would otherwise move the slider, whose
        // valueChanged would send the position through sliderDelayMs() and store the result over
        // the typed value.
        const QSignalBlocker blockToggle(monitorEnabled_), blockSlider(delaySlider_);
        monitorEnabled_->setChecked(on);
        // The slider shows the nearest whole millisecond, and a stored delay beyond its range
        // rests at the end. The setting keeps its exact value in both cases.
        delaySlider_->setValue(qRound(settings_.monitorDelayMs.value()));
    }
    const QString uid = settings_.monitorDeviceUID.value();
    showEntries(*devicePicker_, outputDevicePickerEntries(outputDevices_, uid), uid);
    const double rate = settings_.monitorSampleRate.value();
    showEntries(*ratePicker_, sampleRatePickerEntries(monitorRates_, rate), rate);
    // Hides the row, label included, while no rates are known, as is the case before the page is
    // first shown.
    monitorForm_->setRowVisible(ratePicker_, !monitorRates_.isEmpty());
    enableRow(*monitorForm_, devicePicker_, on);
    enableRow(*monitorForm_, ratePicker_, on);
    delayRow_->setEnabled(on);

    const int channels = monitorDeviceChannels();
    monitorGroup_->setTitle(QStringLiteral("Channel routing  \u2014  %1-channel output device").arg(channels));
    // The title gives the device's real channel count, while the grid stops at kRoutingLanes. A
    // 2-channel device gets 2 lanes; one with more channels than the limit gets exactly the limit.
    monitorGrid_->setLaneCount(std::min(channels, kRoutingLanes));
    monitorGrid_->setGridEnabled(on);
    monitorReset_->setEnabled(monitorResetEnabled(settings_.monitorChannelMap.value(), on));
}

void AudioSettingsPanel::refreshDeviceAudio() {
    const bool supported = navigation_.deviceSupportsSDIAudio();
    const bool on = settings_.deviceAudioEnabled.value();
    deviceBadge_->setVisible(!supported);
    deviceFooter_->setText(supported ? kDeviceAudioFooter : kNoDeviceAudioFooter);
    {
        const QSignalBlocker blockToggle(deviceAudioEnabled_);
        // The stored choice stays visible even when the output cannot carry SDI audio. Only the
        // control is disabled, so the choice is still there when a supporting device returns.
        deviceAudioEnabled_->setChecked(on);
    }
    deviceAudioEnabled_->setEnabled(supported);
    // Needed although the grid knows its own map, because labels and badges also depend on the LTC
    // settings and the device. The monitor grid's labels depend on the lane number alone.
    sdiGrid_->refresh();
    sdiGrid_->setGridEnabled(on && supported);
    // Depends on the map and the device's support, not on the toggle, whereas the monitor's Reset
    // is also told whether monitoring is on.
    sdiReset_->setEnabled(sdiResetEnabled(settings_.sdiChannelMap.value(), supported));
}

}  // namespace orvelo
