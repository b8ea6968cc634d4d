/*
 * Sets up the key router over a transport world and drives it with real key events. The stepper
 * and jumps share that world's shuttle and play/pause, while the trim and removal hooks only
 * append a word to hookCalls. A test loads rows, focuses a widget and then presses keys, and each
 * press settles the world before returning, so checks can follow at once.
 */
#include "KeyWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "mainwindow/transport/ClipRange.h"

namespace orvelo::test {

KeyWorld::KeyWorld() {
    stepper = std::make_unique<FrameStepper>(world.context(), *world.shuttle, *world.playPause);
    jumps = std::make_unique<PlayheadJumps>(world.context(), *world.shuttle, *world.playPause);
    auto* layout = new QVBoxLayout(&window);
    field = new QLineEdit(&window);
    button = new QPushButton(QStringLiteral("Button"), &window);
    layout->addWidget(field);
    layout->addWidget(button);
    TrimCommands trim;
    trim.setInAtPlayhead = [this] { hookCalls << QStringLiteral("in"); };
    trim.setOutAtPlayhead = [this] { hookCalls << QStringLiteral("out"); };
    trim.clearTrim = [this] { hookCalls << QStringLiteral("clear"); };
    TransportKeyTargets targets{
        *world.shuttle,  *world.playPause,  *stepper, *jumps,
        *world.autoMode, *world.activation, trim,     [this] { hookCalls << QStringLiteral("remove"); }};
    router = std::make_unique<TransportKeyRouter>(window, world.context(), std::move(targets));
}

KeyWorld::~KeyWorld() {
    // The router was built over the stepper and the jumps, so it goes before them.
    router.reset();
    jumps.reset();
    stepper.reset();
}

void KeyWorld::loadClip() { loadRows({clipRow(transportClip())}); }

void KeyWorld::loadRows(QList<PlaylistItem> rows) {
    world.setRows(std::move(rows));
    // Needs at least one row, since the waits below read the first item.
    world.playlist.setCurrentIndex(0);
    world.waitForLoaded(world.playlist.items()[0].filePath());
    world.waitForEngineFrame(cueFrame(world.playlist.items()[0]));
}

void KeyWorld::focus(QWidget& widget) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) ADD_FAILURE() << "the key window did not become active";
    widget.setFocus(Qt::OtherFocusReason);
}

void KeyWorld::press(int key, Qt::KeyboardModifiers modifiers) {
    // With nothing focused the key goes to the window itself.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    world.settle();
}

}  // namespace orvelo::test
