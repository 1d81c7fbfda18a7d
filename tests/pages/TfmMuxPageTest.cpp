// The single-output multiplexer page against its emulated unit: the program
// trees from the compact lists, routing, the program write and the output
// tree after a remote load.
#include "pages/TfmMuxPage.h"

#include "PageHostDouble.h"

#include "core/MessageCatalog.h"
#include "core/PageTimeouts.h"
#include "editors/TfrPidFilter.h"
#include "pages/MuxPidPassSheet.h"
#include "pages/MuxRemoteSettings.h"
#include "platform/CatalogText.h"
#include "platform/WaitPainting.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/SingleOutputMuxUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"
#include "widgets/dialogs/TAboutBox3.h"

#include <QCoreApplication>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

class MuxPageTest : public ::testing::Test {
protected:
    MuxPageTest()
    {
        RunningPageTimeouts().out2MuxTimeoutMs = kAnsweredWaitMs;
        choose(unit);
        page.SetHost(&host);
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100});
        page.LoadCaptions();
        page.RunHook(PageHook::MuxLayersToLayer1, {});  // as selecting the unit does
    }

    void choose(HeadEndUnit& u) { host.node = {true, 2, u.ip(), u.port()}; }
    static QTreeWidgetItem* node(QTreeWidget* tree, int channel, int program = -1)
    {
        QTreeWidgetItem* n = tree->topLevelItem(0)->child(channel - 1);
        return program < 0 ? n : n->child(program);
    }
    void input(int channel)
    {
        page.TreeView2->setCurrentItem(node(page.TreeView2, channel));
        page.BitBtn3->click();
    }
    std::vector<Bytes> sent(const Bytes& head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.push_back(r.bytes);
        return out;
    }
    // Channel 3: five programs, records 2 and 4 routed; the first carries
    // streams of every type code the tree names.
    void fiveProgramsOnChannel3()
    {
        std::lock_guard lock(state->mutex);
        auto& ch3 = state->channels[2];
        ch3.push_back({SingleOutputMuxState::Entry(0x400, 0x401,
                                                   {{1, 0x410}, {3, 0x411}, {5, 0x412}, {6, 0x413}, {7, 0x414}, {0, 0}, {2, 0x415}},
                                                   "Multi"),
                       0x40, {}, {}});
        for (int i = 1; i < 5; ++i)
            ch3.push_back({SingleOutputMuxState::Entry(std::uint16_t(0x400 + 0x10 * i), std::uint16_t(0x401 + 0x10 * i),
                                                       {{2, std::uint16_t(0x401 + 0x10 * i)}}, ("C3-" + std::to_string(i + 1)).c_str()),
                           std::uint16_t(0x40 + i), {}, {}});
        state->route[64 + 2] = 1;
        state->route[64 + 4] = 1;
    }

    std::shared_ptr<SingleOutputMuxState> state = SingleOutputMuxState::Plausible();
    HeadEndUnit unit{SingleOutputMuxUnit(state)};
    PageHostDouble host;
    DialogScript dialogs;
    std::vector<int> pauses;
    WaitPaintingScope noPause{[this](int ms) { pauses.push_back(ms); }};
    TfmMuxPage page;
};

TEST_F(MuxPageTest, CompactListsFillBothTreesWithTheirImagesCountsAndDetailLines)
{
    fiveProgramsOnChannel3();
    input(3);
    QTreeWidgetItem* in3 = node(page.TreeView2, 3);
    EXPECT_EQ(in3->text(0), "CH3 Program Count5");
    std::vector<int> images;
    for (int i = 0; i < in3->childCount(); ++i)
        images.push_back(NodeImage(in3->child(i)));
    EXPECT_EQ(images, (std::vector<int>{6, 6, 4, 6, 4}));
    // A zero stream word ends the list: the word behind it is not shown.
    EXPECT_EQ(ChildTexts(in3->child(0)),
              (QStringList{"Prg Num: 0x0040", "Prg Name: Multi", "PmtPid: 0x0400", "Pcr_Pid: 0x0401",
                           "VideoPid 0x0410", "AudioPid 0x0411", "private sections 0x0412", "pes private 0x0413",
                           "type:0x07 0x0414"}));

    page.BitBtn45Click();
    QTreeWidgetItem* out3 = node(page.TreeView3, 3);
    EXPECT_EQ(out3->text(0), "CH3 Program Count2");
    // Hidden records still count in the position; the data is the record index.
    EXPECT_EQ(out3->child(0)->text(0), "Program 3 C3-3");
    EXPECT_EQ(NodeValue(out3->child(0)), 2);
    EXPECT_EQ(NodeImage(out3->child(0)), 0);
    EXPECT_EQ(node(page.TreeView3, 1)->text(0), "CH1 Program Count1");
    EXPECT_EQ(sent({0x47, 0x08}).size(), 8u);
}

TEST_F(MuxPageTest, InputWithoutAChannelNodeWarnsAndSendsNothing)
{
    page.BitBtn45Click();
    unit.device().clearReceived();
    struct Case {
        const char* what;
        QTreeWidgetItem* selected;
    };
    const Case cases[] = {{"root", page.TreeView2->topLevelItem(0)}, {"nothing", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.TreeView2->setCurrentItem(c.selected);
        page.BitBtn3->click();
    }
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Please Select Channel Number", "Please Select Channel Number"}));
    EXPECT_EQ(unit.device().receivedCount(), 0u);
}

TEST_F(MuxPageTest, CaEditsShowChannelOnesSystemsOnly)
{
    input(2);
    EXPECT_EQ(page.Edit90->text(), "");  // channel 1 never read
    input(1);
    EXPECT_EQ((QStringList{page.Edit90->text(), page.Edit91->text(), page.Edit98->text(), page.Edit99->text()}),
              (QStringList{"0100", "0B00", "0101", "0604"}));
    input(2);
    EXPECT_EQ(page.Edit91->text(), "0B00");
    EXPECT_EQ(page.Edit88->text(), "");
    page.BitBtn45Click();
    EXPECT_EQ((QStringList{page.Edit88->text(), page.Edit89->text(), page.Edit100->text(), page.Edit101->text()}),
              (QStringList{"0100", "0B00", "0101", "0604"}));
    // The scrambled program carries its ECM PIDs.
    EXPECT_TRUE(ChildTexts(node(page.TreeView3, 1, 0)).contains("EcmPid 0x0502"));
}

TEST_F(MuxPageTest, SelectSendsTheRouteTableRebuiltFromTheTablesThenReadsTheOutputs)
{
    page.BitBtn45Click();
    input(2);
    unit.device().clearReceived();
    page.TreeView2->setCurrentItem(node(page.TreeView2, 2, 5));
    page.BitBtn4->click();

    const auto routes = sent({0x47, 0x06});
    ASSERT_EQ(routes.size(), 1u);
    ASSERT_EQ(routes[0].size(), 258u);
    EXPECT_EQ(routes[0][2 + 37], 1);  // record 5 of channel 2
    EXPECT_EQ(routes[0][2 + 0], 1);   // channel 1's routed program stays
    EXPECT_EQ(std::count(routes[0].begin() + 2, routes[0].end(), 1), 2);
    EXPECT_EQ(state->route[37], 1);
    EXPECT_EQ(sent({0x47, 0x08, 0x02, 0x01}).size(), 1u);
    EXPECT_EQ(pauses, std::vector<int>{100});
    EXPECT_EQ(sent({0x47, 0x08}).size(), 9u);  // the route notice and the eight lists
    EXPECT_EQ(NodeImage(node(page.TreeView2, 2, 5)), 4);
    EXPECT_EQ(node(page.TreeView3, 2)->text(0), "CH2 Program Count1");

    // Cancel from the output tree: the slot goes back to 0 and the input node shows it.
    unit.device().clearReceived();
    page.TreeView3->setCurrentItem(node(page.TreeView3, 2, 0));
    page.BitBtn5->click();
    ASSERT_EQ(sent({0x47, 0x06}).size(), 1u);
    EXPECT_EQ(sent({0x47, 0x06})[0][2 + 37], 0);
    EXPECT_EQ(NodeImage(node(page.TreeView2, 2, 5)), 6);
    EXPECT_EQ(node(page.TreeView3, 2)->childCount(), 0);
}

TEST_F(MuxPageTest, RouteChangesThatTheTableCannotCarryAreRefused)
{
    {
        std::lock_guard lock(state->mutex);
        for (int i = 0; i < 33; ++i)
            state->channels[2].push_back({SingleOutputMuxState::Entry(std::uint16_t(0x100 + i), 0x1FF, {{2, 0x1FF}}, "S"),
                                          std::uint16_t(i + 1), {}, {}});
    }
    page.BitBtn45Click();
    input(3);
    unit.device().clearReceived();

    page.TreeView2->setCurrentItem(node(page.TreeView2, 3, 32));
    page.BitBtn4->click();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("first 32 programs"));
    EXPECT_TRUE(sent({0x47, 0x06}).empty());

    // Index 31 is the last slot of the channel.
    page.TreeView2->setCurrentItem(node(page.TreeView2, 3, 31));
    page.BitBtn4->click();
    ASSERT_EQ(sent({0x47, 0x06}).size(), 1u);
    EXPECT_EQ(sent({0x47, 0x06})[0][2 + 64 + 31], 1);
    EXPECT_EQ(sent({0x47, 0x06})[0][2 + 96], 0);
}

TEST_F(MuxPageTest, AnotherUnitsListsNeverReachThisUnitsRouteTable)
{
    page.BitBtn45Click();
    auto otherState = SingleOutputMuxState::Plausible();
    otherState->silentChannel[3] = true;
    HeadEndUnit other{SingleOutputMuxUnit(otherState), "127.0.0.2"};
    choose(other);
    page.SetTimings({300, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100});
    page.RunHook(PageHook::MuxLayersToLayer1, {});
    EXPECT_EQ(node(page.TreeView3, 1)->text(0), "CH1");  // the first unit's trees are gone
    page.BitBtn45Click();  // stops at the silent channel 4
    page.TreeView2->setCurrentItem(node(page.TreeView2, 2));
    page.BitBtn3->click();
    page.TreeView2->setCurrentItem(node(page.TreeView2, 2, 1));
    page.BitBtn4->click();
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    for (const auto& r : other.device().received())
        EXPECT_FALSE(StartsWith(r.bytes, {0x47, 0x06}));
    EXPECT_EQ(otherState->route[33], 0);
}

// Channel 1's input read again, answered or not, then a program of channel 2
// routed: the route table carries channel 1's routed program as the unit
// gave it, or nothing goes out and the operator is told. An input read that
// came to nothing leaves its channel unread, never empty.
TEST_F(MuxPageTest, AnInputReadThatCameToNothingRoutesNothingOverItsChannel)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "channel 1 read again" : "channel 1's read again unanswered");
        page.BitBtn45Click();
        input(1);
        input(2);
        unit.SetSilent(!answered);
        RunningPageTimeouts().out2MuxTimeoutMs = answered ? kAnsweredWaitMs : 50;
        input(1);
        unit.SetSilent(false);
        RunningPageTimeouts().out2MuxTimeoutMs = kAnsweredWaitMs;
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();

        page.TreeView2->setCurrentItem(node(page.TreeView2, 2, 1));
        page.BitBtn4->click();

        const auto routes = sent({0x47, 0x06});
        if (routes.empty()) {
            EXPECT_FALSE(answered) << "a route change after a whole read sent nothing";
            EXPECT_EQ(dialogs.messageTexts().size(), told + 1) << "refused without a word";
        } else {
            ASSERT_EQ(routes.size(), 1u);
            EXPECT_EQ(routes[0][2 + 0], 1) << "channel 1's routed program taken out of the output";
            EXPECT_EQ(routes[0][2 + 33], 1);
        }
        EXPECT_EQ(state->route[0], 1);
        std::lock_guard lock(state->mutex);
        state->route[33] = 0;
    }
}

TEST_F(MuxPageTest, EditSendsTheProgramDatagramOfItsChannel)
{
    struct Case {
        const char* what;
        int channel;
        QString name;
        std::size_t length;
        QByteArray nameBytes;  // the 15 name bytes sent
    };
    fiveProgramsOnChannel3();
    const Case cases[] = {
        {"channel 3", 3, "ABC", 44, QByteArray("ABC") + QByteArray(12, '\0')},
        {"channel 1 with two CA systems", 1, "A name of fifte", 60, "A name of fifte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.BitBtn45Click();
        unit.device().clearReceived();
        page.TreeView3->setCurrentItem(node(page.TreeView3, c.channel, 0));
        dialogs.answerModal([&](QDialog& d) {
            auto& box = static_cast<TAboutBox3&>(d);
            box.edtPrgName->setText(c.name);
            box.edtPrgNum->setText("0123");
            box.btnOKClick();
            return int(QDialog::Accepted);
        });
        page.BitBtn11->click();
        const auto writes = sent({0x47, 0x07});
        ASSERT_EQ(writes.size(), 1u);
        const Bytes& w = writes[0];
        ASSERT_EQ(w.size(), c.length);
        EXPECT_EQ(w[2], c.channel);
        const int record = c.channel == 3 ? 2 : 0;
        EXPECT_EQ(w[3], record + 1);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(w.data() + 24), 15), c.nameBytes);
        EXPECT_EQ(w[39], 1);
        EXPECT_EQ((Bytes{w[40], w[41], w[42], w[43]}), (Bytes{0xAB, 0x02, 0x01, 0x23}));
        if (c.channel == 1) {
            EXPECT_EQ((Bytes{w[44], w[45]}), (Bytes{0xCA, 14}));
            // system 0x0B00, EMM 0x0100, scrambled, ECM 0x0501
            EXPECT_EQ((Bytes(w.begin() + 46, w.begin() + 53)), (Bytes{0x0B, 0x00, 0x01, 0x00, 0x01, 0x05, 0x01}));
        }
        // The output lists are read again afterwards.
        EXPECT_EQ(sent({0x47, 0x08}).size(), 8u);
    }
}

// Channel 1's first program listed with a scrambled byte and an ECM PID per
// CA system; the CA part (behind CA 2n) of an untouched Edit's write.
struct ListedCaCase {
    const char* what;
    std::vector<std::uint8_t> scrambled;  // one per CA system
    std::vector<std::uint16_t> ecmPids;   // one per CA system
};

Bytes ListedCaPart(const SingleOutputMuxState& s, const ListedCaCase& c)
{
    Bytes out;
    for (std::size_t k = 0; k < s.caSystems.size(); ++k) {
        const auto [id, emm] = s.caSystems[k];
        out.insert(out.end(), {std::uint8_t(id >> 8), std::uint8_t(id), std::uint8_t(emm >> 8), std::uint8_t(emm),
                               c.scrambled[k], std::uint8_t(c.ecmPids[k] >> 8), std::uint8_t(c.ecmPids[k])});
    }
    return out;
}

class MuxPageCaTest : public MuxPageTest {
protected:
    Bytes untouchedEditCaPart(const ListedCaCase& c) { return editCaPart(c, [](TAboutBox3&) {}); }
    // The CA part of the Edit's write of channel 1's first program.
    Bytes editCaPart(const ListedCaCase& c, const std::function<void(TAboutBox3&)>& edit)
    {
        {
            std::lock_guard lock(state->mutex);
            state->channels[0][0].scrambled = c.scrambled;
            state->channels[0][0].ecmPids = c.ecmPids;
        }
        const Bytes write = editWrite(edit);
        if (write.size() < 46)
            return {};
        return Bytes(write.begin() + 46, write.end());
    }
    // The one write of an untouched Edit of channel 1's first program, read
    // afresh; empty when there is not exactly one.
    Bytes untouchedEditWrite() { return editWrite([](TAboutBox3&) {}); }
    // The same with what edit typed into the dialog.
    Bytes editWrite(const std::function<void(TAboutBox3&)>& edit)
    {
        page.BitBtn45Click();
        unit.device().clearReceived();
        page.TreeView3->setCurrentItem(node(page.TreeView3, 1, 0));
        dialogs.answerModal([&edit](QDialog& d) {
            auto& box = static_cast<TAboutBox3&>(d);
            edit(box);
            box.btnOKClick();
            return int(QDialog::Accepted);
        });
        page.BitBtn11->click();
        const auto writes = sent({0x47, 0x07});
        return writes.size() == 1 ? writes[0] : Bytes{};
    }
};

TEST_F(MuxPageCaTest, AnUntouchedEditSendsEachCaSystemsScrambledByteAndEcmPidAsListed)
{
    const ListedCaCase cases[] = {
        {"both systems", {1, 1}, {0x0501, 0x0502}},
        {"a scrambled byte neither 0 nor 1", {0x80, 0x80}, {0x0501, 0x0502}},
        {"only the first system's ECM PID", {1, 1}, {0x0501, 0x0000}},
        {"scrambled for the first system only", {1, 0}, {0x0501, 0x0000}},
        {"scrambled for the second system only", {0, 1}, {0x0501, 0x0502}},
        {"a scrambled byte of its own per system", {0x80, 1}, {0x0501, 0x0502}},
    };
    for (const ListedCaCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(untouchedEditCaPart(c), ListedCaPart(*state, c));
    }
}

// A program whose first CA system lists no ECM PID: the second system's
// stays the second's, and the first goes back as 0.
TEST_F(MuxPageCaTest, AnUntouchedEditKeepsAnEcmPidWithItsCaSystem)
{
    const ListedCaCase c{"only the second system's ECM PID", {1, 1}, {0x0000, 0x0502}};
    EXPECT_EQ(untouchedEditCaPart(c), ListedCaPart(*state, c));
    // The tree shows the one ECM PID listed, not the first system's empty place.
    const QStringList details = ChildTexts(node(page.TreeView3, 1, 0));
    EXPECT_TRUE(details.contains("EcmPid 0x0502"));
    EXPECT_FALSE(details.contains("EcmPid 0x0000"));
}

// An ECM PID typed into a system's edit goes out in that system's place; the
// other system's goes back as listed.
TEST_F(MuxPageCaTest, AnEditedEcmPidGoesOutInItsCaSystemsPlace)
{
    struct Case {
        const char* what;
        QLineEdit* TAboutBox3::*edit;
        std::vector<std::uint16_t> sent;
    };
    const ListedCaCase listed{"only the second system's ECM PID", {1, 1}, {0x0000, 0x0502}};
    const Case cases[] = {
        {"the first system's", &TAboutBox3::edtEcm1Pid, {0x0601, 0x0502}},
        {"the second system's", &TAboutBox3::edtEcm2Pid, {0x0000, 0x0601}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes part = editCaPart(listed, [&c](TAboutBox3& box) { (box.*c.edit)->setText("0601"); });
        EXPECT_EQ(part, ListedCaPart(*state, {c.what, listed.scrambled, c.sent}));
    }
}

class MuxPageListedNameTest : public MuxPageCaTest {
protected:
    // The 15 name bytes of channel 1's first program as the unit lists them,
    // then an untouched Edit: the name bytes its write carries.
    Bytes untouchedEditName(const Bytes& listed)
    {
        {
            std::lock_guard lock(state->mutex);
            std::copy(listed.begin(), listed.end(), state->channels[0][0].entry.begin() + 20);
        }
        const Bytes write = untouchedEditWrite();
        if (write.size() < 39)
            return {};
        return Bytes(write.begin() + 24, write.begin() + 39);
    }
    static Bytes Padded(Bytes name)
    {
        name.resize(15, 0);
        return name;
    }
};

TEST_F(MuxPageListedNameTest, AnUntouchedEditSendsTheListedNameWhole)
{
    for (const Bytes& name : {Padded({'C', 'C', 'T', 'V', '-', '1'}), Bytes(15, 0xE9)})
        EXPECT_EQ(untouchedEditName(name), name);
}

// A name in another DVB table (ISO 8859-5 behind 10 00 05) holds a zero
// byte inside: an Edit that changed nothing sends all of it, not the 10
// before that zero.
TEST_F(MuxPageListedNameTest, AnUntouchedEditSendsANameWithAZeroByteInsideWhole)
{
    const Bytes name = Padded({0x10, 0x00, 0x05, 0xBD, 0xDE, 0xD2, 0xDE});
    EXPECT_EQ(untouchedEditName(name), name);
}

// A name with no table selector (first byte 0x20 or more) and a zero byte
// inside: an Edit that changed nothing sends all of "AB", 0, "CD", not the
// "AB" before that zero.
TEST_F(MuxPageListedNameTest, AnUntouchedEditSendsALatinNameWithAZeroByteInsideWhole)
{
    const Bytes name = Padded({'A', 'B', 0x00, 'C', 'D'});
    EXPECT_EQ(untouchedEditName(name), name);
}

// The name goes out one byte a character, as typed, or is refused with a
// word and nothing is sent.
TEST_F(MuxPageTest, EditSendsTheNameAsTypedOrRefusesIt)
{
    const QString field = CatalogText(MsgId::ProgramName);
    struct Case {
        const char* what;
        QString name;
        QByteArray nameBytes;  // the 15 name bytes sent; empty: refused
        QString refused;
    };
    const Case cases[] = {
        {"latin", QString::fromUtf8("Télé"), QByteArray("T\xE9l\xE9") + QByteArray(11, '\0'), {}},
        {"at the limit", QString(15, QChar(0xE9)), QByteArray(15, '\xE9'), {}},
        {"cyrillic", QString::fromUtf8("Новости"), {}, CatalogFormat(MsgId::FmtNameCharNotHeld, field)},
        {"chinese", QString::fromUtf8("新闻"), {}, CatalogFormat(MsgId::FmtNameCharNotHeld, field)},
        {"one over", QString(16, QChar('a')), {}, CatalogFormat(MsgId::FmtFieldDoesNotFit, field)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.BitBtn45Click();
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();
        page.TreeView3->setCurrentItem(node(page.TreeView3, 1, 0));
        dialogs.answerModal([&](QDialog& d) {
            auto& box = static_cast<TAboutBox3&>(d);
            box.edtPrgName->setText(c.name);
            box.btnOKClick();
            return int(QDialog::Accepted);
        });
        page.BitBtn11->click();
        const auto writes = sent({0x47, 0x07});
        if (c.nameBytes.isEmpty()) {
            EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{c.refused});
            EXPECT_TRUE(writes.empty());
            continue;
        }
        EXPECT_EQ(dialogs.messageTexts().size(), told);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(writes[0].data() + 24), 15), c.nameBytes);
    }
}

// A channel whose output list did not come keeps its programs on show, but
// none of their records is the unit's: Edit offers no dialog, sends nothing
// and says why.
TEST_F(MuxPageTest, EditOfAProgramOfAChannelThatDidNotComeSaysSoAndSendsNothing)
{
    page.BitBtn45Click();
    unit.SetSilent(true);
    page.BitBtn45Click();
    unit.SetSilent(false);
    unit.device().clearReceived();
    const qsizetype told = dialogs.messageTexts().size();
    QTreeWidgetItem* program = node(page.TreeView3, 1, 0);
    ASSERT_NE(program, nullptr) << "the programs read before still show";
    page.TreeView3->setCurrentItem(program);
    page.BitBtn11->click();  // an editor offered would be a dialog no script answers
    EXPECT_TRUE(sent({0x47, 0x07}).empty());
    EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{CatalogText(MsgId::ProgramRecordNotRead)});
}

// An output read that stopped at a silent channel read none of the channels
// behind it either: they keep their programs on show, but an Edit of one of
// them sends nothing and says why until a whole read came.
TEST_F(MuxPageTest, AnOutputReadThatStoppedLeavesEveryChannelBehindItUnread)
{
    fiveProgramsOnChannel3();
    struct Case {
        const char* what;
        bool channel2Silent;
    };
    const Case cases[] = {{"channel 2 silent, channel 3 would answer", true}, {"every channel answered", false}};
    page.BitBtn45Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->silentChannel[1] = c.channel2Silent;
        }
        page.SetTimings({c.channel2Silent ? 50 : kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100});
        page.BitBtn45Click();
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100});
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();
        QTreeWidgetItem* program = node(page.TreeView3, 3, 0);
        ASSERT_NE(program, nullptr) << "channel 3's programs still show";
        page.TreeView3->setCurrentItem(program);
        if (!c.channel2Silent)
            dialogs.answerModal([](QDialog& d) {
                static_cast<TAboutBox3&>(d).btnOKClick();
                return int(QDialog::Accepted);
            });
        page.BitBtn11->click();
        if (c.channel2Silent) {
            EXPECT_TRUE(sent({0x47, 0x07}).empty());
            EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{CatalogText(MsgId::ProgramRecordNotRead)});
        } else {
            EXPECT_EQ(sent({0x47, 0x07}).size(), 1u);
            EXPECT_EQ(dialogs.messageTexts().size(), told);
        }
    }
}

// A typed ECM PID goes out with its CA system or is refused naming its edit:
// the write carries the PIDs of the output's CA systems only.
TEST_F(MuxPageCaTest, AnEcmPidTypedForACaSystemTheOutputDoesNotListIsRefused)
{
    struct Case {
        const char* what;
        int systems;  // CA systems the output lists
        QLineEdit* TAboutBox3::*edit;
        QString field;  // empty: sent
    };
    const Case cases[] = {
        {"second edit, one system", 1, &TAboutBox3::edtEcm2Pid, "ECM2 PID"},
        {"first edit, no system", 0, &TAboutBox3::edtEcm1Pid, "ECM1 PID"},
        {"first edit, one system", 1, &TAboutBox3::edtEcm1Pid, {}},
        {"second edit, two systems", 2, &TAboutBox3::edtEcm2Pid, {}},
    };
    const auto systems = state->caSystems;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->caSystems.assign(systems.begin(), systems.begin() + c.systems);
        }
        const qsizetype told = dialogs.messageTexts().size();
        const Bytes part = editCaPart({c.what, {1, 1}, {0x0501, 0x0000}},
                                      [&c](TAboutBox3& box) { (box.*c.edit)->setText("0601"); });
        if (c.field.isEmpty()) {
            EXPECT_EQ(part.size(), std::size_t(7 * c.systems));
            EXPECT_EQ(dialogs.messageTexts().size(), told);
            continue;
        }
        EXPECT_TRUE(part.empty()) << "a write went out without the typed PID";
        EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{CatalogFormat(MsgId::FmtEcmPidWithoutCaSystem, c.field)});
    }
}

TEST_F(MuxPageTest, EditRefusesWhatTheDatagramCannotCarry)
{
    page.BitBtn45Click();
    const auto editPid = [&](const char* pid) {
        dialogs.answerModal([pid](QDialog& d) {
            auto& box = static_cast<TAboutBox3&>(d);
            box.edtVideoPid->setText(pid);
            box.btnOKClick();
            return int(QDialog::Accepted);
        });
        page.TreeView3->setCurrentItem(node(page.TreeView3, 1, 0));
        page.BitBtn11->click();
    };
    editPid("2000");
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(sent({0x47, 0x07}).empty());

    {
        std::lock_guard lock(state->mutex);
        state->caSystems.clear();
        for (int s = 0; s < 13; ++s)
            state->caSystems.push_back({std::uint16_t(0x100 + s), std::uint16_t(0x200 + s)});
    }
    page.BitBtn45Click();
    editPid("0101");
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_TRUE(dialogs.messageTexts()[1].contains("13 systems"));
    EXPECT_TRUE(sent({0x47, 0x07}).empty());
}

TEST_F(MuxPageTest, ThePidFilterSettingThePageDoesNotHandleIsDisabled)
{
    const std::size_t before = unit.device().receivedCount();
    EXPECT_FALSE(page.frPidFilter1->btnWritePidFilterTable->isEnabled());
    QTest::mouseClick(page.frPidFilter1->btnWritePidFilterTable, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.device().receivedCount(), before);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(MuxPageTest, RemoteLoadRebuildsTheOutputTreeUntilASilentChannel)
{
    {
        std::lock_guard lock(state->mutex);
        for (int i = 6; i < 12; ++i)
            state->channels[1].push_back({SingleOutputMuxState::Entry(std::uint16_t(0x500 + i), 0, {{2, 0x600}, {0, 0x601}}, "Late"),
                                          std::uint16_t(0x30 + i), {}, {}});
        state->route[32 + 9] = 1;  // the tenth program of channel 2
        state->route[32 + 0] = 0;
        state->silentChannel[3] = true;
    }
    input(2);
    page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, 300, kAnsweredWaitMs, 100});
    page.RunHook(PageHook::ReadMuxPrograms, {});

    QTreeWidgetItem* out1 = node(page.TreeView3, 1);
    EXPECT_EQ(out1->text(0), "CH1  PrgNum1");
    EXPECT_EQ(NodeImage(out1), 7);
    EXPECT_EQ(out1->child(0)->text(0), "Prg1   CCTV-1");
    EXPECT_EQ(ChildTexts(out1->child(0)),
              (QStringList{"PrgName:CCTV-1", "PrgNumber:0x0001", "PmtPid: 0x0100", "PcrPid: 0x0101",
                           "EcmPid1: 0x0501", "EcmPid2: 0x0502", "VideoPid: 0x0101", "AudioPid: 0x0102"}));
    EXPECT_EQ((QStringList{page.Edit88->text(), page.Edit89->text(), page.Edit100->text(), page.Edit101->text()}),
              (QStringList{"0100", "0B00", "0101", "0604"}));

    QTreeWidgetItem* out2 = node(page.TreeView3, 2);
    EXPECT_EQ(out2->text(0), "CH2  PrgNum1");
    EXPECT_EQ(out2->child(0)->text(0), "Prg10   Late");
    // No zero values; a type code 0 with a PID shows as video.
    EXPECT_EQ(ChildTexts(out2->child(0)),
              (QStringList{"PrgName:Late", "PrgNumber:0x0039", "PmtPid: 0x0509", "VideoPid: 0x0600",
                           "VideoPid: 0x0601"}));
    EXPECT_EQ(NodeImage(node(page.TreeView2, 2)), 7);
    EXPECT_EQ(NodeImage(node(page.TreeView2, 2, 9)), 4);
    EXPECT_EQ(NodeImage(node(page.TreeView2, 2, 8)), 6);

    // An empty channel: no image, no count of programs.
    EXPECT_EQ(node(page.TreeView3, 3)->text(0), "CH3  PrgNum0");
    EXPECT_EQ(NodeImage(node(page.TreeView3, 3)), 3);
    // Channel 4 stayed silent: it and the channels behind it stay empty.
    for (int ch = 4; ch <= 8; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(node(page.TreeView3, ch)->childCount(), 0);
        EXPECT_FALSE(node(page.TreeView3, ch)->text(0).contains("PrgNum"));
    }
    EXPECT_EQ(sent({0x47, 0x08, 0x05}).size(), 0u);
    EXPECT_EQ(host.versionQueries, 0) << "a silent channel skips the version query";
}

TEST_F(MuxPageTest, RemoteLoadQueriesTheVersionOnceEveryChannelAnswered)
{
    page.RunHook(PageHook::ReadMuxPrograms, {});
    EXPECT_EQ(sent({0x47, 0x08, 0x08, 0x00}).size(), 1u);
    EXPECT_EQ(host.versionQueries, 1);
}

// A silent unit chosen after a working one shows the remote settings and the
// PID pass list as a fresh page shows them; nothing of the last unit's goes
// to it.
TEST_F(MuxPageTest, ASilentUnitAfterAWorkingOneShowsTheSettingsAndPidPassAsBuilt)
{
    const auto looks = [](const TfmMuxPage& p) {
        const auto flag = [](bool on) { return on ? QStringLiteral("x") : QStringLiteral("-"); };
        return QStringList{p.TabSheet32->Edit18->text(),
                           p.TabSheet32->Edit19->text(),
                           flag(p.TabSheet32->RadioButton67->isChecked()),
                           flag(p.TabSheet32->RadioButton68->isChecked()),
                           QString::number(p.TabSheet35->ListView4->topLevelItemCount()),
                           flag(p.TabSheet35->BitBtn13->isEnabled())};
    };
    PageHostDouble freshHost;
    TfmMuxPage fresh;
    fresh.SetHost(&freshHost);
    fresh.LoadCaptions();
    const QStringList asBuilt = looks(fresh);

    page.TabSheet32->BitBtn6Click();
    page.TabSheet32->BitBtn8Click();
    page.TabSheet32->BitBtn18Click();
    page.TabSheet35->BitBtn16Click();
    ASSERT_NE(looks(page), asBuilt);

    FakeDevice silent("127.0.0.6");
    host.node = {true, 2, silent.ip(), silent.port()};
    page.RunHook(PageHook::MuxLayersToLayer1, {});
    EXPECT_EQ(looks(page), asBuilt);

    page.TabSheet32->BitBtn7Click();
    page.TabSheet32->BitBtn9Click();
    page.TabSheet32->BitBtn19Click();
    page.TabSheet35->BitBtn14Click();
    EXPECT_EQ(silent.receivedCount(), 0u);

    // Back on the working unit, its status read unanswered: the settings
    // shown are the page's own, none of them goes to it.
    choose(unit);
    unit.SetSilent(true);
    page.RunHook(PageHook::MuxLayersToLayer1, {});
    EXPECT_EQ(looks(page), asBuilt);
    unit.device().clearReceived();
    const qsizetype told = dialogs.messageTexts().size();
    page.TabSheet32->BitBtn7->click();
    page.TabSheet32->BitBtn9->click();
    page.TabSheet32->BitBtn19->click();
    EXPECT_TRUE(sent({0x47, 0x02}).empty());
    EXPECT_TRUE(sent({0x47, 0x05}).empty());
    EXPECT_TRUE(sent({0x47, 0x43, 0x10, 0x01}).empty());
    EXPECT_EQ(dialogs.messageTexts().size(), told + 3);
}

}  // namespace
