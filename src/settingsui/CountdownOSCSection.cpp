/*
 * Edits the settings of the OSC countdown sender. What the operator picks or types is stored at
 * once, except the port, which stays as text in its field until commitPortField accepts it. Six
 * settings report their changes to refresh, which redraws the controls from the stored values. The
 * port has its own listener, so that a change elsewhere does not wipe out half-typed digits.
 * showInterfaces hands in the network interfaces that the picker offers.
 */
#include "settingsui/CountdownOSCSection.h"

#include "settings/AppSettings.h"
#include "settingsui/CountdownPanelNetworkRules.h"
#include "settingsui/SettingsForm.h"
#include "ui/InterfaceScaling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <initializer_list>

namespace orvelo {
namespace {

constexpr int kDestinationHostFieldWidth = 160;
constexpr int kDestinationPortFieldWidth = 80;
constexpr int kAddressFieldWidth = 160;

// A focus that leaves only while a menu is open or another window is in front comes back
// to the field; the operator has not left it.
bool leavesTheField(Qt::FocusReason reason) {
    // Any other reason counts as leaving, so Tab, a click on another field and a clearFocus call
    // all do.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

CountdownOSCSection::CountdownOSCSection(AppSettings& settings, std::function<void()> hostCommitted, QWidget* parent)
    : QWidget(parent), settings_(settings), hostCommitted_(std::move(hostCommitted)) {
    // The rows only: the panel puts the section's header around them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* box = this;

    enabled_ = new QCheckBox(QStringLiteral("Send countdown over OSC"), box);
    enabled_->setObjectName(QStringLiteral("oscEnabled"));
    column->addWidget(enabled_);

    auto* form = new QFormLayout;
    interfacePicker_ = settingsPicker(QStringLiteral("oscInterfacePicker"), box);
    interfacePicker_->setToolTip(QStringLiteral(
        "Which local NIC the OSC sender binds to. \"Auto\" lets the system route by destination; pick a NIC when the "
        "computer has multiple interfaces and OSC must leave a specific one."));
    hostField_ =
        promptedField(QStringLiteral("oscHostField"), QStringLiteral("192.168.1.50"), kDestinationHostFieldWidth, box);
    portField_ = promptedField(QStringLiteral("oscPortField"), QStringLiteral("9000"), kDestinationPortFieldWidth, box);
    addressField_ =
        promptedField(QStringLiteral("oscAddressField"), QStringLiteral("/timecode"), kAddressFieldWidth, box);
    formatPicker_ = settingsPicker(QStringLiteral("oscFormatPicker"), box);
    ratePicker_ = settingsPicker(QStringLiteral("oscSendRatePicker"), box);
    // The rows must be in the form before labelForField is asked for their labels below.
    form->addRow(QStringLiteral("Interface"), interfacePicker_);
    form->addRow(QStringLiteral("Destination IP"), hostField_);
    form->addRow(QStringLiteral("Destination port"), portField_);
    form->addRow(QStringLiteral("OSC address"), addressField_);
    form->addRow(QStringLiteral("Countdown format"), formatPicker_);
    form->addRow(QStringLiteral("Send rate"), ratePicker_);
    column->addLayout(form);
    // The pickers' rows dim whole; the text fields' labels stay as they are.
    for (QWidget* control : std::initializer_list<QWidget*>{interfacePicker_, formatPicker_, ratePicker_})
        dimmedWhileOff_ << form->labelForField(control) << control;
    // The checkbox itself stays out of this list; if it were dimmed too, the operator could not
    // switch the sender on again here.
    dimmedWhileOff_ << hostField_ << portField_ << addressField_;

    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { settings_.oscEnabled.set(on); });
    connect(interfacePicker_, &QComboBox::currentIndexChanged, this,
            [this] { settings_.oscSourceAddress.set(interfacePicker_->currentData().toString()); });
    // textEdited fires for typing but not for setText, so text that the program puts into the
    // field is not written back to the setting.
    connect(hostField_, &QLineEdit::textEdited, this, [this](const QString& text) { settings_.oscHost.set(text); });
    // Each keystroke has already been stored by the time Return is pressed, so the callback finds
    // the final host in the settings. It may be empty.
    connect(hostField_, &QLineEdit::returnPressed, this, [this] {
        hostField_->clearFocus();
        if (hostCommitted_) hostCommitted_();
    });
    // Return commits the port but leaves the focus in the field, unlike in the host and address
    // fields.
    connect(portField_, &QLineEdit::returnPressed, this, &CountdownOSCSection::commitPortField);
    portField_->installEventFilter(this);
    connect(addressField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { settings_.oscAddress.set(text); });
    connect(addressField_, &QLineEdit::returnPressed, addressField_, [this] { addressField_->clearFocus(); });
    connect(formatPicker_, &QComboBox::currentIndexChanged, this, [this] {
        // If the row's data gives no known format, the setting keeps its value; the send rate
        // below works the same way.
        if (auto format = fromRawValue<OSCTimecodeFormat>(formatPicker_->currentData().toString()))
            settings_.oscFormat.set(*format);
    });
    connect(ratePicker_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto rate = fromRawValue<OSCSendRate>(ratePicker_->currentData().toString()))
            settings_.oscSendRate.set(*rate);
    });

    for (SettingBase* setting :
         std::initializer_list<SettingBase*>{&settings_.oscEnabled, &settings_.oscSourceAddress, &settings_.oscHost,
                                             &settings_.oscAddress, &settings_.oscFormat, &settings_.oscSendRate})
        connect(setting, &SettingBase::changed, this, &CountdownOSCSection::refresh);
    // Typed text stays until it is committed; otherwise the field follows every source.
    connect(&settings_.oscPort, &SettingBase::changed, this, [this] {
        if (!portFieldFocused()) showStoredPort();
    });
    // refresh leaves the port alone, so its field is filled separately.
    showStoredPort();
    refresh();
}

void CountdownOSCSection::showInterfaces(const std::vector<LocalNetworkInterface>& interfaces) {
    // The list is kept because refresh rebuilds the interface picker after every setting change,
    // not just after this call.
    interfaces_ = interfaces;
    refresh();
}

void CountdownOSCSection::showStoredPort() { portField_->setText(QString::number(settings_.oscPort.value())); }

// A rejected text such as "70000" stores nothing, and the field goes back to the stored port. The
// field is rewritten explicitly because the port's change listener skips it while it has the
// focus, as it does after Return.
void CountdownOSCSection::commitPortField() {
    if (const std::optional<int> port = typedOSCPort(portField_->text())) settings_.oscPort.set(*port);
    showStoredPort();
}

QString CountdownOSCSection::portFieldText() const { return portField_->text(); }

bool CountdownOSCSection::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the field by Tab, by a click elsewhere or for another field commits it.
    if (watched == portField_ && event->type() == QEvent::FocusOut &&
        leavesTheField(static_cast<QFocusEvent*>(event)->reason()))
        commitPortField();
    // The commit only looks on: the event is passed to the base class, so the field still handles
    // its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

bool CountdownOSCSection::portFieldFocused() const {
    // The window remembers its focus widget even while another window is active, where hasFocus
    // would be false. Half-typed digits therefore survive a port change that arrives while the
    // operator is in another window.
    const QWidget* top = window();
    return top && top->focusWidget() == portField_;
}

void CountdownOSCSection::refresh() {
    const bool on = settings_.oscEnabled.value();
    {
        // Keeps toggled from firing, so that showing the stored state does not store it again.
        const QSignalBlocker blocker(enabled_);
        enabled_->setChecked(on);
    }
    for (QWidget* widget : dimmedWhileOff_) widget->setEnabled(on);
    const QString source = settings_.oscSourceAddress.value();
    // The stored address goes in twice: once so that it gets a row even when its interface is
    // gone, and once as the row to select.
    showEntries(*interfacePicker_, oscInterfacePickerEntries(interfaces_, source), source);
    showText(*hostField_, settings_.oscHost.value());
    showText(*addressField_, settings_.oscAddress.value());
    showEntries(*formatPicker_, oscFormatPickerEntries(), rawValue(settings_.oscFormat.value()));
    showEntries(*ratePicker_, oscSendRatePickerEntries(), rawValue(settings_.oscSendRate.value()));
}

}  // namespace orvelo
