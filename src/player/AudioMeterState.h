#pragma once

// The programme audio meters' levels, shared by the main window's meters. Main thread only.

#include <QObject>

#include <array>

namespace orvelo {

class AudioMeterState : public QObject {
    Q_OBJECT
public:
    static constexpr int kChannelCount = 16;
    using Levels = std::array<float, kChannelCount>;

    // The application's one set, created on first use; only the application's wiring
    // reaches it here and hands it on.
    static AudioMeterState& shared();

    const Levels& levels() const { return levels_; }

    // Publishes the whole set only when some entry changed.
    void setLevels(const Levels& levels);
    // A muted channel shows 0 at once; channels outside 0…15 are ignored.
    void zeroLevel(int channel);

signals:
    void levelsChanged();

private:
    Levels levels_{};
};

}  // namespace orvelo
