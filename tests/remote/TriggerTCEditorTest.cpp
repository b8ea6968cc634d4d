// The trigger-timecode sheet: what typing normalises to, the status line and "Set", the
// buttons and keys, and the modifier that opens and closes it.

#include "ReceiverWorld.h"
#include "Screenshots.h"
#include "remote/TriggerTCEditModifier.h"
#include "remote/TriggerTCEditorView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::kStereoInput;
using test::ReceiverWorld;
using test::saveScreenshotIfAsked;

// Digits fill HH:MM:SS:FF from the right and everything else is skipped: "1a0" leaves 10, padded
// to 00000010, which is ten frames. With a last frame given, its rate then corrects the frame
// number; without one, the digits stand as typed.
TEST(TriggerTCNormalization, RightAlignsTheAsciiDigitsAtTheIncomingRate) {
    const LTCFrame dropFrame{1, 0, 0, 0, true, 30};
    const LTCFrame twentyFive{1, 0, 0, 0, false, 25};
    struct Case {
        QString typed;
        std::optional<LTCFrame> lastFrame;
        std::optional<QString> tc;  // none: no digits
    };
    // Drop-frame counting skips frame numbers 00 and 01 at the start of each minute except every
    // tenth, so 00:01:00 with frame 00 becomes ;02 while 00:10:00;00 stands. At 25 fps the frame
    // numbers end at 24, so a typed 29 is held to 24.
    const Case cases[] = {
        {QStringLiteral("10235900"), std::nullopt, QStringLiteral("10:23:59:00")},
        {QStringLiteral("10:23:59:00"), std::nullopt, QStringLiteral("10:23:59:00")},
        {QStringLiteral("1a0"), std::nullopt, QStringLiteral("00:00:00:10")},
        {QStringLiteral("5"), twentyFive, QStringLiteral("00:00:00:05")},
        {QStringLiteral("00010000"), dropFrame, QStringLiteral("00:01:00;02")},
        {QStringLiteral("00100000"), dropFrame, QStringLiteral("00:10:00;00")},
        {QStringLiteral("29"), twentyFive, QStringLiteral("00:00:00:24")},
        // Digits of other scripts are not typed timecode.
        {QStringLiteral("١٢٣"), std::nullopt, std::nullopt},
        {QStringLiteral("１２"), std::nullopt, std::nullopt},
        {QStringLiteral("1٢3"), std::nullopt, QStringLiteral("00:00:00:13")},
        {QString(), std::nullopt, std::nullopt},
        {QStringLiteral("::"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<NormalizedTrigger> normalized = normalizeTrigger(c.typed, c.lastFrame, {});
        // Fatal, because the comparison below dereferences the result and must not meet an empty
        // one.
        ASSERT_EQ(normalized.has_value(), c.tc.has_value()) << c.typed.toStdString();
        if (c.tc) {
            EXPECT_EQ(normalized->tc, *c.tc) << c.typed.toStdString();
        }
    }
    // A duplicate is judged on the normalised text: 1000 pads to 00:00:10:00, which is taken,
    // while 1001 lands one frame later and is free.
    EXPECT_TRUE(normalizeTrigger(QStringLiteral("1000"), std::nullopt, {QStringLiteral("00:00:10:00")})->duplicate);
    EXPECT_FALSE(normalizeTrigger(QStringLiteral("1001"), std::nullopt, {QStringLiteral("00:00:10:00")})->duplicate);
}

// Opens a sheet for one fixed row and collects what it commits. The window is declared after the
// world, so it is destroyed first, while the receiver handed to the sheet is still alive.
class TriggerTCEditor : public ::testing::Test {
protected:
    struct Commit {
        QUuid itemID;
        std::optional<QString> tc;
    };

    // A sheet over a window, as the main window shows it.
    TriggerTCEditorView& open(std::optional<QString> currentTrigger, QSet<QString> taken = {}) {
        window.resize(600, 400);
        window.show();
        sheet = new TriggerTCEditorView(
            {row, QStringLiteral("Opening titles.mov"), std::move(currentTrigger)}, std::move(taken),
            [this](const QUuid& id, const std::optional<QString>& tc) {
                commits.push_back({id, tc});
            },
            world.receiver, &window);
        // The sheet is deleted after it closes and the QPointer then reads null, which is why the
        // tests accept either a null or a hidden sheet.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        // Key events and focus need a window that is really showing. This can't be an ASSERT,
        // since a fatal assertion only works in a function returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return *sheet;
    }
    void type(const QString& text) {
        // The field may already hold the row's trigger, and the keys would otherwise add to it.
        sheet->field()->clear();
        QTest::keyClicks(sheet->field(), text);
    }

    ReceiverWorld world;
    QWidget window;
    QPointer<TriggerTCEditorView> sheet;
    const QUuid row = QUuid::createUuid();
    std::vector<Commit> commits;
};

TEST_F(TriggerTCEditor, OpensWindowModalWithTheRowsTriggerFocusedAndOffersToClearIt) {
    TriggerTCEditorView& shown = open(QStringLiteral("10:00:00:00"));
    EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown.width(), 360);
    EXPECT_EQ(shown.field()->width(), 190);
    EXPECT_EQ(shown.field()->text(), QStringLiteral("10:00:00:00"));
    EXPECT_EQ(shown.field()->placeholderText(), QStringLiteral("HH:MM:SS:FF"));
    EXPECT_TRUE(shown.field()->hasFocus());
    // The button is null for a row without a trigger, so this must stop the test before the
    // pointer is used.
    ASSERT_NE(shown.clearButton(), nullptr);
    EXPECT_EQ(shown.clearButton()->text(), QStringLiteral("Clear Trigger"));
    EXPECT_EQ(shown.statusLabel()->text(), QStringLiteral("Clip will start at 10:00:00:00"));
    EXPECT_TRUE(shown.setButton()->isEnabled()) << "the row's own trigger is not a duplicate";

    // Clearing commits an empty optional under the row's id, which differs from closing without
    // any commit.
    shown.clearButton()->click();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].itemID, row);
    EXPECT_EQ(commits[0].tc, std::nullopt);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

TEST_F(TriggerTCEditor, ShowsTheHintThenWhatTheTypingWillDoAndSetsTheNormalisedTimecode) {
    TriggerTCEditorView& shown = open(std::nullopt);
    EXPECT_EQ(shown.clearButton(), nullptr);
    EXPECT_EQ(shown.statusLabel()->text(), QStringLiteral("Type digits — e.g. 10235900 for 10:23:59:00"));
    EXPECT_FALSE(shown.setButton()->isEnabled());
    saveScreenshotIfAsked(shown, QStringLiteral("trigger-editor-hint"));

    type(QStringLiteral("10235900"));
    EXPECT_EQ(shown.statusLabel()->text(), QStringLiteral("Clip will start at 10:23:59:00"));
    ASSERT_TRUE(shown.setButton()->isEnabled());
    // Return has to commit just as "Set" does, and what arrives is the normalised text with its
    // colons, not the eight typed digits.
    QTest::keyClick(shown.field(), Qt::Key_Return);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].tc, QStringLiteral("10:23:59:00"));
}

TEST_F(TriggerTCEditor, RefusesATimecodeAnotherRowTriggersAt) {
    TriggerTCEditorView& shown = open(std::nullopt, {QStringLiteral("10:23:59:00")});
    type(QStringLiteral("10235900"));
    EXPECT_EQ(shown.statusLabel()->text(), QStringLiteral("Another clip already triggers at 10:23:59:00."));
    EXPECT_FALSE(shown.setButton()->isEnabled());
    saveScreenshotIfAsked(shown, QStringLiteral("trigger-editor-duplicate"));
    // A disabled button says nothing about the key, so Return is tried separately.
    QTest::keyClick(shown.field(), Qt::Key_Return);
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(shown.isVisible()) << "Return does nothing";
}

TEST_F(TriggerTCEditor, NormalisesAtTheRateOfTheIncomingLTC) {
    world.listenTo(kStereoInput);
    world.playLtc(test::encodeLtc({29.97, true}, 48000, {1, 0, 0, 0}, 10));
    // Makes sure a drop-frame frame was decoded before anything is typed. Without one the digits
    // would stay 00:01:00:00, and the failure below would seem to lie in the sheet.
    ASSERT_TRUE(world.receiver.lastFrame() && world.receiver.lastFrame()->dropFrame);
    TriggerTCEditorView& shown = open(std::nullopt);
    type(QStringLiteral("00010000"));
    shown.setButton()->click();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].tc, QStringLiteral("00:01:00;02"));
}

TEST_F(TriggerTCEditor, EscapeClosesWithoutChangingTheRow) {
    TriggerTCEditorView& shown = open(QStringLiteral("01:00:00:00"));
    // On its own this is a valid edit, 00:00:00:02, so the empty commit list shows that Escape
    // discards it.
    type(QStringLiteral("2"));
    QTest::keyClick(shown.field(), Qt::Key_Escape);
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

// Answers the modifier as a test would: records what it was asked to show.
class RecordingPresenter final : public TriggerTCEditPresenter {
public:
    // Only stores the closed callback, so the sheet counts as open until the test or dismiss()
    // calls it.
    void present(const TriggerTCEditTarget& target, const QSet<QString>& taken, const TriggerTCCommit&,
                 std::function<void()> closed) override {
        shown.push_back(target);
        lastTaken = taken;
        close = std::move(closed);
    }
    void dismiss() override {
        ++dismissals;
        // Empties the member before the call, so the callback runs at most once and a new one
        // stored during the call is not wiped afterwards.
        if (close) std::exchange(close, nullptr)();
    }

    std::vector<TriggerTCEditTarget> shown;
    QSet<QString> lastTaken;
    std::function<void()> close;
    int dismissals = 0;
};

TEST(TriggerTCEditModifier, ShowsTheSheetWhileATargetIsSetAndForgetsItWhenTheSheetCloses) {
    RecordingPresenter presenter;
    std::vector<QUuid> askedFor;
    TriggerTCEditModifier modifier(
        presenter,
        [&](const QUuid& id) {
            // Records each request for the taken timecodes, to show that the lookup gets the id of
            // the row being edited and runs once per sheet, not once per setTarget().
            askedFor.push_back(id);
            return QSet<QString>{QStringLiteral("00:00:01:00")};
        },
        [](const QUuid&, const std::optional<QString>&) {});
    const TriggerTCEditTarget first{QUuid::createUuid(), QStringLiteral("A"), std::nullopt};
    const TriggerTCEditTarget second{QUuid::createUuid(), QStringLiteral("B"), QStringLiteral("00:00:02:00")};

    modifier.setTarget(first);
    modifier.setTarget(first);
    ASSERT_EQ(presenter.shown.size(), 1u) << "the same row's sheet is already open";
    EXPECT_EQ(askedFor, std::vector<QUuid>{first.itemID});
    EXPECT_EQ(presenter.lastTaken, QSet<QString>{QStringLiteral("00:00:01:00")});

    // Changing rows dismisses the open sheet first, and the recording presenter runs that sheet's
    // closed callback inside dismiss(). The late callback belongs to the first row and must leave
    // the second target in place.
    modifier.setTarget(second);
    EXPECT_EQ(presenter.dismissals, 1);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(modifier.target(), second) << "the first sheet's close does not clear the second";

    // Plays a sheet that closes by itself: the callback runs without dismiss(), and the modifier
    // has to drop its target in response.
    std::exchange(presenter.close, nullptr)();
    EXPECT_EQ(modifier.target(), std::nullopt);
}

// Joins the modifier to the real presenter, so that the closed callback comes from an actual
// dialog and not from the recorder.
TEST(TriggerTCEditModifier, OpensTheRealSheetOverItsWindow) {
    ReceiverWorld world;
    QWidget window;
    window.show();
    TriggerTCEditorDialogPresenter presenter(&window, world.receiver);
    TriggerTCEditModifier modifier(
        presenter, [](const QUuid&) { return QSet<QString>(); }, [](const QUuid&, const std::optional<QString>&) {});
    modifier.setTarget(TriggerTCEditTarget{QUuid::createUuid(), QStringLiteral("Clip"), std::nullopt});
    // Finding the sheet among the window's children also shows that it was given that window as
    // its parent.
    auto* sheet = window.findChild<TriggerTCEditorView*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet->field(), Qt::Key_Escape);
    EXPECT_EQ(modifier.target(), std::nullopt);
}

}  // namespace
}  // namespace orvelo
