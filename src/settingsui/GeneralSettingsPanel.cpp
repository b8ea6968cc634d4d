/*
 * Builds the General page as a column of titled sections and keeps its controls in step with
 * AppSettings. Data runs in a loop: a control's signal writes its setting, the setting's changed
 * signal calls refresh, and refresh puts the stored values back into the controls with their
 * signals blocked, so the loop ends there. All builders must have run before the first refresh,
 * because it uses the widget pointers they fill in. The quick-jump fields stand outside this loop,
 * as each gets its setting directly.
 */
#include "settingsui/GeneralSettingsPanel.h"

#include "settings/AppSettings.h"
#include "settingsui/GeneralSettingsRules.h"
#include "settingsui/MiddleElidedLabel.h"
#include "settingsui/QuickJumpField.h"
#include "settingsui/SettingsForm.h"
#include "ui/FileChooser.h"
#include "ui/InterfaceScaling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

namespace orvelo {
namespace {

constexpr int kRamLabelMinWidth = 110;
constexpr int kRamCountMinWidth = 90;
constexpr int kRamPageFrames = 4;

// Each entry carries its value as item data, so handlers and select work by value and the wording
// or order of entries can change freely. Filling the box makes the first entry current and emits
// currentIndexChanged; callers connect only after this returns, so nothing is written to the
// settings by it.
QComboBox* picker(const QString& name, const std::vector<std::pair<QString, QVariant>>& choices, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    scaledFont(combo, TextStyle::body);
    for (const auto& [label, value] : choices) combo->addItem(label, value);
    return combo;
}

// Shows a stored value without writing it back: the blocker silences currentIndexChanged. A value
// with no entry gives findData's -1 and an empty box. With 3 stored for the auto-save minutes, an
// unblocked signal would read no data, convert it to 0 and overwrite the 3.
void select(QComboBox& combo, const QVariant& value) {
    const QSignalBlocker blocker(combo);
    combo.setCurrentIndex(combo.findData(value));
}

QLabel* oneLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Fixed at the text's own width, so spare room in a row goes to the slider or the path beside
    // it.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

// Primary colour for a path that is set, secondary for the "nothing yet" text.
void showPath(MiddleElidedLabel& label, const QString& text, bool isSet) {
    label.setText(text);
    label.setForegroundRole(isSet ? QPalette::WindowText : QPalette::PlaceholderText);
}

QString openFooterText(ProjectOpenMode mode) {
    switch (mode) {
    case ProjectOpenMode::off: return QStringLiteral("ORVELO starts with an empty playlist.");
    case ProjectOpenMode::specific:
        return QStringLiteral(
            "The chosen project loads into the playlist as soon as ORVELO launches. If the file has been moved or "
            "deleted the app starts with an empty playlist.");
    case ProjectOpenMode::mostRecent:
        return QStringLiteral(
            "ORVELO reopens whatever project was open last (updated every time you open or save a project). If that "
            "file no longer exists the app starts empty.");
    }
    return {};
}

// An empty string counts as no path, the same rule as in homeRelativePath, so the colour and the
// text of a path label agree.
bool isSet(const std::optional<QString>& path) { return path && !path->isEmpty(); }

}  // namespace

// Holds references to the settings and the chooser, so both have to outlive the page, while the
// extensions are copied. The braced list runs the builders from left to right, which also fixes
// the sections' order from top to bottom.
GeneralSettingsPanel::GeneralSettingsPanel(const GeneralSettingsPanelServices& services, QWidget* parent)
    : QWidget(parent), settings_(services.settings), chooser_(services.chooser),
      projectExtensions_(services.projectExtensions) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* section :
         {buildInterface(), buildProject(), buildPlayback(), buildRamBuffer(), buildQuickJumps(), buildOpenOnLaunch()})
        layout->addWidget(section);
    layout->addStretch();

    // Each of these settings redraws the whole page. A new setting shown by refresh belongs in
    // this list too, or a change made elsewhere would stay unseen until another one fires.
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings_.uiFontScale, &settings_.confirmBeforeDelete, &settings_.askBeforeQuitUnsaved,
             &settings_.autoSaveEnabled, &settings_.autoSaveMinutes, &settings_.autoPlayOnLoad,
             &settings_.quantizedPlayStart, &settings_.ramBufferFrames, &settings_.projectOpenMode,
             &settings_.autoOpenProjectPath, &settings_.lastOpenedProjectPath})
        connect(setting, &SettingBase::changed, this, &GeneralSettingsPanel::refresh);
    refresh();
}

// Wires one check box to one boolean setting and records the pair in toggles_, which refresh walks
// to set the check marks. The lambda holds the setting by reference, so it must live as long as
// the box. Because toggled also fires on setChecked, refresh has to block it.
QCheckBox* GeneralSettingsPanel::toggle(const QString& text, Setting<bool>& setting, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    connect(box, &QCheckBox::toggled, this, [&setting](bool on) { setting.set(on); });
    toggles_.append({box, &setting});
    return box;
}

QWidget* GeneralSettingsPanel::buildInterface() {
    QGroupBox* box = settingsSection(QStringLiteral("Interface"), this);
    auto* rows = naturalWidthForm();
    textSize_ = picker(QStringLiteral("textSize"),
                       {{QStringLiteral("Default (×1)"), rawValue(UIFontScale::x1)},
                        {QStringLiteral("Large (×1.25)"), rawValue(UIFontScale::x1_25)}},
                       box);
    rows->addRow(QStringLiteral("Text size"), textSize_);
    sectionColumn(box)->addLayout(rows);
    sectionColumn(box)->addWidget(
        toggle(QStringLiteral("Ask before deleting clips"), settings_.confirmBeforeDelete, box));
    connect(textSize_, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto scale = fromRawValue<UIFontScale>(textSize_->currentData().toString()))
            settings_.uiFontScale.set(*scale);
    });
    return box;
}

QWidget* GeneralSettingsPanel::buildProject() {
    QGroupBox* box = settingsSection(QStringLiteral("Project"), this);
    sectionColumn(box)->addWidget(
        toggle(QStringLiteral("Ask before exiting unsaved project"), settings_.askBeforeQuitUnsaved, box));
    sectionColumn(box)->addWidget(toggle(QStringLiteral("Auto-save"), settings_.autoSaveEnabled, box));
    // Kept as a member because refresh hides and shows a row through the form, which takes the
    // label along with the box.
    projectForm_ = naturalWidthForm();
    autoSaveEvery_ = picker(QStringLiteral("autoSaveEvery"),
                            {{QStringLiteral("1 minute"), qint64(1)},
                             {QStringLiteral("5 minutes"), qint64(5)},
                             {QStringLiteral("10 minutes"), qint64(10)}},
                            box);
    projectForm_->addRow(QStringLiteral("Auto-save every"), autoSaveEvery_);
    sectionColumn(box)->addLayout(projectForm_);
    connect(autoSaveEvery_, &QComboBox::currentIndexChanged, this,
            [this] { settings_.autoSaveMinutes.set(autoSaveEvery_->currentData().toLongLong()); });
    return box;
}

QWidget* GeneralSettingsPanel::buildPlayback() {
    QGroupBox* box = settingsSection(QStringLiteral("Playback"), this);
    sectionColumn(box)->addWidget(toggle(QStringLiteral("Auto-play video when loaded"), settings_.autoPlayOnLoad, box));
    sectionColumn(box)->addWidget(
        toggle(QStringLiteral("Quantized play start (multi-machine)"), settings_.quantizedPlayStart, box));
    sectionColumn(box)->addWidget(
        captionText(QStringLiteral("Quantized start: Play rolls on the next half-second tick, so "
                                   "genlocked machines given the same key command start together."),
                    box));
    return box;
}

QWidget* GeneralSettingsPanel::buildRamBuffer() {
    QGroupBox* box = settingsSection(QStringLiteral("RAM Buffer"), this);
    auto* row = new QHBoxLayout;
    auto* title = oneLine(QStringLiteral("RAM buffer:"), box);
    title->setMinimumWidth(kRamLabelMinWidth);
    title->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    ramSlider_ = new QSlider(Qt::Horizontal, box);
    ramSlider_->setObjectName(QStringLiteral("ramBufferSlider"));
    // Positions run from 4 × 100 = 400 to 64 × 100 = 6400, so each one stands for a hundredth of a
    // frame.
    ramSlider_->setRange(int(kMinRamBufferFrames) * kSliderStepsPerFrame,
                         int(kMaxRamBufferFrames) * kSliderStepsPerFrame);
    // Keys move whole frames; a step smaller than a frame would round back to where it was.
    ramSlider_->setSingleStep(kSliderStepsPerFrame);
    ramSlider_->setPageStep(kRamPageFrames * kSliderStepsPerFrame);
    ramCount_ = oneLine({}, box);
    ramCount_->setObjectName(QStringLiteral("ramBufferCount"));
    scaledFont(ramCount_, TextStyle::body, FontDesign::monospaced);
    ramCount_->setForegroundRole(QPalette::PlaceholderText);
    // A minimum width keeps the slider's length steady when the count goes from 9 to 10 frames, as
    // long as the text fits in it.
    ramCount_->setMinimumWidth(kRamCountMinWidth);
    ramCount_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(title);
    row->addWidget(ramSlider_, 1);
    row->addWidget(ramCount_);
    sectionColumn(box)->addLayout(row);
    ramFootprint_ = new QLabel(box);
    ramFootprint_->setObjectName(QStringLiteral("ramBufferFootprint"));
    scaledFont(ramFootprint_, TextStyle::caption2);
    ramFootprint_->setForegroundRole(QPalette::PlaceholderText);
    sectionColumn(box)->addWidget(ramFootprint_);
    sectionColumn(box)->addWidget(captionText(
        QStringLiteral("Host-side ring of pre-decoded frames the decoder thread fills ahead of the device. Larger = "
                       "more resilient to codec-decode latency spikes at the cost of RAM."),
        box));
    connect(ramSlider_, &QSlider::valueChanged, this, [this](int position) {
        // The division has to be in floating point: position 1250 is 12.5 frames and is stored as
        // 13, where integer division would cut it to 12. The refresh that follows the change puts
        // the slider on 1300.
        settings_.ramBufferFrames.set(ramBufferFramesAt(double(position) / kSliderStepsPerFrame));
    });
    return box;
}

QWidget* GeneralSettingsPanel::buildQuickJumps() {
    QGroupBox* box = settingsSection(QStringLiteral("Quick-Jump Buttons"), this);
    auto* rows = naturalWidthForm();
    for (const auto& [label, preset] : {std::pair{QStringLiteral("Button 1"), &settings_.jumpPreset1},
                                        std::pair{QStringLiteral("Button 2"), &settings_.jumpPreset2},
                                        std::pair{QStringLiteral("Button 3"), &settings_.jumpPreset3}}) {
        auto* field = new QuickJumpField(label, *preset, box);
        rows->addRow(field->label(), field);
    }
    sectionColumn(box)->addLayout(rows);
    sectionColumn(box)->addWidget(
        captionText(QStringLiteral("The three “jump to last” buttons under the transport. Enter M:SS "
                                   "(e.g. 1:30). Defaults: 1:00 / 0:30 / 0:15."),
                    box));
    return box;
}

// Builds a row for the chosen project and one for the most recent; refresh shows at most one of
// them, according to the mode. Each sits in a widget of its own, so that one call hides caption,
// path and buttons together.
QWidget* GeneralSettingsPanel::buildOpenOnLaunch() {
    QGroupBox* box = settingsSection(QStringLiteral("Open project on load"), this);
    auto* rows = naturalWidthForm();
    openMode_ = picker(QStringLiteral("openMode"),
                       {{QStringLiteral("Don't open a project"), rawValue(ProjectOpenMode::off)},
                        {QStringLiteral("Open a specific project"), rawValue(ProjectOpenMode::specific)},
                        {QStringLiteral("Open most recent project"), rawValue(ProjectOpenMode::mostRecent)}},
                       box);
    rows->addRow(QStringLiteral("On launch"), openMode_);
    sectionColumn(box)->addLayout(rows);

    projectRow_ = new QWidget(box);
    auto* project = new QHBoxLayout(projectRow_);
    project->setContentsMargins(0, 0, 0, 0);
    projectPath_ = new MiddleElidedLabel(projectRow_);
    projectPath_->setObjectName(QStringLiteral("projectPath"));
    auto* choose = new QPushButton(QStringLiteral("Choose…"), projectRow_);
    clearProject_ = new QPushButton(QStringLiteral("Clear"), projectRow_);
    project->addWidget(oneLine(QStringLiteral("Project:"), projectRow_));
    project->addWidget(projectPath_, 1);
    project->addWidget(choose);
    project->addWidget(clearProject_);
    sectionColumn(box)->addWidget(projectRow_);

    recentRow_ = new QWidget(box);
    auto* recent = new QHBoxLayout(recentRow_);
    recent->setContentsMargins(0, 0, 0, 0);
    recentPath_ = new MiddleElidedLabel(recentRow_);
    recentPath_->setObjectName(QStringLiteral("recentPath"));
    recent->addWidget(oneLine(QStringLiteral("Most recent:"), recentRow_));
    recent->addWidget(recentPath_, 1);
    sectionColumn(box)->addWidget(recentRow_);

    openFooter_ = captionText({}, box);
    openFooter_->setObjectName(QStringLiteral("openFooter"));
    sectionColumn(box)->addWidget(openFooter_);

    connect(openMode_, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto mode = fromRawValue<ProjectOpenMode>(openMode_->currentData().toString()))
            settings_.projectOpenMode.set(*mode);
    });
    connect(choose, &QPushButton::clicked, this, &GeneralSettingsPanel::chooseProject);
    // Clears the path alone. The mode stays as it is, so with a specific project selected the row
    // remains visible and shows "No project selected".
    connect(clearProject_, &QPushButton::clicked, this, [this] { settings_.autoOpenProjectPath.set(std::nullopt); });
    return box;
}

QString GeneralSettingsPanel::ramBufferFootprintText() const {
    // The orvelo:: prefix is needed: inside the class the member of the same name hides the free
    // function, and that member takes no argument.
    return orvelo::ramBufferFootprintText(settings_.ramBufferFrames.value());
}

QString GeneralSettingsPanel::displayPath() const {
    return homeRelativePath(settings_.autoOpenProjectPath.value(), QDir::homePath(),
                            QStringLiteral("No project selected"));
}

QString GeneralSettingsPanel::mostRecentDisplayPath() const {
    return homeRelativePath(settings_.lastOpenedProjectPath.value(), QDir::homePath(),
                            QStringLiteral("None yet — open or save a project first"));
}

void GeneralSettingsPanel::chooseProject() {
    const FileChooserRequest request{.title = QStringLiteral("Choose a project to open at launch"),
                                     .nameFilters = projectNameFilters(projectExtensions_)};
    // The settings outlive this page, which may be gone by the time the operator answers.
    chooser_.chooseFileToOpen(request, [settings = QPointer<AppSettings>(&settings_)](std::optional<QString> path) {
        // No answer or an empty path leaves both the path and the mode as they were; the pointer
        // is null once the settings object has been destroyed.
        if (!settings || !path || path->isEmpty()) return;
        settings->autoOpenProjectPath.set(*path);
        // This method can be called in any mode, so the mode is switched too, or the choice could
        // go unused. It is set after the path, so code reacting to the mode change already finds
        // the new path.
        settings->projectOpenMode.set(ProjectOpenMode::specific);
    });
}

// Brings the controls in line with the settings and writes no setting itself. Each control whose
// change signal has a writing handler is updated under a signal blocker; a new one needs the same.
void GeneralSettingsPanel::refresh() {
    select(*textSize_, rawValue(settings_.uiFontScale.value()));
    for (const auto& [box, setting] : std::as_const(toggles_)) {
        const QSignalBlocker blocker(box);
        box->setChecked(setting->value());
    }
    projectForm_->setRowVisible(autoSaveEvery_, settings_.autoSaveEnabled.value());
    select(*autoSaveEvery_, settings_.autoSaveMinutes.value());

    const qint64 frames = settings_.ramBufferFrames.value();
    {
        const QSignalBlocker blocker(ramSlider_);
        // Limited to 4…64 before the narrowing to int, so a stored number outside that range puts
        // the slider at an end: 100 gives 6400. The labels below use the stored number itself and
        // would read "100 frames".
        ramSlider_->setValue(int(ramBufferFramesAt(double(frames))) * kSliderStepsPerFrame);
    }
    ramCount_->setText(QString::number(frames) + QStringLiteral(" frames"));
    ramFootprint_->setText(ramBufferFootprintText());

    const ProjectOpenMode mode = settings_.projectOpenMode.value();
    select(*openMode_, rawValue(mode));
    projectRow_->setVisible(mode == ProjectOpenMode::specific);
    recentRow_->setVisible(mode == ProjectOpenMode::mostRecent);
    const bool chosen = isSet(settings_.autoOpenProjectPath.value());
    showPath(*projectPath_, displayPath(), chosen);
    // Looks at whether a value exists, not at its text: an empty stored path shows as not chosen
    // yet can still be cleared.
    clearProject_->setEnabled(settings_.autoOpenProjectPath.value().has_value());
    showPath(*recentPath_, mostRecentDisplayPath(), isSet(settings_.lastOpenedProjectPath.value()));
    openFooter_->setText(openFooterText(mode));
}

}  // namespace orvelo
