/*
 * Filters key events for the whole application and turns those of one window into calls on the
 * transport controllers. An event passes the type, window and text-editing checks, is mapped to an
 * action, and is then claimed whether or not it runs anything. Qt sends a ShortcutOverride ahead
 * of the key press, so the first event only claims the key and the second performs the action. The
 * targets are held by reference and must outlive the router.
 */
#include "mainwindow/transport/TransportKeyRouter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/ActivationController.h"
#include "mainwindow/transport/AutoModeController.h"
#include "mainwindow/transport/ChannelMuteAll.h"
#include "mainwindow/transport/FrameStepper.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/PlayheadJumps.h"
#include "mainwindow/transport/RunIfSet.h"
#include "mainwindow/transport/SelectionMoves.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/PlaylistManager.h"

namespace orvelo {
namespace {

// Only the widget's type counts, so a read-only line edit is a text widget as well. A null widget
// gives false.
bool isTextWidget(const QWidget* widget) {
    // An editable combo box keeps the focus itself and hands the keys to its line edit.
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr || (combo != nullptr && combo->isEditable());
}

}  // namespace

TransportKeyRouter::TransportKeyRouter(QWidget& window, TransportContext context, TransportKeyTargets targets,
                                       QObject* parent)
    : QObject(parent), window_(&window), context_(context), targets_(std::move(targets)) {
    // A filter on the application sees an event before the widget it is sent to, so the focused
    // widget cannot use up a transport key first.
    qApp->installEventFilter(this);
}

// The router has to be destroyed before the application object, because qApp is null after that.
TransportKeyRouter::~TransportKeyRouter() { qApp->removeEventFilter(this); }

// Asks the view state first, then climbs from the focused widget through its parents.
bool TransportKeyRouter::isEditingText() const {
    if (context_.state.isEditingText()) return true;
    // A text widget's own parts (a spin box's line edit, a text view's viewport) count too.
    for (const QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (isTextWidget(widget)) return true;
    }
    return false;
}

bool TransportKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    // Qt also hands keys to the native window object, which is not a QWidget; letting that
    // delivery pass means a press is handled once, at the widget. The window pointer is null once
    // the window is gone, and then nothing is handled.
    if (widget == nullptr || window_ == nullptr || widget->window() != window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<TransportKeyAction> action = transportKeyAction(key->key(), key->modifiers(), isEditingText());
    // An unmapped key, or one whose action does not apply, carries on to the widget as if there
    // were no filter.
    if (!action || !appliesNow(*action)) return false;
    // Claiming the override keeps a shortcut of the same key from running the action twice.
    key->accept();
    // Auto-repeats of a non-repeating action are still swallowed: holding J shuttles once, and the
    // later presses reach neither the controller nor the focused widget.
    if (type == QEvent::KeyPress && (!key->isAutoRepeat() || repeatsWhileHeld(*action))) perform(*action);
    return true;
}

// Removal is the one action with a condition; with an empty selection its key stays free for the
// focused widget.
bool TransportKeyRouter::appliesNow(TransportKeyAction action) const {
    return action != TransportKeyAction::removeSelected || !context_.playlist.selectedIndices().empty();
}

bool TransportKeyRouter::perform(TransportKeyAction action) {
    using Action = TransportKeyAction;
    // Checked again although eventFilter has done so, since perform can also be called directly.
    if (!appliesNow(action)) return false;
    switch (action) {
    case Action::playPause: targets_.playPause.togglePlayPause(); break;
    case Action::shuttleReverse: targets_.shuttle.pressJ(); break;
    case Action::stopOrPlayPause: stopShuttleOrTogglePlay(); break;
    case Action::shuttleForward: targets_.shuttle.pressL(); break;
    case Action::toggleLoop: targets_.autoMode.toggleLoop(); break;
    case Action::toggleAutoNext: targets_.autoMode.toggleAutoNext(); break;
    case Action::jumpToStart: targets_.jumps.jumpToStart(); break;
    case Action::jumpToEnd: targets_.jumps.jumpToEnd(); break;
    case Action::setIn: runIfSet(targets_.trim.setInAtPlayhead); break;
    case Action::setOut: runIfSet(targets_.trim.setOutAtPlayhead); break;
    case Action::clearTrim: runIfSet(targets_.trim.clearTrim); break;
    case Action::selectPrevious: selectPreviousInPlaylist(context_.playlist); break;
    case Action::selectNext: selectNextInPlaylist(context_.playlist); break;
    case Action::activateSelected: targets_.activation.activateSelectedClip(); break;
    case Action::muteAll: setAllChannelsMuted(context_.player, context_.settings, std::nullopt); break;
    case Action::stepFrameBack: targets_.stepper.stepFrame(-1); break;
    case Action::stepFrameForward: targets_.stepper.stepFrame(1); break;
    // Stepping a second is a frame step by the stepper's own count of frames in a second, negated
    // to go back.
    case Action::stepSecondBack: targets_.stepper.stepFrame(-targets_.stepper.secondInFrames()); break;
    case Action::stepSecondForward: targets_.stepper.stepFrame(targets_.stepper.secondInFrames()); break;
    case Action::selectAll: context_.playlist.selectAll(); break;
    case Action::removeSelected: runIfSet(targets_.removeSelected); break;
    }
    // Also true when an unset callback was skipped: the action applied, so the key counts as used.
    return true;
}

// K during a shuttle ends it and pauses here only: nothing is relayed to a Backup.
void TransportKeyRouter::stopShuttleOrTogglePlay() {
    // Speed 0 means no shuttle is running, and K then acts just like Space; at -4 or 2 it stops
    // and pauses instead.
    if (context_.state.jklSpeed() == 0) {
        targets_.playPause.togglePlayPause();
        return;
    }
    targets_.shuttle.stopJKLShuttle();
    targets_.playPause.pauseIfPlaying();
}

}  // namespace orvelo
