#pragma once

// Desktops that keep the tests' clicks away from the session's browser and file manager.

#include "mainwindow/playlist/DesktopServices.h"

#include <QStringList>

namespace orvelo::test {

// Takes every request and does nothing with it.
class NoDesktop final : public DesktopServices {
public:
    void openUrl(const QUrl&) override {}
    void revealFile(const QString&) override {}
};

// Notes each request in order: "open <address>" or "reveal <path>".
class RecordingDesktop final : public DesktopServices {
public:
    void openUrl(const QUrl& url) override { calls << QStringLiteral("open ") + url.toString(); }
    void revealFile(const QString& path) override { calls << QStringLiteral("reveal ") + path; }
    QStringList calls;
};

}  // namespace orvelo::test
