// The "OSC countdown" section as the operator drives it: the destination port's edit text
// and the rule that commits it (Return, Tab, a click elsewhere, another source's change
// while typing), the host and address stored per keystroke, the pickers' rows and the
// fallback row of a source address that is gone, and the rows dimmed while sending is off.
#include "settings/AppSettings.h"
#include "settingsui/CountdownOSCSection.h"
#include "settingsui/CountdownPanelNetworkRules.h"

#include "../../settings/SettingsTestStore.h"
#include "CountdownWebOSCWindow.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>

namespace orvelo {
namespace {

using test::clickAt;
using test::rowTexts;
using test::typeInto;

// Every test gets its own settings store and a section shown in a window. The section is driven
// through its child widgets, as an operator would, and the results are read back from the settings
// or the widgets.
class CountdownOSCSectionTest : public testing::Test {
protected:
    CountdownOSCSectionTest() {
        // The fields and pickers are disabled while sending is off, and a disabled widget takes no
        // keys or clicks.
        settings.oscEnabled.set(true);
        // This is the known port that rejected text must leave in place.
        settings.oscPort.set(9000);
    }

    // Widgets are found by object name. An unknown name gives null, which the tests dereference
    // unchecked, so renaming a widget in the section means renaming it here.
    QLineEdit* field(const char* name) const { return section->findChild<QLineEdit*>(QLatin1String(name)); }
    QComboBox* picker(const char* name) const { return section->findChild<QComboBox*>(QLatin1String(name)); }
    QLineEdit* portField() const { return field("oscPortField"); }

    // The order of these members matters: they are built top down, so the store exists before the
    // settings, and the settings and the counter before the section that uses them.
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    int hostCommits = 0;
    // The callback is the section's host commit, and counting its calls shows which keys trigger
    // it.
    CountdownOSCSection* section = new CountdownOSCSection(settings, [this] { ++hostCommits; });
    test::SectionWindow window{section};
};

TEST_F(CountdownOSCSectionTest, ThePortIsStoredOnlyWhenItIsAPortAndTheFieldThenShowsTheStoredPort) {
    // Keyboard focus needs an active window, and the commit rule depends on focus.
    ASSERT_TRUE(window.activated);
    // A stored value of 9000 means the text was refused. The field must show the stored port
    // rather than the typed text, so "+0080" stores 80 and then reads "80".
    struct Case {
        const char* typed;
        qint64 stored;
        const char* shown;
    };
    // Both ends of the range are here, 1 and 65535, with their neighbours 0 and 65536 just
    // outside. The twenty-digit number is too large even for a 64-bit integer and must be refused,
    // not wrapped into range.
    const Case cases[] = {
        {" 8000 ", 8000, "8000"},  {"+0080", 80, "80"},
        {"65535", 65535, "65535"}, {"1", 1, "1"},
        {"0", 9000, "9000"},       {"65536", 9000, "9000"},
        {"-5", 9000, "9000"},      {"80a", 9000, "9000"},
        {"", 9000, "9000"},        {"- 5", 9000, "9000"},
        {"+", 9000, "9000"},       {"99999999999999999999", 9000, "9000"},
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (key == Qt::Key_Tab ? " then Tab" : " then Return"));
            // An accepted case leaves its own port behind, so without this reset "0" would be
            // compared with the 1 stored just before it.
            settings.oscPort.set(9000);
            typeInto(portField(), QString::fromLatin1(c.typed));
            QTest::keyClick(portField(), key);
            EXPECT_EQ(settings.oscPort.value(), c.stored);
            EXPECT_EQ(section->portFieldText(), c.shown);
            // Return commits with the cursor still in the field, while Tab commits by moving the
            // focus away.
            EXPECT_EQ(portField()->hasFocus(), key == Qt::Key_Return);
        }
    }
}

TEST_F(CountdownOSCSectionTest, OnlyBlanksAroundThePortAreDropped) {
    // These call the rule directly, without a widget. Tab, no-break space and em space are trimmed
    // from the ends, but line breaks are not, so "8000\n" is refused. Full-width digits are
    // refused too, though Unicode counts them as digits.
    const std::pair<QString, std::optional<int>> cases[] = {
        {QStringLiteral("\t8000\t"), 8000},
        {QString::fromUtf8("\u00a08000\u2003"), 8000},
        {QStringLiteral("8000\n"), std::nullopt},
        {QStringLiteral("\r8000"), std::nullopt},
        {QString::fromUtf8("8000\u2028"), std::nullopt},
        {QStringLiteral("80 00"), std::nullopt},
        {QString::fromUtf8("８０"), std::nullopt},
        {QStringLiteral("-0"), std::nullopt},
    };
    for (const auto& [text, port] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(typedOSCPort(text), port);
    }
}

TEST_F(CountdownOSCSectionTest, AClickOnAnEmptyAreaCommitsThePortAndAClickInsideTheFieldDoesNot) {
    ASSERT_TRUE(window.activated);
    typeInto(portField(), QStringLiteral("7001"));
    clickAt(portField(), QPoint(4, portField()->height() / 2));
    // Anything the click queued gets to run first, so a late commit would be caught by the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(portField()->hasFocus());
    EXPECT_EQ(settings.oscPort.value(), 9000);
    EXPECT_EQ(section->portFieldText(), "7001");

    clickAt(window.blank);
    // The focus may leave only after further events, so this polls instead of checking once.
    QTRY_VERIFY(!portField()->hasFocus());
    EXPECT_EQ(settings.oscPort.value(), 7001);
    EXPECT_EQ(section->portFieldText(), "7001");

    // Refused text falls back to the last stored port, now 7001, not to the 9000 the test began
    // with.
    typeInto(portField(), QStringLiteral("70x"));
    clickAt(window.blank);
    QTRY_VERIFY(!portField()->hasFocus());
    EXPECT_EQ(settings.oscPort.value(), 7001);
    EXPECT_EQ(section->portFieldText(), "7001");
}

TEST_F(CountdownOSCSectionTest, AnotherSourcesPortLeavesTheTypedTextUntilItIsCommitted) {
    ASSERT_TRUE(window.activated);
    settings.oscPort.set(9100);
    EXPECT_EQ(section->portFieldText(), "9100") << "not focused: the field follows";

    typeInto(portField(), QStringLiteral("81"));
    settings.oscPort.set(9200);  // a project load while the operator types
    EXPECT_EQ(section->portFieldText(), "81");
    // The typing goes on where it stopped: "81" becomes "8100", and Return stores 8100 over the
    // 9200 set in between.
    QTest::keyClicks(portField(), QStringLiteral("00"));
    QTest::keyClick(portField(), Qt::Key_Return);
    EXPECT_EQ(settings.oscPort.value(), 8100);
    EXPECT_EQ(section->portFieldText(), "8100");

    // A commit of invalid text shows the loaded value.
    typeInto(portField(), QStringLiteral("x"));
    // The focused field still holds "x" when 9300 arrives. Return refuses the "x", so 9300 stays
    // stored and the field catches up with it.
    settings.oscPort.set(9300);
    QTest::keyClick(portField(), Qt::Key_Return);
    EXPECT_EQ(settings.oscPort.value(), 9300);
    EXPECT_EQ(section->portFieldText(), "9300");

    // Showing the stored port again when the field already has it changes nothing.
    section->showStoredPort();
    EXPECT_EQ(section->portFieldText(), "9300");
}

TEST_F(CountdownOSCSectionTest, HostAndAddressAreStoredPerKeystrokeAndReturnEndsTheirEditing) {
    ASSERT_TRUE(window.activated);
    QStringList hosts;
    QObject::connect(&settings.oscHost, &SettingBase::changed, [&] { hosts << settings.oscHost.value(); });
    typeInto(field("oscHostField"), QStringLiteral("10.0.1"));
    // The first recorded change comes before that of the first key, so it is skipped. The six keys
    // then give six stored prefixes.
    EXPECT_EQ(hosts.mid(1), (QStringList{"1", "10", "10.", "10.0", "10.0.", "10.0.1"}));
    EXPECT_EQ(hostCommits, 0);
    QTest::keyClick(field("oscHostField"), Qt::Key_Return);
    EXPECT_EQ(hostCommits, 1);
    // Unlike the port field, the host and address fields give up the focus on Return.
    EXPECT_FALSE(field("oscHostField")->hasFocus());

    typeInto(field("oscAddressField"), QStringLiteral("/cd"));
    EXPECT_EQ(settings.oscAddress.value(), "/cd");
    QTest::keyClick(field("oscAddressField"), Qt::Key_Return);
    EXPECT_FALSE(field("oscAddressField")->hasFocus());
    // Return in the address field does not run the host commit, so the count stays at 1.
    EXPECT_EQ(hostCommits, 1);

    settings.oscHost.set(QStringLiteral("192.168.7.7"));
    EXPECT_EQ(field("oscHostField")->text(), "192.168.7.7");
    EXPECT_EQ(field("oscHostField")->placeholderText(), "192.168.1.50");
    EXPECT_EQ(field("oscHostField")->width(), 160);
    EXPECT_EQ(portField()->placeholderText(), "9000");
    EXPECT_EQ(portField()->width(), 80);
    EXPECT_EQ(field("oscAddressField")->placeholderText(), "/timecode");
}

TEST_F(CountdownOSCSectionTest, PickersOfferTheirRowsAndKeepAStoredSourceThatIsGone) {
    const std::vector<LocalNetworkInterface> interfaces{{QUuid::createUuid(), "eth0", "192.168.1.4"},
                                                        {QUuid::createUuid(), "lo", "127.0.0.1"}};
    // The list is handed in, so the rows do not depend on the network interfaces of the machine
    // running the test.
    section->showInterfaces(interfaces);
    QComboBox* source = picker("oscInterfacePicker");
    const QString eth = LocalNetworkInterface::prettyName("eth0") + QString::fromUtf8(" — 192.168.1.4");
    const QString lo = LocalNetworkInterface::prettyName("lo") + QString::fromUtf8(" — 127.0.0.1");
    EXPECT_EQ(rowTexts(source), (QStringList{"Auto", eth, lo}));
    EXPECT_EQ(source->currentText(), "Auto");
    EXPECT_EQ(
        source->toolTip(),
        "Which local NIC the OSC sender binds to. \"Auto\" lets the system route by destination; pick a NIC when the "
        "computer has multiple interfaces and OSC must leave a specific one.");
    // Choosing a row stores the bare address, without the interface name shown beside it.
    test::choose(source, eth);
    EXPECT_EQ(settings.oscSourceAddress.value(), "192.168.1.4");

    // No listed interface has this address, so a row for it is added at the end and selected,
    // which keeps the stored choice visible.
    settings.oscSourceAddress.set(QStringLiteral("10.9.9.9"));
    EXPECT_EQ(rowTexts(source), (QStringList{"Auto", eth, lo, "10.9.9.9 (not available)"}));
    EXPECT_EQ(source->currentText(), "10.9.9.9 (not available)");
    test::choose(source, QStringLiteral("Auto"));
    EXPECT_EQ(settings.oscSourceAddress.value(), "");
    // The extra row lasts only while its address is the stored one, so choosing another row
    // removes it.
    EXPECT_EQ(rowTexts(source), (QStringList{"Auto", eth, lo}));

    QComboBox* format = picker("oscFormatPicker");
    EXPECT_EQ(rowTexts(format),
              (QStringList{"HH:MM:SS (00:00:00)", "MM:SS (00:00)", "Frames left (12345)", "Seconds left (12.345)"}));
    test::choose(format, QStringLiteral("Frames left (12345)"));
    EXPECT_EQ(settings.oscFormat.value(), OSCTimecodeFormat::frames);
    QComboBox* rate = picker("oscSendRatePicker");
    EXPECT_EQ(rowTexts(rate), (QStringList{"Per video frame (native fps)", "10 Hz", "30 Hz", "60 Hz", "120 Hz"}));
    // The rate is checked both ways: a changed setting moves the picker, and a chosen row changes
    // the setting.
    settings.oscSendRate.set(OSCSendRate::hz60);
    EXPECT_EQ(rate->currentText(), "60 Hz");
    test::choose(rate, QStringLiteral("10 Hz"));
    EXPECT_EQ(settings.oscSendRate.value(), OSCSendRate::hz10);
}

TEST_F(CountdownOSCSectionTest, WhileOffThePickersRowsAreDimmedAndOnlyTheTextFieldsNotTheirLabels) {
    auto* toggle = section->findChild<QCheckBox*>(QStringLiteral("oscEnabled"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "Send countdown over OSC");
    // The fixture starts with sending on, so one click turns it off.
    toggle->click();
    EXPECT_FALSE(settings.oscEnabled.value());
    auto* form = section->findChild<QFormLayout*>();
    const auto labelOf = [form](QWidget* control) { return form->labelForField(control); };
    // A picker is dimmed together with its label, whereas a text field below is dimmed alone.
    for (const char* name : {"oscInterfacePicker", "oscFormatPicker", "oscSendRatePicker"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(picker(name)->isEnabled());
        EXPECT_FALSE(labelOf(picker(name))->isEnabled());
    }
    for (const char* name : {"oscHostField", "oscPortField", "oscAddressField"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(field(name)->isEnabled());
        EXPECT_TRUE(labelOf(field(name))->isEnabled());
    }
    // Switching on through the setting, not the checkbox, must tick the box and enable the
    // controls again.
    settings.oscEnabled.set(true);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(picker("oscFormatPicker")->isEnabled());
    EXPECT_TRUE(field("oscPortField")->isEnabled());
}

}  // namespace
}  // namespace orvelo
