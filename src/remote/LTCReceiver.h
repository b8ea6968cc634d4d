#pragma once

// The LTC timecode input, the service through which incoming timecode starts clips.
// Started once at launch by a full copy of the program (never by a preview-only copy).

#include <QObject>

namespace orvelo {

// Not built yet: opens no audio input and decodes nothing; it only notes that it was started.
class LTCReceiver : public QObject {
    Q_OBJECT
public:
    static LTCReceiver& shared();

    // A second call does nothing.
    void start();
    bool isStarted() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace orvelo
