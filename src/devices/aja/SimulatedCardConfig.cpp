/*
 * Turns the JSON text that describes simulated cards into a SimulatedCardsConfig, or into one
 * error message that names the place of the first problem. loadSimulatedCardsConfig reads the file
 * and parseSimulatedCardsConfig walks the cards, with readCard and readFaults going through a
 * MemberReader for each object. All readers of one parse share a single error string; once it is
 * set, further reads give nothing, so the code can run on without checking after each member.
 * Within an object, rejectUnknown has to come last.
 */
#include "devices/aja/SimulatedCardConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "devices/aja/JsonValue.h"

namespace orvelo::devices::aja {

namespace {

// Reads one object's members, each at most once; the first problem wins and names the
// member's place ("cards[1].faults.unplugged") and what it must be.
class MemberReader {
public:
    // Keeps references to the object and the error string, so both must outlive the reader. A
    // reader for a nested object is given the same string, and its failure therefore stops the
    // outer reader as well.
    MemberReader(const JsonValue& object, std::string place, std::string& error)
        : object_(object), place_(std::move(place)), error_(error) {}

    bool failed() const { return !error_.empty(); }

    // Later problems are dropped, so a follow-on failure cannot hide the one that caused it.
    void fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = where + ": " + what;
    }

    // For the root object the place is empty and this gives ".cards"; parseSimulatedCardsConfig
    // removes the leading dot from the final message.
    std::string placeOf(const std::string& name) const { return place_ + "." + name; }

    // Returns null when the member is absent, has the wrong kind, or an earlier problem exists;
    // only the wrong kind sets a new error.
    const JsonValue* take(const std::string& name, JsonValue::Kind kind) {
        const JsonValue* value = object_.member(name);
        // Noted before any test, so that an absent or wrongly typed member still counts as known
        // in rejectUnknown.
        known_.push_back(name);
        if (!value || failed()) return nullptr;
        if (value->kind() != kind) {
            fail(placeOf(name), std::string("must be ") + JsonValue::kindName(kind));
            return nullptr;
        }
        return value;
    }

    // An absent member leaves out as it was, so values already in the configuration act as
    // defaults. flag and whole behave the same way.
    void text(const std::string& name, std::string& out) {
        if (const JsonValue* value = take(name, JsonValue::Kind::String)) out = value->asString();
    }

    void flag(const std::string& name, bool& out) {
        if (const JsonValue* value = take(name, JsonValue::Kind::Bool)) out = value->asBool();
    }

    void whole(const std::string& name, uint32_t& out, uint32_t maximum) {
        if (const JsonValue* value = take(name, JsonValue::Kind::Number))
            wholeFrom(*value, placeOf(name), out, maximum);
    }

    // Also called directly for values that did not pass through take, such as array items, hence
    // its own test of the kind.
    bool wholeFrom(const JsonValue& value, const std::string& where, uint32_t& out, uint32_t maximum) {
        const double number = value.asNumber();
        // The range is tested before the cast, because converting a double that does not fit
        // uint32_t is undefined. With a maximum of 4, both 2.5 and 5 are refused, and out keeps
        // its value.
        if (value.kind() != JsonValue::Kind::Number || number < 0 || number > maximum || std::floor(number) != number) {
            fail(where, "must be a whole number from 0 to " + std::to_string(maximum));
            return false;
        }
        out = uint32_t(number);
        return true;
    }

    // Members nobody asked for are most likely misspelt; a member given twice would
    // silently lose one of its values.
    void rejectUnknown() {
        // Compares the members with the names taken so far, so a call made before the last take
        // would refuse valid settings. Duplicates are looked for first and win over an unknown
        // name.
        const auto& members = object_.members();
        for (size_t at = 0; at < members.size(); ++at) {
            const std::string& name = members[at].first;
            for (size_t later = at + 1; later < members.size(); ++later) {
                if (members[later].first == name) fail(placeOf(name), "is given twice; keep one");
            }
        }
        for (const auto& [name, value] : members) {
            if (std::find(known_.begin(), known_.end(), name) == known_.end()) {
                std::string names;
                for (const std::string& known : known_) names += (names.empty() ? "" : ", ") + known;
                fail(placeOf(name), "is not a setting of the simulated card (known here: " + names + ")");
            }
        }
    }

private:
    const JsonValue& object_;
    std::string place_;
    std::string& error_;
    std::vector<std::string> known_;
};

// Searches the numbers 1 to 399 through videoFormatName, so no second table of names has to be
// kept in step. The first number whose name matches is returned.
std::optional<AjaVideoFormat> formatFromName(const std::string& name) {
    for (int number = 1; number < 400; ++number) {
        const AjaVideoFormat format = videoFormatFromNumber(number);
        if (format != AjaVideoFormat::Unknown && videoFormatName(format) == name) return format;
    }
    return std::nullopt;
}

// "17.1.0.3": four whole numbers.
bool parseVersion(const std::string& text, AjaDriverVersion& out) {
    uint32_t parts[4] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        // The end is tested before the character is read. "17.1" stops here at the third part,
        // because no dot is left.
        if (part > 0 && (at == end || *at++ != '.')) return false;
        const auto [next, error] = std::from_chars(at, end, parts[part]);
        if (error != std::errc()) return false;
        at = next;
    }
    if (at != end) return false;
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool parseDate(const std::string& text, AjaFirmware& out) {
    unsigned year = 0, month = 0, day = 0;
    char tail = 0;
    // The extra %c catches trailing text: "2025-06-02x" fills four fields instead of three and is
    // refused.
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &tail) != 3) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    out.year = year;
    out.month = month;
    out.day = day;
    return true;
}

// Register numbers are free keys, so this object is walked directly instead of through a
// MemberReader with its fixed names. Entries are added to what the map already holds.
void readRegisters(MemberReader& card, const std::string& name, std::map<uint32_t, uint32_t>& out) {
    const JsonValue* registers = card.take(name, JsonValue::Kind::Object);
    if (!registers) return;
    for (const auto& [key, value] : registers->members()) {
        uint32_t number = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
        // The number must use up the whole key: "12a" parses as 12 but stops at the "a", and is
        // refused.
        if (error != std::errc() || end != key.data() + key.size()) {
            card.fail(card.placeOf(name), "register names are decimal numbers, not \"" + key + "\"");
            return;
        }
        uint32_t registerValue = 0;
        if (!card.wholeFrom(value, card.placeOf(name) + "." + key, registerValue, 0xFFFFFFFFu)) return;
        out[number] = registerValue;
    }
}

void readFaults(const JsonValue& object, const std::string& place, SimulatedCardFaults& faults, std::string& error) {
    MemberReader reader(object, place, error);
    reader.flag("unplugged", faults.unplugged);
    reader.flag("openRefused", faults.openRefused);
    // This setting may be a number or the word "all", so its kind is looked at before choosing how
    // to take it. Other kinds go to whole, which reports that a number is needed.
    if (const JsonValue* failing = object.member("failingTransfers");
        failing && failing->kind() == JsonValue::Kind::String) {
        // Called for its side effect of marking the name as known; the value is already in
        // failing.
        reader.take("failingTransfers", JsonValue::Kind::String);
        if (failing->asString() == "all")
            faults.failingTransfers = kEveryTransfer;
        else
            reader.fail(reader.placeOf("failingTransfers"), "must be a number of transfers or \"all\"");
    } else {
        // The maximum stays one below kEveryTransfer, so a plain number cannot be mistaken for
        // "all".
        reader.whole("failingTransfers", faults.failingTransfers, kEveryTransfer - 1);
    }
    if (const JsonValue* lease = reader.take("leasedTo", JsonValue::Kind::Object)) {
        MemberReader holder(*lease, reader.placeOf("leasedTo"), error);
        std::string owner;
        uint32_t processId = 0;
        holder.text("owner", owner);
        holder.whole("pid", processId, 0x7FFFFFFF);
        holder.rejectUnknown();
        // An absent owner is still empty here and fails this test, which makes it required; an
        // absent pid stays 0.
        if (!holder.failed() && owner.size() != 4)
            holder.fail(holder.placeOf("owner"), "must be four characters, e.g. \"ZKSC\"");
        // Reached with exactly four characters when nothing failed, so the four indexes below are
        // valid. The pid limit of 0x7FFFFFFF makes it fit int32_t.
        if (!holder.failed()) {
            const char code[5] = {owner[0], owner[1], owner[2], owner[3], 0};
            faults.leasedTo = AjaStreamOwner{appCode(code), int32_t(processId)};
        }
    }
    if (const JsonValue* routes = reader.take("unroutable", JsonValue::Kind::Array)) {
        for (size_t at = 0; at < routes->items().size() && !reader.failed(); ++at) {
            const JsonValue& route = routes->items()[at];
            const std::string where = reader.placeOf("unroutable") + "[" + std::to_string(at) + "]";
            // The kind and size are tested first, since the later tests index items 0 and 1.
            if (route.kind() != JsonValue::Kind::Array || route.items().size() != 2 ||
                route.items()[0].kind() != JsonValue::Kind::String ||
                route.items()[1].kind() != JsonValue::Kind::String) {
                reader.fail(where, "must be a pair of crosspoint names, e.g. [\"SDIOut1Input\", \"425Mux1AYUV\"]");
                break;
            }
            const auto input = inputCrosspointFromName(route.items()[0].asString());
            const auto output = outputCrosspointFromName(route.items()[1].asString());
            // Both names are looked up before reporting; if both are unknown, the message about
            // the input stays. The pair is added only when both are known.
            if (!input) reader.fail(where, "\"" + route.items()[0].asString() + "\" is not an input crosspoint");
            if (!output) reader.fail(where, "\"" + route.items()[1].asString() + "\" is not an output crosspoint");
            if (input && output) faults.unroutable.emplace_back(*input, *output);
        }
    }
    if (const JsonValue* connectors = reader.take("wrongPayloadIdentifier", JsonValue::Kind::Array)) {
        for (size_t at = 0; at < connectors->items().size(); ++at) {
            uint32_t connector = 0;
            const std::string where = reader.placeOf("wrongPayloadIdentifier") + "[" + std::to_string(at) + "]";
            // wholeFrom has no lower limit but 0, so connector 0 needs the test below: 5 is
            // refused here, 0 there.
            if (!reader.wholeFrom(connectors->items()[at], where, connector, 4)) break;
            if (connector < 1) {
                reader.fail(where, "must be an SDI connector from 1 to 4");
                break;
            }
            faults.wrongPayloadIdentifier.push_back(int(connector));
        }
    }
    reader.rejectUnknown();
}

// Fills a card that already holds its defaults, overwriting what the object names. It does not
// return early on a problem; the caller sees it in error.
void readCard(const JsonValue& object, const std::string& place, SimulatedCardConfig& card, std::string& error) {
    MemberReader reader(object, place, error);
    AjaCardFeatures& features = card.features;
    reader.text("name", card.name);
    reader.text("description", card.description);
    reader.text("serial", card.serial);
    if (card.serial.size() > 8) reader.fail(reader.placeOf("serial"), "must be at most eight characters");
    reader.whole("deviceId", card.deviceId, 0xFFFFFFFFu);
    // Read into a local string that stays empty when the member is absent, so no branch matches
    // and fourK keeps its default. taskMode below works the same way.
    std::string raster;
    reader.text("raster", raster);
    if (raster == "HD")
        features.fourK = false;
    else if (raster == "4K")
        features.fourK = true;
    else if (!raster.empty())
        reader.fail(reader.placeOf("raster"), "must be \"HD\" (HD only) or \"4K\"");
    reader.flag("2SI", features.mux425);
    reader.whole("sdiInputs", features.sdiInputs, 8);
    reader.whole("sdiOutputs", features.sdiOutputs, 4);
    reader.whole("hdmiInputs", features.hdmiInputs, 4);
    reader.whole("hdmiOutputs", features.hdmiOutputs, 4);
    reader.whole("analogInputs", features.analogInputs, 4);
    reader.whole("analogOutputs", features.analogOutputs, 4);
    reader.whole("embeddedAudioInputChannels", features.embeddedAudioInputChannels, 128);
    reader.whole("embeddedAudioOutputChannels", features.embeddedAudioOutputChannels, 128);
    reader.whole("frameStores", features.frameStores, 4);
    reader.whole("audioSystems", features.audioSystems, 8);
    reader.flag("crosspointTable", features.crosspointTable);
    reader.flag("twelveGRouting", features.twelveGRouting);
    reader.flag("twelveGSdi", features.twelveGSdi);
    reader.flag("bidirectionalSdi", features.bidirectionalSdi);
    reader.flag("multiFormat", features.multiFormat);
    reader.flag("multiFormatOn", card.multiFormatOn);
    // JSON null is accepted besides a format name. Since text would refuse that kind, it is taken
    // separately, which also marks the member as known.
    if (const JsonValue* reference = object.member("reference");
        reference && reference->kind() == JsonValue::Kind::Null) {
        reader.take("reference", JsonValue::Kind::Null);
    } else {
        std::string name;
        reader.text("reference", name);
        const auto format = formatFromName(name);
        if (!name.empty() && !format)
            reader.fail(reader.placeOf("reference"),
                        "\"" + name + "\" is not a format name such as \"1080i50\" or \"1080p25\"");
        card.reference = format.value_or(AjaVideoFormat::Unknown);
    }
    std::string taskMode;
    reader.text("taskMode", taskMode);
    if (taskMode == "disabled")
        card.taskMode = AjaTaskMode::Disabled;
    else if (taskMode == "standard")
        card.taskMode = AjaTaskMode::Standard;
    else if (taskMode == "oem")
        card.taskMode = AjaTaskMode::Oem;
    else if (!taskMode.empty())
        reader.fail(reader.placeOf("taskMode"), "must be \"disabled\", \"standard\" or \"oem\"");
    std::string version;
    reader.text("driverVersion", version);
    // An empty string counts as not given and keeps the version the card already has; firmwareDate
    // follows the same rule.
    if (!version.empty() && !parseVersion(version, card.driverVersion))
        reader.fail(reader.placeOf("driverVersion"), "must be four numbers such as \"17.1.0.3\"");
    std::string firmwareDate;
    reader.text("firmwareDate", firmwareDate);
    if (!firmwareDate.empty() && !parseDate(firmwareDate, card.firmware))
        reader.fail(reader.placeOf("firmwareDate"), "must be a date such as \"2025-06-02\"");
    // Kept apart from the date: parseDate sets year, month and day and leaves the revision alone.
    reader.whole("firmwareRevision", card.firmware.revision, 0xFFFFFFFFu);
    reader.text("driverConnectionType", card.driverConnectionType);
    readRegisters(reader, "virtualRegisters", card.virtualRegisters);
    readRegisters(reader, "registers", card.registers);
    if (const JsonValue* faults = reader.take("faults", JsonValue::Kind::Object))
        readFaults(*faults, reader.placeOf("faults"), card.faults, error);
    reader.rejectUnknown();
}

}  // namespace

// Features not set here, such as hdmiInputs and twelveGRouting, keep the values AjaCardFeatures
// starts with.
AjaCardFeatures SimulatedCardConfig::defaultFeatures() {
    AjaCardFeatures features;
    features.sdiInputs = 4;
    features.sdiOutputs = 4;
    features.hdmiOutputs = 1;
    features.embeddedAudioInputChannels = 16;
    features.embeddedAudioOutputChannels = 16;
    features.frameStores = 4;
    features.audioSystems = 4;
    features.crosspointTable = true;
    features.twelveGSdi = true;
    features.mux425 = true;
    features.bidirectionalSdi = true;
    features.multiFormat = true;
    features.fourK = true;
    return features;
}

SimulatedCardsConfigResult parseSimulatedCardsConfig(std::string_view json) {
    JsonParseResult parsed = JsonValue::parse(json);
    if (!parsed.value) return {std::nullopt, "not valid JSON: " + parsed.error};
    const JsonValue& root = *parsed.value;
    if (!root.isObject()) return {std::nullopt, "the file must hold one object with a \"cards\" list"};
    std::string error;
    MemberReader reader(root, "", error);
    const JsonValue* cards = reader.take("cards", JsonValue::Kind::Array);
    // take gives null both for a missing list and for one of the wrong kind; the second has
    // already set an error, so only the first is reported here.
    if (!cards && !reader.failed())
        reader.fail("cards", "is missing: list the simulated cards, e.g. {\"cards\": [{}]}");
    reader.rejectUnknown();
    SimulatedCardsConfig config;
    // Stops at the first card with a problem. An empty list is accepted and gives a configuration
    // without cards.
    for (size_t at = 0; cards && at < cards->items().size() && error.empty(); ++at) {
        const std::string place = "cards[" + std::to_string(at) + "]";
        const JsonValue& card = cards->items()[at];
        if (!card.isObject()) {
            error = place + ": must be " + JsonValue::kindName(JsonValue::Kind::Object);
            break;
        }
        // The card is added first and filled in place. A half-read card does no harm, because the
        // whole configuration is dropped when error is set.
        readCard(card, place, config.cards.emplace_back(), error);
    }
    // Places under the root start with a dot, so ".cards: ..." becomes "cards: ..."; those inside
    // a card, such as "cards[0].serial", have none to remove.
    if (!error.empty()) return {std::nullopt, error.front() == '.' ? error.substr(1) : error};
    return {std::move(config), {}};
}

// Read as binary so the parser gets the file's bytes unchanged. Parse errors get the path put in
// front, so the message also tells which file to mend.
SimulatedCardsConfigResult loadSimulatedCardsConfig(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {std::nullopt, "cannot read \"" + path + "\""};
    std::ostringstream text;
    text << file.rdbuf();
    SimulatedCardsConfigResult result = parseSimulatedCardsConfig(text.str());
    if (!result.config) result.error = "\"" + path + "\": " + result.error;
    return result;
}

}  // namespace orvelo::devices::aja
