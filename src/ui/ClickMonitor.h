#pragma once

// Sees every left-button press of the application as its window receives it, before any
// widget handles it, and always passes it on unchanged.

#include <QObject>

#include <functional>

class QWidget;

namespace orvelo {

class ClickMonitor final : public QObject {
public:
    // window: the top-level widget clicked; hit: the deepest widget under the click, or
    // nothing when the press lies outside the window.
    using Handler = std::function<void(QWidget* window, QWidget* hit)>;

    explicit ClickMonitor(Handler handler, QObject* parent = nullptr);
    ~ClickMonitor() override;

    // The press goes on to its widget whatever the handler does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
};

// Text that the operator types into: line edits, text views, spin boxes, editable combos.
bool isTextControl(const QWidget* widget);
// The widget hit by a click is a text control or lies inside one (a spin box's editor).
bool landsOnTextControl(const QWidget* hit);

}  // namespace orvelo
