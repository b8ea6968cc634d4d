#pragma once

// The Settings window's "Device" tab: the outputs this machine sees, one card each, with
// Refresh to scan again and Re-engage to attach the program's output again; a warning
// while the installed DeckLink driver is too old for the DeckLink hardware present; and
// the formats the attached output accepts.
//
// Made anew each time the tab is shown: its scans and readings start empty.

#include "settingsui/DeviceInfoServices.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orvelo {

class DeviceCardFrame;
struct DeviceInfoPanelReturn;

class DeviceInfoPanel final : public QWidget {
    Q_OBJECT
public:
    // The old-driver banner's minimum, as the driver check's major version 16.
    static constexpr const char* kMinimumDriverVersion = "16.0";
    // After a rescan starts, the outputs then listed decide whether formats are asked for.
    static constexpr int kFormatsCheckDelayMs = 300;

    explicit DeviceInfoPanel(const DeviceInfoServices& services, QWidget* parent = nullptr);
    ~DeviceInfoPanel() override;

    // Scans the AJA cards and every output, reads the DeckLink driver again, and checks
    // the supported formats 0.3 s later against the outputs listed then.
    void rescan();
    // Reads the DeckLink driver off the main thread; the newest answer to arrive stands.
    void refreshDriverStatus();
    // Engages the output again, then rescans; while a clip plays, only once the operator
    // agrees to take it off air.
    void reEngage();

    const DeviceScan& scan() const { return *scan_; }
    const std::optional<DeckLinkDriverReading>& driverStatus() const { return driverStatus_; }
    // The cards in list order.
    QList<DeviceCardFrame*> cards() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    void rebuildCards();
    void rebuildAjaCards();
    void showScanning();
    void showBanner();
    void showSupportedFormats();
    // Asks for the formats while an SDI device is listed; clears them otherwise.
    void checkSupportedFormats();
    DeviceCardFrame* cardFor(const DeviceOutput& output);
    void reEngageNow();

    DeviceInfoServices services_;
    std::unique_ptr<DeviceScan> scan_;
    // The attached device the formats were last asked for.
    QString attachedDevice_;
    std::optional<DeckLinkDriverReading> driverStatus_;
    QProgressBar* progress_;
    QPushButton* reEngage_;
    QWidget* banner_ = nullptr;
    QLabel* bannerTitle_ = nullptr;
    QVBoxLayout* cardsLayout_;
    QWidget* emptyState_;
    QWidget* formatsCard_;
    QLabel* formatsTitle_;
    QWidget* formatsGrid_ = nullptr;
    QList<std::pair<DeviceOutput, DeviceCardFrame*>> cards_;
    std::shared_ptr<DeviceInfoPanelReturn> return_;
};

// The banner's texts for an installed driver version.
QString oldDriverHeadline(const QString& installedVersion);

}  // namespace orvelo
