#pragma once

// This machine's output settings as the paired machine sees them: the snapshot every
// heartbeat carries, the screens a "display" output may be, the differences between two
// snapshots, and matching this machine's settings to the peer's.

#include "sync/model/SyncMessage.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvelo {

class AppSettings;
class SettingsNavigation;
class ThreadHandOff;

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

// One output of the application's output device list, in the snapshot's words.
struct ListedOutput {
    QString kind;  // "aja", "bmd" or "display"
    QString stableID;

    bool operator==(const ListedOutput&) const = default;
};

// Where this machine's outputs are read: the attached screens, and the output device list
// in its order (AJA cards, DeckLink devices, screens). Main thread. An empty function
// lists nothing.
struct LocalOutputs {
    std::function<std::vector<LocalDisplay>()> screens;
    std::function<std::vector<ListedOutput>()> devices;
};

// What apply works with; start-up passes the application's own, a test its own.
struct ApplyServices {
    // Required: every write goes through its setters.
    AppSettings* settings = nullptr;
    // Its re-engage handler brings the newly selected output up; without one (or without
    // navigation) the output is not ready.
    SettingsNavigation* navigation = nullptr;
    LocalOutputs outputs;
    // Required: lives on the main thread, where apply does its work.
    ThreadHandOff* mainThread = nullptr;
};

// The kind a DeckLink output has in a snapshot.
inline constexpr QLatin1String kDeckLinkKind("bmd");

// The difference that no machine but a DeckLink one can match.
extern const QSet<QString> unmatchable;

// The output settings of this machine for the given output kind ("aja", "bmd", "display",
// "none" or empty); the display's name and size only for "display" with its screen found.
SyncMessage::OutputSettingsSnapshot localSnapshot(const QString& kind, const AppSettings& settings,
                                                  const std::vector<LocalDisplay>& screens);

// A snapshot made for kind "display", restated for the given kind: the same settings,
// without the display's name and size unless the kind is "display".
SyncMessage::OutputSettingsSnapshot forKind(SyncMessage::OutputSettingsSnapshot displaySnapshot, const QString& kind);

// A known output format text naming an 8K format; any other text is not.
bool isEightKFormat(const QString& format);

// What differs between this machine's snapshot and the peer's, as labels in a fixed order
// ("device type", "mode", "format" or "format (8K is DeckLink-only)", "idle content",
// "key & fill"); empty when the outputs match. The display's name and size never count.
QStringList differences(const SyncMessage::OutputSettingsSnapshot& local,
                        const SyncMessage::OutputSettingsSnapshot& peer);

// Whether at least one of the differences can be matched. On the Primary (`fromPrimary`) a
// different device type is matched by the Backup, which finds its own output.
bool matchable(const QStringList& differences, const SyncMessage::OutputSettingsSnapshot& peer, bool fromPrimary,
               const LocalOutputs& outputs);

// The stable identifier of a local output of the snapshot's kind: for "display" a screen
// other than the main one (the same name, else the same size, else the first); for "aja"
// and "bmd" the first listed device of that vendor. None for any other kind.
std::optional<QString> localTarget(const SyncMessage::OutputSettingsSnapshot& matching, const LocalOutputs& outputs);

// "AJA", "DeckLink", "External Display", "No device" for "none" or empty; any other kind
// as it is.
QString kindLabel(const QString& kind);

// One line: the kind's label, then the mode with the format's name ("DeckLink · Fixed UHD
// 2160p 29.97", "AJA · Follow Source · idle 1080p 25"); an unknown format as it is.
QString label(const SyncMessage::OutputSettingsSnapshot& snapshot);

// Matches this machine's output settings to the peer's snapshot, switching to a local
// output of the peer's kind when there is one. Works on the main thread: called from any
// other, it hands itself there and returns before anything changed.
void apply(const SyncMessage::OutputSettingsSnapshot& snapshot, const QString& localKind,
           const ApplyServices& services);

}  // namespace OutputParity
}  // namespace orvelo
