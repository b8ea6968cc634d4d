#pragma once

// Keeps a view's picture at both interface scales, in the application's dark look, under
// ORVELO_SCREENSHOT_DIR when it is set (scripts/screenshot-syncui).

#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include "../mainwindow/column/Screenshots.h"

#include <QApplication>

#include <algorithm>

namespace orvelo::test {

inline void screenshotAtBothScales(QWidget& view, const QString& name, int width) {
    if (qEnvironmentVariableIsEmpty("ORVELO_SCREENSHOT_DIR")) return;
    applyDarkAppearance(*qApp);
    for (const UIFontScale scale : {UIFontScale::x1, UIFontScale::x1_25}) {
        appFontScale(&view, scale);
        QApplication::processEvents();
        // Wrapped texts need more height at a narrower width than the view's own hint.
        view.resize(width, std::max(view.sizeHint().height(), view.heightForWidth(width)));
        QApplication::processEvents();
        saveScreenshot(view, name + (scale == UIFontScale::x1 ? QStringLiteral("-1.0") : QStringLiteral("-1.25")));
    }
    appFontScale(&view, UIFontScale::x1);
}

}  // namespace orvelo::test
