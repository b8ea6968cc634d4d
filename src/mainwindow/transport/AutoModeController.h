#pragma once

// The AUTO button and the U and Y keys: cycles the current row's auto mode (off → play the
// next clip → play the first clip → off) or toggles its loop, each as one undoable row edit,
// and says whether an auto mode is on. Main thread.

#include <QObject>
#include <QString>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;

class AutoModeController : public QObject {
    Q_OBJECT
public:
    explicit AutoModeController(TransportContext context, QObject* parent = nullptr);

    // The row after one step of the cycle, and the undo label of that step.
    struct CycleStep {
        bool autoplayNext;
        bool autoplayFirst;
        bool isLooping;
        QString undoLabel;
    };
    static CycleStep nextAutoMode(const PlaylistItem& row);

    // Nothing without a current row. Marks the project modified, as every row edit does.
    void cycleAutoMode();
    // The keys' forms: an attached audio row plays under its still and keeps no modes of its
    // own, so these do nothing on one. Looping turns both auto modes off.
    void toggleAutoNext();
    void toggleLoop();
    // The current row plays on into another clip by itself.
    bool autoModeActive() const;

private:
    TransportContext context_;
};

}  // namespace orvelo
