#pragma once

// The output device of kind 1: one AJA card through the AJA device layer. It owns the
// card's output stream while attached (owner code "ZKSC" with this process's id), keeps
// the vendor's control application off the output (OEM task mode), and remembers in the
// engine's user defaults what it changed on the card, keyed by the card's serial, so
// that a run which did not exit cleanly is repaired by the next one. Configure picks the
// card's format and the SDI wire plan and starts AutoCirculate, the card's own pacing;
// the frame writers feed its ring of 15 card frames.
//
// Threads: the engine calls everything under its sink mutex except isReady(),
// waitForNextFrameTime() and writeIdleFrame() (idle thread) and the status reads of the
// emit thread; the settled-wire check runs on a serial worker of its own.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/aja/AjaCard.h"
#include "devices/aja/AjaCardScanner.h"
#include "devices/aja/AjaTimecode.h"
#include "engine/base/PixelBuffer.h"
#include "engine/output/FallbackPacer.h"
#include "engine/output/IDeviceSink.h"
#include "engine/output/OutputStallWatch.h"
#include "engine/output/aja/AjaOutputMeter.h"
#include "engine/output/aja/AjaWirePlan.h"
#include "engine/picture/V210Scaler.h"

namespace orvelo::engine {

class AJADeviceSink final : public IDeviceSink {
public:
    using WirePlan = AjaWirePlan;

    // The card at this scanner index of the machine's AJA driver.
    explicit AJADeviceSink(int32_t deviceIndex);
    AJADeviceSink(int32_t deviceIndex, devices::aja::AjaCardScanner scanner);
    // Shuts the output down first.
    ~AJADeviceSink() override;
    AJADeviceSink(const AJADeviceSink&) = delete;
    AJADeviceSink& operator=(const AJADeviceSink&) = delete;

    // Bring-up, stream ownership and recovery.
    int kind() const override { return kSinkKindAJA; }
    bool initialize() override;
    // Gives the stream and every borrowed card setting back; nothing unless opened.
    void shutdown() override;
    // Not while the card refuses every frame (isStalled()).
    bool isReady() const override;
    bool isStalled() const override;
    std::string lastError() const override;
    void flushPendingFrames() override;
    int32_t flushPendingFramesToRewrite() override;
    void resetAudioOutput() override;

    // Format selection and configuration.
    bool configure(const VideoFormatSpec& spec) override;
    // The card format for a raster and rate; no card access.
    static devices::aja::AjaVideoFormat selectFormat(int width, int height, double fps);
    // The reference rate a requested rate can lock to; Unknown outside the known rates.
    static devices::aja::AjaFrameRate referenceFrameRateFor(double fps);
    bool supportsOutputFormat(const VideoFormatSpec& spec) const override;
    int referenceLockCheck(double clipFps, double* referenceFps) const override;
    int64_t alignedPlayDeadlineWallNs(double leadMs) const override;
    bool isDevicePhysicallyPresent() const override;
    VideoFormatSpec currentSpec() const override { return currentSpec_; }

    // SDI wire plans.
    // The 4K transport from "AJA4KTransportOverride" (0-5) or the card's setting.
    bool readTransportSelection(uint32_t& transport, bool& fromOverride) const;
    WirePlan resolveWirePlan(devices::aja::AjaVideoFormat format, uint32_t transport) const;
    WirePlan wirePlan() const { return wirePlan_; }
    // Called after every frame handed to the card: the settled-wire check runs once enough
    // frames have gone out since the last full configure.
    void noteFrameTransferredForWireLog();
    // The card state of each SDI output, the control application's settings and audio system 1.
    static void logSdiOutputState(const devices::aja::AjaCard& card, const std::string& label);

    // Frame output and status. The emit thread keeps the card's ring filled ahead.
    bool pacesByFrameQueue() const override { return true; }
    void waitForNextFrameTime() override;
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) override;
    uint32_t samplesPerVideoFrame(uint64_t frameIndex) const override;
    void setSDITimecodeEmbedEnabled(bool enabled) override;
    bool isSDITimecodeEmbedEnabled() const override;
    void setNextFrameTimecode(int hours, int minutes, int seconds, int frames, bool dropFrame) override;
    void setNextFrameAnalogLTC(int hours, int minutes, int seconds, int frames, bool dropFrame) override;
    bool supportsAnalogLTCBNC() const override;
    bool supportsAnalogBreakoutLTC() const override;
    bool supportsSDIEmbeddedAudio() const override;
    bool writeIdleFrame() override;
    std::string genlockStatus() const override;
    double genlockFramerate() const override;
    double observedFPS() const override;
    double observedSmoothness() const override;
    uint64_t totalFramesWritten() const override;
    uint32_t currentDeviceFrameIndex() const override;
    int32_t deviceBufferLevel() const override;
    int32_t deviceBufferCapacity() const override;
    uint64_t framesDropped() const override;
    void resetDropBaseline() override;
    void suppressDropReportingForFrames(int n) override;
    void armFpsWarmupFrames(int n) override;

    // Idle and hold pictures.
    void setIdleContent(DeviceIdleKind kind, const std::string& text) override;
    void setIdleImagePath(const std::string& path) override;
    void setHoldImage(const std::string& path) override;
    void clearHoldImage() override;

    // The ring of card frames AutoCirculate plays from.
    static constexpr int32_t kRingStartFrame = 0;
    static constexpr int32_t kRingEndFrame = 14;

private:
    // The SDI connectors the sink routes and watches, numbered from 1.
    static constexpr int kSdiConnectors = 4;

    // The I/O diagnostics of one window of transfers and waits.
    struct IoDiagWindow {
        int64_t startNs = 0;
        uint32_t transfers = 0;
        uint32_t idleTransfers = 0;
        uint32_t failedTransfers = 0;
        // Transfer times below 25, 25-100, 100-190, 190-215 and 215 ms and over.
        std::array<uint32_t, 5> histogram{};
        double transferMsSum = 0;
        double transferMsMax = 0;
        uint32_t statusReads = 0;
        double statusMsSum = 0;
        double statusMsMax = 0;
        uint32_t waits = 0;
        uint32_t unansweredWaits = 0;
        double waitMsSum = 0;
        double waitMsMax = 0;
        int32_t minLevel = 1048576;
        int32_t maxLevel = -1;
        // Driver counts when the window's baseline was taken, each with its validity.
        int64_t baselineNs = 0;
        int64_t vbiBaseline = 0;
        int64_t dmaBaseline = 0;
        int64_t processedBaseline = 0;
        int64_t droppedBaseline = 0;
        bool vbiBaselineValid = false;
        bool dmaBaselineValid = false;
        bool processedBaselineValid = false;
        bool droppedBaselineValid = false;
        // The next window is the first after a configure.
        bool referencePending = true;
        bool previousSlow = false;
    };

    // The card abilities configure depends on.
    struct RoutingAbilities {
        bool crosspointTable = false;
        // SDI 3 carries 6G or 12G on a card that does not route 4K as one 12G stream.
        bool sdi3TwelveGWithoutTwelveGRouting = false;
        bool bidirectionalSdi = false;
    };

    // Bring-up.
    bool acquireOrReclaimStream(int32_t& reclaimedFrom);
    void recoverFromUncleanExit();
    void logDriverIdentity();
    void persistSwitchedOnMask();
    std::string defaultsKey(const char* prefix) const;
    // AutoCirculate set up on the ring of card frames kRingStartFrame..kRingEndFrame.
    bool initAutoCirculateRing();
    // Puts connectors back to receive at shutdown; true when every call succeeded.
    bool releaseTransmitConnectors();

    // Configure.
    void stopLeftoverAutoCirculate();
    bool configureShortCircuit(const VideoFormatSpec& spec);
    bool configureFull(const VideoFormatSpec& spec, devices::aja::AjaVideoFormat format);
    uint32_t chooseTransport(devices::aja::AjaVideoFormat format, bool& fromOverride);
    void switchMultiFormatOffFor(WirePlan plan);
    void setUpChannels(const std::vector<devices::aja::AjaChannel>& channels);
    void releaseConnectorsLeaving(WirePlan oldPlan, WirePlan plan, const RoutingAbilities& abilities);
    void setFrameModes(WirePlan plan, devices::aja::AjaVideoFormat format);
    // False when the card rejected a route.
    bool routePlan(WirePlan plan, const RoutingAbilities& abilities);
    void clearSecondStreams(WirePlan plan);
    void setLinkSpeeds(WirePlan plan, const RoutingAbilities& abilities, bool afterRouting);
    void switchPlanToTransmit(WirePlan plan, const RoutingAbilities& abilities);
    void setUpAudio(WirePlan plan, devices::aja::AjaVideoFormat format);
    void setUpTimecode(WirePlan plan);
    void chooseReference(devices::aja::AjaVideoFormat format);
    void finishConfigure(const VideoFormatSpec& spec);
    void announceTransportChange();

    // SDI wire plans and the settled-wire check.
    bool isPlanRoutable(WirePlan plan) const;
    void armSettledWireLog(WirePlan plan, devices::aja::AjaVideoFormat format, double fps);
    // No check of the current configuration runs or will run after this returns.
    void cancelSettledWireLog();
    void logSettledWireState(const std::shared_ptr<std::atomic<uint64_t>>& generation, uint64_t value);

    // Frame output and status.
    bool canTransfer() const;
    // The picture as the card takes it: the buffer itself when its rows match the card's,
    // else a copy in the staging area, fitted first when its raster is smaller (a 720p
    // picture on a card whose formats start at 1080p); null when the staging area or the
    // fitted picture cannot be had.
    const uint8_t* videoForCard(const PixelBuffer& picture);
    // `picture` scaled whole into the card's raster; null when it cannot be.
    const PixelBuffer* fittedToCard(const PixelBuffer& picture, int32_t width, int32_t height);
    // The audio as the card takes it: the engine's block, or its first channels.
    std::pair<const uint8_t*, uint32_t> audioForCard(const uint8_t* audio, size_t audioBytes);
    devices::aja::AjaTimecodeFormat timecodeFormat() const;
    struct TransferOutcome {
        bool ok = false;
        // The first failure since the card last took a frame.
        bool firstFailure = false;
        // The ring's status read after a transfer that succeeded; empty when it could not be read.
        std::optional<devices::aja::AjaAutoCirculateStatus> status;
    };
    // Hands one frame to the card and reads the ring's status after it, both timed and
    // noted in the I/O diagnostics.
    TransferOutcome transferTimed(const devices::aja::AjaTransfer& transfer, bool idle);
    void ioDiagRestart(bool full);
    // Judges and logs the window once it has lasted long enough; ioDiagMutex_ held.
    void closeIoDiagWindowIfDue(int64_t nowNs);
    void noteTransferInIoDiag(int64_t startNs, double transferMs, double statusMs, bool ok, bool idle,
                              const std::optional<devices::aja::AjaAutoCirculateStatus>& status);
    void noteWaitInIoDiag(double waitMs, bool answered);
    // The card's clock: its output interrupts in nanoseconds; none before a configure or
    // from a card that does not answer.
    std::optional<int64_t> cardClockNs() const;
    // True while the card has refused every frame for half a second of its clock; the
    // first caller to find a stall logs it.
    bool stalled() const;

    // Idle and hold pictures.
    void rebuildIdleBuffer();
    // The wall clock (CLOCK_REALTIME) the aligned play deadlines are given on.
    static int64_t wallClockNs();

    const int32_t deviceIndex_;
    const devices::aja::AjaCardScanner scanner_;
    std::shared_ptr<devices::aja::AjaCard> card_;
    std::atomic<bool> opened_{false};
    std::atomic<bool> configured_{false};
    // The wall clock at the latest vertical interrupt a wait for one met, 0 before any since
    // the format was set: the frame grid aligned deadlines are read from without a wait.
    mutable std::atomic<int64_t> lastInterruptWallNs_{0};
    double fallbackFps_ = 30.0;
    FallbackPacer fallbackPacer_;
    // The card's task mode before this sink changed it; 255 = not read.
    int32_t savedTaskMode_ = 255;
    const devices::aja::AjaChannel channel_ = devices::aja::AjaChannel::Channel1;
    devices::aja::AjaVideoFormat videoFormat_ = devices::aja::AjaVideoFormat::Unknown;
    devices::aja::AjaPixelFormat frameBufferFormat_ = devices::aja::AjaPixelFormat::YCbCr10;
    WirePlan wirePlan_ = WirePlan::None;
    uint32_t lastTransport_ = 0;
    bool transportKnown_ = false;
    int32_t announcedTransport_ = -1;
    // SDI connectors (bit 0 = SDI 1) this program switched to transmit and has not switched back.
    uint32_t switchedOnMask_ = 0;
    bool multiFormatWasOn_ = false;
    // The card's serial, or 0xFFFFFFFF00000000 | deviceIndex for a card without one.
    uint64_t serialKey_ = 0;
    bool legacyRouting_ = false;

    std::atomic<int32_t> wireLogFramesLeft_{0};
    std::atomic<int32_t> wireLogPlan_{0};
    std::atomic<bool> wireLogHighRate_{false};
    // Shared with every queued check, which may outlive a configuration.
    std::shared_ptr<std::atomic<uint64_t>> wireLogGeneration_ = std::make_shared<std::atomic<uint64_t>>(0);

    // A card-frame-sized copy area for pictures whose row layout does not fit the card.
    std::unique_ptr<uint32_t[]> staging_;
    uint32_t stagingBytes_ = 0;
    // Pictures of another raster, fitted into the card's: kept while the rasters stay, so
    // that fitting a clip's frames allocates nothing once warm. Writes reach the sink one
    // at a time (the engine's sink lock), so they are used by one thread at once.
    V210Scaler fitScaler_;
    RetainedPixelBuffer fitted_;
    // Idle frames since the last full configure: the cadence index of their silence.
    std::atomic<uint64_t> transfersSinceConfigure_{0};
    std::string lastError_;
    VideoFormatSpec currentSpec_;

    // Guards the idle and hold picture state below: setters meet the idle thread's rebuild.
    std::mutex idleMutex_;
    DeviceIdleKind idleKind_ = DeviceIdleKind::Black;
    std::string idleText_;
    std::string idleImagePath_;
    std::string holdImagePath_;
    std::vector<uint8_t> idleBuffer_;
    bool idleDirty_ = true;
    std::vector<uint8_t> silence_;

    // Ring level, capacity and frame index, drops with their windows, observed rate and
    // smoothness, all from the card's status after each transfer.
    AjaOutputMeter meter_;
    // The engine's 16-channel blocks cut to the card's channel count when it takes fewer.
    std::vector<uint8_t> repackedAudio_;

    devices::aja::AjaAudioSystem audioSystem_ = devices::aja::AjaAudioSystem::Invalid;
    int32_t audioChannels_ = 0;
    bool sdiTimecodeEmbed_ = true;
    devices::aja::AjaTimecodeIndex tcIndex_ = devices::aja::AjaTimecodeIndex::Invalid;
    devices::aja::AjaTimecodeIndex tcIndexLtc_ = devices::aja::AjaTimecodeIndex::Invalid;
    devices::aja::AjaTimecode sdiTimecode_;
    devices::aja::AjaTimecode analogLtc_;
    std::atomic<bool> acRunning_{false};
    // Whether the card takes the frames it is given, on its own clock: the length of one
    // of its frames (ns), set at each full configure.
    mutable OutputStallWatch stallWatch_;
    std::atomic<int64_t> cardFrameNs_{0};

    // Guards ioDiag_.
    std::mutex ioDiagMutex_;
    IoDiagWindow ioDiag_;
};

}  // namespace orvelo::engine
