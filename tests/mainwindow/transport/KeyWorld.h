#pragma once

// The keyboard layer over a whole transport: a window with a text field and a button, the
// frame stepper, the jumps and the key router installed on the application, with the trim
// keys and the removal of the selection recorded instead of carried out.

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "TransportWorld.h"
#include "mainwindow/transport/FrameStepper.h"
#include "mainwindow/transport/PlayheadJumps.h"
#include "mainwindow/transport/TransportKeyRouter.h"

namespace orvelo::test {

struct KeyWorld {
    KeyWorld();
    ~KeyWorld();

    // Loads the 50-frame clip as the only row (or the given rows, the first current).
    void loadClip();
    void loadRows(QList<PlaylistItem> rows);
    // Shows the window and gives the widget the focus.
    void focus(QWidget& widget);
    // A key press delivered as the window system would: to the focused widget.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    TransportWorld world;
    QStringList hookCalls;  // "in", "out", "clear", "remove" in the order the keys asked
    std::unique_ptr<FrameStepper> stepper;
    std::unique_ptr<PlayheadJumps> jumps;
    QWidget window;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    std::unique_ptr<TransportKeyRouter> router;
};

}  // namespace orvelo::test
