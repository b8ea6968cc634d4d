#pragma once

// A settings page as its tests reach it: a control found by its name, a picker's rows'
// texts, and a row chosen by its text (each fails the test when it finds nothing); and a
// control found by its text, or null.

#include <QComboBox>
#include <QStringList>

#include <gtest/gtest.h>

namespace orvelo::test {

template <typename Widget>
Widget& namedChild(QWidget& page, const char* name) {
    auto* widget = page.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
}

template <typename Widget>
Widget* byText(QWidget& parent, const QString& text) {
    for (Widget* widget : parent.findChildren<Widget*>())
        if (widget->text() == text) return widget;
    return nullptr;
}

inline void pick(QComboBox& picker, const QString& title) {
    const int index = picker.findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    picker.setCurrentIndex(index);
    emit picker.activated(index);
}

inline QStringList entryTitles(const QComboBox& picker) {
    QStringList titles;
    for (int index = 0; index < picker.count(); ++index) titles << picker.itemText(index);
    return titles;
}

}  // namespace orvelo::test
