#pragma once

// The LTC timecode input that starts clips on incoming timecode. Started once at launch
// by a full copy of the program (never by a preview-only copy).

#include <QObject>

namespace orvelo {

class LTCReceiver : public QObject {
    Q_OBJECT
public:
    static LTCReceiver& shared();

    // Brings the input up from the timecode settings and follows them; a second call
    // does nothing.
    void start();
    bool isStarted() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace orvelo
