// The rows a channel page binds inside a larger block: bars, exact and wide
// flags, unpadded hexadecimal, names that may fill their field, lists that
// write a "none" value, and a record table placed at its offset.
#include "frames/BlockBinding.h"

#include "frames/TfmDev.h"
#include "platform/Convert.h"
#include "support/FakeDevice.h"
#include "widgets/ListFill.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// A 16-byte record, placed at offset 4 of a 25-byte block:
//   0 signed bar -128..127 | 1-4 bar 0..20000 | 5-8 flag only by 1 | 9-12 zero checks
//   13-14 hex without leading zeros | 15 list writing 0xFF for none
// and a 5-byte name beside it at 20.
class RecordFrame : public TfmDev {
public:
    RecordFrame()
        : TfmDev(nullptr), hue(new TExtrScrollBar(this)), rate(new TExtrScrollBar(this)),
          chkOne(new QCheckBox(this)), chkZero(new QCheckBox(this)), edtPid(new QLineEdit(this)),
          rgMode(new RadioGroup(this)), edtName(new QLineEdit(this)),
          block(*this, {.getRequest = {0x47, 0x98, 0x01}, .setHeader = {0x47, 0x98, 0x02}, .blockSize = 25})
    {
        hue->SetMin(-128);
        hue->SetMax(127);
        rate->SetMin(0);
        rate->SetMax(20000);
        FillRadioGroup(rgMode, {{0, "A"}, {1, "B"}});
        std::vector<BoundField> fields = Shifted(
            {
                Bar(0, 1, hue).Signed(),
                Bar(1, 4, rate),
                ExactFlag(5, chkOne, 4),
                InvertedFlag(9, chkZero, 4),
                HexNumber(13, 2, edtPid).Unpadded(),
                ListValue(15, rgMode).NoneWrites(-1),
            },
            4);
        fields.push_back(Text(20, 5, edtName).FullWidth());
        block.SetFields(std::move(fields));
    }

    TExtrScrollBar* hue;
    TExtrScrollBar* rate;
    QCheckBox* chkOne;
    QCheckBox* chkZero;
    QLineEdit* edtPid;
    RadioGroup* rgMode;
    QLineEdit* edtName;
    BlockBinding block;
};

Bytes Stored()
{
    return B({0xA1, 0xA2, 0xA3, 0xA4,                // before the record: nobody's
              0x80, 0x30, 0x75, 0, 0,                // hue -128, rate 30000
              2, 0, 0, 0, 0, 0, 0, 0,                // 2: neither on nor off; 0: checks
              0xFF, 0x01, 1,                         // PID 0x1FF, mode B
              'N', 'E', 'W', 'S', '!'});
}

}  // namespace

TEST(RecordFields, ShowAndBuildFollowEachRow)
{
    RecordFrame frame;
    const Bytes stored = Stored();
    frame.block.Show(stored);
    EXPECT_EQ(frame.hue->GetPosition(), -128);
    EXPECT_EQ(frame.rate->Edit()->text(), "unknown") << "beyond the bar: never its end";
    EXPECT_EQ(frame.chkOne->checkState(), Qt::PartiallyChecked) << "neither 1 nor 0: unknown";
    EXPECT_TRUE(frame.chkZero->isChecked());
    EXPECT_EQ(frame.edtPid->text(), "1FF");
    EXPECT_EQ(frame.rgMode->itemIndex(), 1);
    EXPECT_EQ(frame.edtName->text(), "NEWS!") << "a full field has no terminator";

    // The rate beyond the bar, and byte 9 (2, neither of the box's values),
    // go back as read.
    EXPECT_EQ(frame.block.Build(stored), stored);

    frame.chkOne->setChecked(true);
    frame.chkZero->setChecked(false);
    frame.edtPid->setText(" 0x20 ");
    frame.edtName->setText("BBC");
    frame.rgMode->setItemIndex(-1);
    const Bytes built = frame.block.Build(stored);
    EXPECT_EQ(Bytes(built.begin() + 9, built.begin() + 17), B({1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Bytes(built.begin() + 17, built.begin() + 19), B({0x20, 0x00}));
    EXPECT_EQ(built[19], 0xFF) << "no item selected writes the none value";
    EXPECT_EQ(Bytes(built.begin() + 20, built.end()), B({'B', 'B', 'C', 0, 0}));
    EXPECT_EQ(Bytes(built.begin(), built.begin() + 4), B({0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST(RecordFields, ValuesThatDoNotFitTheirFieldAreRefused)
{
    RecordFrame frame;
    frame.block.Show(Stored());
    for (const char* text : {"12345", "-1", "1FG"}) {
        frame.edtPid->setText(QString::fromLatin1(text));
        EXPECT_THROW(frame.block.Build(Stored()), ConvertError) << text;
    }
}

TEST(RecordFields, ShiftedRowsMustStillFitTheBlock)
{
    RecordFrame frame;
    EXPECT_THROW(frame.block.SetFields(Shifted({Bar(0, 4, frame.rate)}, 22)), std::invalid_argument);
    EXPECT_THROW(frame.block.SetFields({Bar(0, 1, frame.edtPid)}), std::invalid_argument)
        << "a bar row needs a bar";
}
