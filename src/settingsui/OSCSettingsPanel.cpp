/*
 * Builds the page's sections and keeps them in step with the settings and the two receivers. Data
 * runs in a circle: a control writes its setting, the setting's changed signal runs refresh(), and
 * refresh() puts the stored values back into the widgets. Receiver status and LTC state signals
 * lead to the same refresh(). The two port fields stand apart, because they are stored when
 * editing ends and rewritten only then and on appearance. Changes of the enable, port or prefix
 * setting also reach reconfigureReceiverOnChange(), which compares a text snapshot before it
 * touches the receiver.
 */
#include "settingsui/OSCSettingsPanel.h"

#include "remote/LTCReceiver.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/OSCLogWindowController.h"
#include "settingsui/OSCSettingsRules.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "ui/InterfaceScaling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace orvelo {
namespace {

constexpr int kPortFieldWidth = 80;
constexpr int kHostFieldWidth = 140;
constexpr int kStatusSpacing = 6;
constexpr int kLtcStatusSpacing = 8;

// The widget must already have a layout, since it is dereferenced unchecked. Returning the same
// widget lets the call sit inside addWidget(), and without margins the nested rows line up with
// the rest of their box.
QWidget* noMargins(QWidget* widget) {
    widget->layout()->setContentsMargins(0, 0, 0, 0);
    return widget;
}

}  // namespace

// The order matters: the build methods create every widget that refresh() dereferences, so both
// the connections and the first refresh() come after them. The input device list is still empty at
// this point and is filled by showEvent().
OSCSettingsPanel::OSCSettingsPanel(AppSettings& settings, SettingsNavigation& navigation,
                                   const RemoteControlServices& services, QWidget* parent)
    : QWidget(parent), settings_(settings), navigation_(navigation), services_(services),
      interfaces_(LocalInterfaces::current()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildRemoteControl());
    // Kept as a list so that refresh() can show or hide the three receiver sections together. The
    // remote control section stays out of it, as its checkbox must remain reachable to switch the
    // receiver on again.
    rxSections_ = {buildNetwork(), buildPrefix(), buildButtons()};
    for (QWidget* rxSection : rxSections_) layout->addWidget(rxSection);
    layout->addWidget(buildCompanion());
    layout->addWidget(buildTimecodeControl());
    layout->addStretch();
    connectSettings();
    refresh();
}

QWidget* OSCSettingsPanel::buildRemoteControl() {
    QGroupBox* box = settingsSection({}, this);
    rxEnabled_ = new QCheckBox(QStringLiteral("Enable OSC remote control"), box);
    box->layout()->addWidget(rxEnabled_);
    box->layout()->addWidget(captionText(
        QStringLiteral(
            "Receive OSC over UDP to drive playback, the playlist, trim, and jumps remotely — every keyboard "
            "action, plus load-by-name and jump-to-time."),
        box));
    // The toggled signal also fires when code changes the check state, which is why refresh()
    // blocks this box's signals while it sets it.
    connect(rxEnabled_, &QCheckBox::toggled, this, [this](bool on) { settings_.oscRxEnabled.set(on); });
    return box;
}

QWidget* OSCSettingsPanel::buildNetwork() {
    QGroupBox* box = settingsSection(QStringLiteral("Network"), this);
    auto* form = new QFormLayout;
    interfacePicker_ = new QComboBox(box);
    interfacePicker_->setObjectName(QStringLiteral("interfacePicker"));
    scaledFont(interfacePicker_, TextStyle::body);
    interfacePicker_->setToolTip(
        QStringLiteral("Which of this computer's addresses you'll point your controller at. "
                       "The listener binds all interfaces; this only picks the address shown "
                       "below."));
    form->addRow(QStringLiteral("Send to"), interfacePicker_);
    // The port field gets no text here. The stored port is written into it by showEvent() and
    // commitPort(), not by refresh().
    portField_ = promptedField(QStringLiteral("portField"), QStringLiteral("8017"), kPortFieldWidth, box);
    form->addRow(QStringLiteral("Receive port"), portField_);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(form);

    auto* status = new QHBoxLayout;
    status->setSpacing(kStatusSpacing);
    receiverDot_ = new StatusDot(box);
    receiverStatus_ = new QLabel(box);
    receiverStatus_->setObjectName(QStringLiteral("receiverStatus"));
    scaledFont(receiverStatus_, TextStyle::caption);
    status->addWidget(receiverDot_);
    status->addWidget(receiverStatus_);
    status->addStretch();
    static_cast<QVBoxLayout*>(box->layout())->addLayout(status);

    sendTo_ = new QLabel(box);
    sendTo_->setObjectName(QStringLiteral("sendTo"));
    scaledFont(sendTo_, TextStyle::callout);
    sendTo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->layout()->addWidget(sendTo_);

    // The item data is the bare address, and "All interfaces" carries an empty string, which
    // targetIP() takes as no choice. This setting affects the address shown, not the receiver's
    // configuration.
    connect(interfacePicker_, &QComboBox::currentIndexChanged, this,
            [this] { settings_.oscRxInterface.set(interfacePicker_->currentData().toString()); });
    // Return and leaving the field both end the edit.
    connect(portField_, &QLineEdit::editingFinished, this, &OSCSettingsPanel::commitPort);
    return box;
}

QWidget* OSCSettingsPanel::buildPrefix() {
    QGroupBox* box = settingsSection(QStringLiteral("Address prefix"), this);
    prefixField_ = new QLineEdit(box);
    prefixField_->setObjectName(QStringLiteral("prefixField"));
    prefixField_->setPlaceholderText(QStringLiteral("orvelo"));
    prefixHint_ = captionText({}, box);
    prefixHint_->setObjectName(QStringLiteral("prefixHint"));
    box->layout()->addWidget(prefixField_);
    box->layout()->addWidget(prefixHint_);
    // Emitted for typing but not for setText(), so text put in by code is not written back as an
    // edit. Each keystroke is stored, so a changed prefix reaches the receiver while the operator
    // is still typing.
    connect(prefixField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { settings_.oscRxPrefix.set(text); });
    return box;
}

QWidget* OSCSettingsPanel::buildButtons() {
    QGroupBox* box = settingsSection({}, this);
    auto* row = new QHBoxLayout;
    auto* documentation = new QPushButton(QStringLiteral("Documentation"), box);
    auto* showLogs = new QPushButton(QStringLiteral("Show Logs"), box);
    auto* refreshLists = new QPushButton(QStringLiteral("Refresh interfaces"), box);
    row->addWidget(documentation);
    row->addWidget(showLogs);
    row->addStretch();
    row->addWidget(refreshLists);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    // The sub-tab first, so that the Help tab opens directly on it.
    connect(documentation, &QPushButton::clicked, this, [this] {
        navigation_.setRequestedHelpSubTab(HelpSubTab::api);
        navigation_.setRequestedTab(SettingsTab::help);
    });
    // The log window belongs to the controller in services_, not to this page, so it can stay open
    // when the page is destroyed.
    connect(showLogs, &QPushButton::clicked, this, [this] { services_.logWindow.show(); });
    connect(refreshLists, &QPushButton::clicked, this, &OSCSettingsPanel::reloadLists);
    return box;
}

QWidget* OSCSettingsPanel::buildCompanion() {
    QGroupBox* box = settingsSection(QStringLiteral("Companion feedback"), this);
    statusEnabled_ = new QCheckBox(QStringLiteral("Send data to Companion"), box);
    box->layout()->addWidget(statusEnabled_);
    box->layout()->addWidget(captionText(QStringLiteral("Feeds the ORVELO Companion module: clip name, countdowns and "
                                                        "playlist for button variables and feedbacks."),
                                         box));
    // Host and port share one container so that refresh() can hide both, along with their labels,
    // in a single call. The checkbox and caption lie outside it and stay visible.
    companionRows_ = new QWidget(box);
    auto* form = new QFormLayout(companionRows_);
    hostField_ =
        promptedField(QStringLiteral("hostField"), QStringLiteral("127.0.0.1"), kHostFieldWidth, companionRows_);
    statusPortField_ =
        promptedField(QStringLiteral("statusPortField"), QStringLiteral("9017"), kPortFieldWidth, companionRows_);
    form->addRow(QStringLiteral("Companion IP"), hostField_);
    form->addRow(QStringLiteral("Feedback port"), statusPortField_);
    box->layout()->addWidget(noMargins(companionRows_));

    connect(statusEnabled_, &QCheckBox::toggled, this, [this](bool on) { settings_.oscStatusEnabled.set(on); });
    // The host is stored as typed, without a check here, unlike the feedback port below, which has
    // to parse first.
    connect(hostField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { settings_.oscStatusHost.set(text); });
    connect(statusPortField_, &QLineEdit::editingFinished, this, &OSCSettingsPanel::commitStatusPort);
    return box;
}

// Two containers are nested here: tcControls_ follows the enable setting, and deviceControls_
// inside it needs a chosen input as well. A hidden parent hides its children, so refresh() can set
// each visibility on its own condition. The closing caption belongs to the box and stays in view.
QWidget* OSCSettingsPanel::buildTimecodeControl() {
    QGroupBox* box = settingsSection(QStringLiteral("Timecode Control"), this);
    tcEnabled_ = new QCheckBox(QStringLiteral("Enable TC Control"), box);
    box->layout()->addWidget(tcEnabled_);

    tcControls_ = new QWidget(box);
    auto* controls = new QVBoxLayout(tcControls_);
    auto* inputForm = new QFormLayout;
    inputPicker_ = new QComboBox(tcControls_);
    inputPicker_->setObjectName(QStringLiteral("inputPicker"));
    scaledFont(inputPicker_, TextStyle::body);
    inputPicker_->setToolTip(
        QStringLiteral("Audio input carrying the LTC signal — independent of the system's default input device."));
    inputForm->addRow(QStringLiteral("LTC input"), inputPicker_);
    controls->addLayout(inputForm);

    deviceControls_ = new QWidget(tcControls_);
    auto* deviceLayout = new QVBoxLayout(deviceControls_);
    auto* channelForm = new QFormLayout;
    channelPicker_ = new QComboBox(deviceControls_);
    channelPicker_->setObjectName(QStringLiteral("channelPicker"));
    scaledFont(channelPicker_, TextStyle::body);
    channelForm->addRow(QStringLiteral("LTC channel"), channelPicker_);
    deviceLayout->addLayout(channelForm);
    auto* status = new QHBoxLayout;
    status->setSpacing(kLtcStatusSpacing);
    ltcDot_ = new StatusDot(deviceControls_);
    ltcTimecode_ = new QLabel(deviceControls_);
    ltcTimecode_->setObjectName(QStringLiteral("ltcTimecode"));
    scaledFont(ltcTimecode_, TextStyle::body, FontDesign::monospaced, QFont::DemiBold);
    ltcStatus_ = captionText({}, deviceControls_);
    ltcStatus_->setObjectName(QStringLiteral("ltcStatus"));
    // Keeps the status on one line beside the timecode; the stretch added after it takes up the
    // spare width.
    ltcStatus_->setWordWrap(false);
    status->addWidget(ltcDot_);
    status->addWidget(ltcTimecode_);
    status->addWidget(ltcStatus_);
    status->addStretch();
    deviceLayout->addLayout(status);
    // Linux asks no microphone permission, so this stays hidden there.
    privacyButton_ = new QPushButton(QStringLiteral("Open Microphone Privacy Settings…"), deviceControls_);
    connect(privacyButton_, &QPushButton::clicked, this, [] { LTCReceiver::openMicrophonePrivacySettings(); });
    deviceLayout->addWidget(privacyButton_, 0, Qt::AlignLeft);
    controls->addWidget(noMargins(deviceControls_));
    box->layout()->addWidget(noMargins(tcControls_));
    box->layout()->addWidget(captionText(QStringLiteral("Right-click a clip to set its trigger timecode — the clip "
                                                        "starts when the incoming LTC reaches it."),
                                         box));

    connect(tcEnabled_, &QCheckBox::toggled, this, [this](bool on) { settings_.tcControlEnabled.set(on); });
    connect(inputPicker_, &QComboBox::currentIndexChanged, this,
            [this] { settings_.ltcInputDeviceUID.set(inputPicker_->currentData().toString()); });
    // The data is a channel number, with 0 for "Auto (loudest)". With no current item the data is
    // an invalid QVariant, which also converts to 0 and so reads as Auto.
    connect(channelPicker_, &QComboBox::currentIndexChanged, this,
            [this] { settings_.ltcInputChannel.set(channelPicker_->currentData().toLongLong()); });
    return box;
}

// All ten settings shown on the page lead to refresh(), so a change made elsewhere appears here
// too. A new setting with a control on this page needs an entry in the first list, or its widget
// goes stale.
void OSCSettingsPanel::connectSettings() {
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings_.oscRxEnabled, &settings_.oscRxInterface, &settings_.oscRxPort, &settings_.oscRxPrefix,
             &settings_.oscStatusEnabled, &settings_.oscStatusHost, &settings_.oscStatusPort,
             &settings_.tcControlEnabled, &settings_.ltcInputDeviceUID, &settings_.ltcInputChannel})
        connect(setting, &SettingBase::changed, this, &OSCSettingsPanel::refresh);
    // Only the settings that make up rxSnapshot() belong here. They are connected a second time,
    // and Qt calls slots in connection order, so the page is refreshed before the receiver is
    // reconfigured.
    for (SettingBase* setting :
         std::initializer_list<SettingBase*>{&settings_.oscRxEnabled, &settings_.oscRxPort, &settings_.oscRxPrefix})
        connect(setting, &SettingBase::changed, this, &OSCSettingsPanel::reconfigureReceiverOnChange);
    // The receivers also change without any setting being written, for example when LTC starts to
    // arrive, so their own signals refresh the page as well.
    connect(&services_.receiver, &OSCReceiver::statusChanged, this, &OSCSettingsPanel::refresh);
    connect(&services_.ltc, &LTCReceiver::stateChanged, this, &OSCSettingsPanel::refresh);
}

// The namespace has to be spelled out in these wrappers: inside the class, the member of the same
// name hides the free function.
QString OSCSettingsPanel::targetIP() const { return orvelo::targetIP(settings_.oscRxInterface.value(), interfaces_); }

QString OSCSettingsPanel::prefixExample() const { return orvelo::prefixExample(settings_.oscRxPrefix.value()); }

QString OSCSettingsPanel::rxSnapshot() const {
    return orvelo::rxSnapshot(settings_.oscRxEnabled.value(), settings_.oscRxPort.value(),
                              settings_.oscRxPrefix.value());
}

QString OSCSettingsPanel::ltcLevelSuffix() const {
    const LTCReceiver& ltc = services_.ltc;
    return orvelo::ltcLevelSuffix(ltc.isCapturing(), ltc.isReceiving(), ltc.inputPeakDB());
}

// The field is rewritten from the setting, not from the typed text, which also normalises it:
// "08017" is stored and shown as 8017, while "70000" is refused and the previous port comes back.
void OSCSettingsPanel::commitPort() {
    if (const std::optional<int> port = parsePortText(portField_->text())) settings_.oscRxPort.set(*port);
    portField_->setText(QString::number(settings_.oscRxPort.value()));
}

void OSCSettingsPanel::commitStatusPort() {
    if (const std::optional<int> port = parsePortText(statusPortField_->text())) settings_.oscStatusPort.set(*port);
    statusPortField_->setText(QString::number(settings_.oscStatusPort.value()));
}

// Fills in what the constructor and refresh() leave out: the device lists and the two port texts.
void OSCSettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reloadLists();
    portField_->setText(QString::number(settings_.oscRxPort.value()));
    statusPortField_->setText(QString::number(settings_.oscStatusPort.value()));
    // Takes the current settings as already applied, without calling configure(), so opening the
    // page does not rebind the receiver. From here on reconfigureReceiverOnChange() has a baseline
    // and starts to act. A snapshot is never empty, as it contains its separators, so empty can
    // stand for "not yet shown".
    if (appliedSnapshot_.isEmpty()) appliedSnapshot_ = rxSnapshot();
}

// Both lists are replaced before refresh(), which builds the picker entries and the "Send OSC to"
// address from them.
void OSCSettingsPanel::reloadLists() {
    interfaces_ = LocalInterfaces::current();
    inputDevices_ = AudioDeviceLists::installed().inputDevices();
    refresh();
}

// Compares the three receiver settings as one text: going from "true|8017|orvelo" to
// "true|9017|orvelo" reconfigures, while writing 8017 again does nothing.
void OSCSettingsPanel::reconfigureReceiverOnChange() {
    // Settings are written also when unchanged; only a real change, after the page first
    // appeared, rebinds.
    const QString snapshot = rxSnapshot();
    if (appliedSnapshot_.isEmpty() || snapshot == appliedSnapshot_) return;
    // Recorded before configure(), so that a nested call with the same settings returns at the
    // check above instead of configuring twice.
    appliedSnapshot_ = snapshot;
    // The port is clamped because a stored value has not necessarily passed parsePortText().
    services_.receiver.configure(settings_.oscRxEnabled.value(), clampedPort(settings_.oscRxPort.value()),
                                 settings_.oscRxPrefix.value());
}

// Redraws the page from the settings and receivers, whichever signal caused it, so it can run at
// any time after construction. It leaves the two port fields alone, because it also runs on status
// changes and would otherwise wipe out a half-typed port.
void OSCSettingsPanel::refresh() {
    const bool rxEnabled = settings_.oscRxEnabled.value();
    {
        // setChecked() emits toggled, which would write the setting again from inside its own
        // change handling. The braces end the blocking right after the three calls, so later
        // clicks are delivered.
        const QSignalBlocker blockRx(rxEnabled_), blockStatus(statusEnabled_), blockTc(tcEnabled_);
        rxEnabled_->setChecked(rxEnabled);
        statusEnabled_->setChecked(settings_.oscStatusEnabled.value());
        tcEnabled_->setChecked(settings_.tcControlEnabled.value());
    }
    for (QWidget* rxSection : rxSections_) rxSection->setVisible(rxEnabled);
    companionRows_->setVisible(settings_.oscStatusEnabled.value());
    tcControls_->setVisible(settings_.tcControlEnabled.value());
    // An empty UID is the "None" entry. Without an input there is no channel to choose and no
    // signal to report, so the whole group goes, including the privacy button.
    deviceControls_->setVisible(!settings_.ltcInputDeviceUID.value().isEmpty());

    const bool listening = services_.receiver.isListening();
    receiverDot_->setLive(listening);
    receiverStatus_->setText(services_.receiver.statusText());
    colourText(*receiverStatus_, listening ? liveGreen() : secondaryTextColor(*this));
    sendTo_->setText(QStringLiteral("Send OSC to %1:%2").arg(targetIP()).arg(settings_.oscRxPort.value()));
    showText(*prefixField_, settings_.oscRxPrefix.value());
    prefixHint_->setText(
        QStringLiteral("Commands look like %1. Clear the field for flat addresses (/play).").arg(prefixExample()));
    showText(*hostField_, settings_.oscStatusHost.value());

    const LTCReceiver& ltc = services_.ltc;
    const bool receiving = ltc.isReceiving();
    ltcDot_->setLive(receiving);
    ltcTimecode_->setText(ltc.timecodeText());
    colourText(*ltcTimecode_, receiving ? liveGreen() : secondaryTextColor(*this));
    // The + binds tighter than the ?:, so the level suffix joins only the status text. The rate is
    // shown alone while LTC arrives.
    ltcStatus_->setText(receiving ? ltc.rateText() : ltc.statusText() + ltcLevelSuffix());
    privacyButton_->setVisible(ltc.permissionDenied());
    refreshPickers();
}

// The entries are built anew on each refresh because they depend on the settings as well as on the
// lists: choosing another LTC input changes the number of channels on offer, and a stored device
// or channel outside the lists needs an entry of its own.
void OSCSettingsPanel::refreshPickers() {
    const QString deviceUID = settings_.ltcInputDeviceUID.value();
    showEntries(*interfacePicker_, interfacePickerEntries(interfaces_), settings_.oscRxInterface.value());
    showEntries(*inputPicker_, ltcInputPickerEntries(inputDevices_, deviceUID), deviceUID);
    showEntries(*channelPicker_, ltcChannelPickerEntries(inputDevices_, deviceUID, settings_.ltcInputChannel.value()),
                settings_.ltcInputChannel.value());
}

}  // namespace orvelo
