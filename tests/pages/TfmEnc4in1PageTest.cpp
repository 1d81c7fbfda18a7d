// The 4-in-1 encoder page against its emulated unit: the block read and sent
// back unchanged, the PID and rate rules, the refused numbers, the local
// file, the start values of an offline unit and the hiding build.
#include "pages/TfmEnc4in1Page.h"

#include "PageHostDouble.h"
#include "core/Resources.h"
#include "pages/Enc4in1ChannelSheet.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Guard.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/PipeWatch.h"
#include "support/TestWaits.h"
#include "support/emulator/Enc4in1EncoderUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TYesNoShape.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// Reads a field of the block stored low byte first. The width is at most 4 and the range is not
// checked, so callers assert the block's size before they call.
std::uint32_t Enc4in1TestLe(const Bytes& b, std::size_t at, std::size_t width)
{
    std::uint32_t v = 0;
    // Runs from the highest byte down, testing before it decrements so that the unsigned index
    // stops at 0. F4 01 gives 0x01 first, then 0x01F4, which is 500.
    for (std::size_t i = width; i-- > 0;)
        v = v << 8 | b[at + i];
    return v;
}

// The test and the emulated unit share one state, so the block in it is read or changed only under
// its mutex. The state is declared before the unit that is built from it, and the page comes last,
// so it is destroyed before the host it points to.
class Enc4in1PageTest : public ::testing::Test {
protected:
    Enc4in1PageTest()
    {
        host.node = {true, 9, unit.ip(), unit.port()};
        page.SetHost(&host);
        page.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
    }
    // Confirm awaits no answer: the block may still be on its way.
    Bytes lastConfirm(std::size_t n)
    {
        // n is the number of Confirms since the test began, not since the last call, so callers
        // keep a running count. A timeout is recorded with EXPECT because the method has to return
        // a value; if nothing was sent the result is empty and the caller's size check ends the
        // test.
        EXPECT_TRUE(unit.device().waitForRequestsWith({0x02}, n, std::chrono::milliseconds(kAnsweredWaitMs)));
        const std::vector<Bytes> sent = sentConfirms();
        return sent.empty() ? Bytes{} : sent.back();
    }
    std::vector<Bytes> sentConfirms()
    {
        // Requests are told apart by their first byte: 0x02 is a Confirm, 0x01 a read. Filtering
        // keeps the reads out of the counts.
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (!r.bytes.empty() && r.bytes[0] == 0x02)
                out.push_back(r.bytes);
        return out;
    }
    std::size_t confirms() { return sentConfirms().size(); }
    void type(QLineEdit* edit, const QString& text)
    {
        // Qt emits textEdited for the user's input but not for setText, so the signal is sent by
        // hand to reach the page's edit handling.
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // The unit's block with the given change, read and confirmed untouched:
    // the unit's own bytes go back, or Confirm tells and sends nothing.
    void expectUntouchedBackOrTold(const std::function<void(Bytes&)>& unitGives)
    {
        Bytes expected;
        {
            // The change and the copy happen under one lock, so what is expected is exactly the
            // block the unit will serve. The change is not undone, so repeated calls in one test
            // build on each other.
            std::lock_guard lock(state->mutex);
            unitGives(state->block);
            expected = state->block;
        }
        // Confirm puts its command byte in place of the unit's first byte; the other 412 must come
        // back as they were.
        expected[0] = 0x02;
        // Both counts are taken beforehand because the helper may run several times in one test
        // and must judge this Confirm alone.
        const std::size_t confirmedBefore = confirms();
        const qsizetype toldBefore = dialogs.messageTexts().size();
        page.RunHook(PageHook::ResetEnc4in1Page, {});
        page.RunHook(PageHook::PressConfirm, {});
        // A message is an accepted outcome, but only if nothing was sent along with it.
        if (dialogs.messageTexts().size() > toldBefore) {
            EXPECT_EQ(confirms(), confirmedBefore) << "told, yet sent";
            return;
        }
        const Bytes sent = lastConfirm(confirmedBefore + 1);
        ASSERT_EQ(sent.size(), expected.size());
        // Comparing byte by byte names the offset that differs, and the casts to int make a
        // failure print numbers, not characters.
        for (std::size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(int(sent[i]), int(expected[i])) << "byte " << i;
    }
    // Whole Mbit/s in byte 387, thousandths in the 16-bit field at 409.
    static std::function<void(Bytes&)> Rate(std::uint8_t whole, std::uint16_t thousandths)
    {
        // The values are captured by copy because the function returned is called after Rate has
        // ended. 1500 is 0x05DC, so byte 409 gets 0xDC and byte 410 gets 0x05.
        return [=](Bytes& block) {
            block[387] = whole;
            block[409] = static_cast<std::uint8_t>(thousandths);
            block[410] = static_cast<std::uint8_t>(thousandths >> 8);
        };
    }
    // Channel 2's PMT PID, 32 bits at 97.
    static std::function<void(Bytes&)> Ch2PmtPid(std::uint32_t pid)
    {
        // The low byte goes first: 8189 is 0x1FFD and is stored as FD 1F 00 00.
        return [=](Bytes& block) {
            for (std::size_t i = 0; i < 4; ++i)
                block[97 + i] = static_cast<std::uint8_t>(pid >> (8 * i));
        };
    }

    std::shared_ptr<Enc4in1EncoderState> state = Enc4in1EncoderState::Plausible();
    HeadEndUnit unit{Enc4in1EncoderUnit(state)};
    PageHostDouble host;
    DialogScript dialogs;
    TfmEnc4in1Page page;
};

TEST_F(Enc4in1PageTest, RefreshShowsTheBlockAndConfirmSendsItBackWithItsCommandByte)
{
    page.RunHook(PageHook::ResetEnc4in1Page, {});  // online: read at once
    Enc4in1ChannelSheet& ch2 = page.Channel(2);
    // The PID edit holds hex and the label beside it the same PID in decimal: 0x24 is 36.
    EXPECT_EQ((QStringList{page.Edit21->text(), page.edtTs_Id->text(), page.edtOriginal_Network_Id->text(),
                           ch2.programNumber->text(), ch2.pidEdits[0]->text(), ch2.pidLabels[0]->text(),
                           ch2.provider->text(), ch2.name->text()}),
              (QStringList{"27.5", "10", "1", "2", "24", "36", "VEK", "CH2"}));
    // Hue can be negative, so its byte must not come out as 255 here.
    EXPECT_EQ(ch2.hue->GetPosition(), -1);
    EXPECT_EQ(ch2.outputBitrate->GetPosition(), 6200);
    EXPECT_EQ(ch2.audioBitrate->itemText(ch2.audioBitrate->itemIndex()), "256Kbps");
    EXPECT_EQ(ch2.layer->itemText(ch2.layer->itemIndex()), "Layer2");
    EXPECT_EQ(ch2.videoStandard->itemText(ch2.videoStandard->itemIndex()), "PAL");
    EXPECT_TRUE(page.findChild<QRadioButton*>("rb4In1Ch2IBBP")->isChecked());
    EXPECT_FALSE(page.findChild<QRadioButton*>("rb4In1Ch2_32Kbps")->isEnabled()) << "stereo allows no 32K";
    // Mono allows 32K and no 256K or 384K; a choice made before stays.
    ch2.esMode->setValue(3);
    EXPECT_TRUE(page.findChild<QRadioButton*>("rb4In1Ch2_32Kbps")->isEnabled());
    EXPECT_FALSE(page.findChild<QRadioButton*>("rb4In1Ch2_384bps")->isEnabled());
    // The 256K button is still the chosen one although mono does not allow it: a change of mode
    // limits later choices and does not rewrite the present one.
    EXPECT_EQ(ch2.audioBitrate->itemText(ch2.audioBitrate->itemIndex()), "256Kbps");
    // Goes back to the mode that was read; otherwise the Confirm below would rightly differ from
    // the unit's block.
    ch2.esMode->setValue(0);

    Bytes expected;
    {
        // The unit may use the block on its own thread, so the copy is taken under the lock.
        std::lock_guard lock(state->mutex);
        expected = state->block;
    }
    expected[0] = 0x02;
    page.RunHook(PageHook::PressConfirm, {});
    EXPECT_EQ(lastConfirm(1), expected) << "what was read goes back as read";
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// No button stands for the 7 and the 5 put into the block, so there is no choice for Confirm to
// write and the bytes that were read have to survive.
TEST_F(Enc4in1PageTest, TheGopAndControlModeOfTheDeviceGoBackWhenNoButtonShowsThem)
{
    {
        std::lock_guard lock(state->mutex);
        state->block[405] = 7;
        state->block[401] = 5;
    }
    page.BitBtn1Click();
    // -1 means that no button is checked. It must not reach the block, where as a byte it would be
    // 0xFF.
    EXPECT_EQ(page.Channel(1).gop->itemIndex(), -1);
    page.BitBtn2Click();
    const Bytes sent = lastConfirm(1);
    ASSERT_EQ(sent.size(), 413u);
    EXPECT_EQ(sent[405], 7);
    EXPECT_EQ(sent[401], 5);
}

TEST_F(Enc4in1PageTest, AnotherUnitShowsTheGopAndControlModeAsAPageOpenedOnItFirst)
{
    page.BitBtn1Click();
    // The first unit has to show a GOP, or there would be nothing left over for the second one to
    // inherit.
    ASSERT_GE(page.Channel(1).gop->itemIndex(), 0);
    FakeDevice silent;
    host.node = {true, 9, silent.ip(), silent.port()};
    host.online = false;
    page.RunHook(PageHook::ResetEnc4in1Page, {});

    // A page that never saw the first unit sets the standard: whatever it shows for the new one,
    // the used page must show too.
    TfmEnc4in1Page fresh;
    fresh.SetHost(&host);
    fresh.RunHook(PageHook::ResetEnc4in1Page, {});
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(page.Channel(n).gop->itemIndex(), fresh.Channel(n).gop->itemIndex());
        EXPECT_EQ(page.Channel(n).controlMode->itemIndex(), fresh.Channel(n).controlMode->itemIndex());
    }
    // Equality alone would also hold if both pages showed the same wrong button, so the value
    // itself is pinned for one channel.
    EXPECT_EQ(page.Channel(1).gop->itemIndex(), -1) << "no GOP of any unit";
}

// A typed PID goes out as typed, an emptied edit as the channel's default;
// a PID its field refuses stops Confirm naming the field, and nothing is sent.
TEST_F(Enc4in1PageTest, PidsGoOutAsTypedOrStopConfirmNamingTheField)
{
    using Pid = Enc4in1ChannelSheet::Pid;
    // In the refused rows sent is 0 as a filler; the loop moves on to the next row before it would
    // compare it.
    struct Case {
        const char* what;
        Pid pid;
        const char* text;
        const char* audioText;  // the audio edit's text meanwhile
        std::uint32_t sent;
        const char* told;  // nullptr: sent
    };
    // The limits are 0x20 and 0x1FFD, 32 and 8189. Audio alone also takes 0x1FFE, 8190, which PMT
    // and video refuse. The last two rows differ by one in the video PID, showing that only
    // equality with the audio PID is refused.
    const Case cases[] = {
        {"emptied PMT", Pid::Pmt, "", "26", 0x24, nullptr},
        {"PMT in range", Pid::Pmt, "1FFD", "26", 0x1FFD, nullptr},
        {"PMT past 8189", Pid::Pmt, "1FFE", "26", 0,
         "CH2 PMT PID: '1FFE' is no PID from 0x20 to 0x1FFD; nothing was sent."},
        {"PCR below 32", Pid::Pcr, "1F", "26", 0, "CH2 PCR PID: '1F' is no PID from 0x20 to 0x1FFD; nothing was sent."},
        {"audio 8190", Pid::Audio, "1FFE", "1FFE", 0x1FFE, nullptr},
        {"video 8190", Pid::Video, "1FFE", "26", 0,
         "CH2 Video PID: '1FFE' is no PID from 0x20 to 0x1FFD; nothing was sent."},
        {"video equal to audio", Pid::Video, "30", "30", 0,
         "CH2 Video PID and CH2 Audio PID are both PID 0x30; nothing was sent."},
        {"video apart from audio", Pid::Video, "31", "30", 0x31, nullptr},
    };
    Enc4in1ChannelSheet& ch2 = page.Channel(2);
    // Channel 2's four PIDs are 32-bit fields lying side by side, indexed by the Pid value.
    const std::size_t at[] = {97, 101, 105, 109};
    std::size_t sentCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading again before each row clears away the texts of the row before; a refused PID
        // would otherwise stop the following rows as well.
        page.BitBtn1Click();
        // The audio text goes in first, so that a row testing the audio PID itself has the last
        // word on that edit.
        ch2.pidEdits[Pid::Audio]->setText(QString::fromLatin1(c.audioText));
        ch2.pidEdits[c.pid]->setText(QString::fromLatin1(c.text));
        const QStringList toldBefore = dialogs.messageTexts();
        RunGuarded([&] { page.BitBtn2Click(); });
        const QStringList told = dialogs.messageTexts().mid(toldBefore.size());
        if (c.told) {
            EXPECT_EQ(told, QStringList{QString::fromUtf8(c.told)});
            continue;
        }
        EXPECT_TRUE(told.isEmpty());
        // The count rises only for rows that are sent, so the wait is for this row's Confirm and
        // cannot be met by an older one.
        const Bytes sent = lastConfirm(++sentCount);
        ASSERT_EQ(sent.size(), 413u);
        EXPECT_EQ(Enc4in1TestLe(sent, at[c.pid], 4), c.sent);
    }
    EXPECT_EQ(confirms(), sentCount) << "nothing refused went out";

    // An emptied PID edit gets its default text back on the next PID change of its channel.
    type(ch2.pidEdits[Pid::Pmt], "");
    // The edit stays empty while it is the one being changed, or the user could never clear it to
    // type a new PID. The default returns once another PID of the channel changes.
    EXPECT_EQ(ch2.pidEdits[Pid::Pmt]->text(), "");
    type(ch2.pidEdits[Pid::Pcr], "30");
    EXPECT_EQ(ch2.pidEdits[Pid::Pmt]->text(), "24");
    // The label follows the edit in decimal: 0x30 is 48.
    EXPECT_EQ(ch2.pidLabels[Pid::Pcr]->text(), "48");
    EXPECT_EQ(page.Channel(1).pidEdits[Pid::Pmt]->text(), "20") << "no PID is compared across channels";
}

TEST_F(Enc4in1PageTest, SystemRateAndIdsAreSentExactlyOrRefused)
{
    struct Case {
        const char* rate;
        const char* tsId;
        const char* program4;
        bool sent;
        std::uint8_t whole;
        std::uint16_t thousandths;
    };
    // The whole Mbit/s have one byte, so 256 is the first rate too large. 27.0004 loses what lies
    // below a thousandth and is sent as 27 and 0, and an empty rate goes out as 0. The ids are hex
    // in 16 bits: FFFF fits, 10000 does not.
    const Case cases[] = {
        {"27.5", "10", "4", true, 27, 500},
        {"27.0004", "FFFF", "FFFF", true, 27, 0},
        {"", "0", "4", true, 0, 0},
        {"300", "10", "4", false, 0, 0},
        {"256", "10", "4", false, 0, 0},
        {"-1", "10", "4", false, 0, 0},
        {"27", "10000", "4", false, 0, 0},
        {"27", "10", "10000", false, 0, 0},
    };
    // One read is enough here, since each row sets all three edits and leaves nothing of the row
    // before.
    page.BitBtn1Click();
    std::size_t sentCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " " + c.tsId + " " + c.program4);
        const auto before = dialogs.messageTexts().size();
        page.Edit21->setText(QString::fromLatin1(c.rate));
        page.edtTs_Id->setText(QString::fromLatin1(c.tsId));
        page.Channel(4).programNumber->setText(QString::fromLatin1(c.program4));
        RunGuarded([&] { page.BitBtn2Click(); });
        if (!c.sent) {
            EXPECT_EQ(dialogs.messageTexts().size(), before + 1) << "refused with a message";
            continue;
        }
        EXPECT_EQ(dialogs.messageTexts().size(), before);
        const Bytes sent = lastConfirm(++sentCount);
        ASSERT_EQ(sent.size(), 413u);
        EXPECT_EQ(sent[387], c.whole);
        EXPECT_EQ(Enc4in1TestLe(sent, 409, 2), c.thousandths);
        // The expected id is worked out from the typed text as hex, so "10" must arrive as 16.
        EXPECT_EQ(Enc4in1TestLe(sent, 391, 2), QString::fromLatin1(c.tsId).toUInt(nullptr, 16));
        EXPECT_EQ(Enc4in1TestLe(sent, 399, 2), QString::fromLatin1(c.program4).toUInt(nullptr, 16));
        EXPECT_EQ(sent[385], 0);
    }
    EXPECT_EQ(confirms(), sentCount) << "nothing refused went out";
}

// A unit's rate and PIDs in the fields' ranges go back as the unit gave them.
TEST_F(Enc4in1PageTest, AnUntouchedRateAndPidInRangeGoBackAsGiven)
{
    // These are the edges of the accepted ranges: 255.999 is the largest rate the two fields hold
    // in normal form, and 8189 and 32 are the highest and lowest PMT PID. The unit's block keeps
    // the change of each turn for the next.
    for (const auto& unitGives : {Rate(255, 999), Ch2PmtPid(8189), Ch2PmtPid(32)})
        expectUntouchedBackOrTold(unitGives);
}

// Thousandths of 1000 or more are carried into the whole Mbit/s when shown
// (27 and 1500 show "28.5"); Confirm untouched sends the unit's 27 and 1500,
// never 28 and 500.
TEST_F(Enc4in1PageTest, AnUntouchedRateOfThousandthsBeyondOneGoesBackAsGivenOrIsTold)
{
    // The bytes expected are 0x1B at 387 and DC 05 at 409. A rate rebuilt from the shown text
    // would give 0x1C and F4 01, and so differ in all three.
    expectUntouchedBackOrTold(Rate(27, 1500));
}

// A unit's PID outside what the edit accepts (8191, the null PID; all bits
// set; 16) shows as given, and Confirm untouched sends it back, never the
// channel's default PID, 0x24, in its place.
TEST_F(Enc4in1PageTest, AnUntouchedPidOutsideTheEditsRangeGoesBackAsGivenOrIsTold)
{
    for (std::uint32_t pid : {0x1FFFu, 0xFFFFFFFFu, 0x10u}) {
        SCOPED_TRACE(pid);
        expectUntouchedBackOrTold(Ch2PmtPid(pid));
        // Checked after Confirm, so it also rules out a Confirm that puts the default into the
        // edit while it sends the right bytes.
        EXPECT_EQ(page.Channel(2).pidEdits[Enc4in1ChannelSheet::Pmt]->text(), QString::number(pid, 16).toUpper());
    }
}

TEST_F(Enc4in1PageTest, AnOfflineUnitKeepsTheStartValuesAndNothingUnreadIsSent)
{
    page.BitBtn1Click();  // another unit's block is kept ...
    host.online = false;
    page.RunHook(PageHook::ResetEnc4in1Page, {});
    Enc4in1ChannelSheet& ch3 = page.Channel(3);
    // The start value, not the 27.5 that the read before had put there.
    EXPECT_EQ(page.Edit21->text(), "27");
    EXPECT_EQ((std::vector<int>{ch3.brightness->GetPosition(), ch3.contrast->GetPosition(),
                                ch3.saturation->GetPosition(), ch3.hue->GetPosition(),
                                ch3.outputBitrate->GetPosition()}),
              (std::vector<int>{88, 145, 137, 0, 6000}));
    EXPECT_EQ((QStringList{ch3.pidEdits[0]->text(), ch3.pidEdits[1]->text(), ch3.pidEdits[2]->text(),
                           ch3.pidEdits[3]->text(), ch3.provider->text()}),
              (QStringList{"28", "29", "2a", "2b", ""}));
    EXPECT_EQ(ch3.layer->itemText(ch3.layer->itemIndex()), "Layer1");
    EXPECT_EQ(ch3.audioBitrate->itemText(ch3.audioBitrate->itemIndex()), "128Kbps");
    EXPECT_EQ(page.lamps[2]->brushColor(), BgrColor(bgr::Red));
    // The count takes in every request, so the offline reset asked the unit for nothing.
    EXPECT_EQ(unit.device().receivedCount(), 1u) << "only the first read";

    // ... but never sent to the newly selected one.
    page.BitBtn2Click();
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    // An absence can only be watched for a while; the short wait gives a block still on its way
    // time to arrive.
    EXPECT_FALSE(unit.device().waitForRequestsWith({0x02}, 1, std::chrono::milliseconds(50)));
}

// The length alone decides whether a reply is taken. Unlike the DS3 status, this reply carries no
// echo that could be checked.
TEST(Enc4in1PageReply, AShortReplyChangesNothingAndTheFirstByteIsTheUnitsOwn)
{
    struct Case {
        const char* what;
        Bytes reply;
        bool taken;
    };
    Bytes whole(413, 0x11);
    whole[0] = 0x55;  // no echo of the request
    const Case cases[] = {
        {"one byte short", Bytes(412, 0x11), false},
        {"whole, first byte 0x55", whole, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has its own device and page, so neither a block nor a request carries over from
        // the row before.
        FakeDevice dev;
        dev.replyTo({0x01}, c.reply);
        PageHostDouble host;
        host.node = {true, 9, dev.ip(), dev.port()};
        DialogScript dialogs;
        TfmEnc4in1Page page;
        page.SetHost(&host);
        page.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page.RunHook(PageHook::ResetEnc4in1Page, {});
        // 0x11 is the filler byte of the whole reply, and 88 is the brightness a page starts with,
        // so the value shows which of the two the page holds.
        EXPECT_EQ(page.Channel(1).brightness->GetPosition(), c.taken ? 0x11 : 88);
        page.BitBtn2Click();
        // A Confirm that should come gets the long wait, one that should not only 50 ms, to keep
        // the refused row quick.
        EXPECT_EQ(dev.waitForRequestsWith({0x02}, 1, std::chrono::milliseconds(c.taken ? kAnsweredWaitMs : 50)),
                  c.taken);
    }
}

TEST_F(Enc4in1PageTest, TheFileIsTheBlockMarkedNineAndALoadedOneIsConfirmed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("enc.bin");
    page.BitBtn1Click();
    // Changed after the read, so that the file can be seen to hold the page's present values and
    // not the block as it was received.
    page.Channel(1).brightness->SetPosition(100);
    page.RunHook(PageHook::SaveEnc4in1File, path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_EQ(bytes.size(), 413);
    // In the file the first byte is the mark 9, in the place where a request has its command byte.
    EXPECT_EQ(std::uint8_t(bytes[0]), 9);
    EXPECT_EQ(std::uint8_t(bytes[1 + 48]), 100) << "the block as the page holds it";
    EXPECT_EQ(std::uint8_t(bytes[387]), 27);

    const auto write = [&](const QString& name, QByteArray content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return dir.filePath(name);
    };
    // Not a block file, a short one and a missing one change nothing and send nothing.
    QByteArray foreign = bytes;
    // Only the mark is wrong and the size is right, so this file tests the mark alone.
    foreign[0] = 2;
    // 7 differs from the 100 in all of these files, so a load that took anything over would show.
    page.Channel(1).brightness->SetPosition(7);
    struct Case {
        QString path;
        QStringList messages;
    };
    // A wrong mark is passed over in silence, while a short or missing file raises the message for
    // a failed open.
    const Case refused[] = {
        {write("foreign.bin", foreign), {}},
        {write("short.bin", bytes.left(412)), {"文件打开失败."}},
        {dir.filePath("missing.bin"), {"文件打开失败."}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        const QStringList before = dialogs.messageTexts();
        page.RunHook(PageHook::LoadEnc4in1File, c.path);
        EXPECT_EQ(dialogs.messageTexts().mid(before.size()), c.messages);
        EXPECT_EQ(page.Channel(1).brightness->GetPosition(), 7);
    }
    EXPECT_EQ(confirms(), 0u);

    // A block file is shown and sent.
    page.RunHook(PageHook::LoadEnc4in1File, path);
    EXPECT_EQ(page.Channel(1).brightness->GetPosition(), 100);
    // No Confirm is pressed here: loading sends the block by itself, and it is the first one sent
    // in this test.
    const Bytes sent = lastConfirm(1);
    ASSERT_EQ(sent.size(), 413u);
    // The file's mark 9 must not go out; the command byte takes its place and the rest follows
    // unchanged.
    EXPECT_EQ(sent[0], 0x02);
    EXPECT_EQ(Bytes(sent.begin() + 1, sent.end()), Bytes(bytes.begin() + 1, bytes.end()));
}

// Loading a settings file from a name that holds a named pipe must never
// open it: the open waits for a writer on the window's thread, so the window
// hangs for good.
TEST_F(Enc4in1PageTest, ALoadNeverOpensAPipeUnderTheFileName)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The missing name comes first to show the message that the pipe must also give: to the user
    // the two look alike.
    for (const QString& path : {dir.filePath("missing.bin"), pipe}) {
        SCOPED_TRACE(path.toStdString());
        const QStringList before = dialogs.messageTexts();
        // The watch starts before the load, so that even a brief opening of the pipe is noticed.
        const PipeWatch watch(pipe.toStdString());
        page.RunHook(PageHook::LoadEnc4in1File, path);
        EXPECT_FALSE(watch.ReaderSeen()) << "the pipe was opened";
        EXPECT_EQ(dialogs.messageTexts().mid(before.size()), QStringList{"文件打开失败."});
    }
}

TEST_F(Enc4in1PageTest, ASaveOfAUnitNotReadWritesNothingAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("enc.bin");
    HeadEndUnit other{Enc4in1EncoderUnit(Enc4in1EncoderState::Plausible())};
    struct Case {
        const char* what;
        std::function<void()> before;
    };
    const std::vector<Case> cases = {
        {"the start values of an offline unit",
         [&] {
             host.online = false;
             page.RunHook(PageHook::ResetEnc4in1Page, {});
         }},
        {"another unit's block, this one selected without a read",
         [&] {
             // The block is read from the other unit and the selection then moves back without a
             // read, so the page holds a block that is not the selected unit's.
             host.node = {true, 9, other.ip(), other.port()};
             page.BitBtn1Click();
             host.node = {true, 9, unit.ip(), unit.port()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A file with known content stands under the name, so a save that emptied or replaced it
        // before refusing would be caught.
        old.write("old");
        old.close();
        const QStringList before = dialogs.messageTexts();
        page.RunHook(PageHook::SaveEnc4in1File, path);
        EXPECT_EQ(dialogs.messageTexts().mid(before.size()), QStringList{CatalogText(MsgId::EncoderParamsNotRead)});
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
        old.close();
    }
}

TEST_F(Enc4in1PageTest, PictureAndBitrateEditsTakeDigitsAndAnEmptiedRateReadsZero)
{
    Enc4in1ChannelSheet& ch2 = page.Channel(2);
    struct Case {
        QLineEdit* edit;
        const char* typed;
        QString shown;
    };
    // A minus sign is taken by the hue only, since the other two have no negative values. Refused
    // keys are dropped one by one, and typing goes on: "4x5.0" leaves 450.
    const Case cases[] = {
        {ch2.brightness->Edit(), "1a2-", "12"},
        {ch2.outputBitrate->Edit(), "4x5.0", "450"},
        {ch2.hue->Edit(), "-1b2", "-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.edit->clear();
        // Real key events are needed, because setText would go past whatever filters the keys.
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), c.shown);
    }
    // Deleting the whole text with one key leaves "0" in the edit and not an empty rate.
    page.Edit21->selectAll();
    QTest::keyClick(page.Edit21, Qt::Key_Backspace);
    EXPECT_EQ(page.Edit21->text(), "0");
}

TEST_F(Enc4in1PageTest, TheAlarmLampsFollowTheMonitor)
{
    // Entry 1 belongs to channel 2, so the second lamp alone turns red and the first goes to lime.
    page.ShowAlarmLamps({.ip = unit.ip(), .reply = {}, .channelsRed = std::array<bool, 4>{false, true, false, false}});
    EXPECT_EQ(page.lamps[0]->brushColor(), BgrColor(bgr::Lime));
    EXPECT_EQ(page.lamps[1]->brushColor(), BgrColor(bgr::Red));
    // With no channel states given, the lamp must stay red: turning it lime would report an alarm
    // as over that nobody has checked.
    page.ShowAlarmLamps({.ip = unit.ip(), .reply = {}, .channelsRed = {}});
    EXPECT_EQ(page.lamps[1]->brushColor(), BgrColor(bgr::Red)) << "a reply without channel lamps leaves them";
}

TEST(Enc4in1PageBuild, ZarevovuHidesResolutionAndControlModeOfEveryChannel)
{
    // The second name is the counter-check: with it the same widgets must not be hidden.
    for (const char* variant : {"Zarevovu1", "Customer"}) {
        SCOPED_TRACE(variant);
        auto overrides = std::make_shared<ResourceOverrides>();
        overrides->texts[kResCustomer] = variant;
        SetResourceOverrides(overrides);
        TfmEnc4in1Page page;
        page.LoadCaptions();
        // The overrides are global, so they are taken back as soon as the captions are loaded; the
        // next turn and later tests then start without them.
        SetResourceOverrides(nullptr);
        const bool hidden = std::string(variant) == "Zarevovu1";
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            Enc4in1ChannelSheet& ch = page.Channel(n);
            // The resolution sliders have the odd numbers from 3 on: channel 1 has TrackBar3,
            // channel 4 TrackBar9. isHidden tells of an explicit hide, whereas isVisible would be
            // false for all of them on a page never shown.
            EXPECT_EQ(page.findChild<QSlider*>(QStringLiteral("TrackBar%1").arg(2 * n + 1))->isHidden(), hidden);
            EXPECT_EQ(page.findChild<RadioGroup*>(QStringLiteral("rg4In1Ch%1EncoderBitrateCtrlMode").arg(n))->isHidden(),
                      hidden);
            EXPECT_EQ(ch.resolutionLabel->isHidden(), hidden);
            for (QLabel* value : ch.resolutionValues)
                EXPECT_EQ(value->isHidden(), hidden);
            // This one stays in both builds, so hiding the whole sheet would not pass.
            EXPECT_FALSE(ch.esMode->isHidden());
        }
    }
}

}  // namespace
