/*
 * Matches the provider's screens to Qt's by name to build the display list, and wires Qt's screen
 * signals to the snapshot source. The provider gives the order, number and frame, while the Qt
 * screen adds the pixel ratio and the primary flag. A screen without a Qt match is still listed,
 * at ratio 1 and not primary.
 */
#include "app/LocalDisplays.h"

#include "sync/parity/OutputSnapshotSource.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvelo {
namespace {

const QScreen* qtScreenNamed(const QString& name) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

QString pixelText(const ScreenInfo& info, const QScreen* screen) {
    if (info.frame.isEmpty()) return {};
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // The frame is in logical units: 1280x720 at ratio 1.5 gives "1920x1080".
    const QSize pixels = (QSizeF(info.frame.size()) * ratio).toSize();
    return QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height());
}

void followScreen(QScreen* screen, OutputSnapshotSource& source) {
    QObject::connect(screen, &QScreen::geometryChanged, &source, &OutputSnapshotSource::refreshScreens);
}

}  // namespace

std::vector<OutputParity::LocalDisplay> localDisplays(const ScreenProvider& screens) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<OutputParity::LocalDisplay> displays;
    for (const ScreenInfo& info : screens.connectedScreens()) {
        const QScreen* screen = qtScreenNamed(info.name);
        // Without the null test, an unmatched screen would count as primary whenever Qt has no
        // primary screen, as both pointers would be null.
        displays.push_back({.id = info.displayNumber,
                            .name = info.name,
                            .pixels = pixelText(info, screen),
                            .isPrimary = screen && screen == primary});
    }
    return displays;
}

void followScreenChanges(OutputSnapshotSource& source) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return;
    // screenAdded reports only later arrivals, so the screens already present are connected here.
    for (QScreen* screen : QGuiApplication::screens()) followScreen(screen, source);
    // A new screen needs its own geometry connection, or its later resizes would go unnoticed.
    // With the source as context, the lambda cannot run after the reference it captured has ended.
    QObject::connect(application, &QGuiApplication::screenAdded, &source, [&source](QScreen* screen) {
        followScreen(screen, source);
        source.refreshScreens();
    });
    // Queued: the list is read once the removal is over.
    QObject::connect(application, &QGuiApplication::screenRemoved, &source, &OutputSnapshotSource::refreshScreens,
                     Qt::QueuedConnection);
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, &source,
                     &OutputSnapshotSource::refreshScreens);
}

}  // namespace orvelo
