#pragma once

// A settings picker as the operator uses it: its rows' texts, and a row chosen by its text
// (which fails the test when no row has it).

#include <QComboBox>
#include <QStringList>

#include <gtest/gtest.h>

namespace orvelo::test {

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
