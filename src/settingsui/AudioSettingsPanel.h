#pragma once

// The Settings window's "Audio" page: where clip audio goes. "Monitor output" copies the
// programme audio to one of this machine's sound outputs (on or off, device, sample rate,
// delay, and a routing grid of clip channels onto the device's outputs); "Device audio"
// routes clip channels onto the 16 embedded audio lanes of the SDI output, marking the
// lanes that carry an LTC timecode output. Every control writes its AppSettings value at
// once; the main window puts the routing into effect.
//
// Made anew each time the tab is shown; the sound devices are read when it appears and the
// chosen device's rates again whenever the choice changes.

#include "settings/AudioDeviceLists.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace orvelo {

class AppSettings;
class AudioDelayField;
class DisclosureGroup;
class RoutingGrid;
class SettingsNavigation;
class UnavailabilityBadge;

class AudioSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    AudioSettingsPanel(AppSettings& settings, SettingsNavigation& navigation, QWidget* parent = nullptr);
    ~AudioSettingsPanel() override;

    int monitorDeviceChannels() const;
    QString laneLabel(int lane) const;
    std::optional<QString> laneTCBadge(int lane) const;
    const QList<AudioDevice>& outputDevices() const { return outputDevices_; }
    const QList<double>& monitorRates() const { return monitorRates_; }

    // Stores the typed delay, rounded and held in range, when it is a number; shows the
    // stored delay in every case.

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildMonitorOutput();
    QWidget* buildDelayRow(QWidget* parent);
    QWidget* buildDeviceAudio();
    void connectSettings();
    void readMonitorRates();
    void refresh();
    void refreshMonitor();
    void refreshDeviceAudio();
    void showStoredDelay();

    AppSettings& settings_;
    SettingsNavigation& navigation_;
    QList<AudioDevice> outputDevices_;
    QList<double> monitorRates_;

    QCheckBox* monitorEnabled_;
    QFormLayout* monitorForm_;
    QComboBox* devicePicker_;
    QComboBox* ratePicker_;
    QWidget* delayRow_;
    AudioDelayField* delayField_;
    QSlider* delaySlider_;
    DisclosureGroup* monitorGroup_;
    RoutingGrid* monitorGrid_;
    QPushButton* monitorReset_;
    UnavailabilityBadge* deviceBadge_;
    QCheckBox* deviceAudioEnabled_;
    DisclosureGroup* sdiGroup_;
    RoutingGrid* sdiGrid_;
    QPushButton* sdiReset_;
    QLabel* deviceFooter_;
};

}  // namespace orvelo
