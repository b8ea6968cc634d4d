#pragma once

// Saves a widget's picture under ORVELO_SCREENSHOT_DIR when it is set, for a look by eye
// (scripts/screenshot-column).

#include <QString>
#include <QWidget>

namespace orvelo::test {

inline void saveScreenshot(QWidget& widget, const QString& name) {
    const QByteArray folder = qgetenv("ORVELO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) widget.grab().save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
}

}  // namespace orvelo::test
