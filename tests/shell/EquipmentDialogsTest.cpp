/*
 * Exercises the add, edit and frequency point dialogs by filling their widgets and pressing their
 * buttons in code. Each test sets a dialog up through Prepare or an Ask function, acts on it, then
 * compares the messages shown with the entry or name handed back. A DialogScript collects message
 * texts and runs queued lambdas in place of an operator when a modal dialog opens. The fixture's
 * dialogs share a type list that lives outside them, so it is filled before they are built and
 * loaded again afterwards.
 */
#include "shell/tree/EquipmentDialogs.h"

#include "core/DeviceTypeNames.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// The type list of a build with every first-generation type, and one
// registered type (0x90) that the main window adds.
class EquipmentDialogs : public ::testing::Test {
protected:
    EquipmentDialogs()
    {
        LoadDeviceTypeNames();
        LoadDevTypeList();
        // Registered before the dialogs are made, because the first test looks 0x90 up in the
        // combo box without calling Prepare.
        AddDevType("", 0x90);
        add = std::make_unique<TAboutBox1XX>();
        edit = std::make_unique<TAboutBox2>();
    }
    // Loads the list anew so that the next test does not depend on the type added here.
    ~EquipmentDialogs() override { LoadDevTypeList(); }

    // Setting the index in code does not run the change handler, so it is called by hand to stand
    // for an operator's choice.
    static void Choose(TEquipmentDialog& d, int type)
    {
        d.ComboBox1->setCurrentIndex(d.IndexOfType(type));
        d.ComboBox1Change();
    }
    // Fills the add dialog and presses OK; returns the messages shown.
    QStringList PressOk(int type, const QString& name, const QString& address, const QString& port = {})
    {
        // Has to exist before OK is clicked, since a refused entry brings up a message box that it
        // answers and records.
        DialogScript dialogs;
        // Prepare resets the fields, so it comes before any of them is filled.
        add->Prepare();
        Choose(*add, type);
        add->Edit1->setText(name);
        add->Edit2->setText(address);
        // Null means keep the port the type filled in. An empty but non-null text would be typed
        // into the field, hence isNull and not isEmpty.
        if (!port.isNull())
            add->edtPort->setText(port);
        add->btnOk->click();
        return dialogs.messageTexts();
    }

    std::unique_ptr<TAboutBox1XX> add;
    std::unique_ptr<TAboutBox2> edit;
};

}  // namespace

TEST_F(EquipmentDialogs, TypeListIsSortedByNameAndCarriesTheCodes)
{
    ASSERT_EQ(add->ComboBox1->count(), GetDevCount());
    // Comparing neighbours is enough to prove the whole order; equal names are allowed.
    for (int i = 1; i < add->ComboBox1->count(); ++i)
        EXPECT_LE(QString::compare(add->ComboBox1->itemText(i - 1), add->ComboBox1->itemText(i),
                                   Qt::CaseInsensitive),
                  0);
    const int encoder = add->IndexOfType(1);
    // A type that is not listed gives -1, which must not go on to itemText as an index.
    ASSERT_GE(encoder, 0);
    EXPECT_EQ(add->ComboBox1->itemText(encoder).toStdString(), DeviceTypeName(1));
    EXPECT_GE(add->IndexOfType(0x90), 0);
    EXPECT_EQ(add->IndexOfType(0x77), -1);

    EXPECT_EQ(add->windowTitle(), "Add Equipment");
    EXPECT_EQ(edit->windowTitle(), "Edit Equipment");
    EXPECT_EQ(add->lblDev_Type->text(), "Equipment Type");
    EXPECT_EQ(add->lblDev_Name->text(), "Equipment Name");
    EXPECT_EQ(add->lblPort->text(), "Port");
    EXPECT_EQ(add->SpeedButton1->text(), "?");
    EXPECT_EQ(add->btnOk->text(), "OK");
    EXPECT_EQ(add->Edit1->maxLength(), 20);
    EXPECT_EQ(add->Edit2->maxLength(), 20);
}

TEST_F(EquipmentDialogs, ChosenTypeSetsPortAndAddressLabel)
{
    QStringList captions;
    add->AddressCaptionChanged = [&](const QString& c) { captions << c; };
    struct Case {
        int type;
        const char* port;
        bool portEnabled;
        const char* label;
    };
    // Types 1 and 9 bring port 1000 and the others 2007. Type 10 also locks the port field and
    // swaps the address label.
    const Case cases[] = {
        {1, "1000", true, "IP Address"}, {9, "1000", true, "IP Address"},
        {2, "2007", true, "IP Address"}, {0x90, "2007", true, "IP Address"},
        {10, "2007", false, "SMC ADDRESS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Emptied before each choice, so the comparison with a one-item list also proves that the
        // callback ran exactly once.
        captions.clear();
        Choose(*add, c.type);
        EXPECT_EQ(add->edtPort->text(), c.port);
        EXPECT_EQ(add->edtPort->isEnabled(), c.portEnabled);
        EXPECT_EQ(add->lblIpAddr->text(), c.label);
        EXPECT_EQ(captions, QStringList{c.label});
    }

    // The operator's choice runs the handler; a choice made in code does not.
    add->ComboBox1->setCurrentIndex(add->IndexOfType(1));
    // The last case was type 10, which left 2007. Selecting type 1 in code keeps that, and only
    // the activated signal brings in 1000.
    EXPECT_EQ(add->edtPort->text(), "2007");
    emit add->ComboBox1->activated(add->ComboBox1->currentIndex());
    EXPECT_EQ(add->edtPort->text(), "1000");

    // The edit dialog only relabels.
    edit->Prepare("n", 2, "1.2.3.4", 4000);
    // Type 10 would set 2007 and lock the field in the add dialog; here 4000 stays and remains
    // editable.
    Choose(*edit, 10);
    EXPECT_EQ(edit->lblIpAddr->text(), "SMC ADDRESS");
    EXPECT_EQ(edit->edtPort->text(), "4000");
    EXPECT_TRUE(edit->edtPort->isEnabled());
}

TEST_F(EquipmentDialogs, OkChecksNameAddressAndPort)
{
    struct Case {
        const char* what;
        int type;
        const char* name;
        const char* address;
        const char* port;  // nullptr: what the type filled in
        QStringList messages;
        const char* stored;  // address text after OK; nullptr: not accepted
    };
    // The first two address fields have messages of their own that differ only in a doubled blank,
    // while a fault in the fourth field or in the field count gives the general one. Type 10 takes
    // a plain number from 1 to 255 instead.
    const Case cases[] = {
        {"good", 2, "mux", "192.168.1.20", nullptr, {}, "192.168.1.20"},
        {"leading zeros kept", 2, "mux", "010.001.1.1", nullptr, {}, "010.001.1.1"},
        {"empty name", 2, "", "1.2.3.4", nullptr, {"Please Input Value"}, nullptr},
        {"empty address", 2, "mux", "", nullptr, {"Please Input Value"}, nullptr},
        {"fourth field", 2, "mux", "192.168.1.256", nullptr, {"IP Address Error"}, nullptr},
        {"first field", 2, "mux", "256.1.1.1", nullptr, {"IP  <256"}, nullptr},
        {"second field", 2, "mux", "1.256.1.1", nullptr, {"IP <256"}, nullptr},
        {"three fields", 2, "mux", "1.2.3", nullptr, {"IP Address Error"}, nullptr},
        {"trailing dot", 2, "mux", "1.2.3.", nullptr, {"IP Address Error"}, nullptr},
        {"port not a number", 2, "mux", "1.2.3.4", "20a7", {"Port (0-65535)"}, nullptr},
        {"port too large", 2, "mux", "1.2.3.4", "70000", {"Port (0-65535)"}, nullptr},
        {"SMC address", 10, "am", "17", nullptr, {}, "17"},
        {"SMC address 0", 10, "am", "0", nullptr, {"SMC ADDRESS (1-255)"}, nullptr},
        {"SMC address 256", 10, "am", "256", nullptr, {"SMC ADDRESS (1-255)"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null pointer becomes a null QString, which PressOk takes as leaving the port alone.
        const QStringList messages = PressOk(c.type, c.name, c.address, c.port ? QString(c.port) : QString());
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(add->Accepted(), c.stored != nullptr);
        const auto entry = add->Entry();
        // Entry must be empty whenever OK was refused, so a caller cannot pick up rejected input.
        ASSERT_EQ(entry.has_value(), c.stored != nullptr);
        if (entry) {
            EXPECT_EQ(entry->kind, c.type);
            EXPECT_EQ(entry->name, c.name);
            EXPECT_EQ(entry->ip, c.stored);
            EXPECT_EQ(entry->typeText.toStdString(), DeviceTypeName(c.type));
        }
    }
}

TEST_F(EquipmentDialogs, AddressKeepsOnlyDigitsAndDots)
{
    add->Prepare();
    // The letters, the blank and the dash are swallowed key by key, leaving 12.3.45. Backspace is
    // neither digit nor dot, yet must still get through to edit the text.
    QTest::keyClicks(add->Edit2, "1a2.b3 .4-5");
    EXPECT_EQ(add->Edit2->text(), "12.3.45");
    QTest::keyClick(add->Edit2, Qt::Key_Backspace);
    EXPECT_EQ(add->Edit2->text(), "12.3.4");

    // Pasted text gets past the keys; OK stores it reduced.
    DialogScript dialogs;
    Choose(*add, 2);
    add->Edit1->setText("mux");
    add->Edit2->setText("1 2.3.4.5");
    add->btnOk->click();
    ASSERT_TRUE(add->Entry());
    EXPECT_EQ(add->Entry()->ip, "12.3.4.5");
}

TEST_F(EquipmentDialogs, AddRunsThroughTheModalGate)
{
    DialogScript dialogs;
    // The lambda is only queued here; it runs when AskNewEquipment opens the dialog, and its
    // return value serves as the dialog's result.
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = static_cast<TAboutBox1XX&>(d);
        EXPECT_TRUE(dialog.Edit1->isEnabled());
        EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);
        dialog.ComboBox1->setCurrentIndex(dialog.IndexOfType(9));
        // Emitting the signal runs the change handler, which is where the port 1000 checked below
        // comes from.
        emit dialog.ComboBox1->activated(dialog.ComboBox1->currentIndex());
        dialog.Edit1->setText("enc");
        dialog.Edit2->setText("10.0.0.9");
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);  // Enter is OK in the add dialog
        return dialog.result();
    });
    const auto entry = AskNewEquipment(*add);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, 9);
    EXPECT_EQ(entry->name, "enc");
    EXPECT_EQ(entry->ip, "10.0.0.9");
    EXPECT_EQ(entry->port, 1000);

    // The next showing starts afresh; Cancel adds nothing.
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = static_cast<TAboutBox1XX&>(d);
        EXPECT_TRUE(dialog.Edit1->isEnabled());
        EXPECT_TRUE(dialog.Edit1->text().isEmpty());
        dialog.Edit1->setText("x");
        dialog.Edit2->setText("1.2.3.4");
        // Name and address are filled in first, so it is Cancel and not a failed check that makes
        // the result empty.
        dialog.btnCancel->click();
        return dialog.result();
    });
    EXPECT_FALSE(AskNewEquipment(*add));
}

TEST_F(EquipmentDialogs, EditPrefillsAndEnterCancels)
{
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = static_cast<TAboutBox2&>(d);
        EXPECT_EQ(dialog.Edit1->text(), "old");
        EXPECT_EQ(dialog.SelectedType(), 0x90);
        EXPECT_EQ(dialog.Edit2->text(), "10.1.1.1");
        EXPECT_EQ(dialog.edtPort->text(), "5000");
        EXPECT_EQ(dialog.lblIpAddr->text(), "IP Address");
        dialog.Edit1->setText("new");
        // Enter does not act as OK here, so the new name is dropped and the caller gets nothing.
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        return dialog.result();
    });
    // The blanks around the address are there to be trimmed; the lambda expects the bare text.
    EXPECT_FALSE(AskEquipmentEdit(*edit, "old", 0x90, "  10.1.1.1 ", 5000));

    dialogs.answerModal([](QDialog& d) {
        auto& dialog = static_cast<TAboutBox2&>(d);
        EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);  // kind not listed
        EXPECT_EQ(dialog.lblIpAddr->text(), "IP Address");
        dialog.ComboBox1->setCurrentIndex(dialog.IndexOfType(3));
        // The port is typed in because choosing a type in this dialog does not change it.
        dialog.edtPort->setText("2008");
        dialog.btnOk->click();
        return dialog.result();
    });
    // Kind 0x77 is not in the list, so the dialog falls back to the first item. Unless another is
    // chosen, as type 3 is here, OK would store that first type.
    const auto entry = AskEquipmentEdit(*edit, "qam", 0x77, "10.1.1.2", 2007);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, 3);
    EXPECT_EQ(entry->name, "qam");
    EXPECT_EQ(entry->ip, "10.1.1.2");
    EXPECT_EQ(entry->port, 2008);
}

TEST_F(EquipmentDialogs, EditTriesAnSmcAddressOutOfRangeAsIpv4)
{
    DialogScript dialogs;
    // 256 lies outside 1 to 255, so it is checked as an IPv4 address and fails for having one
    // field. The add dialog answers the same input with its SMC message.
    edit->Prepare("am", 10, "256", 2007);
    EXPECT_EQ(edit->lblIpAddr->text(), "SMC ADDRESS");
    edit->btnOk->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"IP Address Error"});
    EXPECT_FALSE(edit->Accepted());

    edit->Edit2->setText("0000000000000000000000042");  // no limit of its own
    edit->btnOk->click();
    ASSERT_TRUE(edit->Entry());
    EXPECT_EQ(edit->Entry()->ip, "42");  // cut to what the record holds, value kept
}

TEST_F(EquipmentDialogs, EditCutsALongNameAtACharacter)
{
    DialogScript dialogs;
    // 300 characters make 900 bytes. The 255 that remain are exactly 85 whole characters, so no
    // character is split.
    edit->Prepare(QString(300, QChar(0x8BBE)), 2, "1.2.3.4", 2007);  // 3 UTF-8 bytes each
    edit->btnOk->click();
    ASSERT_TRUE(edit->Entry());
    EXPECT_EQ(edit->Entry()->name.size(), 255u);
}

TEST_F(EquipmentDialogs, IdentityButtonSelectsTheAnsweringType)
{
    FakeDevice dev;
    add->Prepare();
    // The identity request goes to the address and port in the fields, so they must name the fake
    // unit before the button is pressed.
    add->Edit2->setText(QString::fromStdString(dev.ip()));
    add->edtPort->setText(QString::number(dev.port()));
    const int first = add->ComboBox1->currentIndex();

    struct Case {
        const char* what;
        Bytes typeBytes;  // at block offset 4, least significant byte first; empty: silent
        int selected;     // type code; -1: the selection stays
    };
    // Read low byte first, 48 00 is 0x0048 and maps to 13, while 00 90 is 0x9000 and maps to 0x90.
    // A code that is not listed and a missing reply both leave the selection alone.
    const Case cases[] = {
        {"super encoder", B({0x48, 0x00}), 13},
        {"byte-swapped 0x90", B({0x00, 0x90}), 0x90},
        {"listed type", B({0x03, 0x00}), 3},
        {"type not listed", B({0x77, 0x00}), -1},
        {"no reply", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rules from the previous case would otherwise still answer, above all in the silent case.
        dev.clearRules();
        if (c.typeBytes.empty()) {
            dev.silentTo(B({0x47, 0x0F}));
        } else {
            Bytes block(28, 0);
            block[4] = c.typeBytes[0];
            block[5] = c.typeBytes[1];
            dev.onPrefix(B({0x47, 0x0F}), FakeDevice::Echo(block));
        }
        // Going back to the first item gives each case the same start, so a selection left by the
        // case before cannot pass for a result.
        add->ComboBox1->setCurrentIndex(first);
        add->SpeedButton1->click();
        EXPECT_EQ(add->ComboBox1->currentIndex(), c.selected < 0 ? first : add->IndexOfType(c.selected));
    }
    // The change handler did not run: port and label stay.
    EXPECT_EQ(add->edtPort->text(), QString::number(dev.port()));
}

TEST(FreqPointDialog, NameIsRequiredAndCancelEmptiesIt)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "Add Freq Point");
    EXPECT_EQ(box.Label1->text(), "Frequency Point Name");
    EXPECT_EQ(box.edtFreqPoint->maxLength(), 20);

    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = static_cast<TAboutBox&>(d);
        dialog.BitBtn1->click();  // empty: refused, the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        dialog.edtFreqPoint->setText("Point A");
        // Enter acts as OK in this dialog, unlike in the edit dialog.
        QTest::keyClick(dialog.edtFreqPoint, Qt::Key_Return);
        return dialog.result();
    });
    EXPECT_EQ(AskFreqPointName(box), "Point A");
    // One message in all: the empty name was refused once and the valid one passed without a word.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please Input Add Frequency Point Name"});

    dialogs.answerModal([](QDialog& d) {
        auto& dialog = static_cast<TAboutBox&>(d);
        EXPECT_EQ(dialog.edtFreqPoint->text(), "Old");
        dialog.edtFreqPoint->setText("New");
        dialog.BitBtn2->click();
        // Cancel itself clears the field, so the emptiness shows before the dialog has returned.
        EXPECT_TRUE(dialog.edtFreqPoint->text().isEmpty());
        return dialog.result();
    });
    EXPECT_FALSE(AskFreqPointRename(box, "Old"));

    dialogs.answerModal([](QDialog& d) {
        auto& dialog = static_cast<TAboutBox&>(d);
        dialog.edtFreqPoint->setText("Renamed");
        dialog.BitBtn1->click();
        return dialog.result();
    });
    EXPECT_EQ(AskFreqPointRename(box, "Old"), "Renamed");
    EXPECT_TRUE(box.edtFreqPoint->text().isEmpty());  // emptied after a rename
}
