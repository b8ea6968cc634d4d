/*
 * Builds the table that lets the stored settings be read and written by key, whatever their C++
 * type. An overload of accessors() wraps each setting in a pair of closures that convert to and
 * from SettingValue, and row() joins that pair with the key, label, panel and scope. The
 * constructor fills specs_ once, and the lookups and snapshot() then walk it without changing it.
 * The closures refer to the live settings, so a read gives the value of that moment and a write
 * goes straight to the setting. The device_resolver functions link a stored device identifier to
 * the audio devices present on this machine.
 */
#include "settings/SettingsRegistry.h"

#include "core/StrictInteger.h"
#include "settings/AppSettings.h"
#include "settings/AudioDeviceLists.h"

namespace orvelo {
namespace {

// get/set of one AppSettings property as a SettingValue, by the property's kind.
struct Accessors {
    std::function<SettingValue()> get;
    std::function<void(const SettingValue&)> set;
};

// Both closures hold a reference to the setting, not a copy, so they may be called only while the
// AppSettings object is alive. The same goes for the overloads below. The as…() call gives a null
// pointer when the value is of another kind, and the setter then does nothing.
Accessors accessors(Setting<bool>& setting) {
    return {[&setting] { return SettingValue::ofBool(setting.value()); },
            [&setting](const SettingValue& value) {
                if (const bool* flag = value.asBool()) setting.set(*flag);
            }};
}

Accessors accessors(Setting<qint64>& setting) {
    return {[&setting] { return SettingValue::ofInt(setting.value()); },
            [&setting](const SettingValue& value) {
                if (const qint64* number = value.asInt()) setting.set(*number);
            }};
}

Accessors accessors(Setting<double>& setting) {
    return {[&setting] { return SettingValue::ofDouble(setting.value()); },
            [&setting](const SettingValue& value) {
                if (const double* number = value.asDouble()) setting.set(*number);
            }};
}

Accessors accessors(Setting<QString>& setting) {
    return {[&setting] { return SettingValue::ofString(setting.value()); },
            [&setting](const SettingValue& value) {
                if (const QString* text = value.asString()) setting.set(*text);
            }};
}

// Only the current raw values are accepted, never the older texts the loader still reads.
template <typename E>
requires std::is_enum_v<E> Accessors accessors(Setting<E>& setting) {
    // Enums travel as their raw text, so they share the string kind with plain text settings, and
    // only the setter of the row knows which texts are valid.
    return {[&setting] { return SettingValue::ofString(rawValue(setting.value())); },
            [&setting](const SettingValue& value) {
                const QString* text = value.asString();
                if (!text) return;
                // A text that matches no case gives an empty optional and the present value stays,
                // so an unknown case name cannot reset the setting to some default.
                if (const auto parsed = fromRawValue<E>(*text)) setting.set(*parsed);
            }};
}

// Channel maps travel as "0,1,-1,…"; pieces that are not integers are skipped, and only a
// text that leaves exactly 16 integers is assigned.
Accessors accessors(Setting<ChannelMap>& setting) {
    // Joins the entries in order, so a map starting 0, 1, -1 becomes a text starting "0,1,-1". The
    // position in the text is the index in the map.
    return {[&setting] {
                QStringList entries;
                for (qint64 entry : setting.value()) entries << QString::number(entry);
                return SettingValue::ofString(entries.join(QLatin1Char(',')));
            },
            [&setting](const SettingValue& value) {
                const QString* text = value.asString();
                if (!text) return;
                ChannelMap map;
                // The map is built by appending, so a skipped piece leaves no gap: "4,,5" gives 4
                // at index 0 and 5 at index 1. The count is taken after the skipping, not from the
                // number of commas.
                for (const QString& piece : text->split(QLatin1Char(','), Qt::SkipEmptyParts))
                    if (const auto entry = parseStrictInteger(piece)) map.append(*entry);
                // The map is collected in a local and assigned whole, so a text with 15 or 17
                // integers leaves the old routing untouched rather than half replaced. The entries
                // themselves are not checked against a range here.
                if (map.size() == 16) setting.set(map);
            }};
}

// The type of the setting picks the accessors() overload at compile time. A setting of a type
// without an overload does not compile, so a new kind of setting needs its own overload above
// before it can get a row.
template <typename T>
SettingSpec row(const char* label, const char* panel, SettingScope scope, Setting<T>& setting) {
    Accessors access = accessors(setting);
    // The values follow the member order of SettingSpec, since this is aggregate initialisation;
    // label and panel have the same type, and swapping them would compile. The texts go through
    // fromUtf8 because some labels hold an em dash, which is outside Latin-1.
    return {setting.key(), QString::fromUtf8(label), QString::fromUtf8(panel),
            scope,         std::move(access.get),    std::move(access.set)};
}

}  // namespace

SettingsRegistry::SettingsRegistry(AppSettings& s) {
    const auto portable = SettingScope::portable();
    const auto local = SettingScope::machineLocal();
    // The order here is the order that specs(), syncedSpecs() and snapshot() work in. The scope
    // decides what leaves the machine: an OSC port is portable while the destination IP beside it
    // is local, so another machine takes over the port and keeps its own address. The two audio
    // device rows use deviceByName, so that the device name can go along with the identifier.
    specs_ = {
        row("Countdown over OSC", "Countdown", portable, s.oscEnabled),
        row("Countdown OSC destination IP", "Countdown", local, s.oscHost),
        row("Countdown OSC destination port", "Countdown", portable, s.oscPort),
        row("Countdown OSC address", "Countdown", portable, s.oscAddress),
        row("Countdown OSC format", "Countdown", portable, s.oscFormat),
        row("Countdown OSC send rate", "Countdown", portable, s.oscSendRate),
        row("Countdown OSC interface", "Countdown", local, s.oscSourceAddress),
        row("OSC remote control", "API", portable, s.oscRxEnabled),
        row("OSC receive port", "API", portable, s.oscRxPort),
        row("OSC receive interface", "API", local, s.oscRxInterface),
        row("OSC address prefix", "API", portable, s.oscRxPrefix),
        row("Send data to Companion", "API", portable, s.oscStatusEnabled),
        row("Companion IP", "API", local, s.oscStatusHost),
        row("Companion feedback port", "API", portable, s.oscStatusPort),
        row("Embed timecode in SDI (ATC)", "Timecode", portable, s.embedSDITimecode),
        row("XLR LTC output", "Timecode", portable, s.xlrLtcEnabled),
        row("XLR LTC channel", "Timecode", portable, s.xlrLtcChannel),
        row("XLR LTC level", "Timecode", portable, s.xlrLtcLevelDB),
        row("XLR LTC timecode source", "Timecode", portable, s.xlrLtcRelativeMode),
        row("TC Control", "API", portable, s.tcControlEnabled),
        row("LTC input device", "API", SettingScope::deviceByName(DeviceRole::audioInput), s.ltcInputDeviceUID),
        row("LTC channel", "API", portable, s.ltcInputChannel),
        row("Monitor audio", "Audio", portable, s.monitorAudioEnabled),
        row("Monitor output device", "Audio", SettingScope::deviceByName(DeviceRole::audioOutput), s.monitorDeviceUID),
        row("Monitor audio delay", "Audio", portable, s.monitorDelayMs),
        row("Monitor sample rate", "Audio", portable, s.monitorSampleRate),
        row("SDI device audio", "Audio", portable, s.deviceAudioEnabled),
        row("SDI channel routing", "Audio", portable, s.sdiChannelMap),
        row("Monitor channel routing", "Audio", portable, s.monitorChannelMap),
        row("Countdown format", "Countdown", portable, s.countdownFormat),
        row("Countdown bookmark line", "Countdown", portable, s.countdownShowBookmark),
        row("Countdown clip names", "Countdown", portable, s.countdownShowClipNames),
        row("Countdown digits color", "Countdown", portable, s.countdownBaseColor),
        row("Countdown color change 1", "Countdown", portable, s.countdownT1Enabled),
        row("Countdown color change 1 — seconds", "Countdown", portable, s.countdownT1Seconds),
        row("Countdown color change 1 — color", "Countdown", portable, s.countdownT1Color),
        row("Countdown color change 2", "Countdown", portable, s.countdownT2Enabled),
        row("Countdown color change 2 — seconds", "Countdown", portable, s.countdownT2Seconds),
        row("Countdown color change 2 — color", "Countdown", portable, s.countdownT2Color),
        row("Floating countdown window", "Countdown", local, s.countdownFloatingEnabled),
        row("Full-screen countdown display", "Countdown", portable, s.countdownDisplayEnabled),
        row("Countdown display", "Countdown", local, s.countdownDisplayID),
        row("Countdown web page", "Countdown", portable, s.countdownWebEnabled),
        row("Countdown web port", "Countdown", portable, s.countdownWebPort),
        row("Countdown web interface", "Countdown", local, s.countdownWebInterface),
        row("Countdown DeckLink connector", "Countdown", portable, s.countdownBMDEnabled),
        row("Countdown DeckLink output", "Countdown", local, s.countdownBMDSubDevice),
        row("Countdown DeckLink format", "Countdown", portable, s.countdownBMDUse5994),
        row("Current clip name color", "Countdown", portable, s.countdownCurrentColor),
        row("Current clip name size", "Countdown", portable, s.countdownCurrentSize),
        row("Next clip name color", "Countdown", portable, s.countdownNextColor),
        row("Next clip name size", "Countdown", portable, s.countdownNextSize),
        row("Bookmark line color", "Countdown", portable, s.countdownBookmarkColor),
        row("Bookmark line size", "Countdown", portable, s.countdownBookmarkSize),
        row("Countdown digits size", "Countdown", portable, s.countdownDigitsSize),
        row("SDI timecode source", "Timecode", portable, s.sdiTimecodeAbsoluteMode),
        row("SDI LTC output", "Timecode", portable, s.outputLTC),
        row("SDI LTC timecode source", "Timecode", portable, s.ltcAbsoluteMode),
        row("SDI LTC channel", "Timecode", portable, s.ltcChannel),
        row("SDI LTC level", "Timecode", portable, s.ltcLevelDB),
        row("Analog LTC timecode source", "Timecode", portable, s.analogLTCAbsoluteMode),
    };
}

// Leaves out the 8 machine-local rows of the 61, which gives 53, the two device rows included. The
// pointers lead into specs_, so they hold only as long as this registry does.
std::vector<const SettingSpec*> SettingsRegistry::syncedSpecs() const {
    std::vector<const SettingSpec*> synced;
    for (const SettingSpec& spec : specs_)
        if (spec.scope.kind != SettingScope::Kind::machineLocal) synced.push_back(&spec);
    return synced;
}

// Searches all rows, machine-local ones too, so finding a key here does not mean that the setting
// may travel; a caller that cares has to look at the scope. An unknown key gives nullptr.
const SettingSpec* SettingsRegistry::spec(const QString& key) const {
    for (const SettingSpec& spec : specs_)
        if (spec.key == key) return &spec;
    return nullptr;
}

// Values are read one after another through the getters, so a setting changed halfway through
// would appear old or new depending on its row.
ProjectSettings SettingsRegistry::snapshot() const {
    ProjectSettings snapshot;
    for (const SettingSpec* spec : syncedSpecs()) {
        const SettingValue value = spec->get();
        snapshot.values.insert(spec->key, value);
        const QString* uid = value.asString();
        // The name is looked up for device rows with a non-empty identifier only. The null test
        // has to come before isEmpty(), because uid is null for values that are not strings.
        if (spec->scope.kind != SettingScope::Kind::deviceByName || !uid || uid->isEmpty()) continue;
        // If no present device has this identifier, the value is still in the snapshot but has no
        // entry in deviceNames. resolve() can then find the device on another machine by its
        // identifier alone.
        for (const AudioDevice& device : device_resolver::devices(spec->scope.role)) {
            if (device.uid == *uid) {
                snapshot.deviceNames.insert(spec->key, device.name);
                break;
            }
        }
    }
    return snapshot;
}

namespace device_resolver {

// Only audioInput selects the inputs; another role would be given the outputs, so a new DeviceRole
// needs a case here.
QList<AudioDevice> devices(DeviceRole role) {
    const AudioDeviceLists& lists = AudioDeviceLists::installed();
    return role == DeviceRole::audioInput ? lists.inputDevices() : lists.outputDevices();
}

// The identifier is tried against the whole list before a name is compared. If "Speakers" stands
// at index 0 under another identifier and the wanted device at index 1, index 1 wins. Both passes
// use the one list read at the start, so they cannot see different sets of devices.
std::optional<QString> resolve(const QString& uid, const std::optional<QString>& name, DeviceRole role) {
    const QList<AudioDevice> available = devices(role);
    for (const AudioDevice& device : available)
        if (device.uid == uid) return uid;
    // Without a name there is nothing to fall back on, and the empty result tells the caller that
    // the device is not here.
    if (!name) return std::nullopt;
    for (const AudioDevice& device : available)
        if (device.name == *name) return device.uid;
    return std::nullopt;
}

}  // namespace device_resolver
}  // namespace orvelo
