#pragma once

// The LOOP button's label: the "repeat" symbol over "LOOP", blue inside a blue-tinted
// rounded box while the current clip loops, in the secondary colour otherwise (also without a
// clip). The panel sets the state and connects clicked() to the loop toggle.

#include "mainwindow/transport/TransportBadgeButton.h"

namespace orvelo {

class LoopButton : public TransportBadgeButton {
    Q_OBJECT
public:
    explicit LoopButton(QWidget* parent = nullptr);

    void setLooping(bool looping) { setActive(looping); }

    QString symbolName() const override { return QStringLiteral("repeat"); }
    QString caption() const override { return QStringLiteral("LOOP"); }
};

}  // namespace orvelo
