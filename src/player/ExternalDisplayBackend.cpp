/*
 * Gives the engine a table of functions for opening, feeding and closing programme windows.
 * Opening builds a window and its presenter on the main thread and returns both as one opaque
 * handle, which the engine passes back with later calls. Pictures, flushes and stills go to the
 * presenter on the calling thread. Closing ends the refresh reports first, then deletes the pair
 * on the main thread.
 */
#include "player/ExternalDisplayBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <memory>

#include "engine/player_api.h"
#include "log/Log.h"
#include "player/ExternalDisplayPresenter.h"
#include "player/ExternalDisplayWindow.h"
#include "player/MainThreadCall.h"

namespace orvelo::player {

namespace {

// The main thread is given this long to open or close a window before the caller stops waiting.
constexpr std::chrono::milliseconds kWindowWorkLimit{5000};

struct OpenWindow {
    ExternalDisplayWindow* window = nullptr;
    std::unique_ptr<ExternalDisplayPresenter> presenter;

    // The presenter goes first, because its destructor joins the render thread that posts pictures
    // to the window. Deleting the window then drops calls still queued on it, some of which hold
    // the presenter's address.
    ~OpenWindow() {
        presenter.reset();
        delete window;
    }
};

ScreenNumberOf& screenNumbers() {
    static ScreenNumberOf numberOf;
    return numberOf;
}

QScreen* screenNumbered(uint32_t number) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screenNumbers()(*screen) == number) return screen;
    }
    return nullptr;
}

void* openWindow(void*, uint32_t screenNumber, zk_display_refresh_callback onRefresh, void* refreshContext,
                 zk_display_window_info* info) {
    auto opened = std::make_unique<OpenWindow>();
    // The work captures locals by reference. That holds because this call returns only when the
    // work has finished or will never start.
    const bool ran = runOnMainThreadAndWait(
        [&] {
            QScreen* screen = screenNumbered(screenNumber);
            // An unknown number still counts as a call that ran; the window stays null, *info is
            // not written and the engine gets a null handle.
            if (screen == nullptr) return;
            opened->window = new ExternalDisplayWindow(screen);
            const QRect frame = screen->geometry();
            const QSize pixels = opened->window->nativePixelSize();
            const QScreen* landed = opened->window->screen();
            *info = {.frame_x = double(frame.x()),
                     .frame_y = double(frame.y()),
                     .frame_width = double(frame.width()),
                     .frame_height = double(frame.height()),
                     .native_width = pixels.width(),
                     .native_height = pixels.height(),
                     .refresh_hz = screen->refreshRate(),
                     .visible = opened->window->isVisible(),
                     .landed_on_screen = landed != nullptr ? screenNumbers()(*landed) : 0};
            opened->presenter = std::make_unique<ExternalDisplayPresenter>(opened->window, screen->refreshRate(),
                                                                           onRefresh, refreshContext);
        },
        kWindowWorkLimit);
    if (!ran) log::line("EXT-DISPLAY", "the main thread did not open the window in time; not opened");
    // release() hands ownership to the engine's handle until closeWindow deletes it; on failure
    // the unique_ptr frees the empty record.
    return opened->window != nullptr ? opened.release() : nullptr;
}

void closeWindow(void*, void* handle) {
    auto* opened = static_cast<OpenWindow*>(handle);
    // No refresh reaches the engine once this returns, whatever the main thread is doing.
    opened->presenter->stopRefreshes();
    if (!runOnMainThreadAndWait([opened] { delete opened; }, kWindowWorkLimit)) {
        log::line("EXT-DISPLAY", "the main thread did not close the window in time; it closes when it can");
        // A false result means the first delete never ran and never will, so queueing another
        // cannot free the handle twice.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [opened] { delete opened; }, Qt::QueuedConnection);
    }
}

bool enqueueFrame(void*, void* handle, orvelo_pixel_buffer* picture, double pts, double) {
    // The added reference is the one EnginePicture takes over, so the caller's own is not used up.
    return static_cast<OpenWindow*>(handle)->presenter->enqueue(EnginePicture::adopt(pixel_buffer_retain(picture)),
                                                                pts);
}

void flush(void*, void* handle) { static_cast<OpenWindow*>(handle)->presenter->flush(); }

void showStill(void*, void* handle, orvelo_pixel_buffer* image) {
    static_cast<OpenWindow*>(handle)->presenter->showStill(EnginePicture::adopt(pixel_buffer_retain(image)));
}

void hideStill(void*, void* handle) { static_cast<OpenWindow*>(handle)->presenter->hideStill(); }

}  // namespace

bool installExternalDisplayWindows(ScreenNumberOf numberOf) {
    // Stored before the table is installed, since openWindow needs the numbering as soon as the
    // engine can call it.
    screenNumbers() = std::move(numberOf);
    const zk_external_display_ops ops{.context = nullptr,
                                      .open_window = openWindow,
                                      .close_window = closeWindow,
                                      .enqueue_frame = enqueueFrame,
                                      .flush = flush,
                                      .show_still = showStill,
                                      .hide_still = hideStill};
    return zk_install_external_display(&ops);
}

}  // namespace orvelo::player
