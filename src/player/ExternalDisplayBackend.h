#pragma once

// The application's side of the engine's external display: programme windows on the
// screens the engine is asked to open, installed through zk_install_external_display.
// The engine may open and close them from any thread: the window work runs on the main
// thread, directly when the caller is the main thread.

#include <QScreen>

#include <cstdint>
#include <functional>

namespace orvelo::player {

// A screen's stable number ("display:<n>").
using ScreenNumberOf = std::function<uint32_t(const QScreen& screen)>;

// Installs the windows; the engine finds a screen among QGuiApplication::screens() by
// `numberOf`. Main thread, once the application object exists.
bool installExternalDisplayWindows(ScreenNumberOf numberOf);

}  // namespace orvelo::player
