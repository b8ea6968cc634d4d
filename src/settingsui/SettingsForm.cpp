#include "settingsui/SettingsForm.h"

#include "ui/InterfaceScaling.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace orvelo {

QGroupBox* settingsSection(const QString& header, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    auto* layout = new QVBoxLayout(box);
    if (!header.isEmpty()) {
        // In the headline style, which a group box's own title cannot take without handing
        // it to every control inside.
        auto* title = new QLabel(header, box);
        title->setObjectName(QStringLiteral("sectionHeader"));
        scaledFont(title, TextStyle::headline);
        layout->addWidget(title);
    }
    return box;
}

QLabel* sectionHeader(const QGroupBox& section) {
    return section.findChild<QLabel*>(QStringLiteral("sectionHeader"), Qt::FindDirectChildrenOnly);
}

QLabel* captionText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, TextStyle::caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

void colourText(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

}  // namespace orvelo
