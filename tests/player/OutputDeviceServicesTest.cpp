// The output and AJA card services over the engine's simulated cards: scans off the main
// thread with results published on it, overlapping scans of which only the newest
// publishes, the cap on listed outputs, rescans; the value types they publish; the
// DeckLink driver status and the PCI check over a made-up sysfs folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/player_api.h"
#include "player/OutputDevice.h"
#include "player/OutputDeviceService.h"
#include "player/aja/AJADevice.h"
#include "player/aja/AJADeviceService.h"
#include "player/decklink/BMDConnector.h"
#include "player/decklink/BMDDriverStatus.h"

namespace orvelo::player {
namespace {

constexpr int kScanTimeoutMs = 10000;
// More cards than the output service lists, so that its cap takes effect, while the card service
// must still list them all.
constexpr int kCardCount = 18;

// The simulated cards the engine finds: a file of its own per card count, so that each
// count is a driver of its own (the engine keeps one per file).
class SimulatedCards {
public:
    // Writes the card list first and then names it in the environment variable, which has to be
    // set before a scan starts. Tests therefore declare their SimulatedCards ahead of the
    // services.
    explicit SimulatedCards(int count) {
        QString cards;
        // Card 2, for example, becomes "Kona 2" with serial SIM00002 and 2 % 4 + 1 = 3 SDI
        // outputs. Only the first card goes without a leading comma, which keeps the JSON array
        // valid, also when the count is 0 and the array is empty.
        for (int card = 1; card <= count; ++card)
            cards += QStringLiteral(R"(%1{"name": "Kona %2", "serial": "SIM%3", "sdiOutputs": %4})")
                         .arg(card == 1 ? "" : ", ")
                         .arg(card)
                         .arg(card, 5, 10, QChar('0'))
                         .arg(card % 4 + 1);
        const QString path = folder_.filePath(QStringLiteral("cards-%1.json").arg(count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"cards": [%1]})").arg(cards).toUtf8());
        // Closing flushes the text, so the file is complete before the variable points to it.
        file.close();
        qputenv("ORVELO_SIMULATED_AJA_CARDS", path.toUtf8());
    }
    // Runs before folder_ is destroyed, so the variable is gone before the file it names, and the
    // next test starts without simulated cards.
    ~SimulatedCards() { qunsetenv("ORVELO_SIMULATED_AJA_CARDS"); }

private:
    // Owns the card file and deletes it along with this object.
    QTemporaryDir folder_;
};

template <typename Service>
void expectScanOffTheMainThreadPublishedOnIt(Service& service, qsizetype expectedCount) {
    // Gets one entry per publication, so the comparison with {true} at the end checks both that
    // there was exactly one and that its handler ran on the main thread.
    std::vector<bool> publishedOnMainThread;
    QObject::connect(&service, &Service::devicesChanged, &service,
                     [&] { publishedOnMainThread.push_back(QThread::currentThread() == qApp->thread()); });

    service.scanForDevices();
    // The service counts as scanning as soon as the call returns, before the event loop has run.
    EXPECT_TRUE(service.isScanning());
    // The scan finishes on its pool thread while the main thread is busy here; its list
    // waits for the main thread's event loop.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kScanTimeoutMs));
    // waitForDone blocks without running the event loop, so although the work is finished, nothing
    // has been published and the scan still counts as running.
    EXPECT_TRUE(service.devices().isEmpty());
    EXPECT_TRUE(service.isScanning());

    // qWaitFor processes events while it waits, which lets the queued result in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.isScanning(); }, kScanTimeoutMs));
    EXPECT_EQ(service.devices().size(), expectedCount);
    EXPECT_EQ(publishedOnMainThread, std::vector<bool>{true});
}

TEST(OutputDeviceServices, OutputScanRunsOffTheMainThreadAndPublishesOnIt) {
    SimulatedCards cards(2);
    OutputDeviceService service;
    expectScanOffTheMainThreadPublishedOnIt(service, 2);
}

TEST(OutputDeviceServices, CardScanRunsOffTheMainThreadAndPublishesOnIt) {
    SimulatedCards cards(2);
    AJADeviceService service;
    expectScanOffTheMainThreadPublishedOnIt(service, 2);
    EXPECT_TRUE(service.lastScanTime().isValid());
}

// Scans started back to back overlap; without the newest-only rule each would publish
// when it finished, and the last to finish (not the last started) would stand.
template <typename Service>
void expectOnlyTheNewestOfOverlappingScansPublishes(Service& service) {
    // Counts publications, because the final list alone could not tell one publication from four:
    // each scan finds the same two cards.
    int publications = 0;
    QObject::connect(&service, &Service::devicesChanged, &service, [&] { ++publications; });
    for (int scan = 0; scan < 4; ++scan) service.scanForDevices();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kScanTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.isScanning(); }, kScanTimeoutMs));
    // One more pass through the event loop, so that results of older scans still waiting there
    // would be delivered and counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(service.devices().size(), 2);
}

TEST(OutputDeviceServices, OnlyTheNewestOfOverlappingOutputScansPublishes) {
    SimulatedCards cards(2);
    OutputDeviceService service;
    expectOnlyTheNewestOfOverlappingScansPublishes(service);
}

TEST(OutputDeviceServices, OnlyTheNewestOfOverlappingCardScansPublishes) {
    SimulatedCards cards(2);
    AJADeviceService service;
    expectOnlyTheNewestOfOverlappingScansPublishes(service);
}

TEST(OutputDeviceServices, AResultArrivingAfterItsServiceHasGoneIsDropped) {
    SimulatedCards cards(2);
    auto service = std::make_unique<OutputDeviceService>();
    service->scanForDevices();
    // Destroys the service while its scan may still be running or its result may be waiting for
    // the event loop.
    service.reset();
    // Once the pool is idle the orphaned scan has finished, so the next processEvents meets
    // whatever it left behind.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kScanTimeoutMs));
    QCoreApplication::processEvents();  // Would publish into the deleted service.
    // A service made afterwards scans and publishes its own list, once.
    OutputDeviceService next;
    // The helper expects an empty list before the event loop runs and a single publication after
    // it, so a leftover from the first service showing up in this one would fail here.
    expectScanOffTheMainThreadPublishedOnIt(next, 2);
}

TEST(OutputDeviceServices, ListsTheFirstSixteenOfMoreOutputsInEnumerationOrder) {
    SimulatedCards cards(kCardCount);
    // Four entries more than there are cards, so a returned count of 18 is the number of outputs
    // found and not the limit of the buffer.
    std::vector<COutputDeviceInfo> engineOrder(kCardCount + 4);
    ASSERT_EQ(zk_get_output_devices(engineOrder.data(), int32_t(engineOrder.size())), kCardCount);

    OutputDeviceService service;
    service.scanForDevices();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.isScanning(); }, kScanTimeoutMs));

    // The two outputs beyond the cap are dropped from the end; the loop below shows that those
    // kept are the first ones in the engine's order.
    ASSERT_EQ(service.devices().size(), OutputDeviceService::kMaxListedOutputs);
    for (qsizetype index = 0; index < service.devices().size(); ++index) {
        const OutputDevice& device = service.devices()[index];
        SCOPED_TRACE(index);
        EXPECT_EQ(device.stableID, QString::fromUtf8(engineOrder[size_t(index)].stableID));
        EXPECT_EQ(device.name, QStringLiteral("Kona %1").arg(index + 1));
        EXPECT_EQ(device.vendor, OutputDeviceVendor::aja);
        // The index within the vendor and the index over all outputs agree here because every
        // output found is an AJA card.
        EXPECT_EQ(device.vendorIndex, index);
        EXPECT_EQ(device.unifiedIndex, index);
    }
}

TEST(OutputDeviceServices, CardListHoldsEveryCardWithItsRecord) {
    SimulatedCards cards(kCardCount);
    // Read straight from the engine as the reference against which the service's list is compared,
    // index by index.
    std::vector<AJADeviceInfoC> records(kCardCount);
    ASSERT_EQ(aja_get_all_devices(records.data(), kCardCount), kCardCount);

    AJADeviceService service;
    service.scanForDevices();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.isScanning(); }, kScanTimeoutMs));

    ASSERT_EQ(service.devices().size(), kCardCount);
    for (int index = 0; index < kCardCount; ++index) {
        const AJADevice& card = service.devices()[index];
        const AJADeviceInfoC& record = records[size_t(index)];
        SCOPED_TRACE(index);
        EXPECT_EQ(card.name, QStringLiteral("Kona %1").arg(index + 1));
        EXPECT_EQ(card.serialNumber, QString::fromUtf8(record.serialNumber));
        EXPECT_EQ(card.indexNumber, record.indexNumber);
        EXPECT_EQ(card.deviceID, record.deviceID);
        // The same formula as in SimulatedCards, where cards are numbered from 1: index 0 is card
        // 1 with 1 % 4 + 1 = 2 outputs, and index 3 is card 4 with 4 % 4 + 1 = 1. Change both
        // together.
        EXPECT_EQ(card.sdiOutputs, uint32_t(index + 1) % 4 + 1);
        EXPECT_EQ(card.embeddedAudioOutputChannels, record.embeddedAudioOutputChannels);
        EXPECT_EQ(card.isReady, record.isReady != 0);
    }
}

TEST(OutputDeviceServices, NoCardsGiveEmptyListsAndStillAScanTime) {
    SimulatedCards cards(0);
    OutputDeviceService outputs;
    AJADeviceService ajaCards;
    outputs.scanForDevices();
    ajaCards.scanForDevices();
    // The lists are empty before a scan as well, so the test waits for both scans to end before it
    // looks at them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outputs.isScanning() && !ajaCards.isScanning(); }, kScanTimeoutMs));
    EXPECT_TRUE(outputs.devices().isEmpty());
    EXPECT_TRUE(ajaCards.devices().isEmpty());
    // A scan that finds nothing still counts as done and records its time.
    EXPECT_TRUE(ajaCards.lastScanTime().isValid());
}

TEST(OutputDeviceServices, RescansOfUnchangedHardwareDifferOnlyInIds) {
    SimulatedCards cards(3);
    OutputDeviceService outputs;
    AJADeviceService ajaCards;
    const auto scanBoth = [&] {
        outputs.scanForDevices();
        ajaCards.scanForDevices();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !outputs.isScanning() && !ajaCards.isScanning(); }, kScanTimeoutMs));
        // The pair holds lists of its own, so the first result stays as it was when the second
        // scan replaces what the services hold.
        return std::pair{outputs.devices(), ajaCards.devices()};
    };
    auto [firstOutputs, firstCards] = scanBoth();
    auto [secondOutputs, secondCards] = scanBoth();
    ASSERT_EQ(firstOutputs.size(), 3);
    ASSERT_EQ(secondOutputs.size(), 3);
    ASSERT_EQ(secondCards.size(), 3);
    for (qsizetype index = 0; index < 3; ++index) {
        // Each scan gives its devices fresh ids, and the id takes part in the comparison, so the
        // same card from two scans compares unequal.
        EXPECT_NE(firstOutputs[index], secondOutputs[index]);
        EXPECT_NE(firstCards[index], secondCards[index]);
        // With the first scan's id copied over, the values must be equal, which proves that the id
        // was the only difference.
        secondOutputs[index].id = firstOutputs[index].id;
        secondCards[index].id = firstCards[index].id;
        EXPECT_EQ(firstOutputs[index], secondOutputs[index]);
        EXPECT_EQ(firstCards[index], secondCards[index]);
        // Equal values must hash alike, or lookups in a QHash or QSet would miss them.
        EXPECT_EQ(qHash(firstCards[index]), qHash(secondCards[index]));
        EXPECT_EQ(qHash(firstOutputs[index]), qHash(secondOutputs[index]));
    }
}

TEST(OutputDeviceValues, AJADevicesDifferInEveryField) {
    // The values are given in the order in which the fields are declared, so a field moved or
    // inserted in AJADevice shifts them.
    const AJADevice card{
        QUuid::createUuid(), "Kona 5", "Kona 5 card", "SIM00001", 1, 0, true, true, 4, 4, 1, 1, 0, 0, 16, 16};
    // Each entry changes one field to a value other than the one in `card`. A field added to
    // AJADevice needs an entry of its own here to be covered.
    const std::vector<std::function<void(AJADevice&)>> changes = {
        [](AJADevice& d) { d.id = QUuid::createUuid(); },
        [](AJADevice& d) { d.name = "Io 4K"; },
        [](AJADevice& d) { d.description = "other"; },
        [](AJADevice& d) { d.serialNumber = "SIM00002"; },
        [](AJADevice& d) { d.deviceID = 2; },
        [](AJADevice& d) { d.indexNumber = 1; },
        [](AJADevice& d) { d.isConnected = false; },
        [](AJADevice& d) { d.isReady = false; },
        [](AJADevice& d) { d.sdiInputs = 2; },
        [](AJADevice& d) { d.sdiOutputs = 2; },
        [](AJADevice& d) { d.hdmiInputs = 0; },
        [](AJADevice& d) { d.hdmiOutputs = 0; },
        [](AJADevice& d) { d.analogInputs = 1; },
        [](AJADevice& d) { d.analogOutputs = 1; },
        [](AJADevice& d) { d.embeddedAudioInputChannels = 8; },
        [](AJADevice& d) { d.embeddedAudioOutputChannels = 8; },
    };
    // Without this check, a comparison that called everything different would pass the loop below.
    EXPECT_EQ(card, AJADevice(card));
    for (size_t field = 0; field < changes.size(); ++field) {
        AJADevice changed = card;
        changes[field](changed);
        EXPECT_NE(changed, card) << "field " << field;
    }
}

TEST(OutputDeviceValues, VendorsAndConnectorsFromTheirNumbers) {
    // Numbers outside 0 to 2, negative ones included, give no vendor and are not mapped to a
    // default.
    const struct {
        int64_t raw;
        std::optional<OutputDeviceVendor> vendor;
    } vendors[] = {{0, OutputDeviceVendor::aja},
                   {1, OutputDeviceVendor::blackmagic},
                   {2, OutputDeviceVendor::externalDisplay},
                   {3, std::nullopt},
                   {7, std::nullopt},
                   {-1, std::nullopt}};
    for (const auto& c : vendors) EXPECT_EQ(outputDeviceVendorFromRaw(c.raw), c.vendor) << c.raw;

    using enum BMDConnector;
    // Each connector is one bit of the mask, and the result lists them from the lowest bit up. 36
    // is 4 + 32, hence optical SDI and S-Video. Bits without a connector are skipped and do not
    // spoil the rest: 64 | 8 still gives component.
    const struct {
        int64_t mask;
        QList<BMDConnector> present;
    } masks[] = {{3, {sdi, hdmi}},
                 {36, {opticalSDI, sVideo}},
                 {0, {}},
                 {63, {sdi, hdmi, opticalSDI, component, composite, sVideo}},
                 {64 | 128 | 1024, {}},
                 {64 | 8, {component}}};
    for (const auto& c : masks) EXPECT_EQ(presentBMDConnectors(c.mask), c.present) << c.mask;

    // Takes exactly one connector's bit: 16 is composite, while 3 is two bits together and 64
    // belongs to no connector, so neither gives a value.
    EXPECT_EQ(bmdConnectorFromRaw(16), composite);
    EXPECT_EQ(bmdConnectorFromRaw(3), std::nullopt);
    EXPECT_EQ(bmdConnectorFromRaw(64), std::nullopt);
}

TEST(BMDDriverStatusTest, DriverCodesFoldIntoThreeStates) {
    // Code 1 keeps the version as it is, even when empty; code 2 puts "unknown" in place of an
    // empty one. Any other code tried here means not installed, and the version passed with it has
    // no effect.
    const struct {
        int32_t code;
        const char* version;
        BMDDriverStatus status;
    } cases[] = {
        {1, "12.9", BMDDriverStatus::supported("12.9")}, {1, "", BMDDriverStatus::supported("")},
        {2, "10.1", BMDDriverStatus::tooOld("10.1")},    {2, "", BMDDriverStatus::tooOld("unknown")},
        {0, "12.9", BMDDriverStatus::notInstalled()},    {-1, "", BMDDriverStatus::notInstalled()},
        {3, "12.9", BMDDriverStatus::notInstalled()},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(BMDDriverStatus::fromDriverCode(c.code, c.version) == c.status) << c.code << " " << c.version;
    // Equality takes in both the state and the version: the first pair differs only in version,
    // the second only in state.
    EXPECT_FALSE(BMDDriverStatus::supported("12.9") == BMDDriverStatus::supported("12.8"));
    EXPECT_FALSE(BMDDriverStatus::supported("12.9") == BMDDriverStatus::tooOld("12.9"));
    // No DeckLink library on this machine.
    EXPECT_TRUE(BMDDriverStatus::fetch() == BMDDriverStatus::notInstalled());
}

TEST(BMDDriverStatusTest, HardwareIsPresentWhenABlackmagicDeviceIsOnTheBus) {
    // Each case lays out a bus folder with one subfolder per device, holding a `vendor` file with
    // a hexadecimal number and a newline. One device with vendor 0xbdbd, in either letter case, is
    // enough for a match. Text such as "bdbd-ish" is no match although it begins with the same
    // digits.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> devices;  // folder, vendor file ("" none)
        bool present;
    } cases[] = {
        {"a DeckLink card among others", {{"0000:00:00.0", "0x8086\n"}, {"0000:03:00.0", "0xbdbd\n"}}, true},
        {"upper-case digits", {{"0000:03:00.0", "0xBDBD\n"}}, true},
        {"no DeckLink card", {{"0000:00:00.0", "0x8086\n"}, {"0000:01:00.0", "0x10de\n"}}, false},
        {"a device without a vendor file", {{"0000:03:00.0", nullptr}}, false},
        {"an unreadable vendor", {{"0000:03:00.0", "bdbd-ish\n"}}, false},
        {"no devices", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case, so that devices from an earlier case cannot be found again.
        QTemporaryDir root;
        for (const auto& [folder, vendor] : c.devices) {
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
            // A null vendor leaves the device folder in place without the file, which must count
            // as no match.
            if (vendor == nullptr) continue;
            QFile file(root.filePath(QString(folder) + "/vendor"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(vendor);
        }
        EXPECT_EQ(BMDDriverStatus::hardwarePresent(root.path()), c.present);
    }
    // A bus folder that does not exist gives the same answer as an empty one.
    EXPECT_FALSE(BMDDriverStatus::hardwarePresent(QStringLiteral("/nonexistent/pci/devices")));
}

}  // namespace
}  // namespace orvelo::player
