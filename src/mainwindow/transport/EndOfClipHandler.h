#pragma once

// What happens when the engine reports the end of the current clip: the seamless switch to
// the pre-rolled follow target or the fallback load. Every load installs it as the player's
// end handler.

#include <QObject>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class EndOfClipHandler : public QObject {
    Q_OBJECT
public:
    explicit EndOfClipHandler(TransportContext context, QObject* parent = nullptr)
        : QObject(parent), context_(context) {}

    // Not built yet: logs the end and leaves the clip parked where it stopped.
    void handleVideoEnded();

private:
    TransportContext context_;
};

}  // namespace orvelo
