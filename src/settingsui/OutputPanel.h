#pragma once

// The Settings window's "Output" page: where the programme goes (an AJA card, a DeckLink
// device or an external display), the SDI device's format and mode, the DeckLink
// connector, what the output shows while idle, DeckLink key and fill, the cursor over a
// programme display and sleep prevention. Every control is bound both ways to its setting;
// only a new output or connector acts at once, by re-engaging the output. A new output that
// would take a loaded clip off air, and a format that the connected genlock reference cannot
// lock to, wait behind a confirmation.
//
// Made anew each time the tab is shown; the list of outputs is read when it appears.

#include "settings/SettingsEnums.h"
#include "settingsui/OutputPanelRules.h"
#include "settingsui/OutputTarget.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;

namespace orvelo {

class AppSettings;
class ConfirmationPresenter;
class FileChooser;
class IdleContentRows;
class SettingsNavigation;
class UnavailabilityBadge;

// What the page reads and drives, filled by the application.
struct OutputPanelServices {
    AppSettings& settings;
    SettingsNavigation& navigation;
    FileChooser& chooser;
    // Asks before a new output takes a loaded clip off air.
    ConfirmationPresenter& confirmations;
    // The outputs the engine lists now, in its order: AJA cards, DeckLink devices that can
    // output, then every screen but the operator's own. Asked on the main thread.
    std::function<QList<OutputTarget>()> outputs;
    // The output connection bits of the DeckLink at this index; nothing when its details
    // cannot be read.
    std::function<std::optional<qint64>(qint64 deckLinkIndex)> deckLinkOutputConnections;
    // The row comparing this machine's output with its paired peer's, made under "Output
    // to"; none where there is no pairing to compare with.
    std::function<QWidget*(QWidget* parent)> peerParityRow = {};
};

class OutputPanel final : public QWidget {
    Q_OBJECT
public:
    explicit OutputPanel(const OutputPanelServices& services, QWidget* parent = nullptr);

    // Reads the outputs again.
    void refreshTargets();
    // Reads the selected DeckLink's connectors again; none for any other selection.
    void refreshConnectors();

    // The operator's choices, as the controls make them.
    // Stores the output, re-engages the output device, then reads its connectors; asks
    // first while a clip is loaded on the output, which the switch unloads.
    void chooseOutput(const QString& stableID);
    // Stores the connector and re-engages the output device.
    void chooseConnector(qint64 connectorBit);
    // Stores the format unless the genlock reference cannot lock to it; then asks first.
    void chooseFormat(AJAOutputFormat format);
    // Asks the operator for the idle image; cancelling keeps the one stored.
    void chooseIdleImage();

    const QList<OutputTarget>& outputTargets() const { return outputTargets_; }
    const std::vector<PickerEntry>& bmdConnectors() const { return bmdConnectors_; }
    QString resolvedOutputSelection() const;
    // The connector the connector picker stands on.
    qint64 connectorSelection() const;
    // The free-run confirmation while it is shown, else null.
    QMessageBox* freeRunConfirmation() const { return freeRunConfirmation_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* buildOutputDevice(const std::function<QWidget*(QWidget*)>& peerParityRow);
    QGroupBox* buildSDIDevice();
    QGroupBox* buildKeyAndFill();
    QGroupBox* buildExternalDisplay();
    QGroupBox* buildPower();
    void connectSettings();
    void askFreeRun(AJAOutputFormat format, double referenceFps);
    void switchOutput(const QString& stableID);
    void redraw();
    void redrawSDIDevice(bool deckLink);
    void redrawKeyAndFill();

    AppSettings& settings_;
    SettingsNavigation& navigation_;
    FileChooser& chooser_;
    ConfirmationPresenter& confirmations_;
    std::function<QList<OutputTarget>()> outputs_;
    std::function<std::optional<qint64>(qint64)> deckLinkOutputConnections_;

    QList<OutputTarget> outputTargets_;
    std::vector<PickerEntry> bmdConnectors_;
    std::optional<AJAOutputFormat> pendingFormat_;
    double pendingRefFps_ = 0;
    QPointer<QMessageBox> freeRunConfirmation_;
    bool choosingOutput_ = false;

    QComboBox* outputPicker_;
    QGroupBox* sdiSection_;
    QButtonGroup* outputMode_;
    QComboBox* formatPicker_;
    QFormLayout* sdiForm_;
    QComboBox* connectorPicker_;
    QLabel* modeFooter_;
    QGroupBox* keyFillSection_;
    UnavailabilityBadge* keyFillBadge_;
    QCheckBox* keyFillEnabled_;
    QComboBox* keyerPicker_;
    QLabel* keyFillFooter_;
    QGroupBox* externalSection_;
    QCheckBox* hideCursor_;
    QCheckBox* preventSleep_;
};

}  // namespace orvelo
