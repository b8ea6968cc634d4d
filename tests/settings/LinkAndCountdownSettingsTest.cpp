// The settings the Primary/Backup link, the programme output and the countdown read: each
// under its exact key, with its default in an empty store, and what a bad stored value loads
// as (the stored value itself stays until the setting is assigned).
#include "settings/AppSettings.h"

#include "SettingValueReader.h"
#include "SettingsTestStore.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::SettingReader;
using test::SettingsTestStore;

using SettingOf = std::function<const SettingBase&(const AppSettings&)>;

// One row of the table. The key and the default are checked against an empty store, and the bad
// value against a store of the row's own.
struct KeyCase {
    const char* key;
    // Gives the setting through its common base, which is enough to ask for its key; the typed
    // value comes from the reader.
    SettingOf setting;
    SettingReader read;
    QVariant defaultValue;
    // Put in the store under the key before loading: a value of the wrong type, a number out of
    // range or a text that names no case.
    QVariant badStored;
    // Often the default, but not in every row: a backup delay of 45.0 loads as 30.0, and a display
    // number of -3 stays -3.
    QVariant loadedAs;
};

// Expands to two initializers, the setting and its reader, so one name fills both fields and a row
// cannot check the key of one setting and the value of another. The explicit return type matters:
// without it the lambda would return a copy, and the reference handed out by the std::function
// would dangle.
#define SETTING(name) [](const AppSettings& s) -> const SettingBase& { return s.name; }, READ(name)

TEST(LinkAndCountdownSettings, KeyDefaultAndLoadOfABadStoredValue) {
    // The bad value of the Boolean rows. Where the default is true, as for firingEnabled, it shows
    // that the load falls back to the default and not simply to false.
    const QString maybe = QStringLiteral("maybe");
    // The bad value of the text rows, where the wrong type has to be something other than a text.
    const QVariantList list{qlonglong(1)};
    // Whole numbers are written as long long and fractional ones as double, the types toVariant
    // gives, so that each side of a comparison holds the same kind of QVariant.
    const KeyCase cases[] = {
        {"appSettings.sync.enabled", SETTING(syncEnabled), false, maybe, false},
        {"appSettings.sync.interface", SETTING(syncInterface), "", list, ""},
        {"appSettings.sync.leadMs", SETTING(syncLeadMs), 200.0, 500.5, 200.0},
        {"appSettings.sync.backupDelaySec", SETTING(syncBackupDelaySec), 0.0, 45.0, 30.0},
        {"appSettings.sync.firingEnabled", SETTING(syncFiringEnabled), true, maybe, true},
        {"appSettings.sync.showFolderPath", SETTING(syncShowFolderPath), "", list, ""},
        {"appSettings.sync.remoteShowFolderPath", SETTING(syncRemoteShowFolderPath), "", list, ""},
        {"appSettings.output.selectedStableID", SETTING(selectedOutputStableID), "", list, ""},
        {"appSettings.aja.outputMode", SETTING(outputMode), "followSource", "Fixed", "followSource"},
        {"appSettings.aja.defaultOutputFormat", SETTING(defaultOutputFormat), "uhd2160p2997", "hd1080p26",
         "uhd2160p2997"},
        {"appSettings.aja.idleContent", SETTING(idleContent), "black", "video", "black"},
        {"appSettings.output.keyFillEnabled", SETTING(keyFillEnabled), false, maybe, false},
        {"appSettings.output.keyFillExternal", SETTING(keyFillExternal), true, maybe, true},
        // A text that names no format loads as it stands; the countdown reads it as "hhmmss".
        {"appSettings.countdown.format", SETTING(countdownFormat), "mmss", "minutes", "minutes"},
        {"appSettings.countdown.baseColor", SETTING(countdownBaseColor), "white", list, "white"},
        {"appSettings.countdown.t1Color", SETTING(countdownT1Color), "orange", list, "orange"},
        {"appSettings.countdown.t2Color", SETTING(countdownT2Color), "red", list, "red"},
        {"appSettings.countdown.currentColor", SETTING(countdownCurrentColor), "gray", list, "gray"},
        {"appSettings.countdown.nextColor", SETTING(countdownNextColor), "gray", list, "gray"},
        {"appSettings.countdown.bookmarkColor", SETTING(countdownBookmarkColor), "white", list, "white"},
        {"appSettings.countdown.t1Enabled", SETTING(countdownT1Enabled), true, maybe, true},
        {"appSettings.countdown.t2Enabled", SETTING(countdownT2Enabled), true, maybe, true},
        {"appSettings.countdown.t1Seconds", SETTING(countdownT1Seconds), 15LL, qlonglong(0), 15LL},
        {"appSettings.countdown.t2Seconds", SETTING(countdownT2Seconds), 5LL, qlonglong(-1), 5LL},
        {"appSettings.countdown.showClipNames", SETTING(countdownShowClipNames), false, maybe, false},
        {"appSettings.countdown.showBookmark", SETTING(countdownShowBookmark), false, maybe, false},
        {"appSettings.countdown.currentSize", SETTING(countdownCurrentSize), 16LL, qlonglong(0), 16LL},
        {"appSettings.countdown.nextSize", SETTING(countdownNextSize), 16LL, qlonglong(-5), 16LL},
        {"appSettings.countdown.bookmarkSize", SETTING(countdownBookmarkSize), 20LL, qlonglong(0), 20LL},
        {"appSettings.countdown.digitsSize", SETTING(countdownDigitsSize), 100LL, qlonglong(0), 100LL},
        {"appSettings.countdown.floatingWindow", SETTING(countdownFloatingEnabled), false, maybe, false},
        {"appSettings.countdown.displayEnabled", SETTING(countdownDisplayEnabled), false, maybe, false},
        // A display number is loaded without a range check.
        {"appSettings.countdown.displayID", SETTING(countdownDisplayID), 0LL, qlonglong(-3), -3LL},
        {"appSettings.countdown.webEnabled", SETTING(countdownWebEnabled), false, maybe, false},
        {"appSettings.countdown.webPort", SETTING(countdownWebPort), 8181LL, qlonglong(1023), 8181LL},
        {"appSettings.countdown.webInterface", SETTING(countdownWebInterface), "", list, ""},
        {"appSettings.countdown.bmdEnabled", SETTING(countdownBMDEnabled), false, maybe, false},
        {"appSettings.countdown.bmdSubDevice", SETTING(countdownBMDSubDevice), "", list, ""},
        {"appSettings.countdown.bmdUse5994", SETTING(countdownBMDUse5994), false, maybe, false},
    };
#undef SETTING
    // One empty store serves all rows, since the loop only reads the defaults from it.
    SettingsTestStore empty;
    const AppSettings defaults(empty.store());
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.setting(defaults).key(), QString::fromLatin1(c.key));
        EXPECT_EQ(c.read(defaults), c.defaultValue);

        // A fresh store for each row, so that the bad value of one setting cannot reach the load
        // of another.
        SettingsTestStore fixture{{"appSettings.defaultsVersion", 2LL}, {c.key, c.badStored}};
        const AppSettings loaded(fixture.store());
        EXPECT_EQ(c.read(loaded), c.loadedAs);
        // The fallback lives in the loaded setting only. A leadMs of 500.5 reads as 200.0 while
        // the store still holds 500.5.
        EXPECT_EQ(fixture.store().object(c.key), c.badStored);
    }
}

}  // namespace
}  // namespace orvelo
