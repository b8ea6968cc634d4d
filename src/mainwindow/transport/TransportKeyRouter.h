#pragma once

// The main window's keyboard layer: one filter on the application sees every key press
// meant for the window, whatever widget has the focus, and runs the transport action the
// key map names. It stands aside while text is edited: the clip name, the timecode entry, a
// bookmark note, an inline rename, or any focused text field, spin box or editable combo box.
// Main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "mainwindow/transport/TransportContext.h"
#include "mainwindow/transport/TransportKeyMap.h"
#include "mainwindow/transport/TrimCommands.h"

namespace orvelo {

class ActivationController;
class AutoModeController;
class FrameStepper;
class PlayheadJumps;
class PlayPauseController;
class ShuttleController;

// The members the keys reach.
struct TransportKeyTargets {
    ShuttleController& shuttle;
    PlayPauseController& playPause;
    FrameStepper& stepper;
    PlayheadJumps& jumps;
    AutoModeController& autoMode;
    ActivationController& activation;
    TrimCommands trim;
    // The playlist column's removal of every selected row; skipped while unset.
    std::function<void()> removeSelected;
};

class TransportKeyRouter : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application for the keys of this window (and of its children);
    // other windows' keys pass untouched.
    TransportKeyRouter(QWidget& window, TransportContext context, TransportKeyTargets targets,
                       QObject* parent = nullptr);
    ~TransportKeyRouter() override;

    // Runs the action; false when it did not apply and the key should pass on (removing the
    // selection with nothing selected).
    bool perform(TransportKeyAction action);
    // A text entry of the view or a focused text widget owns the keyboard.
    bool isEditingText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool appliesNow(TransportKeyAction action) const;
    void stopShuttleOrTogglePlay();

    QPointer<QWidget> window_;
    TransportContext context_;
    TransportKeyTargets targets_;
};

}  // namespace orvelo
