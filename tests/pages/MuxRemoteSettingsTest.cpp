// "Remote Setting" of the single-output multiplexer page: rate, stream id and
// SDT read and set, with the limits a 24-bit rate and a 16-bit id carry.
#include "pages/MuxRemoteSettings.h"

#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/SingleOutputMuxUnits.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// The fixture ties one fake device, the selected node and the settings object together. The tests
// drive the button handlers directly or through the buttons, then compare the requests the device
// received and the messages DialogScript recorded.
class RemoteSettings : public ::testing::Test {
protected:
    // Both waits start long enough for an answered request; a test that expects silence shortens
    // them itself.
    RemoteSettings() { settings.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs}); }

    // What reached the unit, once a later answered request has come through.
    std::vector<Bytes> sentBefore(FakeDevice& device)
    {
        // Pressing the id read puts a status request behind whatever was sent earlier. Once its
        // reply is in, anything sent before it should be in the device's list too, so an empty
        // result means nothing was sent, not that it was looked at too early. The caller must have
        // a 47 01 reply rule in place.
        settings.BitBtn8Click();
        std::vector<Bytes> out;
        // Status requests are dropped, the one just sent among them, so only set requests remain.
        for (const auto& r : device.received())
            if (!StartsWith(r.bytes, {0x47, 0x01}))
                out.push_back(r.bytes);
        // Emptied so that the next case starts from no requests.
        device.clearReceived();
        return out;
    }

    FakeDevice dev;
    // The settings ask for the node through a lambda over this member, so a test selects another
    // unit or kind just by changing its fields.
    SelectedNode node{true, 2, dev.ip(), dev.port()};
    DialogScript dialogs;
    MuxRemoteSettings settings{[this] { return node; }};
};

// Reads the unit never answered show no rate, id or SDT switch: a preset
// 54 Mbit/s, id 0 or "Enable" would pass for the unit's. A unit that answers
// shows its own.
TEST_F(RemoteSettings, UnansweredReadsShowNoValue)
{
    // None of the three reads below is answered, so each runs its wait out; 50 ms keeps that
    // short.
    settings.SetTimings({50, 50});
    for (bool (MuxRemoteSettings::*read)() :
         {&MuxRemoteSettings::BitBtn6Click, &MuxRemoteSettings::BitBtn8Click, &MuxRemoteSettings::BitBtn18Click})
        EXPECT_FALSE((settings.*read)());
    EXPECT_EQ(settings.Edit18->text(), "");
    EXPECT_EQ(settings.Edit19->text(), "");
    EXPECT_FALSE(settings.RadioButton67->isChecked());
    EXPECT_FALSE(settings.RadioButton68->isChecked());

    settings.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs});
    // The five bytes behind the head are a 24-bit rate and a 16-bit id, high byte first: 00 D2 F0
    // is 54000 and 01 02 is 258.
    dev.replyTo({0x47, 0x01}, {0x47, 0x01, 0x00, 0xD2, 0xF0, 0x01, 0x02});
    EXPECT_TRUE(settings.BitBtn8Click());
    EXPECT_EQ(settings.Edit19->text(), "258");
}

TEST_F(RemoteSettings, ReadsShowRateAndIdOnlyFromAWholeStatusReply)
{
    // The rate and id are the texts expected after the read, whether the read wrote them or left
    // the preset in place.
    struct Case {
        const char* what;
        std::function<void()> read;
        Bytes reply;  // empty: no reply
        QString rate, id;
    };
    // A rate read needs five bytes of reply, an id read seven. A reply cut at six bytes leaves the
    // id at its preset 0 instead of showing half of it. In the plain id read the rate bytes are
    // zero, yet the rate field keeps 54.000, so each button touches its own field alone.
    const Case cases[] = {
        {"shown: 54000 kbit/s, id 258", [this] { settings.TabSheet32Show(); },
         {0x47, 0x01, 0x00, 0xD2, 0xF0, 0x01, 0x02}, "54.000", "258"},
        {"rate read: 108000", [this] { settings.BitBtn6Click(); }, {0x47, 0x01, 0x01, 0xA5, 0xE0}, "108.000", "0"},
        {"id read", [this] { settings.BitBtn8Click(); }, {0x47, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF}, "54.000", "65535"},
        {"id read, id cut off", [this] { settings.BitBtn8Click(); }, {0x47, 0x01, 0x00, 0x00, 0x00, 0xFF}, "54.000", "0"},
        {"rate read, not a status reply", [this] { settings.BitBtn6Click(); }, {0x47, 0x02, 0x01, 0xA5, 0xE0}, "54.000", "0"},
        {"rate read, no reply", [this] { settings.BitBtn6Click(); }, {}, "54.000", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Known texts go in before each read, so a field that a failed read should leave alone can
        // be told from one it wrote.
        settings.Edit18->setText("54.000");
        settings.Edit19->setText("0");
        dev.clearRules();
        if (c.reply.empty())
            dev.silentTo({0x47, 0x01});
        else
            dev.replyTo({0x47, 0x01}, c.reply);
        c.read();
        EXPECT_EQ(settings.Edit18->text(), c.rate);
        EXPECT_EQ(settings.Edit19->text(), c.id);
    }
    // The status request of each read: 100, 10 and 2 bytes.
    std::vector<std::size_t> sizes;
    // The list has gathered the requests of all six cases, since clearing the rules does not stand
    // for clearing what was received.
    for (const auto& r : dev.received())
        sizes.push_back(r.bytes.size());
    // Six sizes for six cases also mean that a read sends one request and does not repeat it when
    // the answer is cut, foreign or missing.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 10, 2, 2, 10, 10}));

    // Another kind shown: nothing asked.
    dev.clearReceived();
    // The settings were read with kind 2; any request after this change would show that the kind
    // is not looked at.
    node.kind = 12;
    settings.TabSheet32Show();
    EXPECT_TRUE(dev.received().empty());
}

TEST_F(RemoteSettings, SettingsSendWhatTheirBitsCarryAndRefuseTheRest)
{
    // Zeros still make a whole seven-byte reply, so both rate and id count as read. Without this
    // read the sets below would be refused with a message.
    dev.replyTo({0x47, 0x01}, {0x47, 0x01, 0, 0, 0, 0, 0});
    settings.TabSheet32Show();  // rate and id read from this unit
    dev.clearReceived();
    struct Case {
        const char* what;
        QPushButton* button;
        QLineEdit* edit;
        QString text;
        std::vector<Bytes> sent;
        QStringList messages;
    };
    const QStringList rateWarning{"Input Value MAX=107."};
    // The rate is typed in Mbit/s and sent as whole kbit/s: 108.000 becomes 108000, or 01 A5 E0.
    // The warning alone does not stop a send, as 108.001 and 16777.215 show; 16777.216 is 2 to the
    // power 24 and no longer fits three bytes. The id goes as two bytes, 4464 being 11 70.
    const Case cases[] = {
        {"108 Mbit/s", settings.BitBtn7, settings.Edit18, "108.000", {{0x47, 0x02, 0x01, 0xA5, 0xE0}}, {}},
        {"above 108: warned, sent", settings.BitBtn7, settings.Edit18, "108.001", {{0x47, 0x02, 0x01, 0xA5, 0xE1}}, rateWarning},
        {"largest 24-bit rate", settings.BitBtn7, settings.Edit18, "16777.215", {{0x47, 0x02, 0xFF, 0xFF, 0xFF}}, rateWarning},
        {"beyond 24 bits: warned, refused", settings.BitBtn7, settings.Edit18, "16777.216", {}, rateWarning},
        {"fraction of a kbit/s", settings.BitBtn7, settings.Edit18, "54.0005", {}, {"'54000.5' is not a valid integer value"}},
        {"id 4464", settings.BitBtn9, settings.Edit19, "4464", {{0x47, 0x05, 0x11, 0x70}}, {}},
        {"id 65535", settings.BitBtn9, settings.Edit19, "65535", {{0x47, 0x05, 0xFF, 0xFF}}, {}},
        // Never 70000 modulo 65536 (= 4464).
        {"id 70000: warned, refused", settings.BitBtn9, settings.Edit19, "70000", {}, {"Input Value MAX=65535"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script gathers messages over the whole test, so the count taken here marks where
        // this case's own messages begin.
        const qsizetype before = dialogs.messageTexts().size();
        c.edit->setText(c.text);
        c.button->click();
        // The id read inside this call overwrites Edit19, which does no harm because each case
        // types its own text first.
        EXPECT_EQ(sentBefore(dev), c.sent);
        EXPECT_EQ(dialogs.messageTexts().mid(before), c.messages);
    }
}

TEST_F(RemoteSettings, SettingsSendOnlyWhatWasReadFromTheSelectedUnit)
{
    // A second unit, so that values can come from one device while the other is selected.
    FakeDevice other;
    const QStringList readFirst{"Read the unit's value first: nothing was sent."};
    for (QPushButton* set : {settings.BitBtn7, settings.BitBtn9, settings.BitBtn19}) {
        SCOPED_TRACE(set->objectName().toStdString());
        const qsizetype before = dialogs.messageTexts().size();
        // Each set button is refused on its own, with one message per press.
        set->click();  // start values, never read
        EXPECT_EQ(dialogs.messageTexts().mid(before), readFirst);
    }
    EXPECT_TRUE(dev.received().empty());

    // Read from another unit, then this one selected: still nothing goes out.
    other.replyTo({0x47, 0x01}, {0x47, 0x01, 0x00, 0xD2, 0xF0, 0x01, 0x02});
    // SDT has a request of its own, so showing the tab does not read it and BitBtn18 has to be
    // pressed as well.
    other.replyTo({0x47, 0x43, 0x10, 0x00}, {0x47, 0x43, 0x10, 0x00, 0x01});
    node.ip = other.ip();
    node.port = other.port();
    settings.TabSheet32Show();
    settings.BitBtn18->click();
    // Shows that the read from the other unit did succeed; otherwise the refusals below could come
    // from nothing having been read at all.
    EXPECT_EQ(settings.Edit18->text(), "54.000");
    node.ip = dev.ip();
    node.port = dev.port();
    for (QPushButton* set : {settings.BitBtn7, settings.BitBtn9, settings.BitBtn19})
        set->click();
    // The list was not cleared since the test began, so this covers the sets before and after the
    // change of unit.
    EXPECT_TRUE(dev.received().empty());
}

TEST_F(RemoteSettings, SdtReadTakesOnlyAFiveByteReplyAndAFailedSetTellsTheOperator)
{
    // The starting button is chosen per case so that a reply that is not taken can be seen to
    // leave it checked.
    struct Case {
        Bytes reply;
        bool startEnabled;
        bool enabled;
        bool disabled;
    };
    // In a five-byte reply the last byte decides: 1 checks RadioButton67, 0 checks RadioButton68,
    // and another value unchecks both. Four or six bytes change nothing.
    const Case cases[] = {
        {{0x47, 0x43, 0x10, 0x00, 0x01}, false, true, false},
        {{0x47, 0x43, 0x10, 0x00, 0x00}, true, false, true},
        {{0x47, 0x43, 0x10, 0x00, 0x02}, true, false, false},  // neither button stands for 2
        {{0x00, 0x00, 0x00, 0x00, 0x01}, false, true, false},  // the head is not compared
        {{0x47, 0x43, 0x10, 0x00}, true, true, false},
        {{0x47, 0x43, 0x10, 0x00}, false, false, true},
        {{0x47, 0x43, 0x10, 0x00, 0x01, 0x00}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        dev.clearRules();
        dev.replyTo({0x47, 0x43, 0x10, 0x00}, c.reply);
        (c.startEnabled ? settings.RadioButton67 : settings.RadioButton68)->setChecked(true);
        settings.BitBtn18->click();
        EXPECT_EQ(settings.RadioButton67->isChecked(), c.enabled);
        EXPECT_EQ(settings.RadioButton68->isChecked(), c.disabled);
    }

    dev.clearRules();
    dev.clearReceived();
    // This rule answers one request, so the first set is acknowledged and the second runs into its
    // wait. Both may go out although the last two replies above were not taken, because earlier
    // ones were.
    dev.onPrefix({0x47, 0x43, 0x10, 0x01}, FakeDevice::Echo(), 1);
    settings.RadioButton68->setChecked(true);
    settings.BitBtn19->click();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    settings.RadioButton67->setChecked(true);
    settings.BitBtn19->click();  // unanswered now
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromUtf8("设置SDT失败。")});
    std::vector<Bytes> sent;
    for (const auto& r : dev.received())
        sent.push_back(r.bytes);
    // The unanswered set appears once, so it is not sent again; the last byte follows the checked
    // button, 0 and then 1.
    EXPECT_EQ(sent, (std::vector<Bytes>{{0x47, 0x43, 0x10, 0x01, 0x00}, {0x47, 0x43, 0x10, 0x01, 0x01}}));
}

// The SDT byte read goes back as read on an untouched Setting, also one
// neither button stands for; a button picked after the read sends its value.
TEST_F(RemoteSettings, AnUntouchedSdtSettingSendsTheByteRead)
{
    // The picked button is a pointer to member, so the table can name it without an object.
    struct Case {
        std::uint8_t read;
        QRadioButton* MuxRemoteSettings::*picked;  // nullptr: untouched
        std::uint8_t sent;
    };
    // With 02 and FF neither button is checked after the read, so the byte sent cannot be worked
    // out from the buttons and has to be kept from the read.
    const Case cases[] = {
        {0x00, nullptr, 0x00},
        {0x01, nullptr, 0x01},
        {0x02, nullptr, 0x02},
        {0xFF, nullptr, 0xFF},
        {0x02, &MuxRemoteSettings::RadioButton67, 0x01},
        {0x02, &MuxRemoteSettings::RadioButton68, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.read));
        // Drops the echo rule of the previous case as well, so each case starts with one fresh
        // acknowledgement.
        dev.clearRules();
        dev.replyTo({0x47, 0x43, 0x10, 0x00}, {0x47, 0x43, 0x10, 0x00, c.read});
        dev.onPrefix({0x47, 0x43, 0x10, 0x01}, FakeDevice::Echo(), 1);
        settings.BitBtn18->click();
        // The choice is made by a click, as an operator would make it, and not by setting the
        // checked state.
        if (c.picked)
            (settings.*c.picked)->click();
        // Removes the read request, leaving the set as the one request to compare.
        dev.clearReceived();
        settings.BitBtn19->click();
        std::vector<Bytes> sent;
        for (const auto& r : dev.received())
            sent.push_back(r.bytes);
        EXPECT_EQ(sent, (std::vector<Bytes>{{0x47, 0x43, 0x10, 0x01, c.sent}}));
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST(RemoteSettingsUnit, SetValuesReadBackFromTheEmulatedUnit)
{
    DialogScript dialogs;
    // Every set is checked by a later read from the same emulated unit, so the two directions must
    // agree on scaling and byte order.
    auto state = SingleOutputMuxState::Plausible();
    HeadEndUnit unit{SingleOutputMuxUnit(state)};
    MuxRemoteSettings settings{[&] { return SelectedNode{true, 2, unit.ip(), unit.port()}; }};
    settings.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs});
    settings.TabSheet32Show();
    // Together with the tab's own read this covers rate, id and SDT, which must all be read before
    // they can be set.
    settings.BitBtn18->click();
    EXPECT_EQ(settings.Edit18->text(), "54.000");
    EXPECT_EQ(settings.Edit19->text(), "1");

    // Typed with one decimal; it is expected back as 38.500, the three-decimal form a read shows.
    settings.Edit18->setText("38.5");
    settings.BitBtn7->click();
    settings.Edit19->setText("300");
    settings.BitBtn9->click();
    settings.RadioButton68->setChecked(true);
    settings.BitBtn19->click();
    // The fields are emptied and the other button is checked, so what is compared below can only
    // come from the new reads.
    settings.Edit18->clear();
    settings.Edit19->clear();
    settings.RadioButton67->setChecked(true);

    settings.BitBtn6->click();
    settings.BitBtn8->click();
    settings.BitBtn18->click();
    EXPECT_EQ(settings.Edit18->text(), "38.500");
    EXPECT_EQ(settings.Edit19->text(), "300");
    EXPECT_TRUE(settings.RadioButton68->isChecked());
    // A refused or unanswered set would have left a message here.
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

}  // namespace
