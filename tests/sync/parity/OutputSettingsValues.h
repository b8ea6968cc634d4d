/*
 * Gives the parity tests short ways to set up and check output settings. A test fills an
 * OutputSettings, writes it to an AppSettings, runs the code under test and reads the settings
 * back to compare them as one value. Snapshots are built separately from raw strings, so tests can
 * also use kinds, modes and formats that the enums do not have.
 */
#pragma once

// The output settings a parity test starts from or expects, and snapshots written in one line.

#include "settings/AppSettings.h"
#include "sync/model/SyncMessage.h"

#include <optional>
#include <ostream>

namespace orvelo::test {

using Snapshot = SyncMessage::OutputSettingsSnapshot;

// The output kind of a screen.
inline const QString kDisplay = QStringLiteral("display");

// Designated initialisers in the tests must follow this member order. A new setting has to be
// added to writeTo and readFrom too.
struct OutputSettings {
    AJAOutputMode mode = AJAOutputMode::fixed;
    AJAOutputFormat format = AJAOutputFormat::hd1080p25;
    AJAIdleContent idle = AJAIdleContent::black;
    bool keyFill = false;
    bool keyFillExternal = false;
    QString selectedOutput = {};

    void writeTo(AppSettings& settings) const {
        settings.outputMode.set(mode);
        settings.defaultOutputFormat.set(format);
        settings.idleContent.set(idle);
        settings.keyFillEnabled.set(keyFill);
        settings.keyFillExternal.set(keyFillExternal);
        settings.selectedOutputStableID.set(selectedOutput);
    }

    static OutputSettings readFrom(const AppSettings& settings) {
        // Filled by position: swapping the two key flags would still compile, as both are bool.
        return {settings.outputMode.value(),      settings.defaultOutputFormat.value(),
                settings.idleContent.value(),     settings.keyFillEnabled.value(),
                settings.keyFillExternal.value(), settings.selectedOutputStableID.value()};
    }

    // Compares each member, so a setting changed by mistake fails a test as well.
    bool operator==(const OutputSettings&) const = default;
};

inline void PrintTo(const OutputSettings& settings, std::ostream* out) {
    *out << "{" << rawValue(settings.mode).toStdString() << ", " << rawValue(settings.format).toStdString() << ", "
         << rawValue(settings.idle).toStdString() << ", keyFill " << settings.keyFill << ", external "
         << settings.keyFillExternal << ", \"" << settings.selectedOutput.toStdString() << "\"}";
}

inline Snapshot snapshot(QString kind, QString mode, QString format, QString idle, bool keyFill = false,
                         bool keyFillExternal = false, std::optional<QString> displayName = std::nullopt,
                         std::optional<QString> displayPixels = std::nullopt) {
    return Snapshot{std::move(kind), std::move(mode), std::move(format),      std::move(idle),
                    keyFill,         keyFillExternal, std::move(displayName), std::move(displayPixels)};
}

}  // namespace orvelo::test
