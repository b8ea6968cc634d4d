#pragma once

// The About box: the application's name, its version, and a build line with the date of
// the installed executable.

#include <QString>

class QWidget;

namespace orvelo {

struct AboutPanelContent {
    QString applicationName;
    QString version;
    QString build;
    // "Build 166 · 12 Dec 2026 13:05", or without the date when the executable is unreadable.
    QString credits;
};

// Version and build texts fall back to "—" when empty.
AboutPanelContent aboutPanelContent(const QString& version, const QString& build, const QString& executablePath);

// Shows the About box for this build of the application.
void showAboutPanel(QWidget* parent);

}  // namespace orvelo
