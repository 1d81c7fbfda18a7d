/*
 * Covers the small input dialogs in the same pattern: type or set texts, press a button, and
 * compare the answer and the messages shown. Two barriers are tested apart. Key filters limit what
 * can be typed, and the check on OK must hold alone, since texts set from code or pasted go past
 * the filters. A refused OK leaves the dialog open, so the scripted answers have to cancel it
 * before the static Ask or Edit call can return.
 */
#include "widgets/dialogs/IpAddressDialogs.h"
#include "widgets/dialogs/ParameterCheck.h"
#include "widgets/dialogs/TAboutBox3.h"
#include "widgets/dialogs/TAboutBox4.h"
#include "widgets/dialogs/TAboutBox5.h"
#include "widgets/dialogs/TAboutBox6.h"
#include "widgets/dialogs/TAboutBox7.h"

#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

// --- parameter dialog ----------------------------------------------------------

TEST(ParameterDialog, ChecksEachKind)
{
    // A row gives the parameter kind, the text to check and the message expected for it.
    struct Case {
        int kind;
        const char* text;
        const char* message;  // nullptr: accepted
    };
    // Both ends of each range are accepted where the table tries them. Kind 6 takes 8 to 22
    // without a sign, though its message shows a minus. Kind 8 accepts slashes or dashes but not
    // one of each, wants two digits for the month, ignores what follows the tenth character, and
    // reports a wrong form before a wrong month or day.
    const Case cases[] = {
        {1, "", "Please Input Parameters Value"},
        {1, "0", nullptr},
        {1, "255", nullptr},
        {1, "256", "Input Value (0--255)"},
        {1, "x", "Input Value (0--255)"},
        {2, "474.25", nullptr},
        {3, "16", nullptr},
        {3, "0.5", nullptr},
        {3, "16.5", "Input Value (0--16)"},
        {4, "999", nullptr},
        {5, "100", nullptr},
        {5, "101", "Input Value (0--100)"},
        {6, "8", nullptr},
        {6, "22", nullptr},
        {6, "7.5", "Input Value -(8--22)"},
        {6, "23", "Input Value -(8--22)"},
        {7, "anything at all", nullptr},
        {8, "2004-11-14", nullptr},
        {8, "2004/11/14 and more", nullptr},
        {8, "2004/11-14", "Input Error，Example(2001/01/01)"},
        {8, "2004/1/14", "Input Error，Example(2001/01/01)"},
        {8, "2004.11.14", "Input Error，Example(2001/01/01)"},
        {8, "2004/13/14", "Input Month Error，Example(2001/01/01)"},
        {8, "2004/00/14", "Input Month Error，Example(2001/01/01)"},
        {8, "2004/12/32", "Input Day Error，Example(2001/01/01)"},
        {8, "2004/12/00", "Input Day Error，Example(2001/01/01)"},
        {9, "1", ""},  // unknown kind: refused without a message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " '" << c.text << "'");
        // The result holds the refusal, so no value means accepted. An empty string is still a
        // refusal, as for kind 9, and a caller has to ask whether there is a value and not whether
        // the text is empty.
        const std::optional<QString> refused = CheckParameter(c.kind, QString::fromUtf8(c.text));
        if (c.message)
            EXPECT_EQ(refused, std::optional<QString>(QString::fromUtf8(c.message)));
        else
            EXPECT_EQ(refused, std::nullopt);
    }
}

TEST(ParameterDialog, KeyFilterAndLengthLimitByKind)
{
    struct Case {
        int kind;
        const char* typed;
        const char* shown;
    };
    // Characters the kind does not know are dropped and typing goes on, so "1a2.3" becomes 123.
    // For kind 3 the stop after "1.5" is a limit of one decimal and not of length, as "12.5"
    // passes. Kind 7 takes any of these characters but ends after 16.
    const Case cases[] = {
        {1, "1a2.3", "123"},         {2, "47x4.2", "474.2"},    {3, "1.55", "1.5"},
        {3, "12.5", "12.5"},         {6, "22.75", "22.7"},      {5, "9-9", "99"},
        {7, "P/N 123456789ABCDEFG", "P/N 123456789ABC"},          {8, "2004/11-1x4", "2004/11-14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " '" << c.typed << "'");
        TAboutBox7 box;
        box.SetKind(c.kind);
        box.show();
        // Real key events are needed here, because setText would put the text in without asking
        // the filter.
        QTest::keyClicks(box.Edit1, c.typed);
        EXPECT_EQ(box.Edit1->text(), c.shown);
    }
}

TEST(ParameterDialog, OnlyAValidatedOkIsAnAnswer)
{
    struct Case {
        const char* what;
        std::function<void(TAboutBox7&)> act;
        std::optional<QString> answer;
        QStringList messages;
    };
    // Only the first case may give an answer, and it is the start text 12, unchanged. Cancel, the
    // close box and Escape all give none and show no message of their own.
    const Case cases[] = {
        {"OK with a good value", [](TAboutBox7& b) { b.BitBtn1->click(); }, "12", {}},
        {"OK refused, then Cancel",
         [](TAboutBox7& b) {
             // setText brings in a value above 255 for the check to refuse. The dialog stays open
             // after that, so Cancel is clicked to end it.
             b.Edit1->setText("300");
             b.BitBtn1->click();
             b.BitBtn2->click();
         },
         std::nullopt, {"Input Value (0--255)"}},
        {"window closed", [](TAboutBox7& b) { b.close(); }, std::nullopt, {}},
        {"Escape", [](TAboutBox7& b) { QTest::keyClick(&b, Qt::Key_Escape); }, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        dialogs.answerModal([&](QDialog& d) {
            auto& box = static_cast<TAboutBox7&>(d);
            EXPECT_EQ(box.windowTitle(), "Setting Parameters");
            EXPECT_EQ(box.label->text(), "Address(0-255)  ");
            c.act(box);
            return box.result();
        });
        EXPECT_EQ(TAboutBox7::Ask(1, "Address(0-255)  ", "12"), c.answer);
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
    }
}

// --- first-generation program dialog -------------------------------------------

TEST(ModifyProgramDialog, PmtAndPcrChecks)
{
    // Holds the two typed PIDs, the messages OK must show in order, and what the edits show
    // afterwards.
    struct Case {
        const char* pmt;
        const char* pcr;
        QStringList messages;
        const char* pmtShown;
        const char* pcrShown;
    };
    // The PIDs are checked one by one, PMT first, and an error in one does not stop the other: two
    // bad texts give two messages. A good PID is padded to four digits even when the other is
    // refused, so "21" shows as 0021 beside a rejected "000", which stays as typed.
    const Case cases[] = {
        {"1F", "100", {}, "001F", "0100"},
        {"0", "100", {"PmdPid值不能为0"}, "0", "0100"},
        {"000", "21", {"PmdPid值不能为0"}, "000", "0021"},
        {"", "0", {"PmdPid值不能为空", "PcrPid值不能为0"}, "", "0"},
        {"20", "", {"PcrPid值不能为空"}, "0020", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PMT '" << c.pmt << "' PCR '" << c.pcr << "'");
        FirstGenProgramTexts program;
        program.pmtPid = c.pmt;
        program.pcrPid = c.pcr;
        program.name = "News";
        DialogScript dialogs;
        bool stayedOpen = false;
        dialogs.answerModal([&](QDialog& d) {
            auto& box = static_cast<TAboutBox3&>(d);
            box.btnOK->click();
            // Visibility right after the click tells a refused OK from an accepted one. An open
            // dialog must then be cancelled, or Edit would not return.
            stayedOpen = box.isVisible();
            EXPECT_EQ(box.edtPmt_Pid->text(), c.pmtShown);
            EXPECT_EQ(box.edtPcr_Pid->text(), c.pcrShown);
            if (stayedOpen)
                box.btnCancel->click();
            return box.result();
        });
        const bool accepted = TAboutBox3::Edit(program);
        EXPECT_EQ(accepted, c.messages.isEmpty());
        EXPECT_EQ(stayedOpen, !c.messages.isEmpty());
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
        // The padded text goes back to the caller, so "1F" returns as 001F, while the name passes
        // through untouched.
        if (accepted) {
            EXPECT_EQ(program.pmtPid, c.pmtShown);
            EXPECT_EQ(program.name, "News");
        }
    }
}

TEST(ModifyProgramDialog, HexKeysAndDisplayAll)
{
    TAboutBox3 box;
    box.show();
    // The letters g and z and the dash are dropped. 1, F, 0 and a fill the four places, so the 9
    // no longer fits. Case is kept as typed.
    QTest::keyClicks(box.edtPmt_Pid, "1g-Fz0a9");
    EXPECT_EQ(box.edtPmt_Pid->text(), "1F0a");  // four characters at most
    QTest::keyClicks(box.edtAudioPid[6], "x12BC");
    EXPECT_EQ(box.edtAudioPid[6]->text(), "12BC");

    EXPECT_FALSE(box.FullView());
    // isHidden asks about the widget's own state and not whether it can be seen on screen. In the
    // short view audio PID 1 is hidden and audio PID 4 is not.
    EXPECT_TRUE(box.edtAudioPid[1]->isHidden());
    EXPECT_FALSE(box.edtAudioPid[4]->isHidden());
    box.btnDisplayAll->click();
    EXPECT_TRUE(box.FullView());
    EXPECT_FALSE(box.lblAudioPid[3]->isHidden());
    box.btnDisplayAll->click();
    EXPECT_FALSE(box.FullView());
}

// --- NIT entry and COM port -----------------------------------------------------

TEST(NitEntryDialog, StartTextsKeyFiltersAndAnswers)
{
    TAboutBox4 box;
    EXPECT_EQ(box.windowTitle(), "NIT Operate");
    EXPECT_EQ(box.Texts().frequencyMHz, "100");
    EXPECT_EQ(box.Texts().symbolRate, "6.875");
    EXPECT_EQ(box.ComboBox1->currentText(), "64QAM");
    EXPECT_EQ(box.ComboBox1->count(), 6);
    box.show();
    // The first edit takes digits alone, so "1.2a" leaves 12. The third also takes a dot, and its
    // start text is kept, so typing ".5" turns 100 into 100.5.
    QTest::keyClicks(box.Edit1, "1.2a");
    QTest::keyClicks(box.Edit3, "x.5");
    EXPECT_EQ(box.Edit1->text(), "12");
    EXPECT_EQ(box.Edit3->text(), "100.5");

    for (const bool ok : {true, false}) {
        DialogScript dialogs;
        dialogs.answerModal([ok](QDialog& d) {
            auto& dialog = static_cast<TAboutBox4&>(d);
            // These two edits start out unfilled as far as the answer is concerned: with them and
            // the start texts the entry is complete, while a stream id alone, as further down, is
            // not.
            dialog.Edit1->setText("1");
            dialog.Edit2->setText("2");
            dialog.ComboBox1->setCurrentText("256QAM");
            (ok ? dialog.BitBtn1 : dialog.BitBtn2)->click();
            return dialog.result();
        });
        const auto entry = TAboutBox4::Ask();
        ASSERT_EQ(entry.has_value(), ok);
        if (ok) {
            EXPECT_TRUE(entry->Complete());
            EXPECT_EQ(entry->modulation, "256QAM");
        }
    }
    NitEntryTexts partial;
    partial.tsStreamId = "1";
    EXPECT_FALSE(partial.Complete());
}

TEST(ComPortDialog, ReadsTheCheckedPort)
{
    for (const bool second : {false, true}) {
        DialogScript dialogs;
        dialogs.answerModal([second](QDialog& d) {
            auto& dialog = static_cast<TAboutBox6&>(d);
            // The first port is checked when the dialog opens, so OK without a choice means COM1.
            EXPECT_TRUE(dialog.RadioButton1->isChecked());
            if (second)
                dialog.RadioButton2->setChecked(true);
            dialog.BitBtn1->click();
            return dialog.result();
        });
        EXPECT_EQ(TAboutBox6::ChoosePort(), second ? "COM2" : "COM1");
    }
}

// --- address questions ------------------------------------------------------------

TEST(AddressDialogs, PortEditsClampWhenLeft)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Port numbers run from 0 to 65535. A value above is set to the upper end, a negative one to
    // 0, and one inside the range stays as typed.
    const Case cases[] = {{"70000", "65535"}, {"-5", "0"}, {"1234", "1234"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmModifyIpAndPort withIp;
        TfrmSetIpPort portOnly;
        for (QDialog* dialog : {static_cast<QDialog*>(&withIp), static_cast<QDialog*>(&portOnly)}) {
            // Both dialogs give their port edit the same object name, which lets one loop find and
            // test it in each.
            auto* port = dialog->findChild<QLineEdit*>("edtIpPort");
            ASSERT_NE(port, nullptr);
            TypeText(port, c.typed);
            // The limits are applied when the edit is left. The event is sent directly, so the
            // test needs no real focus change, and sendEvent returns after it has been handled.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(port, &out);
            EXPECT_EQ(port->text(), c.shown);
        }
    }
}

TEST(AddressDialogs, AddressRoundTripAndButtons)
{
    TfrmModifyIpAndPort dialog;
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.chkMulticast->text(), "Multicast");
    dialog.SetAddress(0xE0010203);
    EXPECT_EQ(dialog.Address(), 0xE0010203u);
    EXPECT_EQ(dialog.ipEdit->parentWidget(), dialog.pnlIp01);

    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        static_cast<TfrmModifyOnlyIp&>(d).CancelBtn->click();
        return d.result();
    });
    TfrmModifyOnlyIp only;
    EXPECT_EQ(RunModal(only), QDialog::Rejected);
}

// --- PID pass dialog ---------------------------------------------------------------

TEST(PidPassDialog, KeyFiltersLimitTheChannelAndPids)
{
    TAboutBox5 box;
    EXPECT_EQ(box.windowTitle(), "PID Pass");
    box.show();
    // The channel edit drops 0 and 9 and keeps the 3, which then fills its single place. In the
    // PID edit x and g are dropped, and A, b, 1 and 2 use up the four places.
    QTest::keyClicks(box.Edit1, "093");
    QTest::keyClicks(box.Edit2, "xAbg12345");
    EXPECT_EQ(box.Edit1->text(), "3") << "one character, 1 to 8";
    EXPECT_EQ(box.Edit2->text(), "Ab12");
}

TEST(PidPassDialog, OnlyAValidatedOkIsAnAnswerWithPidsLimitedAndPadded)
{
    struct Case {
        const char* what;
        PidPassTexts typed;
        bool close;  // the window's close box instead of OK
        std::optional<PidPassTexts> answer;
        QStringList messages;
    };
    const QStringList refused{"Please Input Parameters"};
    // OK limits a PID to 1fff, the largest 13-bit value, so 2000 and FFFF both become 1fff.
    // Shorter texts are padded with zeros to four digits and keep their case. An empty field,
    // channel 9 or a 0x prefix refuses the whole entry with one message.
    const Case cases[] = {
        {"kept", {"1", "1fff", "0100"}, false, PidPassTexts{"1", "1fff", "0100"}, {}},
        {"above 0x1FFF", {"8", "2000", "FFFF"}, false, PidPassTexts{"8", "1fff", "1fff"}, {}},
        {"padded, case kept", {"2", "fff", "ab"}, false, PidPassTexts{"2", "0fff", "00ab"}, {}},
        {"short", {"2", "21", "0"}, false, PidPassTexts{"2", "0021", "0000"}, {}},
        {"channel empty", {"", "100", "200"}, false, std::nullopt, refused},
        {"new PID empty", {"1", "100", ""}, false, std::nullopt, refused},
        // Pasted past the key filters: a row of channel 9 would never be sent.
        {"channel 9 pasted", {"9", "100", "200"}, false, std::nullopt, refused},
        {"0x pasted", {"1", "0x1", "200"}, false, std::nullopt, refused},
        {"close box", {"1", "100", "200"}, true, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        dialogs.answerModal([&](QDialog& d) {
            auto& box = static_cast<TAboutBox5&>(d);
            EXPECT_EQ(box.Texts().channel, "5");
            // SetTexts goes past the key filters as a paste would, so the check behind OK is what
            // has to stop these values.
            box.SetTexts(c.typed);
            if (c.close)
                box.close();
            else
                box.BitBtn1->click();
            if (box.result() != QDialog::Accepted)
                box.BitBtn2->click();  // a refused OK leaves it open
            return box.result();
        });
        const auto answer = TAboutBox5::Ask({"5", "0010", "0020"});
        // Asserted before the fields are compared, because the expected answer may be read only
        // when it holds a value too.
        ASSERT_EQ(answer.has_value(), c.answer.has_value());
        if (answer) {
            EXPECT_EQ(answer->channel, c.answer->channel);
            EXPECT_EQ(answer->oldPid, c.answer->oldPid);
            EXPECT_EQ(answer->newPid, c.answer->newPid);
        }
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
    }
}
