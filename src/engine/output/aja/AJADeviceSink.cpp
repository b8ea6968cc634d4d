// The AJA sink's bring-up: opening the card with its output stream, repairing what an
// earlier run left on it, and giving everything back at shutdown.

#include "engine/output/aja/AJADeviceSink.h"

#include <unistd.h>

#include <utility>

#include "devices/aja/ProcessLiveness.h"
#include "engine/base/EngineSettings.h"
#include "log/Log.h"

namespace orvelo::engine {

using namespace devices::aja;

namespace {

// Names this program as the holder of a card's stream. Acquiring, reclaiming and releasing must
// all use the same code, or a lease left by a dead copy is no longer recognised as ours.
constexpr AjaAppCode kOwnerCode = appCode("ZKSC");
// The vendor SDK release whose calls the device layer follows.
constexpr int kSdkMajor = 18;
constexpr int kSdkMinor = 0;
constexpr int kSdkPoint = 0;
// Lies outside the range shutdown checks, so a mode that could not be read is not written back.
constexpr int32_t kTaskModeNotRead = 255;
constexpr uint64_t kNoSerialKey = 0xFFFFFFFF00000000ull;
// One bit per SDI connector, bit 0 for SDI 1: a mask of 0xA means connectors 2 and 4.
constexpr uint32_t kConnectorBits = 0xF;

constexpr const char* kLeaseError =
    "AcquireStreamForApplication failed (another app is using the device \u2014 close AJA Control Panel or other AJA "
    "software)";

int32_t ourProcessId() { return int32_t(getpid()); }

}  // namespace

AJADeviceSink::AJADeviceSink(int32_t deviceIndex) : AJADeviceSink(deviceIndex, AjaCardScanner()) {}

AJADeviceSink::AJADeviceSink(int32_t deviceIndex, AjaCardScanner scanner)
    : deviceIndex_(deviceIndex), scanner_(std::move(scanner)) {}

// shutdown still talks to the card, so the card is let go only afterwards.
AJADeviceSink::~AJADeviceSink() {
    shutdown();
    card_.reset();
}

// Brings the card up in a fixed order: find it, note its task mode, take the stream, then repair
// leftovers. Once opened, a further call only clears the last error.
bool AJADeviceSink::initialize() {
    if (opened_) {
        lastError_.clear();
        return true;
    }
    // A negative index is caught before the cast, which would turn it into a huge unsigned one.
    card_ = deviceIndex_ >= 0 ? scanner_.foundAtIndex(unsigned(deviceIndex_)) : nullptr;
    if (!card_) {
        lastError_ = log::format("No AJA device at index %d (is the driver loaded?)", deviceIndex_).substr(0, 127);
        log::error("AJA-SINK", lastError_);
        return false;
    }
    if (!card_->isOpen()) {
        lastError_ =
            "Found AJA device but it isn't open (driver may not be running, or another app is holding it "
            "exclusively)";
        log::error("AJA-SINK", lastError_);
        return false;
    }
    // Read before the stream is taken, because acquireOrReclaimStream switches the card to OEM
    // mode and shutdown needs the earlier mode to put back.
    const std::optional<AjaTaskMode> taskMode = card_->taskMode();
    savedTaskMode_ = taskMode ? int32_t(*taskMode) : kTaskModeNotRead;

    int32_t reclaimedFrom = 0;
    // On failure opened_ stays false, so a later shutdown leaves the card alone.
    if (!acquireOrReclaimStream(reclaimedFrom)) {
        lastError_ = kLeaseError;
        log::error("AJA-SINK", lastError_);
        return false;
    }
    opened_ = true;
    lastError_.clear();
    // Runs only with the stream held, so settings are not changed on a card another program is
    // using. Nothing from here on can fail the bring-up.
    recoverFromUncleanExit();
    if (reclaimedFrom != 0)
        log::line("AJA-SINK",
                  log::format("initialized device %d (reclaimed lease from pid=%d)", deviceIndex_, reclaimedFrom));
    else
        log::line("AJA-SINK",
                  log::format("initialized device %d (task mode: OEM, was: %d)", deviceIndex_, savedTaskMode_));
    logDriverIdentity();
    return true;
}

// A lease under our code is taken over only from a copy of this program that has died:
// taking it from a running copy would pull the programme output away mid-show.
bool AJADeviceSink::acquireOrReclaimStream(int32_t& reclaimedFrom) {
    // A task mode that cannot be set only earns a warning; the stream is kept all the same.
    if (card_->acquireStream(kOwnerCode, ourProcessId())) {
        if (!card_->setTaskMode(AjaTaskMode::Oem))
            log::warning("AJA-SINK",
                         "WARNING: SetTaskMode(NTV2_OEM_TASKS) failed; AJA Control Panel may override our output");
        return true;
    }
    const std::optional<AjaStreamOwner> holder = card_->streamingApplication();
    // An unknown holder, another program's code or our own process ID all end the attempt without
    // touching the lease.
    if (!holder || holder->code != kOwnerCode || holder->processId == ourProcessId()) return false;
    if (isProcessRunning(holder->processId)) return false;

    log::line("AJA-SINK", log::format("device leased to another Brennascope pid=%d (%s) \u2014 reclaiming",
                                      holder->processId, "dead"));
    // The release must name the dead process, since the lease is in its name. Another program may
    // take the stream before the next line, so the second acquire is checked too.
    card_->releaseStream(kOwnerCode, holder->processId);
    if (!card_->acquireStream(kOwnerCode, ourProcessId())) return false;
    if (!card_->setTaskMode(AjaTaskMode::Oem))
        log::warning("AJA-SINK", "WARNING: SetTaskMode(NTV2_OEM_TASKS) failed after reclaim");
    reclaimedFrom = holder->processId;
    return true;
}

void AJADeviceSink::recoverFromUncleanExit() {
    const uint64_t serial = card_->serialNumber();
    // The settings keys need a number per card. Without a serial number the device index stands
    // in: index 2 gives 0xFFFFFFFF00000002, which then follows the position, not the card.
    serialKey_ = serial != 0 ? serial : (kNoSerialKey | uint32_t(deviceIndex_));
    switchedOnMask_ = 0;
    multiFormatWasOn_ = false;

    const std::shared_ptr<EngineSettings> settings = engineSettings();
    const AjaCardFeatures features = card_->features();
    const std::string multiFormatKey = defaultsKey("AJAMultiFormatWasOn");
    // The stored mark is removed once the mode is back on, or when the card has no such mode. If
    // the call fails it stays, so the next bring-up tries again.
    if (settings->readBool(multiFormatKey).value_or(false)) {
        if (!features.multiFormat) {
            settings->remove(multiFormatKey);
        } else if (card_->setMultiFormatMode(true)) {
            log::line("AJA-SINK", "multi-format mode put back (ORVELO had switched it off and did not exit cleanly)");
            settings->remove(multiFormatKey);
        } else {
            log::warning("AJA-SINK", "could not put multi-format mode back \u2014 will retry");
        }
    }

    const uint32_t leftTransmitting =
        uint32_t(settings->readInteger(defaultsKey("AJATransmitSwitchedOn")).value_or(0)) & kConnectorBits;
    if (leftTransmitting != 0) {
        log::line("AJA-SINK", log::format("connectors left transmitting by a ORVELO that did not exit cleanly (mask "
                                          "0x%X) \u2014 taken over, released with this output",
                                          leftTransmitting));
        // Taking over the mask makes releaseTransmitConnectors switch these connectors off at
        // shutdown. Without bidirectional SDI it becomes 0, and persisting that removes the stored
        // key.
        switchedOnMask_ = features.bidirectionalSdi ? leftTransmitting : 0;
        persistSwitchedOnMask();
    }
}

// The stored copy outlives the process, which lets the next run find connectors left transmitting.
// An absent key stands for an empty mask.
void AJADeviceSink::persistSwitchedOnMask() {
    const std::string key = defaultsKey("AJATransmitSwitchedOn");
    if (switchedOnMask_ != 0)
        engineSettings()->writeInteger(key, int64_t(switchedOnMask_));
    else
        engineSettings()->remove(key);
}

// Needs serialKey_, which recoverFromUncleanExit sets first. Serial 0x1234 with prefix
// "AJAMultiFormatWasOn" gives "AJAMultiFormatWasOn.0000000000001234".
std::string AJADeviceSink::defaultsKey(const char* prefix) const {
    return log::format("%s.%016llX", prefix, static_cast<unsigned long long>(serialKey_));
}

void AJADeviceSink::logDriverIdentity() {
    const std::optional<AjaDriverVersion> version = card_->driverVersion();
    const AjaDriverVersion shown = version.value_or(AjaDriverVersion{});
    const AjaFirmware firmware = card_->firmware().value_or(AjaFirmware{});
    const std::string type = card_->driverConnectionType();
    const char* connection = type == "DEXT" ? "DEXT" : type == "KEXT" ? "KEXT" : "unknown";
    log::line("AJA-SINK", log::format("driver %u.%u.%u.%u (%s), app built with NTV2 SDK %d.%d.%d, device id 0x%08X, "
                                      "firmware %04u-%02u-%02u rev %u",
                                      shown.major, shown.minor, shown.point, shown.build, connection, kSdkMajor,
                                      kSdkMinor, kSdkPoint, card_->deviceId(), firmware.year, firmware.month,
                                      firmware.day, firmware.revision));
    // Tests the optional itself, not the default shown in its place, so an unreadable version
    // raises no mismatch warning.
    if (version && version->major != uint32_t(kSdkMajor))
        log::line("AJA-SINK", log::format("WARNING: AJA driver %u.x does not match the NTV2 SDK %d.x this app is "
                                          "built with",
                                          version->major, kSdkMajor));
}

void AJADeviceSink::flushPendingFrames() {
    if (!opened_ || !configured_ || !acRunning_) return;
    card_->autoCirculateFlush(channel_, false);
    meter_.noteFlushed();
}

int32_t AJADeviceSink::flushPendingFramesToRewrite() {
    if (!opened_ || !configured_ || !acRunning_) return 0;
    // Read from the card just before, not from the last write: an interrupt since may have
    // shown one of them.
    const std::optional<AjaAutoCirculateStatus> status = card_->autoCirculateStatus(channel_);
    // Flushes even when the status could not be read; the caller is then told 0 frames.
    card_->autoCirculateFlush(channel_, false);
    meter_.noteFlushed();
    return status ? int32_t(status->bufferLevel) : 0;
}

// Goes further than a flush: the ring is stopped, set up again and restarted.
void AJADeviceSink::resetAudioOutput() {
    if (!opened_ || !configured_ || !acRunning_) return;
    card_->autoCirculateStop(channel_, true);
    // Cleared before the restart, so if that fails the flush calls return early instead of
    // addressing a stopped ring.
    acRunning_ = false;
    if (initAutoCirculateRing() && card_->autoCirculateStart(channel_)) {
        acRunning_ = true;
        ioDiagRestart(false);
    } else {
        log::error("AJA-SINK", "resetAudioOutput: AC restart failed");
    }
}

// Only sets the ring up; the caller must still start it.
bool AJADeviceSink::initAutoCirculateRing() {
    return card_->autoCirculateInitForOutput(channel_, 0, audioSystem_, kAutoCirculateWithRp188, 1, kRingStartFrame,
                                             kRingEndFrame);
}

// Undoes the bring-up, giving back the stream last so that every earlier step still runs while the
// card is ours. A second call, such as the destructor's, does nothing.
void AJADeviceSink::shutdown() {
    if (!opened_) return;
    cancelSettledWireLog();
    if (acRunning_) {
        card_->autoCirculateStop(channel_, true);
        acRunning_ = false;
    }
    if (configured_) {
        card_->unsubscribeOutputVerticalEvent(channel_);
        card_->setMode(channel_, AjaMode::Invalid);
        card_->disableChannel(channel_);
        configured_ = false;
    }
    // The mask is forgotten only when every connector was released; otherwise a stored copy
    // remains for recoverFromUncleanExit to take up at the next bring-up.
    if (card_->features().bidirectionalSdi && releaseTransmitConnectors()) {
        switchedOnMask_ = 0;
        persistSwitchedOnMask();
    }
    if (multiFormatWasOn_) {
        if (card_->setMultiFormatMode(true))
            engineSettings()->remove(defaultsKey("AJAMultiFormatWasOn"));
        else
            log::warning("AJA-SINK",
                         "could not put multi-format mode back (device gone?) \u2014 will retry at the next launch");
        multiFormatWasOn_ = false;
    }
    // Reset only now, because releaseTransmitConnectors reads the plan.
    wirePlan_ = WirePlan::None;
    transportKnown_ = false;
    announcedTransport_ = -1;
    if (savedTaskMode_ >= int32_t(AjaTaskMode::Disabled) && savedTaskMode_ <= int32_t(AjaTaskMode::Oem))
        card_->setTaskMode(AjaTaskMode(savedTaskMode_));
    card_->releaseStream(kOwnerCode, ourProcessId());
    opened_ = false;
}

// SDI 3 always goes back to receive; the others when this program switched them on or,
// unless routing as the old releases did, when the plan in force transmits on them.
bool AJADeviceSink::releaseTransmitConnectors() {
    bool allReleased = card_->setSdiTransmitEnable(AjaChannel::Channel3, false);
    // With 0x2 switched on and a plan transmitting on 0x9 the mask is 0xB, so connectors 1, 2 and
    // 4 are released; under legacy routing only connector 2 is.
    const uint32_t releaseMask = legacyRouting_ ? switchedOnMask_ : (switchedOnMask_ | wirePlanTransmitMask(wirePlan_));
    for (const int connector : {1, 2, 4}) {
        if ((releaseMask & (1u << (connector - 1))) == 0) continue;
        // The call stands before the &&, so one failure does not keep the remaining connectors
        // from being switched off.
        allReleased = card_->setSdiTransmitEnable(channelFromNumber(connector), false) && allReleased;
    }
    return allReleased;
}

}  // namespace orvelo::engine
