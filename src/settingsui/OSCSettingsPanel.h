#pragma once

// The Settings window's "API" page: OSC remote control (on or off, the address to send to,
// port and prefix, the receiver's status), Companion feedback and timecode control by LTC.
// Every control writes its AppSettings value at once; the page itself reconfigures the OSC
// receiver when its settings change while the page is shown. Made anew each time the tab
// is shown; the lists of network interfaces and audio inputs follow the system only on
// appearance and on "Refresh interfaces".

#include "remote/osc/LocalInterfaces.h"
#include "settings/AudioDeviceLists.h"

#include <QWidget>

#include <vector>

class OSCReceiver;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelo {

class AppSettings;
class LTCReceiver;
class OSCLogWindowController;
class SettingsNavigation;
class StatusDot;

// The remote-control services the page shows and drives.
struct RemoteControlServices {
    OSCReceiver& receiver;
    LTCReceiver& ltc;
    OSCLogWindowController& logWindow;
};

class OSCSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    OSCSettingsPanel(AppSettings& settings, SettingsNavigation& navigation, const RemoteControlServices& services,
                     QWidget* parent = nullptr);

    QString targetIP() const;
    QString prefixExample() const;
    QString rxSnapshot() const;
    QString ltcLevelSuffix() const;
    // Store the typed port when it is valid, and show the stored port again in every case.
    void commitPort();
    void commitStatusPort();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildRemoteControl();
    QWidget* buildNetwork();
    QWidget* buildPrefix();
    QWidget* buildButtons();
    QWidget* buildCompanion();
    QWidget* buildTimecodeControl();
    void connectSettings();
    void reloadLists();
    void refresh();
    void refreshPickers();
    void reconfigureReceiverOnChange();

    AppSettings& settings_;
    SettingsNavigation& navigation_;
    RemoteControlServices services_;
    std::vector<LocalNetworkInterface> interfaces_;
    QList<AudioDevice> inputDevices_;
    // The receiver settings last applied; empty until the page first appears.
    QString appliedSnapshot_;

    QCheckBox* rxEnabled_;
    QList<QWidget*> rxSections_;
    QComboBox* interfacePicker_;
    QLineEdit* portField_;
    StatusDot* receiverDot_;
    QLabel* receiverStatus_;
    QLabel* sendTo_;
    QLineEdit* prefixField_;
    QLabel* prefixHint_;
    QCheckBox* statusEnabled_;
    QWidget* companionRows_;
    QLineEdit* hostField_;
    QLineEdit* statusPortField_;
    QCheckBox* tcEnabled_;
    QWidget* tcControls_;
    QComboBox* inputPicker_;
    QWidget* deviceControls_;
    QComboBox* channelPicker_;
    StatusDot* ltcDot_;
    QLabel* ltcTimecode_;
    QLabel* ltcStatus_;
    QPushButton* privacyButton_;
};

}  // namespace orvelo
