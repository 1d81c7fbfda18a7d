/*
 * Drives IPQAM frames and their card pages against scripted or emulated units and checks what they
 * show and which datagrams they send. Most tests build an IpqamUnitFrame, script the unit's
 * replies, mark the unit online, activate the frame or click a button, then compare widgets and
 * received requests. The helpers at the top build the layout and identity replies and the caption
 * lists the tests expect. Online state lives in the global GetDevMange, so a unit that was added
 * there has to be removed again; the fixture's destructor does it, and tests on an emulated unit
 * do it by hand. Where a reply is not awaited, a test first waits for the datagram count and then
 * looks at the bytes.
 */
#include "devices/ipqam/EmptyCardPlugs.h"
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/IpqamRegistrations.h"
#include "devices/ipqam/TfmD86Mul.h"
#include "frames/TDevInfos.h"
#include "core/DeviceIdentity.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include "CardSubPageFixture.h"
#include "IpqamFrameFixture.h"
#include "devices/ipqam/QamChannelGroup.h"
#include "devices/ipqam/D4DTunerPage.h"
#include "widgets/TfmD4DTuners.h"
#include "support/qt/DialogScript.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/IpqamUnits.h"

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <array>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

// Ten words, so 40 significant bytes once LayoutBlock has written them big-endian; the rest of the
// 256 bytes stays zero.
const std::initializer_list<std::uint32_t> kThreeCards = {3, 2, 1, 1, 2, 1, 1, 2, 1, 1};
const std::initializer_list<std::uint32_t> kOneCard = {1, 2, 1, 1};

// Takes its own copy, so the caller's block stays whole. Meant for n below the size: a larger n
// would pad with zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t n)
{
    bytes.resize(n);
    return bytes;
}

// Numbers run from 1 and are padded to two digits: Outputs("OUT", 12) gives OUT01 to OUT12.
QStringList Outputs(const char* prefix, int count)
{
    QStringList items;
    for (int n = 1; n <= count; ++n)
        items << QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(n, 2, 10, QLatin1Char('0'));
    return items;
}

// The identity reply: echo, then the 28-byte block with the type code's two
// bytes as given and the status word and states for the status bits.
Bytes IdentityReply(std::uint8_t type4, std::uint8_t type5, unsigned statusBits = 1)
{
    // Starts all zero, so a status bit that is not given leaves its byte at 0. For example,
    // statusBits 5 sets block[3] to 1 and block[25] to 2 and leaves block[24] at 0.
    Bytes block(DeviceIdentity::kSize, 0);
    block[4] = type4;
    block[5] = type5;
    if (statusBits & 1u)
        block[3] = 1;
    block[24] = (statusBits & 2u) ? 2 : 0;
    block[25] = (statusBits & 4u) ? 2 : 0;
    // The reply is sent as it stands, so it has to carry the two command bytes itself.
    Bytes reply = {0x47, 0x0F};
    reply.insert(reply.end(), block.begin(), block.end());
    return reply;
}

// Captions in tab order, leaving out tabs that are present but hidden. A member's pages can thus
// hold more tabs than the lists the tests compare with.
QStringList VisibleTabs(const QTabWidget* tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            captions << tabs->tabText(i);
    return captions;
}

}  // namespace

// Checks the member table row by row against literal values, then runs the type's registration
// function and builds a frame from what it registered.
TEST(IpqamMembers, EachTypeHasItsRowAndRegistersItsOwnFrame)
{
    struct Row {
        int code;
        const char* frameClass;
        const char* text;
        bool deferred;
        int cards;
    };
    // The order counts: row i is compared with entry i of IpqamMembers().
    const Row rows[] = {
        {0x86, "TfmD86", "IPQAM", false, 3},
        {0x90, "TfmD90", "QM-170 IPQAM NEW", false, 3},
        {0x91, "TfmD91", "QM-17x ", true, 3},
        {0x4A, "TfmD4A", "QM-17x ", true, 3},
        {0x4C, "TfmD4C", "QM-171 EdgeQam", true, 3},
        {0x4D, "TfmD4D", "QM-181", true, 3},
        {0x4F, "TfmD4F", "QM-17x ", true, 1},
    };
    // An assertion rather than an expectation, because the loop indexes the member table by the
    // row count.
    ASSERT_EQ(IpqamMembers().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.frameClass);
        const IpqamMember& m = IpqamMembers()[i];
        EXPECT_EQ(m.typeCode, row.code);
        EXPECT_STREQ(m.className, row.frameClass);
        EXPECT_EQ(QString::fromUtf8(m.displayText), QString::fromUtf8(row.text));
        EXPECT_EQ(m.deferred, row.deferred);
        EXPECT_EQ(m.cardCount, row.cards);
        // Compares addresses: the lookup has to return the table's own entry, not an equal copy.
        EXPECT_EQ(&IpqamMemberOf(row.code), &m);

        TDevInfos registry;
        // Puts an empty registry in place of the global one, so the registration below must
        // produce exactly one entry whatever was registered before. The second swap puts the
        // former content back.
        std::swap(registry, DevInfos());
        switch (row.code) {
        case 0x86: RegisterD86(); break;
        case 0x90: RegisterD90(); break;
        case 0x91: RegisterD91(); break;
        case 0x4A: RegisterD4A(); break;
        case 0x4C: RegisterD4C(); break;
        case 0x4D: RegisterD4D(); break;
        default: RegisterD4F(); break;
        }
        ASSERT_EQ(DevInfos().Count(), 1);
        const TDevInfo& info = DevInfos().At(0);
        EXPECT_EQ(info.DisplayText, QString::fromUtf8(row.text));
        EXPECT_EQ(info.Deferred, row.deferred);
        // The factory is called while the temporary registry is still in place; the frame it
        // returns is owned here and deleted at the end of the pass.
        std::unique_ptr<TfmDev> frame(info.Factory(nullptr));
        std::swap(registry, DevInfos());
        auto* ipqam = dynamic_cast<IpqamFrame*>(frame.get());
        ASSERT_NE(ipqam, nullptr);
        EXPECT_EQ(ipqam->GetDevType(), row.code);
        // The object name is the class name without its first letter, for example "fmD86" for
        // "TfmD86".
        EXPECT_EQ(ipqam->objectName(), QString::fromLatin1(row.frameClass).mid(1));
        EXPECT_EQ(ipqam->CardCount(), row.cards);
    }
    // A code without a row throws instead of falling back to some other member.
    EXPECT_THROW(IpqamMemberOf(0x4B), std::out_of_range);
}

// Looks at the frames as built, before any activation, so these are the tabs of the member itself
// and not the result of a layout reply.
TEST(IpqamFrame, CardPagesShowTheTabsOfTheirMemberAndTheFramesChangesOnCardOne)
{
    struct Case {
        int code;
        QStringList card1;
        QStringList card2;  // empty: one card only
    };
    const Case cases[] = {
        {0x86, {"In", "Mux", "Out", "Monitor"}, {"In", "Mux", "Out", "Monitor"}},
        {0x90, {"In", "Mux", "Out", "Parameters", "Monitor"}, {"In", "Mux", "Out", "Parameters", "Monitor"}},
        {0x91, {"Input", "Output", "Monitor", "System"}, {"In", "Mux", "Out", "Monitor", "Params"}},
        {0x4A, {"Input", "Mux / Scrambler", "Out", "Monitor", "System"}, {"In", "Mux", "Out", "Monitor", "Params"}},
        {0x4C, {"In", "Out", "Parameters", "Monitor"}, {"In", "Mux", "Out", "Parameters", "Monitor"}},
        {0x4D, {"Input", "Output", "Monitor", "System", "Tuner"},
         {"In", "Mux", "Out", "Monitor", "Params", "Tuner"}},
        {0x4F, {"In", "Out", "Monitor", "Params"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        IpqamUnitFrame unit(c.code);
        EXPECT_EQ(VisibleTabs(unit.card(1).PageControl1), c.card1);
        // A one-card member has no second page, and asking the fixture for it would dereference a
        // page that does not exist.
        if (!c.card2.isEmpty()) {
            EXPECT_EQ(VisibleTabs(unit.card(2).PageControl1), c.card2);
        }
        // The lamp shows on the members' further cards only.
        if (unit.card(1).Panel1) {
            // isHidden reads the panel's own flag, so the result does not depend on the frame
            // being on screen.
            EXPECT_TRUE(unit.card(1).Panel1->isHidden());
            EXPECT_FALSE(unit.card(2).Panel1->isHidden());
        }
    }
}

// Every named control with the texts of its tabs: what a frame shows.
QStringList Shape(const QWidget& frame)
{
    // One line per named widget, for example a tab widget's name followed by its captions, with
    // "+icon" behind a tab that has an image. Unnamed widgets are left out, since a line without a
    // name could not be matched to a control.
    QStringList shape;
    for (const QWidget* w : frame.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty())
            continue;
        QString line = w->objectName();
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                line += " " + tabs->tabText(i) + (tabs->tabIcon(i).isNull() ? "" : "+icon");
        if (const auto* bar = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                line += " " + bar->tabText(i);
        shape << line;
    }
    // Sorted, so two frames that created the same controls in a different order still compare
    // equal.
    shape.sort();
    return shape;
}

// Builds each member twice, once at once and once under DeferContent, and expects both to show the
// same controls, captions and icons after the deferred one's first activation.
TEST(IpqamFrame, FrameMadeWithTheMainWindowBuildsItsCardsOnFirstUse)
{
    // The image has to be a real one: a null icon would drop the "+icon" marks from both shapes,
    // and missing tab images would go unnoticed.
    QPixmap dot(16, 16);
    dot.fill(Qt::red);
    const TImageList images(20, QIcon(dot));
    for (const IpqamMember& member : IpqamMembers()) {
        SCOPED_TRACE(member.typeCode);
        std::unique_ptr<TfmDev> eager(CreateIpqamFrame(member.typeCode, nullptr));
        eager->LoadCaptions();
        eager->SetImageList(&images);

        std::unique_ptr<TfmDev> deferred;
        {
            // Deferral applies to frames created while this object lives, so the scope ends right
            // after the creation and the frame is first used outside it.
            const DeferContent defer;
            deferred.reset(CreateIpqamFrame(member.typeCode, nullptr));
        }
        // Captions and images arrive while there are no controls to put them on. The frame has to
        // remember both and apply them when it builds, which the shape comparison at the end
        // shows.
        deferred->LoadCaptions();
        deferred->SetImageList(&images);
        // Deactivating must not count as first use: the frame still has no cards and no child
        // widgets afterwards.
        deferred->SetActive(false);
        auto& frame = static_cast<IpqamFrame&>(*deferred);
        EXPECT_EQ(frame.CardCount(), 0);
        EXPECT_TRUE(deferred->findChildren<QWidget*>().isEmpty());
        frame.RefreshStatus();  // a poll before the first use touches nothing

        deferred->SetActive(true);  // offline: builds, asks nothing
        deferred->SetActive(false);
        EXPECT_EQ(frame.CaptionsLoaded(), static_cast<IpqamFrame&>(*eager).CaptionsLoaded());
        EXPECT_EQ(frame.CardCount(), static_cast<IpqamFrame&>(*eager).CardCount());
        EXPECT_EQ(Shape(*deferred), Shape(*eager));
    }
}

// Activates an online frame for different layout replies and checks which card tabs, group boxes
// and output items result. A reply that is missing, too short or of no known pattern leads to the
// full layout of the type.
TEST(IpqamFrame, ActivationOnlineShapesCardsAfterTheReportedLayout)
{
    struct Case {
        const char* name;
        int code;
        std::optional<Bytes> layout;  // nullopt: the unit does not answer the query
        std::array<bool, 3> cardTabs;
        std::vector<QStringList> groups;  // per card, the titles of the shown groups
        QStringList outputs;
    };
    // With two groups of four channels a card takes eight numbers, so card 2 starts at CH9 and
    // card 3 at CH17.
    const std::vector<QStringList> twoPerCard = {
        {"CH1-CH4", "CH5-CH8"}, {"CH9-CH12", "CH13-CH16"}, {"CH17-CH20", "CH21-CH24"}};
    // With three groups a card takes twelve numbers, so card 2 starts at CH13 and card 3 at CH25.
    const std::vector<QStringList> threePerCard = {{"CH1-CH4", "CH5-CH8", "CH9-CH12"},
                                                   {"CH13-CH16", "CH17-CH20", "CH21-CH24"},
                                                   {"CH25-CH28", "CH29-CH32", "CH33-CH36"}};
    // The cut reply keeps 36 of the 40 pattern bytes, nine words of ten, and must not pass for
    // three cards. The full 0x4C layout still counts twelve channels per card though it shows two
    // groups, so card 2 starts at CH13. For 0x4A a valid reply is scripted on purpose: its fixed
    // layout has to come out regardless.
    const Case cases[] = {
        {"three cards", 0x91, LayoutBlock(kThreeCards), {true, true, true}, twoPerCard, Outputs("OUT", 8)},
        {"one card", 0x91, LayoutBlock(kOneCard), {true, false, false}, twoPerCard, Outputs("OUT", 8)},
        {"no answer", 0x91, std::nullopt, {true, true, true}, threePerCard, Outputs("OUT", 4)},
        {"unknown pattern", 0x91, LayoutBlock({2, 2, 1, 1}), {true, true, true}, threePerCard, Outputs("OUT", 4)},
        {"three-card pattern cut short", 0x91, Cut(LayoutBlock(kThreeCards), 36),
         {true, true, true}, threePerCard, Outputs("OUT", 4)},
        {"full 0x86", 0x86, std::nullopt, {true, true, true}, threePerCard, Outputs("OUT", 12)},
        {"full 0x90", 0x90, std::nullopt, {true, true, true}, threePerCard, Outputs("OUT", 8)},
        {"full 0x4C keeps two groups", 0x4C, std::nullopt, {true, true, true},
         {{"CH1-CH4", "CH5-CH8"}, {"CH13-CH16", "CH17-CH20"}, {"CH25-CH28", "CH29-CH32"}}, Outputs("OUT", 8)},
        {"full 0x4D", 0x4D, std::nullopt, {true, true, true}, threePerCard, Outputs("OUT", 2)},
        {"three cards 0x4D", 0x4D, LayoutBlock(kThreeCards), {true, true, true}, twoPerCard, Outputs("OUT", 8)},
        {"full 0x4F", 0x4F, std::nullopt, {}, {{"CH1-CH4", "CH5-CH8", "CH9-CH12"}}, Outputs("OUT", 4)},
        {"one card 0x4F", 0x4F, LayoutBlock(kOneCard), {}, {{"CH1-CH4", "CH5-CH8"}}, Outputs("OUT", 8)},
        {"0x4A is not asked", 0x4A, LayoutBlock(kThreeCards), {true, true, true},
         {{"CH1-CH4"}, {"CH13-CH16"}, {"CH25-CH28"}}, Outputs("OUT", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IpqamUnitFrame unit(c.code);
        if (c.layout)
            unit.answerLayout(*c.layout);
        else
            unit.quickSilence();
        // Only a type 0x4D frame sends this prefix, since the second byte is the type code.
        // Without an answer its activation would have to wait for the request to time out.
        unit.dev.onPrefix({0x47, 0x4D, 0x25}, FakeDevice::EchoHead(3, Bytes(142)));
        unit.online();
        unit.activate();

        const std::size_t layoutQueries = c.code == 0x4A ? 0u : 1u;
        // The query may still be on its way when activate returns. Waiting for the expected number
        // first and then comparing for equality catches both a missing query and a second one.
        unit.dev.waitForRequestsWith({0x47, unit.t(), 0x1B}, layoutQueries, std::chrono::seconds(5));
        EXPECT_EQ(unit.requests({0x47, unit.t(), 0x1B}).size(), layoutQueries);
        // A frame without card tabs leaves this pointer null, and the cardTabs column is then not
        // looked at.
        if (QTabWidget* tabs = unit.frame->PageControl1) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(tabs->isTabVisible(i), c.cardTabs[static_cast<std::size_t>(i)]) << "card tab " << i + 1;
            EXPECT_EQ(tabs->currentIndex(), 0);
        }
        // Has to stop the case on a mismatch, because the loop below indexes the expected groups
        // by card number.
        ASSERT_EQ(unit.frame->CardCount(), static_cast<int>(c.groups.size()));
        for (int card = 1; card <= unit.frame->CardCount(); ++card) {
            EXPECT_EQ(ShownGroups(unit.card(card)), c.groups[static_cast<std::size_t>(card - 1)]) << "card " << card;
            EXPECT_EQ(OutputItems(unit.card(card)), c.outputs) << "card " << card;
            EXPECT_EQ(unit.card(card).TabSet1->currentIndex(), 0);
        }
    }
}

// The single zero word matches no pattern, so the full layout applies. Card 2 starts at channel 13
// and its third group eight channels later, at 21; the title is set even though the box is not
// shown.
TEST(IpqamFrame, GroupBoxThreeOf0x4CGetsItsTitleButStaysHidden)
{
    IpqamUnitFrame unit(0x4C);
    unit.answerLayout(LayoutBlock({0}));
    unit.online();
    unit.activate();
    QGroupBox* third = unit.card(2).channelGroup->GroupBox(3);
    EXPECT_EQ(third->title(), "CH21-CH24");
    EXPECT_TRUE(third->isHidden());
}

// A usable layout reply is scripted, so a query sent by mistake would also change the captions and
// groups checked here. The total of received datagrams must equal the number of mode probes, which
// means nothing else was sent.
TEST(IpqamFrame, OfflineActivationAndDeactivationLeaveTheLayoutAndSendNothing)
{
    IpqamUnitFrame unit(0x90);
    unit.answerLayout(LayoutBlock(kThreeCards));
    unit.activate();
    unit.frame->SetActive(false);
    // Only the port groups' mode probes (47 0F) go out, activated or not.
    EXPECT_EQ(unit.dev.receivedCount(), unit.requests(B({0x47, 0x0F})).size());
    // These are the captions and groups from before any layout was applied: CH items instead of
    // OUT items, and the second card's tab still hidden.
    EXPECT_EQ(OutputItems(unit.card(1)), Outputs("CH", 8));
    EXPECT_EQ(ShownGroups(unit.card(2)), (QStringList{"CH13-CH16", "CH17-CH20"}));
    EXPECT_FALSE(unit.frame->PageControl1->isTabVisible(1));

    unit.online();
    unit.frame->SetActive(false);
    EXPECT_EQ(unit.dev.receivedCount(), unit.requests(B({0x47, 0x0F})).size()) << "deactivation online";
}

// Types 0x91 and 0x4F carry their code in byte 4 of the identity block, 0x86 and 0x90 in byte 5.
// The swapped reply must be refused, and so must silence.
TEST(IpqamFrame, CheckDeviceTypeTakesTheTypeCodeInTheMembersByteOrder)
{
    struct Case {
        int code;
        std::optional<Bytes> identity;
        bool expected;
    };
    const Case cases[] = {
        {0x91, IdentityReply(0x91, 0x00), true},
        {0x91, IdentityReply(0x00, 0x91), false},
        {0x86, IdentityReply(0x00, 0x86), true},
        {0x86, IdentityReply(0x86, 0x00), false},
        {0x90, IdentityReply(0x00, 0x90), true},
        {0x4F, IdentityReply(0x4F, 0x00), true},
        {0x4D, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        IpqamUnitFrame unit(c.code);
        // For types with a mode probe the fixture has already scripted an all-zero identity under
        // the same prefix; this reply has to take its place for the type code to be seen.
        if (c.identity)
            unit.dev.replyTo({0x47, 0x0F}, *c.identity);
        EXPECT_EQ(unit.frame->CheckDeviceType(unit.dev.ip(), unit.dev.port()), c.expected);
    }
}

// The number 0xC0A80101 goes out as 01 01 A8 C0, with the mask behind it in the same order. A
// reply is taken over only with all eight bytes present.
TEST(IpqamFrame, ServiceAddressTravelsLowByteFirstAndNeedsBothWords)
{
    IpqamUnitFrame unit(0x91);
    unit.echoWrites({0x19});
    unit.dev.onPrefix({0x47, 0x91, 0x18}, FakeDevice::EchoHead(3, Bytes(8, 0)));
    unit.frame->btnGet->click();  // a Set writes only what was read from this unit
    unit.frame->edtIp->SetIP(0xC0A80101);      // 192.168.1.1
    unit.frame->edtMask->SetIP(0xFFFFFF00);
    unit.frame->btnSet->click();
    // One read and one write: the bytes are compared only after both datagrams have arrived.
    ASSERT_TRUE(unit.took(2));
    EXPECT_EQ(unit.requests({0x47, 0x91, 0x19}),
              std::vector<Bytes>{B({0x47, 0x91, 0x19, 0x01, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF})});

    struct Case {
        Bytes payload;
        std::uint32_t ip;
        std::uint32_t mask;
    };
    // The order matters. The first row fills both fields, and the short replies after it, down to
    // seven bytes, must leave these values standing, including the address when only the mask is
    // incomplete.
    const Case cases[] = {
        {B({0x0A, 0x00, 0x00, 0x0A, 0x00, 0x00, 0xFF, 0xFF}), 0x0A00000A, 0xFFFF0000},
        {{}, 0x0A00000A, 0xFFFF0000},                                    // the header alone
        {B({0x01, 0x02, 0x03, 0x04}), 0x0A00000A, 0xFFFF0000},            // no mask
        {B({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}), 0x0A00000A, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        unit.dev.onPrefix({0x47, 0x91, 0x18}, FakeDevice::EchoHead(3, c.payload));
        unit.frame->btnGet->click();
        EXPECT_EQ(unit.frame->edtIp->GetIP(), c.ip) << c.payload.size();
        EXPECT_EQ(unit.frame->edtMask->GetIP(), c.mask) << c.payload.size();
    }
}

// Switches to the tab twice, first offline and then online, and expects the read only the second
// time.
TEST(IpqamFrame, ParametersTabReadsTheServiceAddressOnlyWhileOnline)
{
    IpqamUnitFrame unit(0x4D);
    unit.echoWrites({0x18});
    QTabWidget* tabs = unit.frame->PageControl1;
    tabs->setCurrentWidget(unit.frame->tabParams);
    // The tab has to be left in between: selecting the tab that is already current signals no
    // change, so the online switch below would have no effect.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(unit.dev.receivedCount(), 0u);
    unit.online();
    tabs->setCurrentWidget(unit.frame->tabParams);
    ASSERT_TRUE(unit.took(1));
    EXPECT_EQ(unit.requests({0x47, 0x4D, 0x18}).size(), 1u);
}

// Unlike the service address, the gateway goes out high byte first: 0xC0A80101 becomes C0 A8 01 01
// behind the card number 2.
TEST(IpqamCardPage, GatewayTravelsInDottedOrderBehindTheCardNumber)
{
    IpqamUnitFrame unit(0x4A);
    unit.echoWrites({0x21});
    IpqamCardPage& card2 = unit.card(2);
    unit.dev.onPrefix({0x47, 0x4A, 0x20, 2}, FakeDevice::EchoHead(4, Bytes(4, 0)));
    card2.btnGetXX->click();  // a Set writes only what was read from this unit
    card2.edtGateway->SetIP(0xC0A80101);
    card2.btnSetXX->click();
    ASSERT_TRUE(unit.took(2));
    EXPECT_EQ(unit.requests({0x47, 0x4A, 0x21}), std::vector<Bytes>{B({0x47, 0x4A, 0x21, 2, 0xC0, 0xA8, 0x01, 0x01})});

    // The echoed head is four bytes here because the request includes the card number; 10, 1, 2,
    // 254 behind it read as 0x0A0102FE.
    unit.dev.onPrefix({0x47, 0x4A, 0x20, 2}, FakeDevice::EchoHead(4, B({10, 1, 2, 254})));
    card2.btnGetXX->click();
    EXPECT_EQ(card2.edtGateway->GetIP(), 0x0A0102FEu);
    // The filler 0x55 differs from every byte of the gateway shown, so even a partly applied short
    // reply would change the field.
    for (std::size_t n : {0u, 1u, 3u}) {
        unit.dev.onPrefix({0x47, 0x4A, 0x20, 2}, FakeDevice::EchoHead(4, Bytes(n, 0x55)));
        card2.btnGetXX->click();
        EXPECT_EQ(card2.edtGateway->GetIP(), 0x0A0102FEu) << n << " bytes behind the header";
    }
}

// The card page's requests carry no card number, so the address belongs to the unit as a whole.
// Opening the tab reads it when the unit is online, and Set sends the same eight bytes back.
TEST(IpqamCardPage, CardServiceAddressIsTheUnitsAndItsTabReadsOnlyOnline)
{
    IpqamUnitFrame unit(0x90);
    unit.echoWrites({0x19});
    IpqamCardPage& card2 = unit.card(2);
    unit.dev.onPrefix({0x47, 0x90, 0x18}, FakeDevice::EchoHead(3, B({1, 1, 0xA8, 0xC0, 0, 0xFF, 0xFF, 0xFF})));
    card2.PageControl1->setCurrentWidget(card2.tabParams);
    EXPECT_EQ(unit.dev.receivedCount(), 0u) << "offline";

    // Back to the first tab, so that selecting the parameters tab again counts as a change.
    card2.PageControl1->setCurrentIndex(0);
    unit.online();
    card2.PageControl1->setCurrentWidget(card2.tabParams);
    EXPECT_EQ(card2.edtIp->GetIP(), 0xC0A80101u);
    EXPECT_EQ(card2.edtMask->GetIP(), 0xFFFFFF00u);

    card2.btnSet->click();
    ASSERT_TRUE(unit.took(2));
    EXPECT_EQ(unit.requests({0x47, 0x90, 0x19}),
              std::vector<Bytes>{B({0x47, 0x90, 0x19, 1, 1, 0xA8, 0xC0, 0, 0xFF, 0xFF, 0xFF})});
}

// The unit is online, so the silence here comes from the page and not from an offline test. On a
// 0x90 card the same switch does send a read.
TEST(IpqamCardPage, ParamsTabOfTheSecondGenerationReadsNothingOnItsOwn)
{
    IpqamUnitFrame unit(0x91);
    unit.online();
    IpqamCardPage& card2 = unit.card(2);
    card2.PageControl1->setCurrentWidget(card2.tabParams);
    EXPECT_EQ(unit.dev.receivedCount(), 0u);
}

// The unit is never marked online, yet opening the tab sends both reads: first the service
// address, then the gateway with card number 1.
TEST(IpqamCardPage, SystemTabOfCardOneReadsServiceAddressAndGatewayWithoutAnOnlineTest)
{
    IpqamUnitFrame unit(0x91);
    // Replies of the bare header end both reads without a wait for the timeout.
    unit.echoWrites({0x18, 0x20});
    IpqamCardPage& card1 = unit.card(1);
    card1.PageControl1->setCurrentWidget(card1.tabParams);
    ASSERT_TRUE(unit.took(2));
    const auto sent = unit.dev.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, B({0x47, 0x91, 0x18}));
    EXPECT_EQ(sent[1].bytes, B({0x47, 0x91, 0x20, 1}));
}

// Tab indexes count from 0 and outputs from 1, so index 2 is OUT03 and must reach the remux page
// as output 3, together with card 2.
TEST(IpqamCardPage, OutputItemCarriesItsNumberToTheRemuxPageWithTheCard)
{
    IpqamUnitFrame unit(0x86);
    unit.answerLayout(LayoutBlock({0}));  // no pattern: OUT01 to OUT12
    unit.online();
    unit.activate();
    // Shortened only after the activation, so the layout query still has its full time to be
    // answered.
    unit.quickSilence();  // the remux page's reads go unanswered
    IpqamCardPage& card2 = unit.card(2);
    card2.TabSet1->setCurrentIndex(2);
    // The cast also checks that a 0x86 card got this kind of remux page; with another kind it
    // yields null and the test stops.
    auto* remux = dynamic_cast<TfmD86Mul*>(card2.remuxPage);
    ASSERT_NE(remux, nullptr);
    EXPECT_EQ(card2.TabSet1->tabText(2), "OUT03");
    EXPECT_EQ(remux->Output(), 3);
    EXPECT_EQ(remux->Card(), 2);
}

TEST(IpqamFrame, PollTickRefreshesOnlyTheCardWhoseTabIsShown)
{
    IpqamUnitFrame unit(0x90);
    unit.answerLayout(LayoutBlock(kThreeCards));
    unit.online();
    unit.activate();
    const QColor red(255, 0, 0);
    const QColor green(0, 128, 0);

    // Status bits 1 alone mean green. Card 2 turning green while cards 1 and 3 stay red shows that
    // the tick reached the visible card and no other.
    unit.dev.replyTo({0x47, 0x0F}, IdentityReply(0x00, 0x90, 1));
    unit.frame->PageControl1->setCurrentIndex(1);
    unit.poll();
    EXPECT_EQ(unit.card(1).ShaStatus->brushColor(), red);
    EXPECT_EQ(unit.card(2).ShaStatus->brushColor(), green);
    EXPECT_EQ(unit.card(3).ShaStatus->brushColor(), red);

    // Forgets the datagrams so far, so the count below covers just the tick made with the
    // parameters tab in front.
    unit.dev.clearReceived();
    unit.frame->PageControl1->setCurrentWidget(unit.frame->tabParams);
    unit.poll();
    EXPECT_EQ(unit.dev.receivedCount(), 0u) << "no card while Parameters is shown";
}

TEST(IpqamCardPage, StatusLampTakesTheUnitsStatusBits)
{
    struct Case {
        unsigned bits;
        QColor colour;
    };
    // The rows build on each other. After 7 has turned the lamp red, 1 brings it back to green,
    // and 0 and 2, which lack bit 1, must then leave that green alone.
    const Case cases[] = {
        {1, QColor(0, 128, 0)},
        {3, QColor(128, 128, 128)},
        {5, QColor(255, 255, 0)},
        {7, QColor(255, 0, 0)},
        {1, QColor(0, 128, 0)},
        {0, QColor(0, 128, 0)},  // other values leave the colour
        {2, QColor(0, 128, 0)},
    };
    // One unit and one frame serve all rows, because the last ones depend on the colour left by
    // the row before.
    IpqamUnitFrame unit(0x4C);
    for (const Case& c : cases) {
        unit.dev.replyTo({0x47, 0x0F}, IdentityReply(0x4C, 0x00, c.bits));
        unit.poll();
        EXPECT_EQ(unit.card(1).ShaStatus->brushColor(), c.colour) << c.bits;
    }
}

// Runs the frame of each member against an emulated unit, from activation to reading addresses,
// writing a gateway and showing tuner data.
TEST(IpqamFrame, EmulatedUnitsServeTheFramesOfTheirType)
{
    for (const IpqamMember& member : IpqamMembers()) {
        SCOPED_TRACE(member.className);
        HeadEndUnit unit(IpqamUnit(member.typeCode));
        std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(member.typeCode, nullptr)));
        frame->SetAddress(unit.ip(), unit.port());
        frame->LoadCaptions();
        GetDevMange().Add(unit.ip(), member.typeCode);
        frame->SetActive(true);
        frame->Timer1->stop();
        // A layout wait of zero marks a member that does not query its layout; its fixed form has
        // four outputs and one group, while the emulated units report eight outputs and two
        // groups.
        const bool fixed = member.frame.layoutTimeoutMs == 0;  // not asked
        EXPECT_EQ(OutputItems(*frame->CardPage(0)), Outputs("OUT", fixed ? 4 : 8));
        EXPECT_EQ(ShownGroups(*frame->CardPage(0)),
                  fixed ? QStringList{"CH1-CH4"} : (QStringList{"CH1-CH4", "CH5-CH8"}));

        IpqamCardPage& card1 = *frame->CardPage(0);
        // Not every member puts these fields on card 1, so they are tested for null before use.
        if (card1.edtIp) {
            card1.btnGetClick();
            EXPECT_EQ(card1.edtIp->GetIP(), 0xC0A801C8u);
            EXPECT_EQ(card1.edtMask->GetIP(), 0xFFFFFF00u);
        }
        if (card1.edtGateway) {
            // The read comes first because a Set writes only what was read from this unit. Zeroing
            // the field between Set and the second read proves that the value came back from the
            // unit and was not just left standing.
            card1.btnGetXXClick();
            card1.edtGateway->SetIP(0x0A000001);
            card1.btnSetXXClick();
            card1.edtGateway->SetIP(0);
            card1.btnGetXXClick();
            EXPECT_EQ(card1.edtGateway->GetIP(), 0x0A000001u);
        }
        if (D4DTunerPage* tuner = card1.Tuner()) {
            EXPECT_FALSE(tuner->dvbt[2]->isHidden());
            EXPECT_EQ(tuner->dvbc[5]->edtdvbcFreq->text(), "482.25");
        }
        // The manager is global: without this the next member would start with an old entry for a
        // unit that is gone.
        GetDevMange().Remove(unit.ip(), member.typeCode);
    }
}

// Activating again must not query or re-read a unit the frame is already laid out for, since a
// re-read would overwrite what the user has typed. A change of address does start the reads anew.
TEST(IpqamFrame, AReactivationAsksNothingOfAUnitItIsLaidOutForAndKeepsTheEdits)
{
    HeadEndUnit unit(IpqamUnit(0x4A));
    std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(0x4A, nullptr)));
    frame->SetAddress(unit.ip(), unit.port());
    frame->LoadCaptions();
    GetDevMange().Add(unit.ip(), 0x4A);
    frame->SetActive(true);
    frame->Timer1->stop();
    IpqamCardPage& card1 = *frame->CardPage(0);
    ASSERT_NE(card1.edtGateway, nullptr);
    card1.edtGateway->SetIP(0x0A000002);  // an edit not yet sent
    // Drops the requests of the first activation, so the zero below speaks for the second one
    // alone.
    unit.device().clearReceived();

    frame->SetActive(true);  // the monitor, when any unit comes online
    EXPECT_EQ(unit.device().receivedCount(), 0u) << "no layout query, no re-read";
    EXPECT_EQ(card1.edtGateway->GetIP(), 0x0A000002u);

    // Another unit at another address is laid out anew.
    HeadEndUnit other(IpqamUnit(0x4A), "127.0.0.2");
    // The new unit has to be online before the frame is activated on it, as an offline activation
    // sends nothing.
    GetDevMange().Add(other.ip(), 0x4A);
    frame->SetAddress(other.ip(), other.port());
    frame->SetActive(true);
    EXPECT_GT(other.device().receivedCount(), 0u);
    GetDevMange().Remove(other.ip(), 0x4A);
    GetDevMange().Remove(unit.ip(), 0x4A);
}

// Presses Set with and without an answer from the unit and expects the failure message only in the
// second situation, for the frame's own address and for the fields of card 2.
TEST(IpqamFrame, AnAddressSetTheUnitLeavesUnansweredIsTold)
{
    struct Case {
        const char* what;
        int card;  // 0: the frame's own parameters
        std::uint8_t get;
        std::uint8_t set;
        bool answered;
    };
    const Case cases[] = {
        {"frame service address", 0, 0x18, 0x19, false}, {"frame service address", 0, 0x18, 0x19, true},
        {"card service address", 2, 0x18, 0x19, false},  {"card gateway", 2, 0x20, 0x21, false},
        {"card gateway", 2, 0x20, 0x21, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << (c.answered ? " answered" : " unanswered"));
        IpqamUnitFrame unit(0x4A);
        unit.quickSilence();
        if (c.answered)
            unit.echoWrites({c.set});
        // Eight zero bytes are enough for either read. The echoed head is one byte longer for
        // 0x20, whose request ends in the card number.
        unit.dev.onPrefix({0x47, 0x4A, c.get}, FakeDevice::EchoHead(c.get == 0x20 ? 4 : 3, Bytes(8, 0)));
        IpqamCardPage* card = c.card ? &unit.card(c.card) : nullptr;
        QPushButton* get = card ? (c.get == 0x20 ? card->btnGetXX : card->btnGet) : unit.frame->btnGet;
        QPushButton* set = card ? (c.get == 0x20 ? card->btnSetXX : card->btnSet) : unit.frame->btnSet;
        get->click();  // a Set writes only what was read from this unit
        // Created after the read and before the Set, so that it is in place when a message box
        // opens and holds only the texts the Set caused.
        DialogScript dialogs;
        set->click();
        // Exactly one request, answered or not: a Set that gets no reply is not sent again.
        EXPECT_EQ(unit.requests({0x47, 0x4A, c.set}).size(), 1u);
        EXPECT_EQ(dialogs.messageTexts(), c.answered ? QStringList{} : QStringList{"Setting failure"});
    }
}

// The unit selected again after its own full read, every request of the
// activation unanswered, then a poll whose mode probe is answered: the probe
// refills the port's lists, whose first items must not go out as the unit's
// constellation, bandwidth or symbol rate.
TEST(IpqamFrame, APollAfterAnUnansweredReselectionWritesThePortAsTheUnitGaveIt)
{
    struct Case {
        const char* name;
        int type;
        std::uint8_t mode6, mode7;  // the identity's version word bytes
        Bytes port;
    };
    const Case cases[] = {
        {"plain mode, 256QAM", 0x90, 0x00, 0x01, Words({4, 6875, 474000, 8000, 2, 1, 1, 1, 1, 20, 20, 20, 20, 12})},
        {"annex C, 256QAM", 0x90, 0x00, 0x04, Words({4, 6952, 474000, 6000, 1, 1, 0, 1, 0, 20, 20, 20, 20, 12})},
        {"annex B, 256QAM", 0x4A, 0x06, 0x00, Words({6, 5000, 474000, 6000, 0, 1, 1, 0, 0, 20, 21, 22, 23, 12})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IpqamUnitFrame unit(c.type);
        // Scripts the unit as fully answering. It clears the rules first, so the second call also
        // removes the silence rule set in between. The port reply echoes five bytes, two more than
        // the prefix it is matched on.
        const auto answer = [&] {
            unit.dev.clearRules();
            Bytes identity(28, 0);
            identity[6] = c.mode6;
            identity[7] = c.mode7;
            unit.dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, identity));
            unit.answerLayout(LayoutBlock(kThreeCards));
            unit.dev.onPrefix(B({0x47, unit.t(), 0x01}), FakeDevice::EchoHead(5, c.port));
            unit.echoWrites({0x02, 0x06});
        };
        answer();
        unit.online();
        unit.activate();
        auto* outputs = dynamic_cast<QamChannelGroup*>(unit.card(1).channelGroup);
        ASSERT_NE(outputs, nullptr);
        // The full read while the unit still answers; its values are the ones the write at the end
        // has to repeat.
        outputs->btnGet->click();

        // Silence costs little: each of the three cards probes its groups on
        // deactivation and activation.
        unit.frame->Device().SetTimeoutCap(10);
        // From here nothing is answered, neither the probes, nor the layout query, nor the port
        // read after the reselection.
        unit.dev.onAny(FakeDevice::Silent());
        unit.frame->SetActive(false);
        unit.activate();
        outputs->btnGet->click();

        answer();
        unit.frame->Device().SetTimeoutCap(0);
        // Forgets earlier probes and writes, so the checks below can be met only by the poll and
        // the Set that follow.
        unit.dev.clearReceived();
        unit.poll();
        // Without a probe in this poll the lists would not be refilled, and the comparison at the
        // end would prove nothing.
        ASSERT_FALSE(unit.requests({0x47, 0x0F}).empty()) << "the poll probes the mode";
        outputs->btnSet->click();
        const std::vector<Bytes> writes = unit.requests({0x47, unit.t(), 0x02, 1, 1});
        ASSERT_FALSE(writes.empty());
        // Skips the five head bytes, the command and the two numbers behind it, and expects the
        // rest to equal the port block the unit gave, word for word.
        EXPECT_EQ(Bytes(writes[0].begin() + 5, writes[0].end()), c.port);
    }
}
