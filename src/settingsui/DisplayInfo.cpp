#include "settingsui/DisplayInfo.h"

#include "ui/ScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvelo {

namespace {
const QString kUnknown = QStringLiteral("—");
const QString kDisplayPrefix = QStringLiteral("display:");
}  // namespace

DisplayInfo DisplayInfo::fetch(const QString& stableID) {
    DisplayInfo info{kUnknown, kUnknown, kUnknown};
    if (!stableID.startsWith(kDisplayPrefix)) return info;
    const QString number = stableID.mid(kDisplayPrefix.size());
    bool ok = false;
    const uint displayNumber = number.toUInt(&ok, 10);
    // toUInt takes a sign or spaces; only plain digits name a display.
    if (number.isEmpty() || !ok || number.front() == u'+' || number.trimmed() != number) return info;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (stableDisplayNumber(screen->name(), screen->serialNumber()) != displayNumber) continue;
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        info.resolution = QStringLiteral("%1 × %2").arg(pixels.width()).arg(pixels.height());
        if (screen->refreshRate() > 0) info.refresh = QString::asprintf("%.2f Hz", screen->refreshRate());
        // Qt tells no colour space for a screen: that row keeps its dash.
        break;
    }
    return info;
}

}  // namespace orvelo
