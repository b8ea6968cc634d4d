#pragma once

// The Settings window's "General" page: text size, confirmations, auto-save, playback
// start, the RAM buffer's depth, the three quick-jump amounts and the project opened at
// launch. Every control shows its AppSettings value and writes it at once; a change made
// elsewhere shows at once too. The page keeps no copy of any setting.

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace orvelo {

class AppSettings;
class FileChooser;
class MiddleElidedLabel;
class QuickJumpField;
template <typename T>
class Setting;

struct GeneralSettingsPanelServices {
    AppSettings& settings;
    // Asks the operator for the project to open at launch.
    FileChooser& chooser;
    // Extensions of project files, the current one first.
    QStringList projectExtensions;
};

class GeneralSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsPanel(const GeneralSettingsPanelServices& services, QWidget* parent = nullptr);

    // The RAM slider works in hundredths of a frame, so that it moves like a continuous one.
    static constexpr int kSliderStepsPerFrame = 100;

    QString ramBufferFootprintText() const;
    QString displayPath() const;
    QString mostRecentDisplayPath() const;
    // Asks for a project file; a chosen one becomes the project opened at launch.
    void chooseProject();

private:
    QWidget* buildInterface();
    QWidget* buildProject();
    QWidget* buildPlayback();
    QWidget* buildRamBuffer();
    QWidget* buildQuickJumps();
    QWidget* buildOpenOnLaunch();
    QCheckBox* toggle(const QString& text, Setting<bool>& setting, QWidget* parent);
    void refresh();

    AppSettings& settings_;
    FileChooser& chooser_;
    const QStringList projectExtensions_;

    QComboBox* textSize_;
    QList<QPair<QCheckBox*, Setting<bool>*>> toggles_;
    QFormLayout* projectForm_;
    QComboBox* autoSaveEvery_;
    QSlider* ramSlider_;
    QLabel* ramCount_;
    QLabel* ramFootprint_;
    QComboBox* openMode_;
    QWidget* projectRow_;
    MiddleElidedLabel* projectPath_;
    QPushButton* clearProject_;
    QWidget* recentRow_;
    MiddleElidedLabel* recentPath_;
    QLabel* openFooter_;
};

}  // namespace orvelo
