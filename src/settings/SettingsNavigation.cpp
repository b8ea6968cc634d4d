/*
 * Carries requests to open a certain place in Settings and keeps what is known of the attached
 * output device. Request setters emit on each write, whereas capability setters emit only on a
 * difference. refreshSupportedFormats joins the device name, the SDI flag and the installed query
 * into rows of text, which stay until clearSupportedFormats or a successful refresh replaces them.
 * The tables give the three navigation enumerations the texts that the templates in
 * SettingsEnums.h look up.
 */
#include "settings/SettingsNavigation.h"

#include <cmath>

namespace orvelo {

using namespace std::string_view_literals;

// allCases returns the tabs in this row order, so it has to stay the same as the declaration,
// which is the sidebar's order.
const std::array<std::pair<SettingsTab, std::string_view>, 9> EnumCases<SettingsTab>::table{{
    {SettingsTab::general, "general"sv},
    {SettingsTab::ajaOutput, "ajaOutput"sv},
    {SettingsTab::audio, "audio"sv},
    {SettingsTab::timecode, "timecode"sv},
    {SettingsTab::countdown, "countdown"sv},
    {SettingsTab::backup, "backup"sv},
    {SettingsTab::device, "device"sv},
    {SettingsTab::osc, "osc"sv},
    {SettingsTab::help, "help"sv},
}};

const std::array<std::pair<HelpSubTab, std::string_view>, 5> EnumCases<HelpSubTab>::table{{
    {HelpSubTab::guide, "guide"sv},
    {HelpSubTab::keyboard, "keyboard"sv},
    {HelpSubTab::api, "api"sv},
    {HelpSubTab::backupSetup, "backupSetup"sv},
    {HelpSubTab::logs, "logs"sv},
}};

const std::array<std::pair<TimecodeSection, std::string_view>, 4> EnumCases<TimecodeSection>::table{{
    {TimecodeSection::sdiATC, "sdiATC"sv},
    {TimecodeSection::analogLTCBNC, "analogLTCBNC"sv},
    {TimecodeSection::sdiHANCLTC, "sdiHANCLTC"sv},
    {TimecodeSection::xlrLTC, "xlrLTC"sv},
}};

// Titles are for display and can differ from the raw values: ajaOutput shows "Output" and osc
// shows "API", so a title cannot be fed to fromRawValue. With no default label, a compiler that
// warns about unhandled cases can point out a tab added without a title.
QString title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("General");
    case SettingsTab::ajaOutput: return QStringLiteral("Output");
    case SettingsTab::audio: return QStringLiteral("Audio");
    case SettingsTab::timecode: return QStringLiteral("Timecode");
    case SettingsTab::countdown: return QStringLiteral("Countdown");
    case SettingsTab::backup: return QStringLiteral("Backup");
    case SettingsTab::device: return QStringLiteral("Device");
    case SettingsTab::osc: return QStringLiteral("API");
    case SettingsTab::help: return QStringLiteral("Help");
    }
    return {};
}

QString symbolName(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("gearshape");
    case SettingsTab::ajaOutput: return QStringLiteral("tv");
    case SettingsTab::audio: return QStringLiteral("speaker.wave.2");
    case SettingsTab::timecode: return QStringLiteral("clock");
    case SettingsTab::countdown: return QStringLiteral("timer");
    case SettingsTab::backup: return QStringLiteral("arrow.triangle.2.circlepath");
    case SettingsTab::device: return QStringLiteral("cable.connector");
    case SettingsTab::osc: return QStringLiteral("network");
    case SettingsTab::help: return QStringLiteral("questionmark.circle");
    }
    return {};
}

QString title(HelpSubTab subTab) {
    switch (subTab) {
    case HelpSubTab::guide: return QStringLiteral("Guide");
    case HelpSubTab::keyboard: return QStringLiteral("Keyboard");
    case HelpSubTab::api: return QStringLiteral("API");
    case HelpSubTab::backupSetup: return QStringLiteral("Backup Setup");
    case HelpSubTab::logs: return QStringLiteral("Logs");
    }
    return {};
}

// The instance is built on the first call, and as a QObject it belongs to the thread that makes
// that call.
SettingsNavigation& SettingsNavigation::shared() {
    static SettingsNavigation navigation;
    return navigation;
}

// Requests notify on every write, a repeated one included: the consumer clears each in
// between, so the same tab asked twice is taken twice.
void SettingsNavigation::setRequestedTab(std::optional<SettingsTab> tab) {
    // Stored before the signal, so a directly connected slot reads the new request. Clearing is a
    // write as well and emits again: a slot that clears the request while handling it is
    // re-entered and must accept an empty one.
    requestedTab_ = tab;
    emit requestedTabChanged();
}

void SettingsNavigation::setRequestedTimecodeSection(std::optional<TimecodeSection> section) {
    requestedTimecodeSection_ = section;
    emit requestedTimecodeSectionChanged();
}

void SettingsNavigation::setRequestedHelpSubTab(std::optional<HelpSubTab> subTab) {
    requestedHelpSubTab_ = subTab;
    emit requestedHelpSubTabChanged();
}

namespace {

// Assigns before answering true, so the callers emit only once the new value can be read.
template <typename T>
bool assignIfDifferent(T& stored, const T& value) {
    if (stored == value) return false;
    stored = value;
    return true;
}

// The height has two uses: compared with rasterHeight it selects the family's formats, and
// together with the width it is what the device is asked about.
struct FormatFamily {
    QString name;
    int width;
    int height;
};

// Each family holds eight formats, at these rates in declaration order.
constexpr std::array<double, 8> kFamilyRates{23.976, 24, 25, 29.97, 30, 50, 59.94, 60};

// The order here is the order of the finished rows. A static inside the function builds the
// strings on first use instead of during program start-up.
const std::array<FormatFamily, 3>& formatFamilies() {
    static const std::array<FormatFamily, 3> families{{
        {QStringLiteral("1080p"), 1920, 1080},
        {QStringLiteral("UHD 2160p"), 3840, 2160},
        {QStringLiteral("8K 4320p"), 7680, 4320},
    }};
    return families;
}

// Reads the raster from the raw text, so it depends on the prefixes in the format table. "uhd4320"
// must be tested before the shorter "uhd", which would otherwise claim the 8K formats as 2160.
int rasterHeight(AJAOutputFormat format) {
    const QString raw = rawValue(format);
    if (raw.startsWith(QLatin1String("uhd4320"))) return 4320;
    if (raw.startsWith(QLatin1String("uhd"))) return 2160;
    return 1080;
}

// A whole rate prints without decimals and the others with two: 25 gives "25", and 23.976 rounds
// to "23.98".
QString rateLabel(double fps) {
    if (fps == std::floor(fps)) return QString::number(qint64(fps));
    return QString::asprintf("%.2f", fps);
}

}  // namespace

// The capability setters and the device name share one signal that carries no detail, so a
// listener has to read again whichever values it uses.
void SettingsNavigation::setDeviceSupportsLTCBNC(bool supported) {
    if (assignIfDifferent(deviceSupportsLTCBNC_, supported)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::setDeviceSupportsXLRLTC(bool supported) {
    if (assignIfDifferent(deviceSupportsXLRLTC_, supported)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::setDeviceSupportsSDIAudio(bool supported) {
    if (assignIfDifferent(deviceSupportsSDIAudio_, supported)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::setDeviceSupportsKeying(bool supported) {
    if (assignIfDifferent(deviceSupportsKeying_, supported)) emit deviceCapabilitiesChanged();
}

// The format rows are not touched here: after a change of name they still describe the device in
// supportedFormatsDevice until they are refreshed or cleared.
void SettingsNavigation::setAttachedDeviceName(const QString& name) {
    if (assignIfDifferent(attachedDeviceName_, name)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::refreshSupportedFormats() {
    if (attachedDeviceName_.isEmpty() || !deviceSupportsSDIAudio_ || !deviceFormatSupportHandler) return;
    // The name is recorded even when no format was accepted, so the test for rows is what makes
    // the next call ask again. Since the name is the only key, another device with the same name
    // keeps the existing rows until clearSupportedFormats is called.
    if (supportedFormatsDevice_ == attachedDeviceName_ && !supportedFormatRows_.isEmpty()) return;

    const std::vector<AJAOutputFormat> formats = allCases<AJAOutputFormat>();
    QList<SupportedFormatRow> rows;
    for (const FormatFamily& family : formatFamilies()) {
        QStringList rates;
        for (size_t index = 0; index < formats.size(); ++index) {
            if (rasterHeight(formats[index]) != family.height) continue;
            // The index counts through all formats and not within the family; the modulo works
            // because each family starts at a multiple of eight. uhd2160p2997 is at 11, and 11 % 8
            // = 3 gives 29.97. The device is asked with the unrounded rate, such as 23.976, and
            // only the label is rounded.
            const double fps = kFamilyRates[index % kFamilyRates.size()];
            if (deviceFormatSupportHandler(family.width, family.height, fps)) rates.append(rateLabel(fps));
        }
        if (!rates.isEmpty()) rows.append({family.name, rates.join(QStringLiteral(" \u00b7 "))});
    }
    supportedFormatRows_ = rows;
    emit supportedFormatRowsChanged();
    supportedFormatsDevice_ = attachedDeviceName_;
}

// Lets a later refresh query the same device again. The signal goes out only when there were rows
// to drop.
void SettingsNavigation::clearSupportedFormats() {
    if (!supportedFormatRows_.isEmpty()) {
        supportedFormatRows_.clear();
        emit supportedFormatRowsChanged();
    }
    supportedFormatsDevice_.clear();
}

}  // namespace orvelo
