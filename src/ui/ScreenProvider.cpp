/*
 * Lists the connected screens, gives each a number derived from its connector name and serial, and
 * picks the screen a rectangle overlaps most.
 */
#include "ui/ScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvelo {

quint32 stableDisplayNumber(const QString& connectorName, const QString& serialNumber) {
    // FNV-1a: fixed across runs, unlike qHash, which is seeded per process.
    quint32 hash = 2166136261u;
    // The separator keeps "AB" with "C" apart from "A" with "BC".
    for (const char byte : (connectorName + QLatin1Char('|') + serialNumber).toUtf8()) {
        // Where char is signed, a byte above 127 would otherwise sign-extend and flip the upper 24
        // bits too.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

std::optional<ScreenInfo> screenHolding(const QRect& frame, const QList<ScreenInfo>& screens) {
    std::optional<ScreenInfo> holder;
    qint64 largest = 0;
    for (const ScreenInfo& screen : screens) {
        const QRect shared = frame.intersected(screen.frame);
        const qint64 area = qint64(shared.width()) * shared.height();
        // Strictly greater, so a tie keeps the earlier screen and an empty overlap, area 0, never
        // wins.
        if (area > largest) {
            largest = area;
            holder = screen;
        }
    }
    return holder;
}

QList<ScreenInfo> QtScreenProvider::connectedScreens() const {
    QList<ScreenInfo> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({screen->name(), stableDisplayNumber(screen->name(), screen->serialNumber()), screen->geometry(),
                        screen->availableGeometry()});
    return screens;
}

}  // namespace orvelo
