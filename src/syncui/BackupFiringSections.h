#pragma once

// The firing sections of the Backup page, for either role: "Synchronized transport
// (External Display)" with the switch and the firing lead, offered only while this
// machine's output is neither an AJA nor a DeckLink device (those always fire at the
// shared deadline), then "Safety" with how far the backup runs behind and whether the
// mirror-mode bar's buttons need a press and hold. Every control is bound to its setting;
// the output kind is read again whenever the page's published state changes.

#include "syncui/BackupPageServices.h"

#include <QWidget>

class QGroupBox;

namespace orvelo {

class BackupFiringSections final : public QWidget {
    Q_OBJECT
public:
    explicit BackupFiringSections(const BackupPageServices& services, QWidget* parent = nullptr);

    // Shows or hides the external-display section for the output kind now.
    void redraw();

private:
    QGroupBox* makeTransportSection();
    QGroupBox* makeSafetySection();
    void observe();

    const BackupPageServices services_;
    QGroupBox* transport_ = nullptr;
    QWidget* leadRow_ = nullptr;
};

}  // namespace orvelo
