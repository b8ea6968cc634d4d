#pragma once

// The AUTO button's label: a symbol over "AUTO" (or "FIRST" when the row goes back to the
// first clip), green inside a green-tinted rounded box while an auto mode is on, in the
// secondary colour otherwise. The panel sets the state from the controller and connects
// clicked().

#include "mainwindow/transport/TransportBadgeButton.h"

namespace orvelo {

class AutoModeLabel : public TransportBadgeButton {
    Q_OBJECT
public:
    explicit AutoModeLabel(QWidget* parent = nullptr);

    // active: an auto mode is on; first: the row plays the first clip next.
    void setAutoState(bool active, bool first);

    QString symbolName() const override;
    QString caption() const override;

private:
    bool first_ = false;
};

}  // namespace orvelo
