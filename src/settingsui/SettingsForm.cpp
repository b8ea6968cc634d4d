#include "settingsui/SettingsForm.h"

#include "ui/InterfaceScaling.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace orvelo {

QGroupBox* settingsSection(const QString& header, QWidget* parent) {
    auto* box = new QGroupBox(header, parent);
    new QVBoxLayout(box);
    return box;
}

QLabel* captionText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, TextStyle::caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

}  // namespace orvelo
