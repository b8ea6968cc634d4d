/*
 * Builds a column of rows that edit the countdown's appearance settings in place. The constructor
 * creates each row once, in display order; later only enabled states, title widths and slider
 * positions change here. A change of one of the four switch settings leads to redraw, which dims
 * or wakes the dependent rows, and a font change leads to alignLineTitles. Each size has a slider
 * and a number field working on the same Setting, so the setting is the one place where the value
 * lives.
 */
#include "settingsui/CountdownLookSection.h"

#include "settings/AppSettings.h"
#include "settingsui/CountdownPanelRules.h"
#include "settingsui/SettingControls.h"
#include "settingsui/SettingIntegerField.h"
#include "settingsui/SettingsForm.h"
#include "ui/InterfaceScaling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelo {
namespace {

constexpr int kDigitsFieldWidth = 44;
constexpr int kLineTitleMinWidth = 130;
constexpr int kLineFieldWidth = 40;
constexpr int kLineColorWidth = 110;
constexpr int kThresholdFieldWidth = 44;
constexpr int kThresholdColorMaxWidth = 120;

// The colour comes from the palette's placeholder role instead of a fixed value, so the text
// follows a change of palette.
QLabel* secondaryText(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, style);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QComboBox* colorPicker(const char* name, Setting<QString>& color, QWidget* parent) {
    QComboBox* picker = settingPicker(color, countdownColorEntries(), parent);
    picker->setObjectName(QString::fromLatin1(name));
    return picker;
}

// Passing the parent installs the layout on it, and a widget takes only one layout, so each caller
// brings a fresh row widget. The growth policy keeps a picker at its natural width instead of
// stretching it across the panel.
QFormLayout* flushForm(QWidget* parent) {
    auto* layout = new QFormLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return layout;
}

}  // namespace

// The section keeps a reference to settings, which must therefore outlive it.
CountdownLookSection::CountdownLookSection(AppSettings& settings, std::function<void()> showPreview, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(previewRow(std::move(showPreview)));

    auto* formatRow = new QWidget(this);
    QComboBox* format = settingPicker(settings_.countdownFormat, countdownFormatEntries(), formatRow);
    format->setObjectName(QStringLiteral("formatPicker"));
    flushForm(formatRow)->addRow(QStringLiteral("Format"), format);
    layout->addWidget(formatRow);

    layout->addWidget(settingToggle(QStringLiteral("Show countdown to next bookmark (with its name)"),
                                    settings_.countdownShowBookmark, this));
    layout->addWidget(
        settingToggle(QStringLiteral("Show clip names (current and next)"), settings_.countdownShowClipNames, this));

    auto* digitsColorRow = new QWidget(this);
    flushForm(digitsColorRow)
        ->addRow(QStringLiteral("Digits color"),
                 colorPicker("digitsColorPicker", settings_.countdownBaseColor, digitsColorRow));
    layout->addWidget(digitsColorRow);
    layout->addWidget(digitsSizeRow());

    // These three calls fill the three slots of lineTitles_, which alignLineTitles later reads
    // without a null check.
    currentRow_ = lineStyleRow("currentClipRow", QStringLiteral("Current clip name"), settings_.countdownCurrentColor,
                               settings_.countdownCurrentSize);
    nextRow_ = lineStyleRow("nextClipRow", QStringLiteral("Next clip name"), settings_.countdownNextColor,
                            settings_.countdownNextSize);
    bookmarkRow_ = lineStyleRow("bookmarkRow", QStringLiteral("Bookmark line"), settings_.countdownBookmarkColor,
                                settings_.countdownBookmarkSize);
    layout->addWidget(currentRow_);
    layout->addWidget(nextRow_);
    layout->addWidget(bookmarkRow_);

    layout->addWidget(settingToggle(QStringLiteral("Change digits color at"), settings_.countdownT1Enabled, this));
    threshold1Row_ = thresholdRow("threshold1Row", settings_.countdownT1Seconds, settings_.countdownT1Color);
    layout->addWidget(threshold1Row_);
    layout->addWidget(settingToggle(QStringLiteral("And again at"), settings_.countdownT2Enabled, this));
    threshold2Row_ = thresholdRow("threshold2Row", settings_.countdownT2Seconds, settings_.countdownT2Color);
    layout->addWidget(threshold2Row_);

    // Only the switches need watching here, since the pickers, sliders and fields are handed their
    // own settings.
    for (SettingBase* setting :
         std::initializer_list<SettingBase*>{&settings_.countdownShowClipNames, &settings_.countdownShowBookmark,
                                             &settings_.countdownT1Enabled, &settings_.countdownT2Enabled})
        connect(setting, &SettingBase::changed, this, &CountdownLookSection::redraw);
    // The signals report later changes only, so the first state is applied by hand. The row
    // pointers have no initial value in the class, so every row that redraw touches must have been
    // built by now.
    redraw();
    alignLineTitles();
}

void CountdownLookSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The children have taken the new font by the time their parent hears of it.
    if (event->type() == QEvent::FontChange) alignLineTitles();
}

void CountdownLookSection::alignLineTitles() {
    // The widest title is found before any width is set. Hints of 118, 142 and 96 make all three
    // titles 142 wide; hints of 90, 100 and 110 leave them at the 130 minimum.
    int width = kLineTitleMinWidth;
    for (QLabel* title : lineTitles_) width = std::max(width, title->sizeHint().width());
    for (QLabel* title : lineTitles_) title->setMinimumWidth(width);
}

QWidget* CountdownLookSection::previewRow(std::function<void()> showPreview) {
    auto* row = new QWidget(this);
    QHBoxLayout* layout = rowLayout(row);
    auto* button = new QPushButton(QStringLiteral("Show Preview…"), row);
    // The callback moves into the connection's lambda and lives as long as the connection. An
    // empty one is allowed and makes the button do nothing.
    connect(button, &QPushButton::clicked, this, [showPreview = std::move(showPreview)] {
        if (showPreview) showPreview();
    });
    layout->addWidget(button);
    layout->addWidget(
        secondaryText(QStringLiteral("Floating window that follows every change here live."), TextStyle::caption, row));
    layout->addStretch();
    return row;
}

QWidget* CountdownLookSection::digitsSizeRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("digitsSizeRow"));
    QHBoxLayout* layout = rowLayout(row);
    auto* title = new QLabel(QStringLiteral("Digits size"), row);
    // The title keeps its hinted width and the slider, with the row's only stretch factor, takes
    // the spare room. This title is not in lineTitles_, so the slider does not line up with those
    // of the line rows.
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(title);
    layout->addWidget(sizeSlider(settings_.countdownDigitsSize, kDigitsSizeRange, row), 1);
    layout->addWidget(new SettingIntegerField(settings_.countdownDigitsSize, kDigitsSizeRange, kDigitsFieldWidth, row));
    layout->addWidget(secondaryText(QStringLiteral("%"), TextStyle::caption, row));
    return row;
}

// Can be called three times at most: each call puts its title into the first empty slot of
// lineTitles_, and with no empty slot left the search would return the end of the array, which
// must not be written.
QWidget* CountdownLookSection::lineStyleRow(const char* name, const QString& title, Setting<QString>& color,
                                            Setting<qint64>& size) {
    auto* row = new QWidget(this);
    row->setObjectName(QString::fromLatin1(name));
    QHBoxLayout* layout = rowLayout(row);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    *std::find(lineTitles_.begin(), lineTitles_.end(), nullptr) = titleLabel;
    layout->addWidget(titleLabel);
    layout->addWidget(sizeSlider(size, kLineSizeRange, row), 1);
    layout->addWidget(new SettingIntegerField(size, kLineSizeRange, kLineFieldWidth, row));
    layout->addWidget(secondaryText(QStringLiteral("%"), TextStyle::caption, row));
    QComboBox* picker = settingPicker(color, countdownColorEntries(), row);
    // The number field and the picker have the same widths in each line row, so the sliders also
    // end at the same place.
    picker->setFixedWidth(kLineColorWidth);
    layout->addWidget(picker);
    return row;
}

QWidget* CountdownLookSection::thresholdRow(const char* name, Setting<qint64>& seconds, Setting<QString>& color) {
    auto* row = new QWidget(this);
    row->setObjectName(QString::fromLatin1(name));
    QHBoxLayout* layout = rowLayout(row);
    // The seconds are passed no range, unlike the sizes, which share theirs with a slider.
    layout->addWidget(new SettingIntegerField(seconds, std::nullopt, kThresholdFieldWidth, row));
    layout->addWidget(secondaryText(QStringLiteral("seconds left —"), TextStyle::body, row));
    QComboBox* picker = settingPicker(color, countdownColorEntries(), row);
    picker->setMaximumWidth(kThresholdColorMaxWidth);
    layout->addWidget(picker);
    layout->addStretch();
    return row;
}

// Binds a slider to a size in both directions. Dragging to position 11249 means 112.49, which is
// stored as 112; the change then calls show, which sees that 11249 already rounds to 112 and
// leaves the handle alone. If another control stores 120, the positions disagree and the handle
// moves to 12000.
QSlider* CountdownLookSection::sizeSlider(Setting<qint64>& size, std::pair<qint64, qint64> range, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(int(range.first) * kSliderStepsPerUnit, int(range.second) * kSliderStepsPerUnit);
    // Keys move whole units; a smaller step would round back to where it was.
    slider->setSingleStep(kSliderStepsPerUnit);
    slider->setPageStep(10 * kSliderStepsPerUnit);
    auto show = [slider, &size] {
        // A position that already rounds to the stored size stays where the operator holds it.
        if (sliderSize(double(slider->value()) / kSliderStepsPerUnit) == size.value()) return;
        // Without the blocker, moving the handle would write the setting again from inside its own
        // change. A stored size outside the slider's range would then be overwritten by the
        // clamped one.
        const QSignalBlocker blocker(slider);
        slider->setValue(int(size.value()) * kSliderStepsPerUnit);
    };
    show();
    // The setting is the context object here and the slider is the context below, so either
    // connection ends when one of the two is destroyed and no lambda runs with a dangling pointer.
    connect(slider, &QSlider::valueChanged, &size,
            [&size](int position) { size.set(sliderSize(double(position) / kSliderStepsPerUnit)); });
    connect(&size, &SettingBase::changed, slider, show);
    return slider;
}

// Disabling a row widget disables the controls inside it without touching their settings. One
// switch governs both clip-name rows, and the second threshold does not depend on the first.
void CountdownLookSection::redraw() {
    const bool clipNames = settings_.countdownShowClipNames.value();
    currentRow_->setEnabled(clipNames);
    nextRow_->setEnabled(clipNames);
    bookmarkRow_->setEnabled(settings_.countdownShowBookmark.value());
    threshold1Row_->setEnabled(settings_.countdownT1Enabled.value());
    threshold2Row_->setEnabled(settings_.countdownT2Enabled.value());
}

}  // namespace orvelo
