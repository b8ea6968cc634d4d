/*
 * Checks the state behind the playlist view: the one-shot handshake for index changes, signals
 * that fire only on a real change, fields kept in the settings, and the rules for text entry and
 * the centre timecode. Each test has its own settings file in a temporary folder, so no stored
 * value passes from one test to another.
 */
#include "core/UserDefaults.h"
#include "mainwindow/PlaylistViewState.h"
#include "model/PlaylistItem.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvelo;

namespace {

// The order of the members matters: the folder must exist before the settings take their path from
// it, and it is removed only after they are gone.
struct StateFixture {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("settings.json")};
};

}  // namespace

// The handshake names the index it expects: re-activating the current row must not
// swallow the next real index change.
TEST(PlaylistViewStateHandshake, SkipsOnlyTheChangeItExpects) {
    StateFixture fixture;
    PlaylistViewState state(fixture.defaults);

    state.setCppHandledTransition(3);
    EXPECT_TRUE(state.consumeHandledTransition(3));
    // A matching index uses the handshake up.
    EXPECT_FALSE(state.cppHandledTransition().has_value());

    state.setCppHandledTransition(3);
    EXPECT_FALSE(state.consumeHandledTransition(5)) << "another index must reload";
    // The mismatch with 5 has already cleared the expected 3, so a late 3 counts as a real change.
    EXPECT_FALSE(state.consumeHandledTransition(3)) << "the handshake is one-shot";
}

TEST(PlaylistViewStateSignals, FireOnlyOnAChange) {
    StateFixture fixture;
    PlaylistViewState state(fixture.defaults);
    QSignalSpy scrub(&state, &PlaylistViewState::scrubFrameChanged);
    QSignalSpy drag(&state, &PlaylistViewState::dragChanged);

    state.setScrubFrame(12.5);
    state.setScrubFrame(12.5);
    state.setDragSource(2, {2, 3});
    state.setDragSource(2, {2, 3});
    // Nothing was set as drop target before, so clearing it is no change and adds no signal to the
    // drag count.
    state.setDropTarget(std::nullopt, std::nullopt);

    EXPECT_EQ(scrub.count(), 1);
    EXPECT_EQ(drag.count(), 1);
    EXPECT_EQ(state.roundedScrubFrame(), 13) << "halves round away from zero";
}

TEST(PlaylistViewStateDefaults, StoredFieldsSurviveANewState) {
    StateFixture fixture;
    {
        PlaylistViewState first(fixture.defaults);
        // The settings file is new, so this reads the default.
        EXPECT_DOUBLE_EQ(first.storedSidebarWidth(), PlaylistViewState::kDefaultSidebarWidth);
        EXPECT_FALSE(first.reviewMode());
        first.setStoredSidebarWidth(512);
        first.setReviewMode(true);
        first.setClipInfoCollapsed(true);
    }
    // Shares only the settings object with the first state, which is gone by now, so the values
    // can come from nowhere else.
    PlaylistViewState second(fixture.defaults);
    EXPECT_DOUBLE_EQ(second.storedSidebarWidth(), 512);
    EXPECT_TRUE(second.reviewMode());
    EXPECT_TRUE(second.clipInfoCollapsed());
}

TEST(PlaylistViewStateDefaults, ReviewModeFollowsItsKeyWrittenByOthers) {
    StateFixture fixture;
    PlaylistViewState state(fixture.defaults);
    QSignalSpy changed(&state, &PlaylistViewState::reviewModeChanged);

    // The Tools menu writes the key, not the state.
    fixture.defaults.setBool(QStringLiteral("appSettings.reviewMode"), true);
    EXPECT_TRUE(state.reviewMode());
    // Neither the same value again nor a write to another key may raise the signal.
    fixture.defaults.setBool(QStringLiteral("appSettings.reviewMode"), true);
    fixture.defaults.setBool(QStringLiteral("appSettings.sidebarWidth"), true);
    EXPECT_EQ(changed.count(), 1) << "only a change of this key counts";
    // Removing the key turns the flag from on to off, which is the second change counted below.
    fixture.defaults.remove(QStringLiteral("appSettings.reviewMode"));
    EXPECT_FALSE(state.reviewMode()) << "no stored flag reads as off";
    EXPECT_EQ(changed.count(), 2);
}

TEST(PlaylistViewStateTextEditing, AnyTextEntryOwnsTheKeyboard) {
    StateFixture fixture;
    PlaylistViewState state(fixture.defaults);
    EXPECT_FALSE(state.isEditingText());
    state.setInlineRenameID(QUuid::createUuid());
    EXPECT_TRUE(state.isEditingText());
    // The rename ends first, so that the timecode entry alone must account for the next result.
    state.setInlineRenameID(std::nullopt);
    state.setIsEditingTimecode(true);
    EXPECT_TRUE(state.isEditingText());
}

TEST(PlaylistViewStateTCCenterMode, IsStoredByItsTextAndAnUnknownTextReadsAsEmbedded) {
    StateFixture fixture;
    {
        PlaylistViewState state(fixture.defaults);
        EXPECT_EQ(state.tcCenterMode(), TCCenterMode::embedded);
        state.setTCCenterMode(TCCenterMode::nextBookmark);
    }
    // The mode is stored as its name, not as a number.
    EXPECT_EQ(fixture.defaults.stringValue("ui.tcCenterMode"), "nextBookmark");
    EXPECT_EQ(PlaylistViewState(fixture.defaults).tcCenterMode(), TCCenterMode::nextBookmark);
    // Stands for a text that matches no mode; it is written past the state, straight into the
    // settings.
    fixture.defaults.setString("ui.tcCenterMode", "sideways");
    EXPECT_EQ(PlaylistViewState(fixture.defaults).tcCenterMode(), TCCenterMode::embedded);
}

TEST(PlaylistViewStateTCCenterMode, NextBookmarkReadsAsEmbeddedWithoutBookmarksToGoTo) {
    PlaylistItem marked(QUrl::fromLocalFile("/show/a.mov"));
    marked.bookmarks.append(TimecodeBookmark{});
    const PlaylistItem plain(QUrl::fromLocalFile("/show/b.mov"));
    // No item at all and an item without bookmarks both fall back to embedded; only nextBookmark
    // depends on the item, as the relative mode below stays even without one.
    EXPECT_EQ(effectiveTCMode(TCCenterMode::nextBookmark, std::nullopt), TCCenterMode::embedded);
    EXPECT_EQ(effectiveTCMode(TCCenterMode::nextBookmark, plain), TCCenterMode::embedded);
    EXPECT_EQ(effectiveTCMode(TCCenterMode::nextBookmark, marked), TCCenterMode::nextBookmark);
    EXPECT_EQ(effectiveTCMode(TCCenterMode::relative, std::nullopt), TCCenterMode::relative);
}
