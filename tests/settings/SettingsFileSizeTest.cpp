// The settings file against the size its load reads: a save never writes a file the next
// start would refuse, and a value that would take the file past that size is the one left
// out, not every other setting.
#include "core/UserDefaults.h"
#include "log/Log.h"

#include "SettingsTestStore.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHash>

namespace orvelo {
namespace {

using test::SettingsTestStore;

constexpr qint64 kLoadBound = 8 * 1024 * 1024;

// Many short texts in lists, as the recent projects and the channel maps are: about 7.6 MB
// written compact, nearly twice that indented, which is past what a load reads.
QHash<QString, QVariantList> settingsNearTheBound() {
    QHash<QString, QVariantList> settings;
    for (int key = 0; key < 60; ++key) {
        QVariantList texts;
        for (int element = 0; element < 2500; ++element)
            texts.append(QStringLiteral("/media/show/clip-%1-%2.mov").arg(key).arg(element).leftJustified(40, '_'));
        settings.insert(QStringLiteral("appSettings.list%1").arg(key), texts);
    }
    return settings;
}

void store(UserDefaults& defaults, const QHash<QString, QVariantList>& settings) {
    for (auto setting = settings.constBegin(); setting != settings.constEnd(); ++setting)
        defaults.setArray(setting.key(), setting.value());
}

void expectKept(UserDefaults& defaults, const QHash<QString, QVariantList>& settings) {
    for (auto setting = settings.constBegin(); setting != settings.constEnd(); ++setting)
        EXPECT_EQ(defaults.arrayValue(setting.key()), setting.value()) << setting.key().toStdString();
}

TEST(SettingsFileSize, AFileNearTheBoundIsSavedSoThatTheNextStartReadsEverySetting) {
    const auto settings = settingsNearTheBound();
    SettingsTestStore fixture;
    store(fixture.store(), settings);
    ASSERT_TRUE(fixture.store().flush());

    // The next start reads it whole, and one small change saves it all again.
    log::Recorder recorder;
    UserDefaults& second = fixture.relaunch();
    EXPECT_FALSE(second.loadNotice().has_value()) << second.loadNotice()->toStdString();
    second.setInteger("appSettings.osc.port", 9000);
    ASSERT_TRUE(second.flush());

    UserDefaults& third = fixture.relaunch();
    EXPECT_TRUE(recorder.linesTagged("[SETTINGS]").empty());
    EXPECT_LE(QFileInfo(fixture.path()).size(), kLoadBound);
    expectKept(third, settings);
    EXPECT_EQ(third.integerValue("appSettings.osc.port"), 9000);
}

TEST(SettingsFileSize, ASmallFileStaysIndentedForAReader) {
    SettingsTestStore fixture({{QStringLiteral("appSettings.osc.port"), 9000}});
    ASSERT_TRUE(fixture.store().flush());
    QFile file(fixture.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\n    \"appSettings.osc.port\": {"));
}

struct OversizedValueCase {
    const char* name;
    bool nearTheBound;
    // What the key held before, when anything.
    std::optional<QString> before;
    qint64 size;
};

TEST(SettingsFileSize, AValueThatWouldTakeTheFilePastTheBoundIsRefusedAndTheRestSaved) {
    const auto settings = settingsNearTheBound();
    const OversizedValueCase cases[] = {
        {"a value grown past what fits keeps its previous one", true, QStringLiteral("short"), 2 * 1024 * 1024},
        {"a new value past what fits is not stored", true, std::nullopt, 2 * 1024 * 1024},
        {"a value past the bound on its own, in a small file", false, QStringLiteral("short"), kLoadBound},
    };
    for (const OversizedValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsTestStore fixture;
        UserDefaults& defaults = fixture.store();
        if (c.nearTheBound) store(defaults, settings);
        if (c.before) defaults.setString("appSettings.grown", *c.before);
        defaults.setInteger("appSettings.osc.port", 8000);
        ASSERT_TRUE(defaults.flush());

        log::Recorder recorder;
        defaults.setString("appSettings.grown", QString(c.size, 'x'));
        // Written in the same turn, and growing the file too: it fits, so it is saved.
        defaults.setString("appSettings.modest", QString(100 * 1024, 'm'));
        defaults.setInteger("appSettings.osc.port", 9000);
        EXPECT_TRUE(defaults.flush());

        const auto lines = recorder.linesTagged("[SETTINGS]");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("[SETTINGS] cannot save appSettings.grown: its value would make " +
                                     fixture.path().toStdString() + " larger than 8 MiB",
                                 0),
                  0u)
            << lines[0];
        EXPECT_EQ(defaults.stringValue("appSettings.grown"), c.before);

        UserDefaults& next = fixture.relaunch();
        EXPECT_FALSE(next.loadNotice().has_value());
        EXPECT_EQ(next.stringValue("appSettings.grown"), c.before);
        EXPECT_EQ(next.stringValue("appSettings.modest"), QString(100 * 1024, 'm'));
        EXPECT_EQ(next.integerValue("appSettings.osc.port"), 9000);
        if (c.nearTheBound) expectKept(next, settings);

        // A later value that fits is saved as any other.
        next.setString("appSettings.grown", QStringLiteral("fits"));
        EXPECT_EQ(fixture.relaunch().stringValue("appSettings.grown"), QStringLiteral("fits"));
    }
}

}  // namespace
}  // namespace orvelo
