#include "countdown/CountdownDisplayWindowController.h"

#include "log/Log.h"
#include "settings/AppSettings.h"
#include "ui/MainAppWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <limits>

namespace orvelo {
namespace {

constexpr std::chrono::milliseconds kDeferredShowDelay{300};

void logLine(const QString& message) { log::line("COUNTDOWN-DISPLAY", message.toStdString()); }

QString screenNameOf(const QWidget& window, const QList<ScreenInfo>& screens) {
    const auto screen = screenHolding(window.frameGeometry(), screens);
    return screen ? screen->name : QStringLiteral("(no screen)");
}

// Every window of the application as the retry line lists them: 'title' then +v or -v.
QString windowListText() {
    QStringList windows;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        windows.append(QStringLiteral("'%1'%2").arg(widget->windowTitle(), widget->isVisible() ? "+v" : "-v"));
    return windows.join(QLatin1Char(' '));
}

// Esc from any window of the application clears the display choice while one is set: the
// operator's way out when the takeover covers the only display. Installed on the application
// like the transport's key router, so it sees the keys whatever has the focus.
class EscapeClearsDisplayChoice final : public QObject {
public:
    explicit EscapeClearsDisplayChoice(AppSettings& settings) : settings_(settings) { qApp->installEventFilter(this); }
    ~EscapeClearsDisplayChoice() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape) return false;
        if (!settings_.countdownDisplayEnabled.value() || settings_.countdownDisplayID.value() == 0) return false;
        // Claiming the override keeps a shortcut on Esc from acting on the same press.
        key->accept();
        if (type == QEvent::KeyPress) settings_.countdownDisplayID.set(0);
        return true;
    }

private:
    AppSettings& settings_;
};

}  // namespace

CountdownDisplayWindowController::CountdownDisplayWindowController(AppSettings& settings, const ScreenProvider& screens,
                                                                   ContentFactory content, QObject* parent)
    : QObject(parent), settings_(settings), screens_(screens), content_(std::move(content)) {
    // The application's own controller lives until the process ends, past the application
    // object that a window cannot outlive.
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            hide();
            window_.reset();
        });
}

CountdownDisplayWindowController::~CountdownDisplayWindowController() { cancelDeferredShow(); }

std::optional<ScreenInfo> CountdownDisplayWindowController::screen(quint32 displayID) const {
    for (const ScreenInfo& screen : screens_.connectedScreens())
        if (screen.displayNumber == displayID) return screen;
    return std::nullopt;
}

std::optional<ScreenInfo> CountdownDisplayWindowController::coveredScreen() const {
    if (!window_ || !window_->isVisible()) return std::nullopt;
    return screen(currentDisplayID_);
}

void CountdownDisplayWindowController::reapply() {
    if (!settings_.countdownDisplayEnabled.value()) return;
    // A number no display can have (negative, or beyond 32 bits) names no screen.
    const qint64 stored = settings_.countdownDisplayID.value();
    const bool fits = stored >= 0 && stored <= qint64(std::numeric_limits<quint32>::max());
    currentDisplayID_ = fits ? quint32(stored) : 0;
    if (currentDisplayID_ != 0)
        show(currentDisplayID_);
    else
        hide();
}

void CountdownDisplayWindowController::show(quint32 displayID) {
    followScreens();
    const auto target = screen(displayID);
    if (!target) {
        hide();
        return;
    }
    cancelDeferredShow();

    QWidget* mainWindow = mainAppWindow();
    if (!mainWindow || !mainWindow->isVisible()) {
        deferShow(mainWindow);
        return;
    }
    logLine(QStringLiteral("takeover proceeding — main window '%1' visible on %2")
                .arg(mainWindow->windowTitle(), screenNameOf(*mainWindow, screens_.connectedScreens())));
    if (evictMainWindow_) evictMainWindow_(*target);
    installEscMonitor();
    if (!window_) makeWindow();
    if (window_->isVisible() && window_->geometry() == target->frame) return;
    placeWindow(*target);

    // The operator keeps typing where they were; with no key window, the main window is it.
    QWidget* keyWindow = QApplication::activeWindow();
    if (!keyWindow || keyWindow == window_.get()) {
        mainWindow->raise();
        mainWindow->activateWindow();
        logLine(QStringLiteral("takeover shown on display %1 — main window reasserted on %2")
                    .arg(displayID)
                    .arg(screenNameOf(*mainWindow, screens_.connectedScreens())));
    } else {
        logLine(QStringLiteral("takeover shown on display %1 — key window kept ('%2')")
                    .arg(displayID)
                    .arg(keyWindow->windowTitle()));
    }
}

void CountdownDisplayWindowController::hide() {
    followScreens();
    cancelDeferredShow();
    if (window_) window_->hide();
    escMonitor_.reset();
}

void CountdownDisplayWindowController::deferShow(const QWidget* mainWindow) {
    logLine(QStringLiteral("takeover DEFERRED — main window %1 (windows: %2)")
                .arg(mainWindow ? QStringLiteral("not visible") : QStringLiteral("missing"), windowListText()));
    // The task dies with the controller: the destructor cancels it.
    deferredShow_ = appScheduler().schedule(kDeferredShowDelay, [this] {
        deferredShow_.reset();
        reapply();
    });
}

void CountdownDisplayWindowController::cancelDeferredShow() {
    if (deferredShow_) appScheduler().cancel(*deferredShow_);
    deferredShow_.reset();
}

void CountdownDisplayWindowController::makeWindow() {
    // Above every ordinary window and outside the window manager's placement, never taking
    // the focus from the operator's window, and letting clicks reach what lies beneath.
    window_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                     Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                                                     Qt::WindowTransparentForInput);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette black = window_->palette();
    black.setColor(QPalette::Window, Qt::black);
    window_->setPalette(black);
    window_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = content_ ? content_() : nullptr) layout->addWidget(content);
}

void CountdownDisplayWindowController::placeWindow(const ScreenInfo& target) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == target.name) window_->setScreen(screen);
    window_->setGeometry(target.frame);
    window_->show();
    window_->raise();
}

void CountdownDisplayWindowController::installEscMonitor() {
    if (!escMonitor_) escMonitor_ = std::make_unique<EscapeClearsDisplayChoice>(settings_);
}

// From the first show or hide on: a controller the settings never reached (a second
// instance) must not put up a takeover when a display changes.
void CountdownDisplayWindowController::followScreens() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (followingScreens_ || !application) return;
    followingScreens_ = true;
    for (const QScreen* screen : QGuiApplication::screens()) followScreen(screen);
    connect(application, &QGuiApplication::screenAdded, this, [this](const QScreen* screen) {
        followScreen(screen);
        reapply();
    });
    // Queued: the list of screens is read once the removal is over.
    connect(application, &QGuiApplication::screenRemoved, this, &CountdownDisplayWindowController::reapply,
            Qt::QueuedConnection);
}

void CountdownDisplayWindowController::followScreen(const QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &CountdownDisplayWindowController::reapply);
}

}  // namespace orvelo
