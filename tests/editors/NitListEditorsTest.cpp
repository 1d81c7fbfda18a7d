// The NIT list editors: sections from rows, versions, the private
// descriptor, row editing through the entry dialog, the settings file and
// the list editor's own send.
#include "editors/TfmNIT.h"
#include "editors/TfmQamNIT.h"
#include "editors/TfrmNitEditing.h"

#include "core/AtomicFile.h"
#include "core/NitSection.h"
#include "platform/Convert.h"
#include "platform/CatalogText.h"
#include "support/FakeDevice.h"
#include "support/IndependentDvbText.h"
#include "support/SelectionDouble.h"
#include "support/qt/DialogScript.h"

#include <bitstream/mpeg/psi.h>
#include <bitstream/dvb/si/nit.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

using Section = std::vector<std::uint8_t>;

// Builds a section and has biTStream check its structure and CRC. BuildNitSection returns the
// length, to which the buffer is cut. Each call also moves the frame's version on by one, so a
// test that compares version bytes has to count every Build.
Section Build(TNitListFrame& frame)
{
    Section out(TNitListFrame::kSectionRoom);
    out.resize(std::size_t(frame.BuildNitSection(out)));
    EXPECT_TRUE(nit_validate(out.data())) << "biTStream refuses the NIT";
    EXPECT_TRUE(psi_check_crc(out.data()));
    return out;
}

// Fills the entry dialog as the operator would and presses OK.
DialogScript::ModalAnswer Enter(QString ts, QString onid, QString freq, QString rate, QString last)
{
    // Captures by value, since the answer runs only when the entry dialog opens, after the
    // arguments are gone.
    return [=](QDialog& dialog) {
        auto& d = static_cast<TfrmNitEditing&>(dialog);
        d.edtTs_Id->setText(ts);
        d.edtOriginal_Network_Id->setText(onid);
        d.edtFreq->setText(freq);
        d.edtSymbol_rate->setText(rate);
        // The polarisation is hidden in cable mode, so the last argument goes to the modulation
        // there and to the polarisation in satellite mode.
        QComboBox* combo = d.cbPolarization->isHidden() ? d.cbModu : d.cbPolarization;
        combo->setCurrentIndex(combo->findText(last));
        return int(QDialog::Accepted);
    };
}

// A row that does not exist gives an empty list, so a comparison fails instead of reading through
// a null item.
QStringList Row(const QTreeWidget* list, int index)
{
    QStringList cells;
    const QTreeWidgetItem* row = list->topLevelItem(index);
    for (int c = 0; row && c < 5; ++c)
        cells << row->text(c);
    return cells;
}

// The item adds itself to the tree, which then owns it. Rows made this way skip the entry dialog,
// so tests can plant cells no operator could have entered.
void AddRow(QTreeWidget* list, const QStringList& cells) { new QTreeWidgetItem(list, cells); }

// The range must lie within the section; nothing checks it.
Section Slice(const Section& s, std::size_t at, std::size_t n) { return Section(s.begin() + long(at), s.begin() + long(at + n)); }

// Gives each test a list editor with NIT replacement switched on, a version counter at its start
// and a temporary folder of its own for the files.
class NitListEditor : public ::testing::Test {
protected:
    NitListEditor()
    {
        // The counter is shared by all TfmNIT objects, so without the reset the expected version
        // bytes would depend on which tests ran before.
        TfmNIT::ResetVersionCounter();
        nit.LoadCaptions();
        nit.cbReplaceNitTable->setChecked(true);
        // setChecked does not emit clicked, so the handler that enables the controls is called by
        // hand.
        nit.cbReplaceNitTableClick();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Puts the operator in one widget of the shown editor.
    void FocusOn(QWidget* widget)
    {
        // A widget gets the keyboard focus only in an active window, so the editor is shown and
        // waited for first. Modify, Delete and Clear choose their list by the focus, and a click()
        // from code does not move it.
        nit.show();
        nit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nit));
        widget->setFocus();
        ASSERT_TRUE(widget->hasFocus());
    }

    // The folder and its files are removed with the fixture.
    QTemporaryDir dir;
    TfmNIT nit;
};

}  // namespace

TEST_F(NitListEditor, DefaultControlsBuildTheKnownSectionAndVersionsCount)
{
    const Section first = Build(nit);
    // Byte 5 is 0xC1 plus twice the version, so version 1 gives 0xC3. The length 0x012 counts the
    // 18 bytes behind it, which makes 21 in all. 0xF0 0x05 covers the name descriptor "DTV", 0xF0
    // 0x00 is the empty transport stream loop, and the last four bytes are the CRC.
    EXPECT_EQ(first, (Section{0x40, 0xF0, 0x12, 0x00, 0x01, 0xC3, 0x00, 0x00, 0xF0, 0x05, 0x40, 0x03, 'D', 'T',
                              'V', 0xF0, 0x00, 0xAE, 0xE4, 0x8C, 0xD5}));
    TfmNIT other;
    EXPECT_EQ(Build(other)[5], 0xC5) << "every TfmNIT draws from one counter";
    // Two sections are built by now. The loop makes numbers 3 to 31, so the next Build is the
    // 32nd, where the five-bit version wraps to 0.
    for (int built = 3; built < 32; ++built)
        Build(nit);
    EXPECT_EQ(Build(nit)[5], 0xC1) << "the 32nd section has version 0";
    EXPECT_EQ(Build(nit)[5], 0xC3);
}

TEST_F(NitListEditor, RowsFromTheDialogBecomeDeliveryDescriptors)
{
    DialogScript dialogs;
    dialogs.answerModal(Enter("1", "2", "474", "6.875", "64 QAM"))
        .answerModal(Enter("5", "6", "11.725", "27.5", "linear - vertical"));
    // The answers are used in order, so the cable Add has to come before the satellite one.
    nit.btnQam_AddClick();
    nit.btnQPSK_AddClick();
    EXPECT_EQ(Row(nit.lvCable, 0), (QStringList{"0x1", "0x2", "474", "6.875", "64 QAM"}));
    EXPECT_EQ(Row(nit.lvSatellite, 0), (QStringList{"0x5", "0x6", "11.725", "27.5", "linear - vertical"}));

    const Section s = Build(nit);
    // Eight header bytes, two for the descriptor length, five for the name descriptor and two for
    // the loop length make 17.
    const std::size_t cable = 17;  // behind the name descriptor and the loop length
    // Six bytes of ids and length, then the cable descriptor. 474 MHz is coded as the digits
    // 0474.0000, 64 QAM as 3, and 6.875 as 006.8750, whose seven digits share the last byte with a
    // zero half.
    EXPECT_EQ(Slice(s, cable, 19), (Section{0x00, 0x01, 0x00, 0x02, 0xF0, 0x0D, 0x44, 0x0B, 0x04, 0x74, 0x00, 0x00,
                                            0xFF, 0xF0, 0x03, 0x00, 0x68, 0x75, 0x00}));
    // Skips the 19-byte cable entry and the eight bytes up to the satellite descriptor's data.
    // 11.725 GHz becomes 011.72500 and 27.5 becomes 027.5000. In 0x21 the 2 is the vertical
    // polarisation and the 1 is QPSK.
    EXPECT_EQ(Slice(s, cable + 19 + 8, 11),
              (Section{0x01, 0x17, 0x25, 0x00, 0x00, 0x00, 0x21, 0x02, 0x75, 0x00, 0x00}));
}

TEST_F(NitListEditor, CancelAndModifyThroughTheDialog)
{
    AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    nit.lvCable->setCurrentItem(nit.lvCable->topLevelItem(0));
    FocusOn(nit.lvCable);

    DialogScript dialogs;
    QString shownTs, shownModulation;
    // Records what Modify filled in from the row, then changes a field and cancels, so a change
    // written back in spite of Cancel would show in the row.
    dialogs.answerModal([&](QDialog& dialog) {
        auto& d = static_cast<TfrmNitEditing&>(dialog);
        shownTs = d.edtTs_Id->text();
        shownModulation = d.cbModu->currentText();
        d.edtFreq->setText("999");
        return int(QDialog::Rejected);
    });
    nit.btnModify->click();
    EXPECT_EQ(shownTs, "1") << "the row's id without its 0x";
    EXPECT_EQ(shownModulation, "64 QAM");
    EXPECT_EQ(Row(nit.lvCable, 0)[2], "474") << "Cancel keeps the row";

    dialogs.answerModal(Enter("A", "B", "490", "6.9", "256 QAM"));
    // The focus is set again because the second Modify also looks for the list that holds it.
    FocusOn(nit.lvCable);
    nit.btnModify->click();
    EXPECT_EQ(Row(nit.lvCable, 0), (QStringList{"0xA", "0xB", "490", "6.9", "256 QAM"}));
}

TEST_F(NitListEditor, ModifyWritesNoRowClearedWhileTheDialogWasOpen)
{
    AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    nit.lvCable->setCurrentItem(nit.lvCable->topLevelItem(0));
    FocusOn(nit.lvCable);
    DialogScript dialogs;
    dialogs.answerModal([&](QDialog& dialog) {
        // Clearing deletes the item that Modify started from, and the new row takes the same
        // index. Neither a kept item pointer nor a kept index would lead to the right row, so the
        // typed values must be dropped.
        nit.lvCable->clear();
        AddRow(nit.lvCable, {"0x3", "0x4", "482", "6.875", "64 QAM"});
        return Enter("A", "B", "490", "6.9", "256 QAM")(dialog);
    });
    nit.btnModify->click();
    ASSERT_EQ(nit.lvCable->topLevelItemCount(), 1);
    EXPECT_EQ(Row(nit.lvCable, 0), (QStringList{"0x3", "0x4", "482", "6.875", "64 QAM"}));
}

TEST_F(NitListEditor, DeleteAndClearActOnTheListWithTheFocus)
{
    AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    AddRow(nit.lvCable, {"0x3", "0x4", "482", "6.875", "64 QAM"});
    AddRow(nit.lvSatellite, {"0x5", "0x6", "11.725", "27.5", "linear - vertical"});
    nit.lvCable->setCurrentItem(nit.lvCable->topLevelItem(0));
    // The cable list still has a current row here, which must not be enough for Del or Clear to
    // act.
    FocusOn(nit.edtNetworkName);
    nit.btnDel->click();
    nit.btnClear->click();
    EXPECT_EQ(nit.lvCable->topLevelItemCount(), 2) << "no list has the focus";

    FocusOn(nit.lvCable);
    // The current row, 0x1, goes, so 0x3 moves up to index 0.
    nit.btnDel->click();
    EXPECT_EQ(Row(nit.lvCable, 0)[0], "0x3");
    EXPECT_EQ(nit.lvSatellite->topLevelItemCount(), 1);

    FocusOn(nit.lvSatellite);
    nit.btnClear->click();
    EXPECT_EQ(nit.lvSatellite->topLevelItemCount(), 0);
    EXPECT_EQ(nit.lvCable->topLevelItemCount(), 1);
}

TEST_F(NitListEditor, PrivateDescriptorFollowsItsTag)
{
    nit.chkDesc->setChecked(true);
    nit.chkDescClick();
    EXPECT_TRUE(nit.edtDescriptor_tag->isEnabled());
    // Zero in either spelling and an empty tag all mean no descriptor, so the section keeps its
    // default 21 bytes although there is content.
    for (const char* tag : {"0", "00", ""}) {
        nit.edtDescriptor_tag->setText(QString::fromLatin1(tag));
        nit.edtDescriptor_Content->setText("AB");
        EXPECT_EQ(Build(nit).size(), 21u) << "tag '" << tag << "' inserts nothing";
    }
    nit.chkDesc->setChecked(false);
    nit.chkDescClick();
    nit.edtDescriptor_tag->setText("5F");
    // Three hexadecimal digits are no whole number of bytes. Build adds a 0 at the end, also in
    // the edit, and sends AB C0.
    nit.edtDescriptor_Content->setText("ABC");
    const Section s = Build(nit);
    EXPECT_EQ(nit.edtDescriptor_Content->text(), "ABC0");
    EXPECT_EQ(Slice(s, 15, 4), (Section{0x5F, 0x02, 0xAB, 0xC0})) << "inserted whatever chkDesc says";
    // The descriptor length grows from the name's five bytes by a tag, a length and two data
    // bytes.
    EXPECT_EQ(s[9], 5 + 4);
}

TEST_F(NitListEditor, CellsThatDoNotConvertStopTheBuild)
{
    struct Case { QStringList row; QString message; };
    // Each row has one bad cell, and its message quotes the cell as it stands, including the 0x
    // prefix and the empty text.
    const Case cases[] = {
        {{"0x", "0x2", "474", "6.875", "64 QAM"}, "'0x' is not a valid integer value"},
        {{"0x1", "0xZZ", "474", "6.875", "64 QAM"}, "'0xZZ' is not a valid integer value"},
        {{"0x1", "0x2", "4.7.4", "6.875", "64 QAM"}, "'4.7.4' is not a valid floating point value"},
        {{"0x1", "0x2", "474", "", "64 QAM"}, "'' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        nit.lvCable->clear();
        AddRow(nit.lvCable, c.row);
        Section out(TNitListFrame::kSectionRoom);
        // Caught by hand instead of with EXPECT_THROW because the message is compared too.
        try {
            nit.BuildNitSection(out);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    nit.lvCable->clear();
    // With no tag the content would not be looked at, so a valid one is set to reach the
    // conversion.
    nit.edtDescriptor_tag->setText("5F");
    nit.edtDescriptor_Content->setText("XY");
    Section out(TNitListFrame::kSectionRoom);
    EXPECT_THROW(nit.BuildNitSection(out), ConvertError) << "descriptor data that is not hexadecimal";
}

TEST_F(NitListEditor, UnknownNamesGive0xFFAndEmptyCells)
{
    AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "1024 QAM"});
    // The cable entry starts at 17 and its modulation byte lies 14 bytes in, behind ids, length,
    // descriptor head, frequency and two fixed bytes.
    EXPECT_EQ(Build(nit)[17 + 14], 0xFF);

    DialogScript dialogs;
    // The first answer serves Save and the second Read, both with the same file.
    dialogs.answerFile(path("unknown.bin")).answerFile(path("unknown.bin"));
    nit.btnNitSaveClick();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path("unknown.bin").toStdString(), 4096, bytes));
    // The sum steps over the marker, network id, name length and "DTV", descriptor tag, text
    // length and four-byte row count; the modulation is byte 17 of the first record.
    EXPECT_EQ(bytes[1 + 2 + 1 + 3 + 1 + 1 + 4 + 17], 0xFF);
    // Reading appends, so the old row has to go for row 0 to be the one from the file.
    nit.lvCable->clear();
    nit.btnReadClick();
    EXPECT_EQ(Row(nit.lvCable, 0), (QStringList{"0x1", "0x2", "474", "6.875", ""}));
}

TEST_F(NitListEditor, RowsBeyondTheSectionAreRefused)
{
    // Each row takes 19 bytes on top of the default 21. With 52 rows the section has 1009 bytes;
    // one more would make 1028, above the 1024 a NIT section may have.
    for (int i = 0; i < 51; ++i)
        AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    DialogScript dialogs;
    dialogs.answerModal(Enter("1", "2", "474", "6.875", "64 QAM"));
    nit.btnQam_AddClick();
    EXPECT_EQ(nit.lvCable->topLevelItemCount(), 52) << "52 rows fit with the default name";
    EXPECT_EQ(Build(nit).size(), 1009u);

    nit.btnQPSK_AddClick();
    EXPECT_EQ(nit.lvSatellite->topLevelItemCount(), 0);
    // value(0) gives an empty text when there was no message, so the check fails without reading
    // past the list.
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("The NIT section is full"));
}

TEST_F(NitListEditor, RowsFitByTheNameAsItGoesOut)
{
    // 120 Cyrillic letters go out as 121 bytes (a table selector, one byte a
    // letter), room for 46 rows; as UTF-8 they would take 240.
    nit.edtNetworkName->setText(QString(120, QChar(0x0416)));
    // The name makes the section 139 bytes without rows, and 46 rows bring it to 1013. Counted as
    // 240 bytes of UTF-8, the name would leave room for only 40, and the Add below would be
    // refused.
    for (int i = 0; i < 45; ++i)
        AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    DialogScript dialogs;
    dialogs.answerModal(Enter("1", "2", "474", "6.875", "64 QAM"));
    nit.btnQam_AddClick();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    ASSERT_EQ(nit.lvCable->topLevelItemCount(), 46);
    EXPECT_EQ(Build(nit).size(), 1013u);
}

TEST_F(NitListEditor, FileRoundTripAppendsRows)
{
    // Typed in decimal, while the ids in the rows are hexadecimal.
    nit.edtNetworkId->setText("4660");
    nit.edtNetworkName->setText("Cable net");
    // In lower case on purpose: the tag is filed as a number and comes back as "5F".
    nit.edtDescriptor_tag->setText("5f");
    nit.edtDescriptor_Content->setText("ABC");
    AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    AddRow(nit.lvSatellite, {"0x5", "0x6", "11.725", "27.5", "circular - left"});

    DialogScript dialogs;
    dialogs.answerFile(path("nit.bin"));
    nit.btnNitSaveClick();

    TfmNIT copy;
    // One answer for each of the two reads.
    dialogs.answerFile(path("nit.bin")).answerFile(path("nit.bin"));
    copy.btnReadClick();
    copy.btnReadClick();
    EXPECT_EQ(copy.edtNetworkId->text(), "4660");
    EXPECT_EQ(copy.edtNetworkName->text(), "Cable net");
    EXPECT_EQ(copy.edtDescriptor_tag->text(), "5F");
    // Unlike Build, Save does not pad the odd digit, neither in the file nor in the edit.
    EXPECT_EQ(copy.edtDescriptor_Content->text(), "ABC") << "the text as typed";
    ASSERT_EQ(copy.lvCable->topLevelItemCount(), 2) << "reading twice lists every row twice";
    EXPECT_EQ(Row(copy.lvCable, 1), (QStringList{"0x1", "0x2", "474", "6.875", "64 QAM"}));
    EXPECT_EQ(Row(copy.lvSatellite, 0), (QStringList{"0x5", "0x6", "11.725", "27.5", "circular - left"}));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(NitListEditor, AFileKeepsTheNetworkNameWholeOrRefusesIt)
{
    // The file holds the name's UTF-8 bytes, at most 255 of them.
    struct Case {
        QString name;
        bool saved;
    };
    const Case cases[] = {
        {QString(127, QChar(0x0416)), true},  // 254 bytes
        {QString(128, QChar(0x0416)), false},  // 256 bytes: cut, the last letter would be half of one
        {QString(200, QChar(0x0416)), false},  // sent whole behind its table selector, yet not filed whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const QString file = path("name.bin");
        // Removes the file of the case before, so that its absence proves this Save wrote nothing.
        QFile::remove(file);
        nit.edtNetworkName->setText(c.name);
        DialogScript dialogs;
        dialogs.answerFile(file);
        // Goes through the button, as the operator would, so that a refusal ends in a message box.
        nit.btnNitSave->click();
        if (!c.saved) {
            EXPECT_FALSE(QFile::exists(file));
            ASSERT_EQ(dialogs.messageTexts().size(), 1);
            EXPECT_TRUE(dialogs.messageTexts().front().contains(CatalogText(MsgId::NetworkName)));
            continue;
        }
        TfmNIT copy;
        dialogs.answerFile(file);
        copy.btnReadClick();
        EXPECT_EQ(copy.edtNetworkName->text(), c.name);
        EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    }
}

// A file's descriptor data is its hexadecimal text, up to 255 characters:
// read and saved again untouched, the file is the same bytes.
TEST_F(NitListEditor, AFileDescriptorTextOfTheEditsWidthComesBackWhole)
{
    NitFileData data;
    data.networkId = 0x1234;
    data.name = "Net";
    data.descriptorTag = 0x5F;
    // The two halves differ, so a text cut or put together in the wrong order would not pass.
    data.descriptorText = std::string(64, 'A') + std::string(64, '9');  // 128 characters
    const std::vector<std::uint8_t> given = WriteNitFile(data, true);
    ASSERT_TRUE(WriteFileReplacing(path("in.bin").toStdString(), given.data(), given.size()));

    DialogScript dialogs;
    // The first file is for Read and the second for Save, so the bytes given stay available for
    // the comparison.
    dialogs.answerFile(path("in.bin")).answerFile(path("out.bin"));
    nit.btnReadClick();
    EXPECT_EQ(nit.edtDescriptor_Content->text().toStdString(), data.descriptorText);
    nit.btnNitSaveClick();
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(ReadWholeFile(path("out.bin").toStdString(), 4096, saved));
    EXPECT_EQ(saved, given);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// The edit takes 128 typed characters, a file holds up to 255: a longer
// text from a file shows whole and Save carries it back whole.
TEST_F(NitListEditor, AFileDescriptorTextWiderThanTheEditComesBackWhole)
{
    // One length just above the edit's 128 characters and one close to the file's 255. Both are
    // even, so padding plays no part.
    for (std::size_t length : {130u, 254u}) {
        SCOPED_TRACE(length);
        NitFileData data;
        data.networkId = 0x1234;
        data.name = "Net";
        data.descriptorTag = 0x5F;
        data.descriptorText = std::string(length, 'C');
        const std::vector<std::uint8_t> given = WriteNitFile(data, true);
        ASSERT_TRUE(WriteFileReplacing(path("in.bin").toStdString(), given.data(), given.size()));

        TfmNIT reader;
        DialogScript dialogs;
        dialogs.answerFile(path("in.bin")).answerFile(path("out.bin"));
        reader.btnReadClick();
        // Checked before saving, to tell a text cut on reading from one cut on writing.
        EXPECT_EQ(reader.edtDescriptor_Content->text().size(), qsizetype(length));
        reader.btnNitSaveClick();
        std::vector<std::uint8_t> saved;
        ASSERT_TRUE(ReadWholeFile(path("out.bin").toStdString(), 4096, saved));
        EXPECT_EQ(saved, given);
    }
}

TEST_F(NitListEditor, DamagedFilesLoadNothingAndSaySo)
{
    // A row of each kind, so that the file has both a cable and a satellite part to damage.
    AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    AddRow(nit.lvSatellite, {"0x5", "0x6", "11.725", "27.5", "circular - left"});
    DialogScript dialogs;
    dialogs.answerFile(path("good.bin"));
    nit.btnNitSaveClick();
    std::vector<std::uint8_t> good;
    ASSERT_TRUE(ReadWholeFile(path("good.bin").toStdString(), 4096, good));

    struct Case { const char* what; std::vector<std::uint8_t> bytes; };
    std::vector<std::uint8_t> marker = good;
    marker[0] = 'B';
    std::vector<std::uint8_t> count = good;
    // The first byte of the four-byte cable count, which stands behind the marker, network id,
    // name, tag and text length.
    count[1 + 2 + 1 + 3 + 1 + 1] = 9;  // nine cable records promised, one there
    const Case cases[] = {
        {"wrong marker", marker},
        {"count beyond the file", count},
        {"cut inside a satellite record", {good.begin(), good.end() - 1}},
        {"cut inside the satellite count", {good.begin(), good.end() - 50}},
        {"empty", {}},
    };
    // One reader serves all cases, so a row or name left by one damaged file would also fail the
    // cases after it.
    TfmNIT reader;
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileReplacing(path("bad.bin").toStdString(), c.bytes.data(), c.bytes.size()));
        DialogScript script;
        script.answerFile(path("bad.bin"));
        reader.btnReadClick();
        EXPECT_EQ(script.messageTexts(), QStringList{CatalogFormat(MsgId::FmtNitFileDamaged, path("bad.bin"))})
            << c.what;
        EXPECT_EQ(reader.lvCable->topLevelItemCount(), 0) << c.what;
        // "DTV" is the default name. The file's header is intact in some cases, yet even the
        // fields read before the damage must not be taken over.
        EXPECT_EQ(reader.edtNetworkName->text(), "DTV") << c.what;
    }
}

TEST_F(NitListEditor, IdsBeyondSixteenBitsAreRefusedNotCut)
{
    struct Case {
        QString networkId;
        QStringList row;
        QString message;
    };
    // Cut to 16 bits, 65536 and 0x10000 would go out as 0, and -1 and 0x1FFFF as 65535. The
    // network id is typed in decimal and the row ids in hexadecimal, and the messages quote them
    // that way.
    const Case cases[] = {
        {"65536", {"0x1", "0x2", "474", "6.875", "64 QAM"},
         "Network ID 65536 does not fit its 16-bit field (0 to 65535); nothing was sent or saved."},
        {"-1", {"0x1", "0x2", "474", "6.875", "64 QAM"},
         "Network ID -1 does not fit its 16-bit field (0 to 65535); nothing was sent or saved."},
        {"1", {"0x10000", "0x2", "474", "6.875", "64 QAM"},
         "TS ID 0x10000 does not fit its 16-bit field (0 to 65535); nothing was sent or saved."},
        {"1", {"0x1", "0x1FFFF", "474", "6.875", "64 QAM"},
         "Original Network ID 0x1FFFF does not fit its 16-bit field (0 to 65535); nothing was sent or saved."},
    };
    DialogScript dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        nit.edtNetworkId->setText(c.networkId);
        nit.lvCable->clear();
        AddRow(nit.lvCable, c.row);
        Section out(TNitListFrame::kSectionRoom);
        try {
            nit.BuildNitSection(out);
            ADD_FAILURE() << "built";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Save has to refuse the same values with the same message as Build, before any file
        // appears.
        dialogs.answerFile(path("ids.bin"));
        nit.btnNitSave->click();
        // The script lives through all cases and collects their messages, so only the last one
        // belongs to this case.
        EXPECT_EQ(dialogs.messageTexts().last(), c.message);
        EXPECT_FALSE(QFile::exists(path("ids.bin"))) << "nothing stored";
    }
    // The largest id still goes out whole.
    nit.edtNetworkId->setText("65535");
    nit.lvCable->clear();
    AddRow(nit.lvCable, {"0xFFFF", "0xFFFF", "474", "6.875", "64 QAM"});
    const Section section = Build(nit);
    EXPECT_EQ(Slice(section, 3, 2), (Section{0xFF, 0xFF}));
}

TEST_F(NitListEditor, SaveWithABadCellLeavesTheOldFile)
{
    AddRow(nit.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    DialogScript dialogs;
    dialogs.answerFile(path("keep.bin"));
    nit.btnNitSaveClick();
    std::vector<std::uint8_t> before;
    ASSERT_TRUE(ReadWholeFile(path("keep.bin").toStdString(), 4096, before));

    // The row in front of it is still good, so a Save that wrote while converting would already
    // have replaced the file.
    AddRow(nit.lvCable, {"0x1", "0x2", "abc", "6.875", "64 QAM"});
    dialogs.answerFile(path("keep.bin"));
    nit.btnNitSave->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'abc' is not a valid floating point value"});
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(path("keep.bin").toStdString(), 4096, after));
    EXPECT_EQ(after, before);

    // Without the bad row only the missing folder is left to make Save fail.
    nit.lvCable->clear();
    dialogs.answerFile(dir.filePath("missing/folder/x.bin"));
    nit.btnNitSave->click();
    EXPECT_EQ(dialogs.messageTexts().last(), "File save fail");
}

TEST_F(NitListEditor, OwnSendCarriesThePacketsToTheChosenChannel)
{
    FakeDevice dev;
    SelectionDouble selection;
    // Makes 0x47 at the fake device's address the selected unit; its requests then start with that
    // byte, which the rule below relies on.
    selection.selectUnit(0x47, dev.ip(), dev.port());
    dev.onPrefix({0x47, 0x47, 0x02}, FakeDevice::Echo());
    nit.SetDeviceIp(dev.ip());
    // Answered sends get time to spare on a loaded machine; only the silent one is short.
    nit.SetReplyTimeout(3000);

    DialogScript dialogs;
    nit.btnSend->click();
    // Channel 2 is chosen by rbToCh1 being off alone. The fourth request byte changes from 0x07 to
    // 0x08.
    nit.rbToCh1->setChecked(false);
    nit.btnSend->click();
    // The requests reach the fake device over the network, so they are waited for before they are
    // read.
    ASSERT_TRUE(dev.waitForRequests(2, std::chrono::seconds(2)));
    const auto got = dev.received();
    // Nine bytes of request header, with the payload length of 188 in byte 7, go before a single
    // transport packet.
    EXPECT_EQ(Slice(got[0].bytes, 0, 9), (Section{0x47, 0x47, 0x02, 0x07, 0x00, 0x01, 0x00, 188, 0x00}));
    EXPECT_EQ(got[1].bytes[3], 0x08);
    ASSERT_EQ(got[0].bytes.size(), 9u + 188);
    // The packet starts with the sync byte, the start flag with PID 0x10, a counter of 0 and the
    // pointer field.
    EXPECT_EQ(Slice(got[0].bytes, 9, 5), (Section{0x47, 0x40, 0x10, 0x10, 0x00}));
    // Nine bytes of request header, five up to the section, and then the version at byte 5 of the
    // section.
    EXPECT_EQ(got[0].bytes[9 + 5 + 5], 0xC3) << "version 1 in the first section";
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    dev.clearRules();
    dev.silentTo({0x47});
    // This send has to run into its timeout, so a short one keeps the test quick.
    nit.SetReplyTimeout(50);
    nit.btnSend->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"}) << "an unanswered send is reported";
}

// A number typed in the wrong unit has more digits than its BCD field: the
// send stops at the row with its message, where cut to its low digits it went
// out as another frequency or rate.
TEST_F(NitListEditor, ANumberBeyondItsDigitsStopsTheSendAtItsRow)
{
    FakeDevice dev;
    SelectionDouble selection;
    selection.selectUnit(0x47, dev.ip(), dev.port());
    dev.onPrefix({0x47, 0x47, 0x02}, FakeDevice::Echo());
    nit.SetDeviceIp(dev.ip());
    nit.SetReplyTimeout(3000);

    // The Add below types the id 7, which the message shows as the row does, 0x7.
    const QString cable = "TS_Stream_ID 0x7: the frequency must be below 10000 MHz and the symbol rate below "
                          "1000 Msymbol/s. The NIT was not sent.";
    const QString satellite = "TS_Stream_ID 0x7: the frequency must be below 1000 GHz and the symbol rate below "
                              "1000 Msymbol/s. The NIT was not sent.";
    struct Case {
        const char* what;
        bool satellite;
        const char* frequency;
        const char* symbolRate;
        QString refused;  // empty: sent
    };
    // The cable frequency has four digits before the point, the satellite frequency three and the
    // symbol rate three. Cut to its low digits, 474000 would go out as 4000 MHz. The cases that
    // are sent fill every digit of their field.
    const Case cases[] = {
        {"474000 kHz in the MHz field", false, "474000", "6.875", cable},
        {"10000 MHz", false, "10000", "6.875", cable},
        {"9999.9999 MHz", false, "9999.9999", "6.875", {}},
        {"6875 ksymbol/s in the Msymbol/s field", false, "474", "6875", cable},
        {"999.9999 Msymbol/s", false, "474", "999.9999", {}},
        {"11725 MHz in the GHz field", true, "11725", "27.5", satellite},
        {"999.99999 GHz", true, "999.99999", "27.5", {}},
        {"27500 ksymbol/s in the Msymbol/s field", true, "11.725", "27500", satellite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nit.lvCable->clear();
        nit.lvSatellite->clear();
        // Forgets the request of the case before, so that an empty list means this case sent
        // nothing.
        dev.clearReceived();
        DialogScript dialogs;
        // Add takes the row without a message even when the number is too long; the refusal comes
        // from Send.
        dialogs.answerModal(Enter("7", "2", c.frequency, c.symbolRate, c.satellite ? "linear - vertical" : "64 QAM"));
        (c.satellite ? nit.btnQPSK_Add : nit.btnQam_Add)->click();
        nit.btnSend->click();
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(dialogs.messageTexts().isEmpty());
            EXPECT_TRUE(dev.waitForRequests(1, std::chrono::seconds(2)));
        } else {
            EXPECT_EQ(dialogs.messageTexts(), QStringList{c.refused});
            EXPECT_TRUE(dev.received().empty()) << "nothing is sent";
        }
    }
}

// The network name reaches the unit as DVB text a receiver reads as typed,
// or the operator is told and nothing goes out.
TEST_F(NitListEditor, TheNetworkNameGoesOutAsTypedOrIsRefused)
{
    FakeDevice dev;
    SelectionDouble selection;
    selection.selectUnit(0x47, dev.ip(), dev.port());
    dev.onPrefix({0x47, 0x47, 0x02}, FakeDevice::Echo());
    nit.SetDeviceIp(dev.ip());
    nit.SetReplyTimeout(3000);
    const QString tooLong = CatalogFormat(MsgId::FmtFieldDoesNotFit, CatalogText(MsgId::NetworkName));
    struct Case {
        const char* what;
        QString typed;
        QString refused;  // empty: sent
    };
    // The descriptor's length is one byte, so 255 is the most it holds. 254 Cyrillic letters and
    // their table selector fill it exactly, while 200 Chinese characters need at least two bytes
    // each.
    const Case cases[] = {
        {"latin", QString::fromUtf8("Télé Sud"), {}},
        {"cyrillic", QString::fromUtf8("Москва ТВ"), {}},
        {"greek", QString::fromUtf8("Αθήνα"), {}},
        {"chinese", QString::fromUtf8("中央电视台"), {}},
        {"255 bytes", QString(254, QChar(0x0416)), {}},
        {"over 255 bytes", QString(200, QChar(0x4E2D)), tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearReceived();
        nit.edtNetworkName->setText(c.typed);
        Section section(TNitListFrame::kSectionRoom);
        DialogScript dialogs;
        nit.btnSend->click();
        if (!c.refused.isEmpty()) {
            EXPECT_EQ(dialogs.messageTexts(), QStringList{c.refused});
            EXPECT_TRUE(dev.received().empty()) << "nothing is sent";
            continue;
        }
        EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        EXPECT_TRUE(dev.waitForRequests(1, std::chrono::seconds(2)));
        // Built again from the same controls. Only the version differs from the section sent, and
        // the name alone is compared.
        const Section built = Build(nit);
        // Byte 10 is the name descriptor's tag and byte 11 its length, so the text starts at 12.
        ASSERT_EQ(built[10], 0x40);
        const Section name = Slice(built, 12, built[11]);
        EXPECT_EQ(IndependentDvbText(name), c.typed.toStdString());
    }
}

TEST_F(NitListEditor, ReplaceNitEnablesListsAndButtons)
{
    // The fixture's editor is already switched on, so the disabled state can be seen only in a new
    // one.
    TfmNIT fresh;
    EXPECT_FALSE(fresh.lvCable->isEnabled());
    EXPECT_FALSE(fresh.btnSend->isEnabled());
    EXPECT_FALSE(fresh.rbToCh2->isEnabled());
    EXPECT_TRUE(fresh.rbToCh1->isChecked());
    // click() emits clicked, so this also proves that the box is connected to the handler the
    // fixture calls by hand.
    fresh.cbReplaceNitTable->click();
    for (QWidget* w : std::initializer_list<QWidget*>{fresh.lvCable, fresh.lvSatellite, fresh.btnRead, fresh.btnNitSave,
                                                      fresh.btnQam_Add, fresh.btnQPSK_Add, fresh.btnModify,
                                                      fresh.btnDel, fresh.btnClear, fresh.btnSend, fresh.rbToCh1,
                                                      fresh.rbToCh2})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(fresh.edtNetworkId->isEnabled());
}

TEST(QamNitEditor, VersionEditCountsPerFrame)
{
    // No fixture resets the counter here, and the check on TfmNIT further down expects version 1.
    TfmNIT::ResetVersionCounter();
    TfmQamNIT a;
    TfmQamNIT b;
    // Each Build uses the number in the edit and then counts the edit up. Version 31 gives 0xFF.
    // The edit goes on to 32, whose low five bits are 0, so the next section has 0xC1.
    a.edtD43Version_number->setText("31");
    EXPECT_EQ(Build(a)[5], 0xFF);
    EXPECT_EQ(a.edtD43Version_number->text(), "32");
    EXPECT_EQ(Build(a)[5], 0xC1);
    EXPECT_EQ(a.edtD43Version_number->text(), "33");
    EXPECT_EQ(Build(b)[5], 0xC3) << "the other frame starts at its own 1";
    EXPECT_EQ(b.edtD43Version_number->text(), "2");
    a.edtD43Version_number->setText("255");
    // Needed only for its side effect of moving the edit from 255 to 256.
    Build(a);
    EXPECT_EQ(a.edtD43Version_number->text(), "256");
    EXPECT_EQ(Build(a)[5], 0xC1) << "the low 8 bits of 256";

    TfmNIT nit;
    EXPECT_EQ(Build(nit)[5], 0xC3) << "the list editor's counter is untouched";

    a.edtD43Version_number->setText("x");
    Section out(TNitListFrame::kSectionRoom);
    EXPECT_THROW(a.BuildNitSection(out), ConvertError);
}

TEST(QamNitEditor, DeleteAndClearNeedNoFocusAndTheFileHasNoSatellitePart)
{
    TfmQamNIT qam;
    AddRow(qam.lvCable, {"0x1", "0x2", "474", "6.875", "64 QAM"});
    AddRow(qam.lvCable, {"0x3", "0x4", "482", "6.875", "256 QAM"});
    qam.lvCable->setCurrentItem(qam.lvCable->topLevelItem(1));
    // The window was never shown, so no list has the focus; the current row alone decides, and 0x3
    // goes.
    qam.btnDelClick();
    EXPECT_EQ(qam.lvCable->topLevelItemCount(), 1);

    QTemporaryDir dir;
    const QString file = dir.filePath("qam.bin");
    DialogScript dialogs;
    dialogs.answerFile(file);
    qam.btnSaveClick();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(file.toStdString(), 4096, bytes));
    // One cable record takes 40 bytes and nothing follows it, not even a satellite count of zero.
    EXPECT_EQ(bytes.size(), 1u + 2 + 1 + 3 + 1 + 1 + 4 + 40);

    TfmNIT nit;
    // A row already there shows that reading a file without a satellite part neither adds to that
    // list nor clears it.
    AddRow(nit.lvSatellite, {"0x5", "0x6", "11.725", "27.5", "circular - left"});
    dialogs.answerFile(file).answerFile(file);
    nit.btnReadClick();
    EXPECT_EQ(nit.lvCable->topLevelItemCount(), 1) << "the list editor reads the cable part";
    EXPECT_EQ(nit.lvSatellite->topLevelItemCount(), 1) << "and adds no satellite row";
    // Reading appends, so the list is emptied for row 0 to come from the file.
    qam.btnClearClick();
    qam.btnReadClick();
    EXPECT_EQ(Row(qam.lvCable, 0), (QStringList{"0x1", "0x2", "474", "6.875", "64 QAM"}));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST(QamNitEditor, PacketsOnPid0x10FromCounter0)
{
    TfmQamNIT qam;
    std::array<std::uint8_t, TNitListFrame::kPacketRoom> packets{};
    // The section fits a single packet. The buffer starts as zeros, so the 0xFF checked at the end
    // is stuffing the build wrote.
    ASSERT_EQ(qam.BuildNitPackets(packets), 188);
    EXPECT_EQ(packets[0], 0x47);
    EXPECT_EQ(packets[1], 0x40);
    EXPECT_EQ(packets[2], 0x10);
    EXPECT_EQ(packets[3], 0x10);
    EXPECT_EQ(packets[4], 0x00);
    // The section begins behind four header bytes and the pointer field.
    EXPECT_TRUE(nit_validate(packets.data() + 5));
    EXPECT_EQ(packets[187], 0xFF);
}
