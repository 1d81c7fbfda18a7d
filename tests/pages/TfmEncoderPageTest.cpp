// The single-channel encoder page against an emulated encoder: what Refresh
// shows, what Confirm sends, the rules of the PIDs, the output bitrate and
// the picture values, the factory defaults and the encoder file.
#include "pages/TfmEncoderPage.h"

#include "PageHostDouble.h"
#include "platform/CatalogText.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/PipeWatch.h"
#include "support/TestWaits.h"
#include "support/emulator/FirstGenEncoderUnit.h"
#include "support/qt/DialogScript.h"

#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

using namespace vek;
using namespace vek::test;

namespace {

constexpr std::size_t kBlock = 113;

std::uint32_t WordAt(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

Bytes AsSent(Bytes block)
{
    block[0] = 0x06;
    block[57] = 0;
    return block;
}

void PressEnter(QLineEdit* edit)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
}

class EncoderPage : public ::testing::Test {
protected:
    EncoderPage()
    {
        host.node = {true, 1, encoder.ip(), encoder.port()};
        page.SetHost(&host);
        page.Params().Exchange().getTimeoutMs = kAnsweredWaitMs;
    }

    // The blocks the encoder received with Confirm.
    std::vector<Bytes> confirmed(FakeDevice& dev, std::size_t expected) const
    {
        if (expected > 0) {
            EXPECT_TRUE(dev.waitForRequestsWith({0x06}, expected, std::chrono::milliseconds(kAnsweredWaitMs)));
        }
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            if (r.bytes.size() == kBlock && r.bytes[0] == 0x06)
                out.push_back(r.bytes);
        return out;
    }
    std::vector<Bytes> confirmed(std::size_t expected) { return confirmed(encoder.device(), expected); }

    // Confirms once more and returns what the encoder received.
    Bytes confirmNow(FakeDevice& dev)
    {
        const std::size_t before = confirmed(dev, 0).size();
        page.Confirm();
        const std::vector<Bytes> all = confirmed(dev, before + 1);
        return all.size() > before ? all.back() : Bytes{};
    }
    Bytes confirmNow() { return confirmNow(encoder.device()); }

    HeadEndUnit encoder{SingleChannelEncoderUnit()};
    PageHostDouble host;
    DialogScript dialogs;
    TfmEncoderPage page;
};

TEST_F(EncoderPage, RefreshShowsTheEncoderAndConfirmSendsItBackWithItsCommandByte)
{
    page.RunHook(PageHook::PressRefresh, {});
    QStringList pids;
    for (QLineEdit* edit : page.pidEdits)
        pids << edit->text();
    EXPECT_EQ(pids, (QStringList{"100", "101", "102", "103"}));
    EXPECT_EQ(page.pidLabels[0]->text(), "256");
    EXPECT_TRUE(page.RadioButton5->isChecked()) << "PAL";
    EXPECT_TRUE(page.RadioButton15->isChecked()) << "IBBP";
    EXPECT_TRUE(page.RadioButton17->isChecked()) << "48KHz";
    EXPECT_TRUE(page.RadioButton19->isChecked()) << "256Kbps";
    EXPECT_TRUE(page.RadioButton10->isChecked()) << "Layer2";
    EXPECT_TRUE(page.RadioButton32->isChecked()) << "UnBalance";
    EXPECT_EQ(page.TrackBar1->value(), 2) << "SIF";
    EXPECT_EQ(page.Edit16->text(), "4500");
    EXPECT_EQ(page.pictureBars[3]->GetPosition(), -5) << "hue 0x85";
    EXPECT_EQ(page.Edit9->text(), "ACME");
    EXPECT_EQ(page.rgEncoderBitrateCtrlMode->itemIndex(), 1);
    EXPECT_TRUE(page.RadioButton2->isChecked()) << "S-Video";
    EXPECT_TRUE(page.pictureBars[0]->isEnabled());
    EXPECT_FALSE(page.pictureBars[4]->isEnabled()) << "the YPbPr bars wait for YPbPr";

    EXPECT_EQ(confirmNow(), AsSent(SingleChannelEncoderState::PlausibleBlock()))
        << "byte 0 = 06, byte 57 = 0, everything else as read";

    page.TrackBar2->setValue(3);
    EXPECT_FALSE(page.RadioButton20->isEnabled()) << "Mono takes the lowest rate only";
    EXPECT_TRUE(page.RadioButton19->isChecked()) << "a rate already chosen stays chosen";
}

TEST_F(EncoderPage, TheSelectionShowsTheVideoParametersFirst)
{
    page.PageControl7->setCurrentIndex(2);
    page.RunHook(PageHook::ShowEncoderFirstPage, {});
    EXPECT_EQ(page.PageControl7->tabText(page.PageControl7->currentIndex()), "Video Parameters");
}

TEST_F(EncoderPage, TheHueIsSignAndMagnitude)
{
    page.RunHook(PageHook::PressRefresh, {});
    TExtrScrollBar* hue = page.pictureBars[3];
    struct Case {
        int position;
        std::uint8_t sent;
    };
    for (const Case& c : {Case{-1, 0x81}, Case{-128, 0x00}, Case{127, 0x7F}, Case{-127, 0xFF}, Case{0, 0}}) {
        SCOPED_TRACE(c.position);
        hue->SetPosition(c.position);
        EXPECT_EQ(confirmNow().at(62), c.sent);
    }
    Bytes read(page.Params().LastRead().begin(), page.Params().LastRead().end());
    read[62] = 0x80;
    page.Params().Show(read);
    EXPECT_EQ(hue->Edit()->text(), "unknown") << "128 is beyond the bar: never its end";

    hue->SetPosition(127);
    hue->Edit()->setText("5-");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("非法输入")});
    EXPECT_EQ(hue->Edit()->text(), "127") << "a misplaced minus sign changes nothing";
}

TEST_F(EncoderPage, ThePidsFallBackAndVideoAndAudioNeverShareOne)
{
    page.RunHook(PageHook::PressRefresh, {});
    struct Step {
        const char* what;
        int edit;  // 0 PMT, 1 video, 2 audio, 3 PCR
        const char* typed;
        std::size_t at;
        std::uint32_t field;
        const char* label;  // of the edit typed into
    };
    const Step steps[] = {
        // A PID the field refuses leaves the block as it was (Confirm and Save name it).
        {"PMT out of range", 0, "1FFF", 1, 256, "256"},
        {"PMT at the top", 0, "1FFD", 1, 8189, "8189"},
        {"video on the audio PID", 1, "102", 5, 0x101, "258"},
        {"audio on a free PID", 2, "1F0", 9, 0x1F0, "496"},
        {"video on another free PID", 1, "1F1", 5, 0x1F1, "497"},
        {"PCR too low", 3, "5", 13, 259, "259"},
        {"video emptied", 1, "", 5, 33, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        page.pidEdits[std::size_t(s.edit)]->setText(QString::fromLatin1(s.typed));
        const Bytes kept(page.Params().LastRead().begin(), page.Params().LastRead().end());
        EXPECT_EQ(WordAt(kept, s.at), s.field);
        EXPECT_EQ(page.pidLabels[std::size_t(s.edit)]->text(), s.label);
    }
    EXPECT_EQ(page.pidEdits[1]->text(), "") << "an edit keeps its own emptiness";
    page.pidEdits[0]->setText("40");
    EXPECT_EQ(page.pidEdits[1]->text(), "21") << "typing elsewhere puts the default back";
    page.pidEdits[3]->setText("23");  // the PCR PID typed too low would stop Confirm
    EXPECT_EQ(WordAt(confirmNow(), 5), 33u);
}

// What Confirm sends never puts video and audio on one PID, whichever order
// the operator types them in: the unit holds video 101, audio 102 before
// every case (it keeps them whatever it is sent). Typed onto one PID, or
// with the video PID refused, Confirm tells and sends nothing.
TEST_F(EncoderPage, VideoAndAudioAreNeverSentOnOnePid)
{
    FakeDevice unit;
    unit.replyTo({0x05}, SingleChannelEncoderState::ReplyOf(SingleChannelEncoderState::PlausibleBlock()));
    host.node = {true, 1, unit.ip(), unit.port()};
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> typed;  // edit 1 video, 2 audio
        bool sent;
        std::uint32_t video;
        std::uint32_t audio;
    };
    const Case cases[] = {
        {"video out of range onto the audio's fallback", {{2, "21"}, {1, "1FFF"}}, false, 0, 0},
        {"video emptied onto the audio PID", {{2, "21"}, {1, ""}}, false, 0, 0},
        {"a swap, video first", {{1, "102"}, {2, "101"}}, true, 0x102, 0x101},
        {"a swap, audio first", {{2, "101"}, {1, "102"}}, true, 0x102, 0x101},
    };
    std::size_t sentCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.RunHook(PageHook::PressRefresh, {});
        for (const auto& [edit, text] : c.typed)
            page.pidEdits[std::size_t(edit)]->setText(QString::fromLatin1(text));
        const qsizetype toldBefore = dialogs.messageTexts().size();
        if (!c.sent) {
            page.Confirm();
            EXPECT_EQ(dialogs.messageTexts().size(), toldBefore + 1);
            continue;
        }
        const Bytes sent = confirmNow(unit);
        ++sentCount;
        EXPECT_EQ(dialogs.messageTexts().size(), toldBefore);
        ASSERT_EQ(sent.size(), kBlock);
        EXPECT_EQ(WordAt(sent, 5), c.video);
        EXPECT_EQ(WordAt(sent, 9), c.audio);
    }
    EXPECT_EQ(confirmed(unit, 0).size(), sentCount) << "nothing refused went out";
}

// A typed PID the field refuses stops Confirm, naming the field: the block
// would carry a fallback or the unit's PID in its place.
TEST_F(EncoderPage, ATypedPidTheFieldRefusesStopsConfirmNamingIt)
{
    struct Case {
        const char* what;
        int edit;  // 0 PMT, 1 video, 2 audio, 3 PCR
        const char* typed;
        const char* told;  // nullptr: sent as typed
        std::size_t at;
        std::uint32_t sent;
    };
    const Case cases[] = {
        {"PMT past 8189", 0, "1FFF", "PMT PID: '1FFF' is no PID from 0x20 to 0x1FFD; nothing was sent.", 0, 0},
        {"PCR below 32", 3, "1F", "PCR PID: '1F' is no PID from 0x20 to 0x1FFD; nothing was sent.", 0, 0},
        {"video past 8189", 1, "1FFE", "Video PID: '1FFE' is no PID from 0x20 to 0x1FFD; nothing was sent.", 0, 0},
        {"video on the audio PID", 1, "102", "Video PID and Audio PID are both PID 0x102; nothing was sent.", 0, 0},
        {"audio on the video PID", 2, "101", "Video PID and Audio PID are both PID 0x101; nothing was sent.", 0, 0},
        {"PMT at the top", 0, "1FFD", nullptr, 1, 8189},
        {"video on a free PID", 1, "1F0", nullptr, 5, 0x1F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.RunHook(PageHook::PressRefresh, {});
        page.pidEdits[std::size_t(c.edit)]->setText(QString::fromLatin1(c.typed));
        const QStringList toldBefore = dialogs.messageTexts();
        if (c.told) {
            page.Confirm();
            EXPECT_EQ(dialogs.messageTexts().mid(toldBefore.size()), QStringList{QString::fromLatin1(c.told)});
            continue;
        }
        const Bytes sent = confirmNow();
        EXPECT_EQ(dialogs.messageTexts(), toldBefore);
        ASSERT_EQ(sent.size(), kBlock);
        EXPECT_EQ(WordAt(sent, c.at), c.sent);
    }
}

TEST_F(EncoderPage, TheOutputBitrateAndThePictureValuesKeepTheirRanges)
{
    page.RunHook(PageHook::PressRefresh, {});
    page.Edit16->setText("500");
    EXPECT_EQ(WordAt(Bytes(page.Params().LastRead().begin(), page.Params().LastRead().end()), 53), 1000u);
    EXPECT_EQ(page.Edit16->text(), "500") << "the text stays while it is typed";
    EXPECT_EQ(page.ScrollBar9->GetPosition(), 4500);

    page.Edit16->setText("20000");
    EXPECT_EQ(page.ScrollBar9->GetPosition(), 15000);
    EXPECT_EQ(page.Edit16->text(), "15000");

    QLineEdit* brightness = page.pictureBars[0]->Edit();
    brightness->setText("300");
    PressEnter(brightness);
    EXPECT_EQ(page.pictureBars[0]->GetPosition(), 255);
    EXPECT_EQ(brightness->text(), "255");

    const Bytes sent = confirmNow();
    EXPECT_EQ(WordAt(sent, 53), 15000u);
    EXPECT_EQ(sent.at(59), 255);
}

// A rate the bar cannot hold shows "unknown" and goes back as the unit gave
// it, never as the bar's end; a rate inside the bar shows and goes back.
TEST_F(EncoderPage, AnOutputBitrateBeyondTheBarShowsUnknownAndGoesBackAsGiven)
{
    page.RunHook(PageHook::PressRefresh, {});
    struct Case {
        std::uint32_t rate;
        const char* shown;
    };
    for (const Case& c : {Case{65535, "unknown"}, Case{999, "unknown"}, Case{0xFFFFFFFF, "unknown"},
                          Case{15000, "15000"}, Case{1000, "1000"}}) {
        SCOPED_TRACE(c.rate);
        std::span<std::uint8_t> read = page.Params().LastRead();
        for (std::size_t i = 0; i < 4; ++i)
            read[53 + i] = std::uint8_t(c.rate >> (8 * i));
        page.Params().ShowLastRead();
        EXPECT_EQ(page.Edit16->text(), c.shown);
        EXPECT_EQ(WordAt(confirmNow(), 53), c.rate);
    }
}

namespace {

// The unit's bytes at `at` in the block read, shown, and what an untouched
// Confirm sends there.
Bytes UntouchedBack(TfmEncoderPage& page, std::size_t at, const Bytes& given, const std::function<Bytes()>& confirm)
{
    std::copy(given.begin(), given.end(), page.Params().LastRead().begin() + std::ptrdiff_t(at));
    page.Params().ShowLastRead();
    const Bytes sent = confirm();
    return sent.size() < at + given.size() ? Bytes{} : Bytes(sent.begin() + std::ptrdiff_t(at),
                                                             sent.begin() + std::ptrdiff_t(at + given.size()));
}

Bytes Le32(std::uint32_t value)
{
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
}

}  // namespace

// Byte 111 is the bitrate control mode: 0 shows CBR, any other VBR. The
// unit's byte goes back as given while the group is not clicked.
TEST_F(EncoderPage, AnUntouchedControlModeOfZeroOrOneGoesBackAsGiven)
{
    page.RunHook(PageHook::PressRefresh, {});
    for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int(mode));
        EXPECT_EQ(UntouchedBack(page, 111, {mode}, [this] { return confirmNow(); }), Bytes{mode});
        EXPECT_EQ(page.rgEncoderBitrateCtrlMode->itemIndex(), mode);
    }
}

// A mode above 1 is neither item: it shows none chosen, and Confirm
// untouched sends the unit's byte, never the item index 1 of "VBR".
TEST_F(EncoderPage, AnUntouchedControlModeAboveOneGoesBackAsGiven)
{
    page.RunHook(PageHook::PressRefresh, {});
    for (std::uint8_t mode : {std::uint8_t{2}, std::uint8_t{0xFF}}) {
        EXPECT_EQ(UntouchedBack(page, 111, {mode}, [this] { return confirmNow(); }), Bytes{mode}) << int(mode);
        EXPECT_EQ(page.rgEncoderBitrateCtrlMode->itemIndex(), -1) << int(mode);
    }
}

// The PMT PID, 32 bits at byte 1, shows as the unit gave it and goes back.
TEST_F(EncoderPage, AnUntouchedPmtPidInItsRangeGoesBackAsGiven)
{
    page.RunHook(PageHook::PressRefresh, {});
    for (std::uint32_t pid : {32u, 8189u}) {
        EXPECT_EQ(UntouchedBack(page, 1, Le32(pid), [this] { return confirmNow(); }), Le32(pid)) << pid;
        EXPECT_EQ(page.pidEdits[0]->text(), QString::number(pid, 16).toUpper());
    }
}

// A PID outside what the edit takes (8191, the null PID; all bits set,
// wider than the edit's four digits; 16) shows whole, and an untouched
// Confirm sends it back, never the fallback, 32.
TEST_F(EncoderPage, AnUntouchedPmtPidOutsideItsRangeGoesBackAsGiven)
{
    page.RunHook(PageHook::PressRefresh, {});
    for (std::uint32_t pid : {8191u, 0xFFFFFFFFu, 16u}) {
        EXPECT_EQ(UntouchedBack(page, 1, Le32(pid), [this] { return confirmNow(); }), Le32(pid)) << pid;
        EXPECT_EQ(page.pidEdits[0]->text(), QString::number(pid, 16).toUpper());
    }
}

// Typing one PID leaves the others as the unit gave them: the audio PID's
// rule against the video PID carries the untouched audio PID, 8191, as it is.
TEST_F(EncoderPage, TypingTheVideoPidSendsTheUntouchedAudioPidOutsideItsRangeAsGiven)
{
    page.RunHook(PageHook::PressRefresh, {});
    std::ranges::copy(Le32(8191), page.Params().LastRead().begin() + 9);
    page.Params().ShowLastRead();
    page.pidEdits[1]->setText("1F0");
    const Bytes sent = confirmNow();
    ASSERT_EQ(sent.size(), kBlock);
    EXPECT_EQ(WordAt(sent, 5), 0x1F0u);
    EXPECT_EQ(WordAt(sent, 9), 8191u);
}

TEST_F(EncoderPage, AnEmptyProviderSendsACountOfZero)
{
    Bytes block = SingleChannelEncoderState::PlausibleBlock();
    std::fill_n(block.begin() + 68, 21, 0);
    FakeDevice dev;
    dev.replyTo({0x05}, SingleChannelEncoderState::ReplyOf(block));
    host.node = {true, 1, dev.ip(), dev.port()};
    page.RunHook(PageHook::PressRefresh, {});
    EXPECT_EQ(page.Edit9->text(), "");
    EXPECT_EQ(page.Edit10->text(), "News");

    page.Confirm();
    const std::vector<Bytes> sent = confirmed(dev, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Bytes(sent[0].begin() + 68, sent[0].begin() + 89), Bytes(21, 0));

    page.RadioButton22->click();
    EXPECT_EQ(page.Edit10->text(), "") << "Disable SDT empties both texts";
    EXPECT_FALSE(page.Edit10->isEnabled());
    page.Confirm();
    const std::vector<Bytes> again = confirmed(dev, 2);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].at(67), 0);
    EXPECT_EQ(again[1].at(89), 0) << "count 0";
    EXPECT_EQ(again[1].at(90), 'N') << "the characters as read";
}

// One block serves every encoder: Confirm sends only what this unit gave.
TEST_F(EncoderPage, ConfirmSendsOnlyAfterAGoodRefreshOfThisUnit)
{
    page.Confirm();
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the operator hears that nothing went";

    page.RunHook(PageHook::PressRefresh, {});
    FakeDevice other("127.0.0.2");
    Bytes shortReply = SingleChannelEncoderState::ReplyOf(SingleChannelEncoderState::PlausibleBlock());
    shortReply.resize(100);
    std::fill(shortReply.begin(), shortReply.end(), 0x11);
    other.replyTo({0x05}, shortReply);
    host.node = {true, 1, other.ip(), other.port()};
    page.RunHook(PageHook::PressRefresh, {});
    EXPECT_EQ(page.pidEdits[0]->text(), "") << "neither the last encoder's PID nor the short reply";
    page.RunHook(PageHook::PressConfirm, {});
    EXPECT_TRUE(confirmed(other, 0).empty()) << "neither zeros nor the other encoder's block";
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

// Everything the page shows, control by control (its place among the
// page's controls keeps apart names used twice): values, check states,
// positions and whether the operator may use it.
std::map<QString, QString> LooksOf(const TfmEncoderPage& page)
{
    std::map<QString, QString> looks;
    const QList<QWidget*> widgets = page.findChildren<QWidget*>();
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i];
        QString look;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            look = edit->text() + '|' + edit->placeholderText();
        else if (auto* label = qobject_cast<QLabel*>(w))
            look = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            look = button->isChecked() ? "checked" : "";
        else if (auto* slider = qobject_cast<QAbstractSlider*>(w))
            look = QStringLiteral("%1 in %2..%3").arg(slider->value()).arg(slider->minimum()).arg(slider->maximum());
        else
            continue;
        looks[w->objectName() + '#' + QString::number(i)] = look + (w->isEnabled() ? "" : " (disabled)");
    }
    return looks;
}

std::vector<std::string> DifferencesOf(const std::map<QString, QString>& fresh, const std::map<QString, QString>& after)
{
    std::vector<std::string> lines;
    for (const auto& [name, look] : fresh)
        if (after.count(name) && after.at(name) != look)
            lines.push_back(name.toStdString() + ": \"" + after.at(name).toStdString() + "\" where a fresh page shows \"" +
                            look.toStdString() + "\"");
    return lines;
}

// After a unit read (YPbPr, Mono, SDT off, VBR), another unit that never
// answers looks as it does on a page that opened it first: none of the last
// unit's values, positions or enabled controls stand as its own, and nothing
// goes to it. The same unit again keeps what it showed.
TEST_F(EncoderPage, AnotherUnitShowsAsOnAPageThatOpenedItFirst)
{
    Bytes block = SingleChannelEncoderState::PlausibleBlock();
    block[21] = 3;     // Mono
    block[58] = 0x96;  // YPbPr
    block[67] = 0;     // SDT off
    FakeDevice working;
    working.replyTo({0x05}, SingleChannelEncoderState::ReplyOf(block));
    FakeDevice silent("127.0.0.3");

    PageHostDouble freshHost;
    freshHost.node = {true, 1, silent.ip(), silent.port()};
    TfmEncoderPage fresh;
    fresh.SetHost(&freshHost);
    fresh.Params().Exchange().getTimeoutMs = 50;
    fresh.RunHook(PageHook::PressRefresh, {});

    host.node = {true, 1, working.ip(), working.port()};
    page.RunHook(PageHook::PressRefresh, {});
    ASSERT_TRUE(page.RadioButton3->isChecked());
    ASSERT_EQ(page.TrackBar2->value(), 3);
    const std::map<QString, QString> read = LooksOf(page);
    page.Params().Exchange().getTimeoutMs = 50;
    working.clearRules();
    page.RunHook(PageHook::PressRefresh, {});
    EXPECT_EQ(LooksOf(page), read) << "the same unit again keeps everything";

    host.node = {true, 1, silent.ip(), silent.port()};
    page.RunHook(PageHook::PressRefresh, {});
    const std::vector<std::string> differences = DifferencesOf(LooksOf(fresh), LooksOf(page));
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    EXPECT_EQ(LooksOf(page).size(), LooksOf(fresh).size());

    page.RunHook(PageHook::PressConfirm, {});
    EXPECT_TRUE(confirmed(silent, 0).empty()) << "nothing of the last unit goes to this one";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressRefresh)})
        << "and the operator hears why";
}

class EncoderFile : public EncoderPage {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    Bytes readFile(const QString& file) const
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        return {bytes.begin(), bytes.end()};
    }
    void writeFile(const QString& file, const Bytes& bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }

    QTemporaryDir dir;
};

TEST_F(EncoderFile, ASaveOfAnEncoderNotReadWritesNothingAndSaysWhy)
{
    writeFile(path("enc.bin"), {1, 2, 3});
    page.RunHook(PageHook::SaveEncoderFile, {});
    EXPECT_TRUE(dialogs.files().empty()) << "no file is asked for";
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(readFile(path("enc.bin")), Bytes({1, 2, 3}));

    // Read, then another encoder selected: its block is not this one's.
    page.RunHook(PageHook::PressRefresh, {});
    FakeDevice other("127.0.0.2");
    host.node = {true, 1, other.ip(), other.port()};
    page.RunHook(PageHook::SaveEncoderFile, {});
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(readFile(path("enc.bin")), Bytes({1, 2, 3}));
}

TEST_F(EncoderFile, TheDefaultsGoToTheFileAndComeBackToTheEncoder)
{
    host.online = false;
    page.RunHook(PageHook::SetEncoderDefaults, {});
    EXPECT_TRUE(confirmed(0).empty()) << "an offline encoder gets the defaults from Factory Setting's own Confirm";
    EXPECT_TRUE(page.RadioButton10->isChecked()) << "Layer2, the layer the defaults send";
    EXPECT_EQ(page.Edit16->text(), "6000");

    dialogs.answerFile(path("enc.bin"));
    page.RunHook(PageHook::SaveEncoderFile, {});
    const Bytes saved = readFile(path("enc.bin"));
    ASSERT_EQ(saved.size(), kBlock);
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(saved[57], 1);
    EXPECT_EQ(WordAt(saved, 45), 2u);
    Bytes emptyText(21, ' ');
    emptyText[0] = 0;
    EXPECT_EQ(Bytes(saved.begin() + 68, saved.begin() + 89), emptyText);
    EXPECT_EQ(Bytes(saved.begin() + 89, saved.begin() + 110), emptyText);

    page.RunHook(PageHook::PressRefresh, {});
    EXPECT_EQ(page.Edit16->text(), "4500");
    dialogs.answerFile(path("enc.bin"));
    page.RunHook(PageHook::LoadEncoderFile, {});
    EXPECT_EQ(page.Edit16->text(), "6000");
    EXPECT_TRUE(page.RadioButton1->isChecked()) << "CVBS";
    EXPECT_EQ(confirmed(1).back(), AsSent(saved));
}

// Loading a settings file from a name that holds a named pipe must never
// open it: the open waits for a writer on the window's thread, so the window
// hangs for good.
TEST_F(EncoderFile, ALoadNeverOpensAPipeUnderTheFileName)
{
    const QString pipe = path("pipe.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& file : {path("missing.bin"), pipe}) {
        SCOPED_TRACE(file.toStdString());
        const qsizetype before = dialogs.messageTexts().size();
        dialogs.answerFile(file);
        const PipeWatch watch(pipe.toStdString());
        page.RunHook(PageHook::LoadEncoderFile, {});
        EXPECT_FALSE(watch.ReaderSeen()) << "the pipe was opened";
        EXPECT_EQ(dialogs.messageTexts().mid(before), QStringList{QStringLiteral("文件打开失败.")});
    }
}

TEST_F(EncoderFile, ALoadThatIsCancelledShortOrOfAnotherKindSendsNothing)
{
    page.RunHook(PageHook::PressRefresh, {});
    Bytes marked2 = SingleChannelEncoderState::PlausibleBlock();
    marked2[0] = 2;
    marked2[53] = 0x70;
    writeFile(path("two.bin"), marked2);
    Bytes shortFile = SingleChannelEncoderState::PlausibleBlock();
    shortFile[0] = 1;
    shortFile[53] = 0x70;
    shortFile.resize(100);
    writeFile(path("short.bin"), shortFile);

    for (const QString& file : {QString(), path("two.bin"), path("short.bin")}) {
        SCOPED_TRACE(file.toStdString());
        dialogs.answerFile(file);
        page.RunHook(PageHook::LoadEncoderFile, {});
        EXPECT_EQ(page.Edit16->text(), "4500");
    }
    dialogs.answerFile(path("missing.bin"));
    page.RunHook(PageHook::LoadEncoderFile, {});
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("文件打开失败.")});
    EXPECT_TRUE(confirmed(0).empty());
}

// Confirm awaits no answer: a loaded file is done only when the encoder
// reads it back. Otherwise the operator hears it and the page shows what
// the encoder holds.
TEST_F(EncoderFile, ALoadIsDoneOnlyWhenTheEncoderReadsTheFileBack)
{
    Bytes file = SingleChannelEncoderState::PlausibleBlock();
    file[0] = 1;
    file[53] = 0x58;  // 7000 kbit/s
    file[54] = 0x1B;
    writeFile(path("enc.bin"), file);
    struct Case {
        const char* what;
        bool takes;         // the encoder keeps the block it is sent
        bool answersAfter;  // it answers the read back
        const char* shown;  // the output bitrate afterwards
    };
    const Case cases[] = {
        {"takes the file", true, true, "7000"},
        {"never gets the block", false, true, "4500"},
        {"falls silent after it", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice unit;
        auto held = std::make_shared<Bytes>(SingleChannelEncoderState::PlausibleBlock());
        auto mutex = std::make_shared<std::mutex>();
        auto reads = std::make_shared<int>(0);
        unit.onPrefix({0x05}, [=](const Bytes&) {
            std::lock_guard lock(*mutex);
            if (++*reads > 1 && !c.answersAfter)
                return std::vector<FakeDevice::Reply>{};
            return std::vector<FakeDevice::Reply>{{.bytes = SingleChannelEncoderState::ReplyOf(*held)}};
        });
        unit.onPrefix({0x06}, [=](const Bytes& block) {
            std::lock_guard lock(*mutex);
            if (c.takes)
                *held = block;
            return std::vector<FakeDevice::Reply>{};
        });
        host.node = {true, 1, unit.ip(), unit.port()};
        page.RunHook(PageHook::PressRefresh, {});
        ASSERT_EQ(page.Edit16->text(), "4500");
        const qsizetype before = dialogs.messageTexts().size();
        dialogs.answerFile(path("enc.bin"));
        page.RunHook(PageHook::LoadEncoderFile, {});
        const QStringList told = dialogs.messageTexts().mid(before);
        const QStringList expected =
            c.takes && c.answersAfter ? QStringList{} : QStringList{CatalogText(MsgId::SettingFailure)};
        EXPECT_EQ(told, expected);
        if (c.shown) {
            EXPECT_EQ(page.Edit16->text(), c.shown);
        }
    }
}

TEST_F(EncoderFile, DefaultsOnAnOnlineEncoderAreSentAtOnce)
{
    host.online = true;
    page.RunHook(PageHook::SetEncoderDefaults, {});
    const std::vector<Bytes> sent = confirmed(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][57], 0);
    EXPECT_EQ(WordAt(sent[0], 53), 6000u);
    EXPECT_EQ(sent[0][58], 12);
}

}  // namespace
