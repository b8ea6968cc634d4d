/*
 * Paints black and over it one centred image: the still while stillShown_ is set, otherwise the
 * latest picture. The show, hide and clear calls only store images and ask for a repaint. Pointer
 * events meet in updateForOverProgram, which blanks the cursor, moves the pointer away or restores
 * the arrow.
 */
#include "player/ExternalDisplayWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "engine/player_api.h"

namespace orvelo::player {

namespace {

// Only X11 lets an application move the pointer.
bool platformMovesPointer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// `image` fitted whole into `area`, centred.
QRect fittedRect(const QSize& image, const QRect& area) {
    // A 1440x1080 image in a 1920x1080 area keeps its size and starts at x = (1920 - 1440) / 2 =
    // 240.
    const QSize size = image.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

}  // namespace

ExternalDisplayWindow::ExternalDisplayWindow(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("ORVELO Programme"));
    setGeometry(screen->geometry());
    // Forces the native window into being; without it windowHandle() could still be null on the
    // next line.
    winId();
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    show();
}

QSize ExternalDisplayWindow::nativePixelSize() const {
    const QScreen* on = screen();
    const double scale = on != nullptr ? on->devicePixelRatio() : 1.0;
    // Qt sizes are logical: 1280x720 at a ratio of 1.5 gives 1920x1080 pixels.
    return QSize(int(std::lround(width() * scale)), int(std::lround(height() * scale)));
}

void ExternalDisplayWindow::showPicture(const QImage& picture) {
    picture_ = picture;
    // Under a still the picture is kept without a repaint, and hideStill then reveals the newest
    // one.
    if (!stillShown_) update();
}

void ExternalDisplayWindow::clearPicture() {
    picture_ = QImage();
    update();
}

void ExternalDisplayWindow::showStill(const QImage& still) {
    still_ = still;
    stillShown_ = true;
    update();
}

void ExternalDisplayWindow::hideStill() {
    if (!stillShown_) return;
    stillShown_ = false;
    still_ = QImage();
    update();
}

void ExternalDisplayWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The flag decides, not the image, so a null still hides the picture behind black.
    const QImage& shown = stillShown_ ? still_ : picture_;
    if (shown.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(shown.size(), rect()), shown);
}

void ExternalDisplayWindow::enterEvent(QEnterEvent*) { updateForOverProgram(true); }

// Checking on each move picks up a change of active application or cursor setting while the
// pointer stays inside. Mouse tracking delivers these moves without a pressed button.
void ExternalDisplayWindow::mouseMoveEvent(QMouseEvent*) { updateForOverProgram(true); }

void ExternalDisplayWindow::leaveEvent(QEvent*) { updateForOverProgram(false); }

void ExternalDisplayWindow::hideEvent(QHideEvent*) { setCursor(Qt::ArrowCursor); }

void ExternalDisplayWindow::updateForOverProgram(bool over) {
    if (over && zk_hide_cursor_on_external()) {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
            setCursor(Qt::BlankCursor);
        } else {
            fencePointerOffProgramDisplay();
        }
        return;
    }
    setCursor(Qt::ArrowCursor);
}

void ExternalDisplayWindow::fencePointerOffProgramDisplay() {
    const QScreen* mainScreen = QGuiApplication::primaryScreen();
    if (!platformMovesPointer() || mainScreen == nullptr || screen() == mainScreen) return;
    const QRect bounds = mainScreen->geometry();
    const QPoint at = QCursor::pos();
    const int maxX = bounds.x() + bounds.width();
    const int maxY = bounds.y() + bounds.height();
    // maxX and maxY lie one past the last pixel. On a 1920x1080 main screen at 0,0, a pointer at
    // 2500,500 lands on 1917,500.
    QCursor::setPos(std::clamp(at.x(), bounds.x() + 2, maxX - 3), std::clamp(at.y(), bounds.y() + 2, maxY - 3));
}

}  // namespace orvelo::player
