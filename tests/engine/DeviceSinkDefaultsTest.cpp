/*
 * Pins down what a device sink does when it overrides nothing but the mandatory methods of
 * IDeviceSink. A bare subclass supplies fixed answers for those, and the test calls the optional
 * methods through the interface, so the results come from the inherited defaults. It queries the
 * features first, then applies the settings, then queries some features again to show that the
 * settings left no trace.
 */
#include <gtest/gtest.h>

#include "engine/output/IDeviceSink.h"

namespace orvelo::engine {
namespace {

// A device sink that implements only what every device must.
class BareDeviceSink final : public IDeviceSink {
public:
    // These overrides make the class concrete so that it can be created; the test calls none of
    // them directly.
    int kind() const override { return kSinkKindAJA; }
    bool initialize() override { return true; }
    void shutdown() override {}
    bool isReady() const override { return true; }
    bool configure(const VideoFormatSpec&) override { return true; }
    void waitForNextFrameTime() override {}
    bool writeFrame(const PixelBuffer*, const uint8_t*, size_t) override { return true; }
    std::string lastError() const override { return {}; }
    VideoFormatSpec currentSpec() const override { return {}; }
    bool isDevicePhysicallyPresent() const override { return true; }
    void setIdleContent(DeviceIdleKind, const std::string&) override {}
    void setIdleImagePath(const std::string&) override {}
    void setHoldImage(const std::string&) override {}
    void clearHoldImage() override {}
    bool writeIdleFrame() override { return true; }
    std::string genlockStatus() const override { return {}; }
    double genlockFramerate() const override { return 0; }
    double observedFPS() const override { return 0; }
    double observedSmoothness() const override { return 1; }
    uint64_t totalFramesWritten() const override { return 0; }
    uint64_t framesDropped() const override { return 0; }
    void resetDropBaseline() override {}
    void suppressDropReportingForFrames(int) override {}
    void armFpsWarmupFrames(int) override {}
};

TEST(DeviceSinkDefaults, DeviceWithoutTheFeaturesReportsNoneAndAcceptsEverySetting) {
    BareDeviceSink sink;
    IDeviceSink& device = sink;
    // The cast makes the call start from the base interface, as for a caller that knows no more
    // than IVideoOutputSink, and the result must be this same object.
    EXPECT_EQ(static_cast<IVideoOutputSink&>(sink).asDevice(), &device);
    EXPECT_FALSE(device.pacesByFrameQueue()) << "only a device that says so is paced by its queue";
    EXPECT_FALSE(device.offersKeying());
    EXPECT_FALSE(device.supportsAnalogLTCBNC());
    EXPECT_FALSE(device.supportsAnalogBreakoutLTC());
    EXPECT_FALSE(device.supportsSDIEmbeddedAudio());
    EXPECT_FALSE(device.supportsKeying(true));
    EXPECT_FALSE(device.supportsKeying(false));
    // Unlike the feature queries above, this one defaults to yes, so a device with format limits
    // has to override it.
    EXPECT_TRUE(device.supportsOutputFormat(VideoFormatSpec{7680, 4320, 120, true}));
    // -7 is neither the -1 returned for "unknown" nor a plain zero, so a write through the pointer
    // would show.
    double referenceFps = -7;
    EXPECT_EQ(device.referenceLockCheck(25, &referenceFps), -1);
    EXPECT_EQ(referenceFps, -7) << "no reference rate is written when none is known";
    EXPECT_EQ(device.alignedPlayDeadlineWallNs(100), 0);
    EXPECT_EQ(device.deviceBufferLevel(), 0);
    EXPECT_EQ(device.deviceBufferCapacity(), 0);
    EXPECT_EQ(device.currentDeviceFrameIndex(), 0u);
    EXPECT_EQ(device.samplesPerVideoFrame(0), 0u);

    device.setSDITimecodeEmbedEnabled(true);
    EXPECT_FALSE(device.isSDITimecodeEmbedEnabled());
    device.setNextFrameTimecode(1, 2, 3, 4, true);
    device.setNextFrameAnalogLTC(1, 2, 3, 4, false);
    device.setOutputConnector(3);
    // Accepted even though supportsKeying answered false for both arguments, so a caller need not
    // ask before setting it.
    device.setKeying(true, true);
    device.setExtraVideoLatencyMs(40);
    device.flushPendingFrames();
    device.resetAudioOutput();
    device.abortWaits();
    // Taken without effect: it still offers nothing and holds nothing.
    EXPECT_FALSE(device.offersKeying());
    EXPECT_FALSE(device.isSDITimecodeEmbedEnabled());
    EXPECT_EQ(device.deviceBufferLevel(), 0);
    EXPECT_EQ(device.currentDeviceFrameIndex(), 0u);
}

}  // namespace
}  // namespace orvelo::engine
