#pragma once

// Opening a web address in the default browser and showing a file in the file manager,
// behind one interface so that tests see what would reach the desktop.

#include <QString>
#include <QUrl>

namespace orvelo {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void openUrl(const QUrl& url) = 0;
    // Shows the file selected in a file manager window.
    virtual void revealFile(const QString& path) = 0;
};

// Only web addresses go to the browser: a stored address may come from a project made
// elsewhere, and a file: address or a launcher file must not be run from it.
bool isOpenableWebAddress(const QUrl& url);

// The desktop of the session: the browser through Qt, the file manager through
// org.freedesktop.FileManager1.ShowItems, else the file's folder opened.
class SystemDesktopServices final : public DesktopServices {
public:
    void openUrl(const QUrl& url) override;
    void revealFile(const QString& path) override;
};

}  // namespace orvelo
