#pragma once

// The player side as a web row's renderer sees it, straight over a real engine player at
// a given output raster, with the gate its pushes go through.

#include "engine/player_api.h"
#include "web/LiveFrameReceiver.h"
#include "web/LiveSynthPushGate.h"

namespace orvelo::test {

class EngineLiveFramePlayer final : public LiveFrameReceiver {
public:
    EngineLiveFramePlayer(int width, int height, double fps);
    ~EngineLiveFramePlayer() override;
    EngineLiveFramePlayer(const EngineLiveFramePlayer&) = delete;
    EngineLiveFramePlayer& operator=(const EngineLiveFramePlayer&) = delete;

    OutputRaster synthOutputRaster() const override;
    bool refreshCuedLiveSynth() override;
    void dropLiveSynth(const QString& rowKey) override;

    orvelo_player* handle() const { return handle_; }
    LiveSynthPushGate& gate() { return gate_; }

private:
    orvelo_player* handle_;
    LiveSynthPushGate gate_;
};

}  // namespace orvelo::test
