#pragma once

// Whether a window is in the always-on-top layer, as the widget says and as the window
// system was told; a test fails where the two disagree.
#include <gtest/gtest.h>
#include <QWidget>
#include <QWindow>

namespace orvelo::test {

inline bool staysOnTop(const QWidget& window) {
    const bool widgetSays = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const QWindow* handle = window.windowHandle();
    const bool systemTold = handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    EXPECT_EQ(widgetSays, systemTold) << window.windowTitle().toStdString();
    return widgetSays && systemTold;
}

}  // namespace orvelo::test
