/*
 * Turns a timecode section, the attached device's capabilities and the operator's values into what
 * the panel shows. Availability comes first: the capabilities are read from the navigation,
 * sectionAvailable() picks the one a section needs, and that answer drives both the footer and the
 * enabling of controls. The functions keep no state, so they can be called in any order and again
 * after each change.
 */
#include "settingsui/TimecodeSettingsRules.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

// The values fill the struct by position, in its declaration order. All three are bool, so a
// swapped pair would compile and mix up the outputs.
TimecodeCapabilities TimecodeCapabilities::of(const SettingsNavigation& navigation) {
    return {navigation.deviceSupportsSDIAudio(), navigation.deviceSupportsLTCBNC(), navigation.deviceSupportsXLRLTC()};
}

QString sectionTitle(TimecodeSection section) {
    switch (section) {
    case TimecodeSection::sdiATC: return QStringLiteral("SDI embedded (ATC)");
    case TimecodeSection::analogLTCBNC: return QStringLiteral("Analog LTC output (BNC)");
    case TimecodeSection::xlrLTC: return QStringLiteral("Analog LTC output (XLR + SDI audio)");
    case TimecodeSection::sdiHANCLTC: return QStringLiteral("LTC on SDI audio (channels 9–16)");
    }
    // Reached only by a value outside the enumeration. With no default label in the switch,
    // compilers can warn when a new section is left out.
    return {};
}

bool sectionAvailable(TimecodeSection section, const TimecodeCapabilities& capabilities) {
    switch (section) {
    case TimecodeSection::sdiATC:
    // Both SDI sections hang on one capability, so they become unavailable together.
    case TimecodeSection::sdiHANCLTC: return capabilities.sdiAudio;
    case TimecodeSection::analogLTCBNC: return capabilities.ltcBNC;
    case TimecodeSection::xlrLTC: return capabilities.xlrLTC;
    }
    return false;
}

QString attachedDeviceLabel(const QString& deviceName) {
    return deviceName.isEmpty() ? QStringLiteral("this output device") : QStringLiteral("the ") + deviceName;
}

namespace {

QString explanation(TimecodeSection section) {
    switch (section) {
    case TimecodeSection::sdiATC:
        return QStringLiteral(
            "ATC / RP-188 travels inside the SDI signal's VANC space, so monitors and scopes read timecode directly "
            "from the wire without needing any audio channels.");
    case TimecodeSection::analogLTCBNC:
        return QStringLiteral("The AJA / Blackmagic device's LTC BNC output is always on.");
    case TimecodeSection::xlrLTC:
        return QStringLiteral(
            "The Io 4K Plus's breakout cable exposes 8 analog audio outputs, and each is a hardware mirror of the "
            "matching SDI embedded channel — so LTC written here comes out both on the chosen XLR and on SDI audio "
            "channel 1–8.");
    case TimecodeSection::sdiHANCLTC:
        return QStringLiteral(
            "Encodes LTC as an audio waveform on an SDI-only HANC channel (9–16). Level sets its amplitude.");
    }
    return {};
}

// Why the device cannot carry the section's timecode, after its name.
QString unavailableSuffix(TimecodeSection section) {
    // The BNC and XLR texts send the operator to the form "below", which holds while
    // kTimecodeSectionOrder puts sdiHANCLTC after both.
    switch (section) {
    case TimecodeSection::sdiATC:
        return QStringLiteral(" — an external display carries no SDI signal to embed timecode into.");
    case TimecodeSection::analogLTCBNC:
        return QStringLiteral(
            " — it has no dedicated analog LTC output. Use \"LTC on SDI audio\" below to feed LTC to downstream "
            "gear.");
    case TimecodeSection::xlrLTC:
        return QStringLiteral(
            " — it has no analog breakout that LTC can be routed onto. Use \"LTC on SDI audio\" below instead.");
    case TimecodeSection::sdiHANCLTC:
        return QStringLiteral(
            " — an external display carries no SDI signal, so there are no embedded audio channels to write LTC "
            "onto. Use the OSC countdown (Settings → Countdown), or an SDI output device.");
    }
    return {};
}

std::vector<PickerEntry> channelEntries(qint64 first, qint64 last) {
    std::vector<PickerEntry> entries;
    for (qint64 channel = first; channel <= last; ++channel)
        entries.push_back({QStringLiteral("Channel ") + QString::number(channel), channel});
    return entries;
}

}  // namespace

QString sectionFooter(TimecodeSection section, bool available, const QString& deviceName) {
    if (available) return explanation(section);
    // The suffix brings its own leading space and dash. With no name known, the BNC footer starts
    // "Not available on this output device — it has no dedicated analog LTC output."
    return QStringLiteral("Not available on ") + attachedDeviceLabel(deviceName) + unavailableSuffix(section);
}

// A missing output overrules a stored "on": (false, true) gives {false, false}, while (true,
// false) leaves just the toggle usable.
SectionEnabling sectionEnabling(bool available, bool outputOn) { return {available, available && outputOn}; }

QString levelText(double levelDB) {
    const QString text = QString::asprintf("%.0f dBFS", levelDB);
    // A level just under zero rounds to zero, which has no sign.
    return text.startsWith(QLatin1String("-0 ")) ? text.mid(1) : text;
}

// Rounds before clamping: -6.5 is stored as -7, and -30.6 becomes -31 and then -30.
double roundedLevel(double sliderValue) {
    // Adding zero turns a rounded -0 into 0, which is what is stored and shown.
    return std::clamp(std::round(sliderValue), kMinLtcLevelDB, kMaxLtcLevelDB) + 0.0;
}

std::vector<PickerEntry> timecodeSourceEntries() {
    return {{QStringLiteral("Embedded TC"), false}, {QStringLiteral("Relative TC"), true}};
}

std::vector<PickerEntry> breakoutChannelEntries() { return channelEntries(1, 8); }

// Starts where the breakout's range ends, so the two pickers share no channel.
std::vector<PickerEntry> hancChannelEntries() { return channelEntries(9, 16); }

}  // namespace orvelo
