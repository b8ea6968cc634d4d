#pragma once

// Tells the engine which screens exist, so that its output list offers every screen but
// the first under "display:<n>", n the screen's stable number. The list is installed at
// once and again whenever a screen comes, goes or becomes the main one.

#include "engine/player_api.h"
#include "ui/ScreenProvider.h"

#include <QObject>

#include <vector>

namespace orvelo {

// The engine's records of these screens, in the same order (the main one first).
std::vector<COutputScreen> outputScreenRecords(const QList<ScreenInfo>& screens);

class OutputScreenPublisher : public QObject {
public:
    explicit OutputScreenPublisher(const ScreenProvider& screens, QObject* parent = nullptr);

    void publish() const;

private:
    const ScreenProvider& screens_;
};

}  // namespace orvelo
