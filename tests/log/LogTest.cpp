/*
 * Checks what the log writes, by reading back the lines that a Recorder collects while it is
 * alive. Two fixtures change state that belongs to the whole process, the numeric locale and the
 * ORVELO_LOG_LEVEL variable, and put it back after their cases. The remaining cases cover nested
 * recorders, tags, long lines and several threads writing at once.
 */
#include "log/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvelo::log {
namespace {

// Recorders nest: a line goes to each one alive at that moment, so the inner one does not take
// lines away from the outer one.
TEST(Log, WritesTaggedAndUntaggedLinesToEveryRecorder) {
    Recorder outer;
    {
        Recorder inner;
        line("PLAYLIST-REORDER", "moved 1 → 3");
        untagged("Failed to save project: disk full");
        EXPECT_EQ(inner.lines(),
                  (std::vector<std::string>{"[PLAYLIST-REORDER] moved 1 → 3", "Failed to save project: disk full"}));
    }
    line("APP INIT", "after inner recorder ended");
    // Two lines from the inner scope and one written after it.
    EXPECT_EQ(outer.lines().size(), 3u);
    EXPECT_TRUE(outer.contains("[APP INIT] after inner recorder ended"));
}

TEST(Log, LinesTaggedMatchesWholeTagOnly) {
    Recorder recorder;
    line("SYNC", "a");
    line("SYNC-CLOCK", "b");
    // A text that is nothing but the bracketed word must not count as a line with that tag, and
    // neither must the longer tag SYNC-CLOCK.
    untagged("[SYNC]");
    EXPECT_EQ(recorder.linesTagged("[SYNC]"), std::vector<std::string>{"[SYNC] a"});
    recorder.clear();
    EXPECT_TRUE(recorder.lines().empty());
}

// Four threads write 250 lines each, so 1000 must arrive. Every thread number has one digit, which
// gives all lines the same length, and a torn or merged line shows up as a different one.
TEST(Log, LinesFromManyThreadsArriveWhole) {
    Recorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) line("THREAD", std::to_string(t));
        });
    for (auto& thread : threads) thread.join();
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 1000u);
    for (const auto& text : lines) EXPECT_EQ(text.size(), std::string("[THREAD] 0").size());
}

TEST(Log, LinesLongerThanTheStackBufferArriveWholeAndStackDiagnosticsAreCut) {
    Recorder recorder;
    const std::string longMessage(3000, 'x');
    line("LONG", longMessage);
    diagnosticf(switchedOn, "MON-DIAG", "%s", longMessage.c_str());
    ASSERT_EQ(recorder.lines().size(), 2u);
    EXPECT_EQ(recorder.lines()[0], "[LONG] " + longMessage);
    // Only the message is cut, to 511 characters; the tag in front comes on top of that.
    EXPECT_EQ(recorder.lines()[1], "[MON-DIAG] " + std::string(511, 'x'));
}

// A locale whose numbers use a decimal comma, as German desktops give the process. It is
// compiled for the case with localedef, since the machine may have no such locale installed.
class CommaLocale : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("orvelo-comma-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::filesystem::path source = folder_ / "comma.src";
        std::ofstream(source) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        // Categories other than numbers are left out, which localedef warns about (-c).
        const std::string command = "localedef -c -i '" + source.string() + "' -f ANSI_X3.4-1968 '" +
                                    (folder_ / "decimalcomma").string() + "' >/dev/null 2>&1";
        // The exit status is not looked at, because a failed compilation shows in the setlocale
        // check below, which names the package to install.
        std::system(command.c_str());
        // Has to be set before setlocale, which looks in this folder for the locale's name.
        setenv("LOCPATH", folder_.c_str(), 1);
        // Taken through the process's locale: glibc's newlocale keeps a copy of LOCPATH for good.
        ASSERT_NE(setlocale(LC_NUMERIC, "decimalcomma"), nullptr) << "localedef (package locales) made no locale";
        // Copies the process's locale as it stands now, so it must come before the return to "C".
        // The copy lets a case give the comma to a single thread.
        comma_ = duplocale(LC_GLOBAL_LOCALE);
        setlocale(LC_NUMERIC, "C");
        ASSERT_NE(comma_, static_cast<locale_t>(0));
    }
    // Runs after a failed SetUp too, hence the test for an unset handle. The thread leaves comma_
    // before it is freed, since a locale in use must not be freed.
    void TearDown() override {
        uselocale(LC_GLOBAL_LOCALE);
        setlocale(LC_ALL, "C");
        if (comma_ != static_cast<locale_t>(0)) freelocale(comma_);
        unsetenv("LOCPATH");
        std::filesystem::remove_all(folder_);
    }

    locale_t comma_ = static_cast<locale_t>(0);

private:
    std::filesystem::path folder_;
};

TEST_F(CommaLocale, NumbersInLinesKeepTheirDecimalPoint) {
    // The whole process's locale, as a Qt application sets it from the environment, and one
    // thread's own.
    for (const bool wholeProcess : {true, false}) {
        SCOPED_TRACE(wholeProcess ? "the process's locale" : "this thread's locale");
        if (wholeProcess)
            ASSERT_NE(setlocale(LC_NUMERIC, "decimalcomma"), nullptr);
        else
            uselocale(comma_);
        char plain[32];
        // Proves that the comma is really in force; without this the checks below could pass under
        // a plain "C" locale.
        std::snprintf(plain, sizeof plain, "%+.2f", 1.23);
        ASSERT_STREQ(plain, "+1,23") << "the locale in force writes a comma";

        Recorder recorder;
        EXPECT_EQ(format("%+.2f ms", 1.23), "+1.23 ms");
        diagnosticf(switchedOn, "MON-DIAG", "late %.1f ms of %g", 2.5, 0.75);
        EXPECT_EQ(recorder.lines(), std::vector<std::string>{"[MON-DIAG] late 2.5 ms of 0.75"});
        // The writer may not leave its own number format behind: the caller's snprintf must still
        // give a comma.
        std::snprintf(plain, sizeof plain, "%.1f", 2.5);
        EXPECT_STREQ(plain, "2,5") << "the caller's locale is in force again after a line";

        // Both are reset in either round, so that in the second round the comma can come only from
        // the thread's own locale.
        uselocale(LC_GLOBAL_LOCALE);
        setlocale(LC_NUMERIC, "C");
    }
}

// Sets ORVELO_LOG_LEVEL (or clears it) for one case and puts the default back after it.
class LogLevel : public testing::Test {
protected:
    static void choose(const char* value) {
        if (value != nullptr)
            setenv("ORVELO_LOG_LEVEL", value, 1);
        else
            unsetenv("ORVELO_LOG_LEVEL");
        // Changing the variable is not enough once a level has been read, so it is read again
        // here.
        readLevelFromEnvironment();
    }
    void TearDown() override { choose(nullptr); }
};

// One line of each level, untagged lines of two levels, and a switched diagnostic.
void writeOneOfEach() {
    error("E", "failed");
    warning("W", "degraded");
    line("I", "info");
    diagnostic("D", "detail");
    // Without a level an untagged line counts as info; the next one is an error and stays visible
    // at the strictest setting.
    untagged("untagged info");
    untagged("untagged error", Level::error);
    diagnostic(switchedOn, "PACE-DIAG", "asked for");
    diagnosticf(switchedOn, "MON-DIAG", "asked for %d", 2);
}

TEST_F(LogLevel, EachValueWritesItsLevelAndTheMoreSevereOnes) {
    const std::vector<std::string> errors = {"[E] failed", "untagged error"};
    const std::vector<std::string> warnings = {"[W] degraded"};
    const std::vector<std::string> infos = {"[I] info", "untagged info"};
    const std::vector<std::string> debugs = {"[D] detail"};
    // A switched diagnostic is the operator's own ask: written whatever the level.
    const std::vector<std::string> switched = {"[PACE-DIAG] asked for", "[MON-DIAG] asked for 2"};
    // Strings the groups together into one list of expected lines.
    const auto join = [](std::initializer_list<std::vector<std::string>> groups) {
        std::vector<std::string> all;
        for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
        return all;
    };
    struct Case {
        // No value means the variable is unset, which differs from set but empty; both give the
        // info level.
        std::optional<std::string> value;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {std::nullopt, join({errors, warnings, infos, switched})},
        {"", join({errors, warnings, infos, switched})},
        {"error", join({errors, switched})},
        {"warning", join({errors, warnings, switched})},
        {"info", join({errors, warnings, infos, switched})},
        {"debug", join({errors, warnings, infos, debugs, switched})},
        {"DEBUG", join({errors, warnings, infos, debugs, switched})},
        {"Error", join({errors, switched})},
    };
    for (const Case& c : cases) {
        choose(c.value ? c.value->c_str() : nullptr);
        Recorder recorder;
        writeOneOfEach();
        // Order is ignored because the expected lines are grouped by level, while writeOneOfEach
        // mixes them: "untagged error" is written fourth among the info, warning and error lines
        // but listed second.
        EXPECT_THAT(recorder.lines(), testing::UnorderedElementsAreArray(c.written))
            << "ORVELO_LOG_LEVEL=" << c.value.value_or("(unset)");
    }
}

TEST_F(LogLevel, AnUnknownValueWritesInfoAndSaysSoOnce) {
    // Made before the level is chosen, so that the notice is caught whether choosing the level or
    // the first line writes it.
    Recorder recorder;
    choose("verbose");
    writeOneOfEach();
    writeOneOfEach();
    EXPECT_EQ(recorder.linesTagged("[LOG]"),
              std::vector<std::string>{"[LOG] ORVELO_LOG_LEVEL=\"verbose\" is not a level (error, warning, info or "
                                       "debug): writing info and above"});
    // Both rounds wrote their info line, yet the notice above came only once.
    EXPECT_EQ(recorder.linesTagged("[I]").size(), 2u);
    EXPECT_TRUE(recorder.linesTagged("[D]").empty());
}

TEST_F(LogLevel, TheFirstLineOfAProcessReadsTheVariable) {
    // A process of its own, so that no line was written before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set without choose(), so nothing rereads the level explicitly. The threadsafe style starts
    // the test program anew for the child, whose first line must then find "warning" by itself and
    // hide the info line. The pattern is matched against the child's standard error.
    setenv("ORVELO_LOG_LEVEL", "warning", 1);
    EXPECT_EXIT(
        {
            line("I", "hidden info");
            warning("W", "shown warning");
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::HasSubstr("[W] shown warning\n"), testing::Not(testing::HasSubstr("hidden"))));
}

// The level flips 200 times while three threads write. How many lines arrive depends on timing, so
// only their content is checked: each must be one of the three whole texts.
TEST_F(LogLevel, ThreadsLogWhileTheLevelChanges) {
    Recorder recorder;
    std::atomic<bool> done = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&done] {
            while (!done.load()) {
                error("E", "failed");
                line("I", "info");
                diagnosticf(switchedOn, "MON-DIAG", "n=%d", 1);
            }
        });
    for (int i = 0; i < 200; ++i) choose(i % 2 == 0 ? "error" : "debug");
    done = true;
    // The threads use `done` and write to the recorder, so they must end before the lines are read
    // and both go out of scope.
    for (auto& thread : threads) thread.join();
    for (const std::string& text : recorder.lines())
        EXPECT_THAT(text, testing::AnyOf("[E] failed", "[I] info", "[MON-DIAG] n=1"));
}

}  // namespace
}  // namespace orvelo::log
