#pragma once

// What the metrics bar shows, from the player's published metrics only: the output
// frame-rate readout with its health dot, the RAM ring gauge, and the device ring gauge
// or, without a device ring, the dropped-frames warning.

#include "settings/SettingsEnums.h"
#include "ui/Tone.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

struct DeviceMetrics;
struct PlaybackState;

struct MetricsInputs {
    bool loaded = false;
    bool activelyPlaying = false;
    bool hasLiveFps = false;
    // The current row's clip rate; 0 without a current row.
    double nativeFps = 0;
    // The fixed format's rate in fixed mode, else the clip's.
    double targetRate = 0;
    friend bool operator==(const MetricsInputs&, const MetricsInputs&) = default;
};

MetricsInputs metricsInputs(bool fileLoaded, const PlaybackState& playback, double deviceFPS, double nativeFps,
                            AJAOutputMode outputMode, AJAOutputFormat defaultOutputFormat);

enum class FpsReadoutState { idle, live, warmingUp, unknown };

struct FpsReadout {
    FpsReadoutState state = FpsReadoutState::idle;
    Tone dotTone = Tone::secondary;
    double dotOpacity = 1.0;
    QString mainText;
    Tone mainTone = Tone::primary;
    bool monospaced = true;
    // "(native 25.00)"; empty when not shown.
    QString nativeText;
    // Empty when the readout has no help.
    QString help;
    friend bool operator==(const FpsReadout&, const FpsReadout&) = default;
};

FpsReadout fpsReadout(const MetricsInputs& inputs, double deviceFPS, double deviceSmoothness);

struct BufferGauge {
    QString label;
    // 0…1 of the bar's width.
    double fill = 0;
    Tone fillTone = Tone::green;
    QString countText;
    // "⚠ 5 dropped"; empty when not shown.
    QString droppedText;
    QString help;
    friend bool operator==(const BufferGauge&, const BufferGauge&) = default;
};

BufferGauge ramBufferGauge(int level, int capacity);
BufferGauge deviceBufferGauge(int level, int capacity, std::int64_t framesDropped);

// The warning shown in place of the device gauge on an output without a device ring.
struct DroppedFramesWarning {
    QString text;
    QString help;
    friend bool operator==(const DroppedFramesWarning&, const DroppedFramesWarning&) = default;
};

// The right-hand part of the bar after the readout; nothing while not loaded.
struct MetricsGauges {
    std::optional<BufferGauge> ram;
    std::optional<BufferGauge> device;
    std::optional<DroppedFramesWarning> droppedWarning;
    friend bool operator==(const MetricsGauges&, const MetricsGauges&) = default;
};

MetricsGauges metricsGauges(bool loaded, const DeviceMetrics& metrics);

}  // namespace orvelo
