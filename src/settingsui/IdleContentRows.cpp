/*
 * Lets the user pick the idle content and keeps the widgets in step with the two settings behind
 * it. The picker and the Clear button write only to the settings; the change signals then run
 * refresh(), which sets the widgets from the stored values. A change made elsewhere therefore
 * shows the same way as one made here. The settings object is held by reference and must outlive
 * the widget.
 */
#include "settingsui/IdleContentRows.h"

#include "settings/AppSettings.h"
#include "settingsui/MiddleElidedLabel.h"
#include "settingsui/OutputPanelRules.h"
#include "settingsui/SettingsForm.h"
#include "ui/InterfaceScaling.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {

IdleContentRows::IdleContentRows(AppSettings& settings, std::function<void()> chooseImage, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* form = new QFormLayout;
    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("idleContentPicker"));
    scaledFont(picker_, TextStyle::body);
    // Each item carries its raw value as data. The activated handler and refresh() go by that, not
    // by position or label, so items can be reordered or reworded.
    picker_->addItem(QStringLiteral("Black"), rawValue(AJAIdleContent::black));
    picker_->addItem(QStringLiteral("ORVELO logo"), rawValue(AJAIdleContent::text));
    picker_->addItem(QStringLiteral("Custom image / logo"), rawValue(AJAIdleContent::image));
    form->addRow(QStringLiteral("When idle"), picker_);
    layout->addLayout(form);

    imageRows_ = new QWidget(this);
    auto* imageLayout = new QVBoxLayout(imageRows_);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Image:"), imageRows_);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    path_ = new MiddleElidedLabel(imageRows_);
    path_->setObjectName(QStringLiteral("idleImagePath"));
    // Replaces the Ignored policy the label sets for itself. Its minimum size hint has no width,
    // so a long path is still shortened rather than widening the row.
    path_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    path_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* choose = new QPushButton(QStringLiteral("Choose…"), imageRows_);
    clear_ = new QPushButton(QStringLiteral("Clear"), imageRows_);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addWidget(path_, 1, Qt::AlignVCenter);
    row->addWidget(choose, 0, Qt::AlignVCenter);
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    imageLayout->addLayout(row);
    QLabel* note = captionText(QStringLiteral("PNG, JPEG, HEIC, etc. The image is letter-boxed (centered, aspect-ratio "
                                              "preserved) into the active output format. Non-image area stays black."),
                               imageRows_);
    scaledFont(note, TextStyle::caption2);
    imageLayout->addWidget(note);
    layout->addWidget(imageRows_);

    // activated comes from the user's choice and not from setCurrentIndex(), so refresh() does not
    // write back to the setting.
    connect(picker_, &QComboBox::activated, this, [this] {
        if (const auto content = fromRawValue<AJAIdleContent>(picker_->currentData().toString()))
            settings_.idleContent.set(*content);
    });
    // Called unchecked on a click, so the function passed in must not be empty.
    connect(choose, &QPushButton::clicked, this, std::move(chooseImage));
    connect(clear_, &QPushButton::clicked, this, [this] { settings_.idleImagePath.set(std::nullopt); });
    connect(&settings_.idleContent, &SettingBase::changed, this, &IdleContentRows::refresh);
    connect(&settings_.idleImagePath, &SettingBase::changed, this, &IdleContentRows::refresh);
    refresh();
}

QString IdleContentRows::pathText() const { return path_->text(); }

void IdleContentRows::refresh() {
    const AJAIdleContent content = settings_.idleContent.value();
    {
        // Keeps listeners attached through picker() from hearing this update as a new index; the
        // block ends with the scope.
        const QSignalBlocker blocker(picker_);
        picker_->setCurrentIndex(picker_->findData(rawValue(content)));
    }
    imageRows_->setVisible(content == AJAIdleContent::image);
    const std::optional<QString> path = settings_.idleImagePath.value();
    const bool imageSet = path && !path->isEmpty();
    const QString shown = idleImageDisplayPath(path, QDir::homePath());
    path_->setText(shown);
    path_->setToolTip(shown);
    // The role decides the colour, because MiddleElidedLabel paints with its foreground role;
    // without an image the text is dimmed like a placeholder.
    path_->setForegroundRole(imageSet ? QPalette::WindowText : QPalette::PlaceholderText);
    // A stored empty text is shown as no image, and "Clear" removes it all the same.
    clear_->setVisible(path.has_value());
}

}  // namespace orvelo
