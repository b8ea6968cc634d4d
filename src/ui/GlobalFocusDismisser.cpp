#include "ui/GlobalFocusDismisser.h"

#include "ui/ClickMonitor.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orvelo {
namespace {

ClickMonitor* installedMonitor = nullptr;

void dismissTextEditing(QWidget* window, QWidget* hit) {
    if (!window || !isTextControl(window->focusWidget())) return;
    if (landsOnTextControl(hit)) return;
    // After the click reached its target: a button that took the focus already ended the edit.
    QTimer::singleShot(0, window, [window = QPointer(window)] {
        if (!window) return;
        QWidget* focused = window->focusWidget();
        if (isTextControl(focused)) focused->clearFocus();
    });
}

}  // namespace

void GlobalFocusDismisser::install() {
    if (installedMonitor) return;
    installedMonitor = new ClickMonitor(dismissTextEditing);
}

const ClickMonitor* GlobalFocusDismisser::monitor() { return installedMonitor; }

}  // namespace orvelo
