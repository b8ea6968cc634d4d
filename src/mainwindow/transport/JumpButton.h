#pragma once

// A jump button: its label in the monospaced callout font, centred, at least a given width
// (48 for quick jumps, 44 for the review jog, 110 for bookmark seeks). It brightens under
// the pointer and never takes the focus.

#include <QPushButton>

namespace orvelo {

class JumpButton : public QPushButton {
    Q_OBJECT
public:
    JumpButton(const QString& label, int minimumWidth, const QString& help, QWidget* parent = nullptr);
};

}  // namespace orvelo
