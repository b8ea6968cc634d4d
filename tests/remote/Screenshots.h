#pragma once

// With ORVELO_SCREENSHOT_DIR set (the screenshot scripts set it and run the tests under
// Xvfb), saves a picture of the window as <name>.png there; otherwise does nothing.

#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvelo::test {

inline void saveScreenshotIfAsked(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QTest::qWait(100);
    QWidget* window = widget.window();
    EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

}  // namespace orvelo::test
