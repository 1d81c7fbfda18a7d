// The teletext multiplexer's NIT sheet: the section it sends byte for byte,
// the version it shares with the single-output multiplexer's sheet, what it
// refuses to send, its list file, and the sheet on the page against the
// emulated unit.
#include "pages/TeleMuxNitSheet.h"

#include "core/Crc32Mpeg2.h"
#include "core/NitVersionCounter.h"
#include "pages/MuxNitSheet.h"
#include "pages/TfmTeleMuxPage.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/TeleTextMuxUnits.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/dialogs/TAboutBox4.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Drives the sheet as a user does, with clicks and typed texts, and judges it by the datagrams a
// fake device receives and the messages DialogScript records. Most tests go through the fixture:
// addRow answers the row dialog, fillSection builds a section of an exact size, and send clicks
// Send and returns what arrived. The datagram has three command bytes, then 188-byte transport
// packets from offset 3, so the section starts at offset 8. The version counter is shared by the
// whole process, so no test may assume its start value. The last test repeats a send on the whole
// page against the emulated unit.
const Bytes kTeleNitCommand{0x47, 0x43, 0x04};

// Offset 13 is section byte 5: two reserved bits, five version bits and the current/next bit. 0xC3
// gives 1.
std::uint8_t TeleNitVersion(const Bytes& datagram) { return datagram[13] >> 1 & 0x1F; }

class TeleNitSheet : public ::testing::Test {
protected:
    // The device echoes the bare command, which the sheet takes for success; a test that wants a
    // failure has to clear this rule first.
    TeleNitSheet()
    {
        sheet.SetSendWait(kAnsweredWaitMs);
        sheet.CheckBox9->click();
        dev.replyTo(kTeleNitCommand, kTeleNitCommand);
    }
    void addRow(const char* ts, const char* mhz, const char* rate, const char* modulation)
    {
        // The answer is queued before the click because the click opens a modal dialog and returns
        // only when that is closed. The texts are captured by value since the handler runs later.
        dialogs.answerModal([=](QDialog& d) {
            auto& box = static_cast<TAboutBox4&>(d);
            box.SetTexts({ts, "9", mhz, rate, modulation});
            box.BitBtn1->click();
            return d.result();
        });
        sheet.BitBtn69->click();
    }
    // 47 rows, "DTV" and a private descriptor of size - 916 data bytes: a
    // section of size bytes.
    void fillSection(int size)
    {
        // A row takes 19 bytes, so 47 take 893. Header, name descriptor, both loop lengths and CRC
        // add 21, the private descriptor's tag and length 2: 916 in all. The rows bypass the
        // dialog.
        for (int i = 0; i < 47; ++i)
            new QTreeWidgetItem(sheet.ListView8, {QString::number(i + 1), "1", "100", "6.875", "64QAM"});
        sheet.CheckBox10->setChecked(true);
        sheet.Edit122->setText("5A");
        // Two hex digits make one byte: size 919 gives 6 digits, 3 data bytes.
        sheet.Edit121->setText(QString(2 * (size - 916), QChar('0')));
    }
    Bytes send()
    {
        // Forgetting earlier datagrams makes an empty result mean that this very click sent
        // nothing.
        dev.clearReceived();
        sheet.BitBtn68->click();
        const auto got = dev.received();
        return got.empty() ? Bytes{} : got.back().bytes;
    }

    // Declared before the sheet, and so destroyed after it, because the sheet's selection callback
    // reads the address and port from here.
    FakeDevice dev;
    DialogScript dialogs;
    TeleMuxNitSheet sheet{[this] { return SelectedNode{true, 12, dev.ip(), dev.port()}; }, nullptr};
};

TEST_F(TeleNitSheet, OneRowGoesOutAsOnePacketBehind474304)
{
    EXPECT_FALSE(sheet.BitBtn68->isEnabled());
    addRow("1", "100", "6.875", "64QAM");
    EXPECT_TRUE(sheet.BitBtn68->isEnabled());
    const Bytes datagram = send();
    ASSERT_EQ(datagram.size(), 2048u);
    // After the command comes the packet header: sync byte, start flag with PID 0x0010, counter 0,
    // then the zero pointer byte that puts the section right behind it.
    EXPECT_EQ(Bytes(datagram.begin(), datagram.begin() + 8), (Bytes{0x47, 0x43, 0x04, 0x47, 0x40, 0x10, 0x10, 0x00}));
    // 40 bytes of section: D0 with the length, F0 05 for "DTV", F0 13 for one
    // entry that carries Net_ID (not the row's 9), 100 MHz, FF F1, 64QAM, 6.875.
    const std::uint8_t version = 0xC1 | TeleNitVersion(datagram) << 1;
    // The length 0x25 is 37: the 33 bytes listed after the length field plus 4 of CRC. The version
    // is copied from the datagram because its value depends on what was sent before in this
    // process.
    const Bytes body{0x40, 0xD0, 0x25, 0x00, 0x01, version, 0x00, 0x00, 0xF0, 0x05, 0x40, 0x03, 'D',  'T',
                     'V',  0xF0, 0x13, 0x00, 0x01, 0x00,    0x01, 0xF0, 0x0D, 0x44, 0x0B, 0x01, 0x00, 0x00,
                     0x00, 0xFF, 0xF1, 0x03, 0x00, 0x68,    0x75, 0x00};
    EXPECT_EQ(Bytes(datagram.begin() + 8, datagram.begin() + 44), body);
    const std::uint32_t crc = Crc32Mpeg2(body);
    // The CRC covers the section from its table id on, without pointer byte or packet header, and
    // goes out highest byte first.
    EXPECT_EQ(Bytes(datagram.begin() + 44, datagram.begin() + 48),
              (Bytes{std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)}));
    // Filler runs through the rest of the first packet and on to the end of the datagram; no
    // second packet header may appear.
    EXPECT_TRUE(std::all_of(datagram.begin() + 48, datagram.end(), [](std::uint8_t b) { return b == 0xFF; }));

    // Without this the echo rule from the constructor could still answer and the second send would
    // pass.
    dev.clearRules();
    dev.replyTo(kTeleNitCommand, {0x47, 0x04, 0x00});  // the single-output unit's answer is not this one's
    send();
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"NIT Send OK.", "NIT Send Failed."}));
}

TEST_F(TeleNitSheet, ThePrivateDescriptorFollowsTheName)
{
    addRow("1", "100", "6.875", "64QAM");
    sheet.CheckBox10->click();
    // Lower case on purpose: the tag has to arrive as 0x5A all the same.
    sheet.Edit122->setText("5a");
    sheet.Edit121->setText("01FF");
    const Bytes datagram = send();
    ASSERT_EQ(datagram.size(), 2048u);
    EXPECT_EQ(Bytes(datagram.begin() + 9, datagram.begin() + 10), Bytes{0xD0});
    // Tag, length byte and two data bytes lengthen the section by 4, and the descriptor loop below
    // from 5 to 9. The length of the entry loop stays 0x13.
    EXPECT_EQ(datagram[10], 0x25 + 4);
    EXPECT_EQ(Bytes(datagram.begin() + 16, datagram.begin() + 29),
              (Bytes{0xF0, 0x09, 0x40, 0x03, 'D', 'T', 'V', 0x5A, 0x02, 0x01, 0xFF, 0xF0, 0x13}));
}

TEST_F(TeleNitSheet, TheVersionStepsOnEachSendOfEitherMultiplexerPage)
{
    MuxNitSheet single([this] { return SelectedNode{true, 2, dev.ip(), dev.port()}; });
    single.SetSendWait(kAnsweredWaitMs);
    single.CheckBox1->click();
    // The two reply rules do not overlap: this sheet's command starts 47 04, the other's 47 43.
    dev.replyTo({0x47, 0x04}, {0x47, 0x04});
    new QTreeWidgetItem(single.ListView1, {"1", "1", "474", "6.875", "64QAM"});
    addRow("1", "100", "6.875", "64QAM");
    // Uses up numbers until 30 has been handed out, so the next send must carry 31, the highest
    // value five bits hold.
    while (NextNitVersion() != 30) {
    }
    EXPECT_EQ(TeleNitVersion(send()), 31);
    dev.clearReceived();
    // The row was put in without the dialog, so the button is still off, and click() does nothing
    // on a disabled button.
    single.BitBtn88->setEnabled(true);
    single.BitBtn88->click();
    ASSERT_EQ(dev.received().size(), 1u);
    // Offset 12 instead of 13, as this command is one byte shorter.
    EXPECT_EQ(dev.received()[0].bytes[12] >> 1 & 0x1F, 0) << "31 is followed by 0";
    EXPECT_EQ(TeleNitVersion(send()), 1);
}

TEST_F(TeleNitSheet, WhatTheSectionCannotCarryIsRefusedBeforeAnythingGoesOut)
{
    struct Case {
        const char* what;
        std::function<void()> fill;
        QString message;  // empty: the conversion message
    };
    // The lambdas only run in the loop below, each on a freshly prepared sheet. 920 bytes is one
    // more than five packets hold, and 70000 is above the 65535 of a 16-bit id.
    const Case cases[] = {
        {"QPSK row", [&] { addRow("1", "100", "6.875", "QPSK"); }, "TS_Stream_ID 1: QPSK is no cable constellation."},
        {"920 bytes of section", [&] { fillSection(920); }, "The NIT needs more than five packets: please remove rows."},
        {"odd private data",
         [&] {
             addRow("1", "100", "6.875", "64QAM");
             sheet.CheckBox10->setChecked(true);
             sheet.Edit122->setText("5A");
             sheet.Edit121->setText("010");
         },
         "Parameter can not be odd number"},
        {"empty private tag",
         [&] {
             addRow("1", "100", "6.875", "64QAM");
             sheet.CheckBox10->setChecked(true);
             sheet.Edit122->clear();
             sheet.Edit121->setText("01");
         },
         "Please Input Value"},
        {"private data no hex",
         [&] {
             addRow("1", "100", "6.875", "64QAM");
             sheet.CheckBox10->setChecked(true);
             sheet.Edit122->setText("5A");
             sheet.Edit121->setText("0G");
         },
         {}},
        {"TS id beyond 16 bits", [&] { addRow("70000", "100", "6.875", "64QAM"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.BitBtn74->click();
        // Otherwise the "0G" of one case would still be in use in the next and could bring the
        // conversion message for the wrong reason.
        sheet.CheckBox10->setChecked(false);
        c.fill();
        // Counted after the fill, so that only messages caused by Send are compared: exactly one
        // for each case.
        const std::size_t asked = dialogs.messages().size();
        sheet.BitBtn68->setEnabled(true);  // rows put in without the dialog leave it off
        EXPECT_TRUE(send().empty());
        ASSERT_EQ(dialogs.messages().size(), asked + 1);
        if (c.message.isEmpty())
            EXPECT_TRUE(dialogs.messages().back().text.contains("not a valid"));
        else
            EXPECT_EQ(dialogs.messages().back().text, c.message);
    }
}

TEST_F(TeleNitSheet, ASectionOf919BytesFillsFivePackets)
{
    // The first packet holds 183 section bytes after its pointer byte, the other four 184 each:
    // 183 + 736 = 919.
    fillSection(919);
    sheet.BitBtn68->setEnabled(true);
    const Bytes datagram = send();
    ASSERT_EQ(datagram.size(), 2048u);
    // The 12-bit length leaves out the three bytes up to and including itself, hence the 3.
    EXPECT_EQ(((datagram[9] & 0x0F) << 8 | datagram[10]) + 3, 919);
    // The fifth packet starts at 3 + 4 * 188 = 755. It has no start flag, since it continues the
    // section, and its counter is 4.
    EXPECT_EQ(Bytes(datagram.begin() + 3 + 4 * 188, datagram.begin() + 7 + 4 * 188), (Bytes{0x47, 0x00, 0x10, 0x14}));
}

TEST_F(TeleNitSheet, LeavingAPrivateDescriptorEditChecksItsDigits)
{
    struct Case {
        QLineEdit* edit;
        const char* typed;
        QStringList messages;
    };
    const Case cases[] = {
        {sheet.Edit121, "", {"Please Input Value"}},
        {sheet.Edit122, "5", {"Parameter can not be odd number"}},
        {sheet.Edit121, "0102", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A script for each case, so its messages start from none.
        DialogScript leaving;
        TypeText(c.edit, c.typed);
        // The sheet is never shown here, so the loss of focus is delivered by hand; sendEvent
        // returns after the edit has handled it.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(c.edit, &leave);
        EXPECT_EQ(leaving.messageTexts(), c.messages);
    }
}

TEST_F(TeleNitSheet, SendIsOnWhileTheListHasRows)
{
    addRow("1", "100", "6.875", "64QAM");
    // A row without a frequency is turned down with the first of the two messages expected below
    // and leaves the list at one row.
    addRow("2", "", "6.875", "64QAM");
    EXPECT_EQ(sheet.ListView8->topLevelItemCount(), 1);
    // Nothing is selected yet, so this click only brings the second message; the row stays and
    // Send stays on.
    sheet.BitBtn71->click();
    EXPECT_TRUE(sheet.BitBtn68->isEnabled());
    sheet.ListView8->setCurrentItem(sheet.ListView8->topLevelItem(0));
    sheet.BitBtn71->click();
    EXPECT_FALSE(sheet.BitBtn68->isEnabled());
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Please Input value", "Please Selected Program Number"}));
}

TEST_F(TeleNitSheet, ListAndTextsSaveAndReadBackAndADamagedFileChangesNoText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nit.bin");
    addRow("12", "474", "6.875", "64QAM");
    addRow("3", "482.25", "6.9", "256QAM");
    sheet.Edit119->setText("7");
    sheet.CheckBox10->click();
    sheet.Edit122->setText("5A");
    sheet.Edit121->setText("0102");
    dialogs.answerFile(path);
    sheet.BitBtn72->click();
    ASSERT_EQ(QFile(path).size(), 4368);

    sheet.Reset();
    sheet.CheckBox10->click();
    // Emptied so that the "0102" expected below can only come from the file.
    sheet.Edit121->clear();
    dialogs.answerFile(path);
    sheet.BitBtn73->click();
    ASSERT_EQ(sheet.ListView8->topLevelItemCount(), 2);
    EXPECT_EQ(sheet.ListView8->topLevelItem(0)->text(0), "12");
    EXPECT_EQ(sheet.ListView8->topLevelItem(1)->text(2), "482.25");
    EXPECT_EQ(sheet.ListView8->topLevelItem(1)->text(4), "256QAM");
    EXPECT_EQ(sheet.Edit119->text(), "7");
    EXPECT_TRUE(sheet.CheckBox10->isChecked());
    EXPECT_EQ(sheet.Edit121->text(), "0102");
    EXPECT_EQ(sheet.Edit122->text(), "5A");
    EXPECT_TRUE(sheet.BitBtn68->isEnabled());

    QFile damaged(path);
    // ReadWrite keeps the file's contents; WriteOnly alone would truncate it, and the test would
    // no longer be about one bad field.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(4108);
    damaged.write(QByteArray(64, '9'));  // Net_ID without its zero byte
    damaged.close();
    // Differs from the 7 in the file, so an unchanged 8 shows that the failed read left the texts
    // alone. The list is emptied nevertheless, and Send goes off with it.
    sheet.Edit119->setText("8");
    dialogs.answerFile(path);
    sheet.BitBtn73->click();
    EXPECT_EQ(sheet.ListView8->topLevelItemCount(), 0);
    EXPECT_FALSE(sheet.BitBtn68->isEnabled());
    EXPECT_EQ(sheet.Edit119->text(), "8");
    EXPECT_EQ(dialogs.messageTexts().back(), "The open file failed file type is wrong ");
}

TEST_F(TeleNitSheet, SaveRefusesWhatTheFileCannotHold)
{
    QTemporaryDir dir;
    addRow("1", "100", "6.875", "64QAM");
    sheet.Edit121->setText(QString(128, 'A'));  // the edit takes 128, the file 63
    sheet.BitBtn72->click();
    EXPECT_TRUE(dialogs.files().empty()) << "refused before a file is asked for";
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages().back().text.startsWith("The list does not fit the file"));
}

// The least a page needs from its host: a selected unit. Timers are swallowed, so no periodic
// request mixes with the send under test.
class TeleNitPageHost : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return false; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}

    SelectedNode node;
};

TEST(TeleNitOnThePage, SendReachesTheSelectedUnitAndTheResetPutsTheSheetBack)
{
    DialogScript dialogs;
    const auto state = TeleTextMuxState::Plausible(2);
    HeadEndUnit unit(TeleTextMuxUnit(state));
    TeleNitPageHost host;
    host.node = {true, 12, unit.ip(), unit.port()};
    TfmTeleMuxPage page;
    page.SetHost(&host);
    page.Nit->SetSendWait(kAnsweredWaitMs);
    page.Nit->Edit119->setText("5");
    new QTreeWidgetItem(page.Nit->ListView8, {"1", "5", "474", "6.875", "64QAM"});
    page.Nit->BitBtn68->setEnabled(true);
    page.Nit->BitBtn68->click();
    {
        // The emulated unit works on the same state, so it is read under its mutex; the block ends
        // the lock before the page is used again.
        std::lock_guard lock(state->mutex);
        ASSERT_EQ(state->nitWrites.size(), 1u);
        EXPECT_EQ(Bytes(state->nitWrites[0].begin(), state->nitWrites[0].begin() + 3), kTeleNitCommand);
        EXPECT_EQ(state->nitWrites[0][12], 5) << "Net_ID";
    }
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"NIT Send OK."});

    // Switched on first so that the reset has something to undo: the list must be disabled and the
    // box unchecked afterwards.
    page.Nit->CheckBox9->click();
    page.RunHook(PageHook::ResetTeleMuxPage, {});
    EXPECT_EQ(page.Nit->Edit119->text(), "1");
    EXPECT_EQ(page.Nit->Edit120->text(), "DTV");
    EXPECT_EQ(page.Nit->ListView8->topLevelItemCount(), 0);
    EXPECT_FALSE(page.Nit->ListView8->isEnabled());
    EXPECT_FALSE(page.Nit->CheckBox9->isChecked());
    EXPECT_FALSE(page.Nit->BitBtn68->isEnabled());
    EXPECT_TRUE(page.Nit->BitBtn73->isEnabled());
}

}  // namespace
