#pragma once

// This machine's output settings as the paired machine sees them: the snapshot every
// heartbeat carries, and the screens a "display" output may be.

#include "sync/model/SyncMessage.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvelo {

class AppSettings;

namespace OutputParity {

// One attached screen. The design names a Mac's screen list; here the list is Qt's
// screens, numbered as in "display:<n>" output identifiers.
struct LocalDisplay {
    quint32 id = 0;  // the screen's stable display number
    QString name;
    QString pixels;  // current size in pixels, "3840x2160"; empty when the screen has none
    bool isPrimary = false;

    // The screen that `selectedOutputStableID` ("display:" and a display number) names,
    // among the attached ones.
    static std::optional<LocalDisplay> selected(const QString& selectedOutputStableID,
                                                const std::vector<LocalDisplay>& all);

    bool operator==(const LocalDisplay&) const = default;
};

// The output settings of this machine for the given output kind ("aja", "bmd", "display",
// "none" or empty); the display's name and size only for "display" with its screen found.
SyncMessage::OutputSettingsSnapshot localSnapshot(const QString& kind, const AppSettings& settings,
                                                  const std::vector<LocalDisplay>& screens);

// A snapshot made for kind "display", restated for the given kind: the same settings,
// without the display's name and size unless the kind is "display".
SyncMessage::OutputSettingsSnapshot forKind(SyncMessage::OutputSettingsSnapshot displaySnapshot, const QString& kind);

}  // namespace OutputParity
}  // namespace orvelo
