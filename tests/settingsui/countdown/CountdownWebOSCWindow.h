#pragma once

// A window holding one of the Countdown panel's network sections above an empty area, with
// the application's click-elsewhere focus dismisser installed, driven by clicks and keys
// delivered to the window as the platform delivers them.

#include "ui/GlobalFocusDismisser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace orvelo::test {

// A press and release at a widget's centre (or at a point of it), through its window.
inline void clickAt(QWidget* widget, QPoint at = {}) {
    QWidget* window = widget->window();
    const QPoint position = widget->mapTo(window, at.isNull() ? widget->rect().center() : at);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, position);
}

// Clicks into the field and replaces its text by typing.
inline void typeInto(QLineEdit* field, const QString& text) {
    clickAt(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The row of a picker whose text is `label`, chosen as the operator chooses it.
inline void choose(QComboBox* picker, const QString& label) { picker->setCurrentIndex(picker->findText(label)); }

inline QStringList rowTexts(const QComboBox* picker) {
    QStringList texts;
    for (int row = 0; row < picker->count(); ++row) texts << picker->itemText(row);
    return texts;
}

class SectionWindow {
public:
    explicit SectionWindow(QWidget* section) {
        GlobalFocusDismisser::install();
        auto* layout = new QVBoxLayout(&window);
        section->setParent(&window);
        blank = new QWidget(&window);
        blank->setMinimumHeight(60);
        layout->addWidget(section);
        layout->addWidget(blank);
        layout->addStretch();
        window.resize(520, 560);
        window.show();
        window.activateWindow();  // an X server without a window manager activates nothing itself
        activated = QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    QWidget* blank;
    bool activated = false;
};

}  // namespace orvelo::test
