/*
 * Turns the JSON file named by the environment variable into plain configuration structs.
 * loadSimulatedDeckLinkConfig reads and parses the whole text, and deviceOf then builds each
 * device with the small helpers above it, which put a fallback in place of a missing or wrongly
 * typed value instead of failing. A file that cannot be opened or is not a JSON object is reported
 * on standard error and gives the empty configuration. Property keys and mode codes pass through
 * fourCharacterCode, so they are stored as the 32-bit numbers the API's identifiers use.
 */
#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "devices/aja/JsonValue.h"

namespace orvelo::devices::decklink::simulated {

namespace {

using devices::aja::JsonValue;

std::string textOf(const JsonValue* value, const std::string& fallback) {
    return value != nullptr && value->kind() == JsonValue::Kind::String ? value->asString() : fallback;
}

double numberOf(const JsonValue* value, double fallback) {
    return value != nullptr && value->kind() == JsonValue::Kind::Number ? value->asNumber() : fallback;
}

// The JSON type alone picks the map a value goes to; a null, an array or an object is dropped
// without a message.
SimulatedProperties propertiesOf(const JsonValue* table) {
    SimulatedProperties properties;
    if (table == nullptr || !table->isObject()) return properties;
    for (const auto& [key, value] : table->members()) {
        const uint32_t code = fourCharacterCode(key);
        switch (value.kind()) {
        case JsonValue::Kind::Bool: properties.flags[code] = value.asBool(); break;
        case JsonValue::Kind::Number: properties.ints[code] = int64_t(value.asNumber()); break;
        case JsonValue::Kind::String: {
            const std::string& text = value.asString();
            // Six characters with a quote at each end are a code: "'pci '" keeps its inner four,
            // the space included, and is stored as the integer 0x70636920. Quoted text of another
            // length stays a string.
            if (text.size() == 6 && text.front() == '\'' && text.back() == '\'')
                properties.ints[code] = fourCharacterCode(text.substr(1, 4));
            else
                properties.strings[code] = text;
            break;
        }
        default: break;
        }
    }
    return properties;
}

SimulatedDisplayModeConfig displayModeOf(const JsonValue& mode) {
    return {.code = fourCharacterCode(textOf(mode.member("code"), "")),
            .name = textOf(mode.member("name"), ""),
            .width = long(numberOf(mode.member("width"), 1920)),
            .height = long(numberOf(mode.member("height"), 1080)),
            .frameDuration = int64_t(numberOf(mode.member("frameDuration"), 1)),
            .timeScale = int64_t(numberOf(mode.member("timeScale"), 25))};
}

bool flagOf(const JsonValue* value, bool fallback) {
    return value != nullptr && value->kind() == JsonValue::Kind::Bool ? value->asBool() : fallback;
}

SimulatedFaults faultsOf(const JsonValue* faults) {
    SimulatedFaults parsed;
    if (faults == nullptr || !faults->isObject()) return parsed;
    parsed.refuseOutput = flagOf(faults->member("refuseOutput"), false);
    parsed.refuseAudio = flagOf(faults->member("refuseAudio"), false);
    // Frame creations are counted from 0, so the fallback of -1 matches none of them.
    parsed.failFrameCreationAt = int64_t(numberOf(faults->member("failFrameCreationAt"), -1));
    parsed.stopCompletionsAfter = int64_t(numberOf(faults->member("stopCompletionsAfter"), -1));
    parsed.lateEvery = int64_t(numberOf(faults->member("lateEvery"), 0));
    return parsed;
}

SimulatedDeviceConfig deviceOf(const JsonValue& device) {
    SimulatedDeviceConfig config;
    config.modelName = textOf(device.member("modelName"), "DeckLink Simulated");
    // Falls back to the model name, which must therefore be read first.
    config.displayName = textOf(device.member("displayName"), config.modelName);
    const JsonValue* output = device.member("output");
    // Only an explicit false turns the output off; a missing or non-boolean value leaves it on.
    config.output = output == nullptr || output->kind() != JsonValue::Kind::Bool || output->asBool();
    config.attributes = propertiesOf(device.member("attributes"));
    config.status = propertiesOf(device.member("status"));
    if (const JsonValue* modes = device.member("displayModes"))
        for (const JsonValue& mode : modes->items()) config.displayModes.push_back(displayModeOf(mode));
    const auto keyingFlag = [&](const char* code) {
        const auto found = config.attributes.flags.find(fourCharacterCode(code));
        return found != config.attributes.flags.end() && found->second;
    };
    // Needs the attributes filled in above. An explicit boolean wins over both keying attributes,
    // so false hides the keyer even where "keyi" is true.
    config.keyer = flagOf(device.member("keyer"), keyingFlag("keyi") || keyingFlag("keye"));
    config.faults = faultsOf(device.member("faults"));
    return config;
}

}  // namespace

uint32_t fourCharacterCode(const std::string& text) {
    if (text.size() != 4) return 0;
    uint32_t code = 0;
    // The cast to uint8_t keeps a char with its top bit set from being sign-extended over the
    // bytes already shifted in. "Hp50" gives 0x48703530.
    for (const char c : text) code = (code << 8) | uint8_t(c);
    return code;
}

int64_t simulatedVersionNumber(const std::string& text) {
    int parts[3] = {0, 0, 0};
    // Parts that sscanf does not reach keep their 0, so "12.4" counts as 12.4.0.
    std::sscanf(text.c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
    // The major part is widened before its shift because 128 or more moved up by 24 bits does not
    // fit an int. "12.4.1" gives 0x0C040100.
    return (int64_t(parts[0] & 0xff) << 24) | ((parts[1] & 0xff) << 16) | ((parts[2] & 0xff) << 8);
}

SimulatedDeckLinkConfig loadSimulatedDeckLinkConfig() {
    SimulatedDeckLinkConfig config;
    const char* path = std::getenv(kSimulatedDevicesVariable);
    // A variable set to an empty text counts as not set, and neither case prints a message.
    if (path == nullptr || *path == '\0') return config;
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "[DECKLINK-SIM] cannot read %s (named by %s): no simulated devices\n", path,
                     kSimulatedDevicesVariable);
        return config;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const auto parsed = JsonValue::parse(text.str());
    if (!parsed.value || !parsed.value->isObject()) {
        std::fprintf(stderr, "[DECKLINK-SIM] %s is not a JSON object (%s): no simulated devices\n", path,
                     parsed.error.c_str());
        return config;
    }
    // A version that is not a string is treated as missing, so apiVersion stays empty.
    if (const JsonValue* version = parsed.value->member("apiVersion");
        version != nullptr && version->kind() == JsonValue::Kind::String)
        config.apiVersion = version->asString();
    if (const JsonValue* devices = parsed.value->member("devices"))
        for (const JsonValue& device : devices->items()) config.devices.push_back(deviceOf(device));
    return config;
}

}  // namespace orvelo::devices::decklink::simulated
