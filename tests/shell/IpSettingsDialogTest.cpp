#include "shell/dialogs/TfrmModifIp.h"

#include "core/IpSettings.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"
#include "support/qt/EventWait.h"
#include "support/qt/LostAnswerWaits.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace vek;
using namespace vek::test;

namespace {

constexpr std::uint32_t Ip(int a, int b, int c, int d) { return std::uint32_t(a) << 24 | b << 16 | c << 8 | d; }

const Bytes kManagementReply = {0x47, 0x17, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0xA8, 0xC0};
const Bytes kIdentityReply = {0x47, 0x0F, 0x79, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0};

// The dialog aimed at a fake unit on loopback.
class IpSettingsDialog : public ::testing::Test {
protected:
    IpSettingsDialog()
    {
        dialog.vekOldIp->SetIP(Ip(127, 0, 0, 1));
        dialog.edtVekPort->setText(QString::number(dev.port()));
    }
    std::vector<Bytes> Sent() const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            out.push_back(r.bytes);
        return out;
    }
    static QString Shown(const TIPEdit* edit)
    {
        QStringList fields;
        for (int i = 0; i < 4; ++i)
            fields << edit->FieldEdit(i)->text();
        return fields.join('.');
    }

    DialogScript boxes;  // answered and recorded
    FakeDevice dev;
    // A lost answer, from dev or from an address nobody listens on, is told
    // at once instead of after the dialog's second.
    LostAnswersTakeNoTime waits{{&dev}};
    TfrmModifIp dialog;
};

}  // namespace

TEST_F(IpSettingsDialog, StartsOnTheVekPageWithARedLampAndAStoppedTimer)
{
    EXPECT_EQ(dialog.windowTitle(), "Modif Ip");
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tabVek);
    EXPECT_EQ(dialog.PageControl1->tabText(1), "Data");
    EXPECT_EQ(dialog.Shape1->brushColor(), BgrColor(bgr::Red));
    EXPECT_FALSE(dialog.Timer1->isActive());
    EXPECT_EQ(dialog.Timer1->interval(), 10000);
    dialog.show();
    EXPECT_TRUE(dialog.Timer1->isActive());
    dialog.hide();
    EXPECT_FALSE(dialog.Timer1->isActive());
    EXPECT_EQ(TfrmModifIp().edtVekPort->text(), "2007");
}

TEST_F(IpSettingsDialog, ManagementGetAndModify)
{
    dev.replyTo({0x47, 0x17}, kManagementReply);
    dev.replyTo({0x47, 0x16}, {0x47, 0x16});
    dialog.btnVekGet->click();
    EXPECT_EQ(dialog.vekMask->GetIP(), Ip(255, 255, 255, 0));
    EXPECT_EQ(dialog.vekGateway->GetIP(), Ip(192, 168, 1, 1));

    // The unit takes the new address; the read-back goes there, not to the old one.
    dialog.vekNewIp->SetIP(Ip(127, 0, 0, 2));
    dialog.btnVekModify->click();
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], (Bytes{0x47, 0x16, 2, 0, 0, 127, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0xA8, 0xC0}));
    EXPECT_EQ(dialog.vekOldIp->GetIP(), Ip(127, 0, 0, 2));
    EXPECT_EQ(dialog.vekMask->GetIP(), 0u);  // nobody answers at 127.0.0.2
}

// A read without a reply shows unknown fields and says so; Modify then sends
// nothing the unit did not give or the operator did not type whole.
TEST_F(IpSettingsDialog, WithoutAReplyTheReadShowsUnknownAndModifySendsNothingUnread)
{
    dev.silentTo({0x47});
    dialog.vekMask->SetIP(Ip(255, 0, 0, 0));
    dialog.vekGateway->SetIP(Ip(10, 0, 0, 1));
    dialog.btnVekGet->click();
    EXPECT_EQ(Shown(dialog.vekMask), "...");
    EXPECT_EQ(Shown(dialog.vekGateway), "...");
    EXPECT_EQ(boxes.messages().size(), 1u) << "the lost read is told";

    dialog.vekNewIp->SetIP(Ip(10, 0, 0, 9));
    dialog.vekMask->SetIP(Ip(255, 0, 0, 0));
    dialog.btnVekModify->click();
    EXPECT_EQ(dialog.vekOldIp->GetIP(), Ip(127, 0, 0, 1));
    EXPECT_EQ(Sent(), std::vector<Bytes>{Bytes({0x47, 0x17})}) << "the gateway was neither read nor typed";
    EXPECT_EQ(boxes.messages().size(), 2u) << "Modify tells why it sent nothing";

    // Typed whole, the fields go out; an unanswered write is told.
    dialog.vekGateway->SetIP(Ip(10, 0, 0, 1));
    dialog.btnVekModify->click();
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[1], (Bytes{0x47, 0x16, 9, 0, 0, 10, 0, 0, 0, 0xFF, 1, 0, 0, 10}));
    EXPECT_EQ(dialog.vekOldIp->GetIP(), Ip(127, 0, 0, 1));
    EXPECT_GE(boxes.messages().size(), 3u);
}

// A data address write the unit does not echo is told.
TEST_F(IpSettingsDialog, ADataWriteTheUnitDoesNotEchoIsTold)
{
    dev.replyTo({0x47, 0xAB, 0x00}, {0x47, 0xAB, 0, 0, 5, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 10, 0, 0, 0, 0xFF});
    dev.silentTo({0x47, 0xAB, 0x01});
    dialog.btnDataGet->click();
    ASSERT_TRUE(boxes.messages().empty());
    dialog.btnDataModify->click();
    EXPECT_EQ(boxes.messageTexts(), QStringList{CatalogText(MsgId::SettingFailure)});
}

TEST_F(IpSettingsDialog, DataGetAndModify)
{
    dev.replyTo({0x47, 0xAB, 0x00}, {0x47, 0xAB, 0, 0, 5, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 10, 0, 0, 0, 0xFF});
    dev.replyTo({0x47, 0xAB, 0x01}, {0x47, 0xAB, 0x01});
    dialog.btnDataGet->click();
    EXPECT_EQ(dialog.dataNewIp->GetIP(), Ip(10, 0, 0, 5));
    EXPECT_EQ(dialog.dataGateway->GetIP(), Ip(10, 0, 0, 1));
    EXPECT_EQ(dialog.dataMask->GetIP(), Ip(255, 0, 0, 0));

    dialog.dataNewIp->SetIP(Ip(192, 168, 1, 10));
    dialog.dataMask->SetIP(Ip(255, 255, 255, 0));
    dialog.btnDataModify->click();
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[1], (Bytes{0x47, 0xAB, 0x01, 0x00, 0x0A, 0x01, 0xA8, 0xC0, 0, 0, 0, 0, 1, 0, 0, 10, 0x00, 0xFF,
                                0xFF, 0xFF}));
    EXPECT_EQ(Sent()[2], (Bytes{0x47, 0xAB, 0x00, 0x00}));
}

TEST_F(IpSettingsDialog, NonNumericPortSendsNothing)
{
    for (const char* port : {"", "20x7", "70000", "-1"}) {
        dialog.edtVekPort->setText(port);
        dialog.btnVekGet->click();
        dialog.btnVekModify->click();
        dialog.btnDataGet->click();
        dialog.btnDataModify->click();
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(IpSettingsDialog, LeavingOldIpProbesAndReads)
{
    dev.replyTo({0x47, 0x0F}, Bytes{0x47, 0x0F, 0x79, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    dev.replyTo({0x47, 0x17}, kManagementReply);
    dialog.OldIpExit();  // hidden: nothing happens
    EXPECT_TRUE(Sent().empty());

    dialog.show();
    dialog.OldIpExit();
    EXPECT_EQ(dialog.vekNewIp->GetIP(), Ip(127, 0, 0, 1));
    EXPECT_TRUE(dialog.Reachable());
    EXPECT_EQ(dialog.Shape1->brushColor(), BgrColor(bgr::Green));
    EXPECT_EQ(dialog.vekMask->GetIP(), Ip(255, 255, 255, 0));
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], (Bytes{0x47, 0x0F}));

    // A unit that stops answering turns the lamp red at the next probe.
    dev.clearRules();
    dev.silentTo({0x47});
    dialog.Timer1Timer();
    EXPECT_FALSE(dialog.Reachable());
    EXPECT_EQ(dialog.Shape1->brushColor(), BgrColor(bgr::Red));
}

// The probe's timer is a poll: it ticks while the dialog is the modal window
// on top, and a tick that falls into a Get's wait is skipped, not nested.
TEST_F(IpSettingsDialog, TheProbeTicksWhileTheDialogIsModalAndKeepsOutOfAGetsWait)
{
    dev.replyTo({0x47, 0x0F}, kIdentityReply);
    dev.silentTo({0x47, 0x17});
    dialog.Timer1->setInterval(5);
    EXPECT_TRUE(dialog.Timer1->property(kPollTimerProperty).toBool());

    std::vector<Bytes> sentDuringGet;
    DialogScript dialogs;
    dialogs.answerModal([&](QDialog&) {
        EXPECT_TRUE(ProcessEventsUntil([&] { return dialog.Reachable(); })) << "the probe ran";
        EXPECT_EQ(dialog.Shape1->brushColor(), BgrColor(bgr::Green));

        dev.clearReceived();
        // The Get's wait lasts while the probe's timer comes round several times.
        WaitTimeScope slowUnit([&](int) { ProcessEventsUntil([] { return false; }, 60); });
        dialog.btnVekGet->click();
        sentDuringGet = Sent();
        return int(QDialog::Accepted);
    });
    RunModal(dialog);

    EXPECT_EQ(sentDuringGet, std::vector<Bytes>{Bytes({0x47, 0x17})});
    EXPECT_EQ(NestedReplyWaits(), 0);
    EXPECT_TRUE(dialog.Reachable()) << "a skipped tick leaves the lamp alone";
}

// An untouched Modify leaves the unit's data address as it was: after a read
// the unit answered it sends back what was read; after a read that went
// unanswered (or came short) it sends nothing and tells why.
TEST_F(IpSettingsDialog, AnUntouchedDataModifySendsBackOnlyAnAddressReadWhole)
{
    const Bytes address = {0x47, 0xAB, 0, 0, 5, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 10, 0, 0, 0, 0xFF};
    struct Case {
        const char* what;
        std::optional<Bytes> reply;  // nullopt: the read goes unanswered
    };
    const Case cases[] = {
        {"the read answered", address},
        {"the read unanswered", std::nullopt},
        {"the read answered short", Bytes(address.begin(), address.begin() + 8)},
    };
    for (const Case& c : cases) {
        dev.clearRules();
        dev.clearReceived();
        const std::size_t told = boxes.messages().size();
        if (c.reply)
            dev.replyTo({0x47, 0xAB, 0x00}, *c.reply);
        else
            dev.silentTo({0x47, 0xAB, 0x00});
        dev.replyTo({0x47, 0xAB, 0x01}, {0x47, 0xAB, 0x01});
        dialog.btnDataGet->click();
        dialog.btnDataModify->click();
        std::vector<Bytes> writes;
        for (const Bytes& sent : Sent())
            if (sent.size() > 2 && sent[0] == 0x47 && sent[1] == 0xAB && sent[2] == 0x01)
                writes.push_back(sent);
        if (c.reply == address) {
            ASSERT_EQ(writes.size(), 1u) << c.what;
            Bytes expected = address;
            expected[2] = 0x01;
            EXPECT_EQ(writes[0], expected) << c.what;
        } else {
            EXPECT_EQ(Shown(dialog.dataNewIp), "...") << c.what;
            EXPECT_GE(boxes.messages().size(), told + 2) << c.what << ": the read and the refused Modify are told";
            EXPECT_TRUE(writes.empty()) << c.what << ": sent a data address of " << writes.size() << " write(s)"
                                        << (writes.empty() ? "" : ", bytes 4-7 " + std::to_string(writes[0][4]) + "." +
                                                                      std::to_string(writes[0][5]) + "." +
                                                                      std::to_string(writes[0][6]) + "." +
                                                                      std::to_string(writes[0][7]));
        }
    }
}

// What a Get shows is the unit's it was read from: once "Old Ip" or the port
// names another unit, Modify sends it nothing of the first unit's and tells
// why; fields typed whole there, or a return to the first unit, send again.
TEST_F(IpSettingsDialog, FieldsReadFromOneUnitAreNeverSentToAnother)
{
    FakeDevice otherAddress("127.0.0.3");
    FakeDevice otherPort;  // the same address, another port
    const LostAnswersTakeNoTime allThree({&dev, &otherAddress, &otherPort});
    struct Page {
        const char* name;
        QPushButton* TfrmModifIp::*get;
        QPushButton* TfrmModifIp::*modify;
        std::vector<TIPEdit* TfrmModifIp::*> readFields;
        Bytes write;
    };
    const Page pages[] = {
        {"VEK", &TfrmModifIp::btnVekGet, &TfrmModifIp::btnVekModify,
         {&TfrmModifIp::vekMask, &TfrmModifIp::vekGateway}, {0x47, 0x16}},
        {"Data", &TfrmModifIp::btnDataGet, &TfrmModifIp::btnDataModify,
         {&TfrmModifIp::dataNewIp, &TfrmModifIp::dataMask, &TfrmModifIp::dataGateway}, {0x47, 0xAB, 0x01}},
    };
    struct Case {
        const char* what;
        FakeDevice* target;  // where "Old Ip" and the port point at Modify
        bool backToTheUnitRead;
        std::size_t typedThere;  // how many of the page's read fields are typed anew there
        bool sent;
    };
    const Case cases[] = {
        {"the unit read", &dev, false, 0, true},
        {"another address", &otherAddress, false, 0, false},
        {"another port", &otherPort, false, 0, false},
        {"another address and back", &otherAddress, true, 0, true},
        {"another address, one field typed there", &otherAddress, false, 1, false},
        {"another address, typed whole there", &otherAddress, false, 3, true},
    };
    for (FakeDevice* unit : {&dev, &otherAddress, &otherPort}) {
        unit->replyTo({0x47, 0x17}, kManagementReply);
        unit->replyTo({0x47, 0x16}, {0x47, 0x16});
        unit->replyTo({0x47, 0xAB, 0x00}, {0x47, 0xAB, 0, 0, 5, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 10, 0, 0, 0, 0xFF});
        unit->replyTo({0x47, 0xAB, 0x01}, {0x47, 0xAB, 0x01});
    }
    const auto aimAt = [](TfrmModifIp& d, const FakeDevice& unit) {
        d.vekOldIp->SetIP(unit.ip() == "127.0.0.3" ? Ip(127, 0, 0, 3) : Ip(127, 0, 0, 1));
        d.edtVekPort->setText(QString::number(unit.port()));
    };
    for (const Page& page : pages)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(page.name) + ": " + c.what);
            const qsizetype told = boxes.messageTexts().size();
            TfrmModifIp d;
            aimAt(d, dev);
            (d.*page.get)->click();
            ASSERT_EQ(boxes.messageTexts().size(), told);
            aimAt(d, *c.target);
            if (c.backToTheUnitRead)
                aimAt(d, dev);
            // The unit keeps its own address: a read-back goes where the write went.
            d.vekNewIp->SetIP(d.vekOldIp->GetIP());
            // Every digit typed anew: no field keeps one of the first unit's.
            for (std::size_t i = 0; i < std::min(c.typedThere, page.readFields.size()); ++i)
                (d.*page.readFields[i])->SetIP(Ip(11, 12, 13, 14));
            FakeDevice& target = c.backToTheUnitRead ? dev : *c.target;
            for (FakeDevice* unit : {&dev, &otherAddress, &otherPort})
                unit->clearReceived();
            (d.*page.modify)->click();

            std::size_t writes = 0;
            for (FakeDevice* unit : {&dev, &otherAddress, &otherPort})
                for (const auto& r : unit->received())
                    if (StartsWith(r.bytes, page.write)) {
                        EXPECT_EQ(unit, &target) << "a write went to another unit than the one aimed at";
                        ++writes;
                    }
            if (c.sent) {
                EXPECT_EQ(writes, 1u);
                EXPECT_EQ(boxes.messageTexts().mid(told), QStringList{});
            } else {
                EXPECT_EQ(writes, 0u) << "the first unit's fields went to another unit";
                EXPECT_EQ(target.received().size(), 0u) << "a refused Modify sends nothing at all";
                EXPECT_EQ(boxes.messageTexts().mid(told), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});
            }
        }
}
