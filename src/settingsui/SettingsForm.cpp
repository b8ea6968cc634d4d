/*
 * Builds the widgets and layouts that settings forms are put together from, and makes small
 * updates to existing ones. The longer settingsSection builds on the shorter one, so header, rows
 * and footer stack in the order they are added. Later calls reach a section's parts through what
 * was set up here: its header by object name, its column as the layout of the box.
 */
#include "settingsui/SettingsForm.h"

#include "ui/InterfaceScaling.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
        // sectionHeader finds the label by this exact name among the box's direct children, so the
        // two strings must change together.
        title->setObjectName(QStringLiteral("sectionHeader"));
        scaledFont(title, TextStyle::headline);
        layout->addWidget(title);
    }
    return box;
}

QComboBox* settingsPicker(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    scaledFont(combo, TextStyle::body);
    return combo;
}

QHBoxLayout* rowLayout(QWidget* row, int spacing) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // A spacing of 0 is a real value and packs the controls tightly; only a negative one leaves
    // the choice to the style.
    if (spacing >= 0) layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* stackLayout(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QFormLayout* naturalWidthForm() {
    // Made without a parent: the caller must install it in a widget or another layout, which then
    // owns it.
    auto* layout = new QFormLayout;
    layout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return layout;
}

QGroupBox* settingsSection(const QString& header, QWidget* rows, const QString& footer, QWidget* parent) {
    QGroupBox* box = settingsSection(header, parent);
    rows->setParent(box);
    box->layout()->addWidget(rows);
    if (!footer.isEmpty()) box->layout()->addWidget(captionText(footer, box));
    return box;
}

QWidget* labelledRow(const QString& label, QWidget* content, QWidget* parent) {
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = rowLayout(row);
    auto* name = new QLabel(label, row);
    // A label may be a peer's text: shown as it is, never as markup.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    // The stretch takes the spare width and so pushes the content to the right edge.
    layout->addStretch();
    content->setParent(row);
    layout->addWidget(content);
    return row;
}

QLabel* sectionHeader(const QGroupBox& section) {
    return section.findChild<QLabel*>(QStringLiteral("sectionHeader"), Qt::FindDirectChildrenOnly);
}

// The cast holds only for a box made by settingsSection, which installs a QVBoxLayout; with
// another kind of layout it would be undefined behaviour.
QVBoxLayout* sectionColumn(QGroupBox* section) { return static_cast<QVBoxLayout*>(section->layout()); }

QLabel* captionText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, TextStyle::caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

QLineEdit* promptedField(const QString& name, const QString& prompt, int width, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(prompt);
    edit->setFixedWidth(width);
    return edit;
}

void showText(QLineEdit& field, const QString& text) {
    // Besides moving the cursor, setText clears the selection and the undo history.
    if (field.text() != text) field.setText(text);
}

void colourText(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    // WindowText is the role a label draws with by default; a label given another foreground role,
    // as captionText does, would not show this colour.
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

}  // namespace orvelo
