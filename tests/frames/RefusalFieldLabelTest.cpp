// A text row that refuses what its box holds names the field by the label
// the operator sees beside the box, in the catalog's language where the
// catalog has that caption; a box without a label keeps its own name.
#include "frames/BlockBinding.h"

#include "frames/CodedRows.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "support/FakeDevice.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kLabelGet{0x47, 0x96, 0x03};
const Bytes kLabelSet{0x47, 0x96, 0x04};
constexpr std::size_t kLabelSize = 40;

// The object name is what a refusal falls back to when no label is found. The box is made without
// a parent; the layout it is added to hands it to the frame.
QLineEdit* LabelledBox(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

//   0-20 counted text in a grid row | 21-28 text in a form row
//   29-34 text with a buddy label   | 35-39 text without a label
class LabelledTexts : public TfmDev {
public:
    LabelledTexts()
        : TfmDev(nullptr), Edit9(LabelledBox("Edit9")), Edit10(LabelledBox("Edit10")), Edit11(LabelledBox("Edit11")),
          Edit12(LabelledBox("Edit12")),
          block(*this, {.getRequest = kLabelGet, .setHeader = kLabelSet, .blockSize = kLabelSize,
                        .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame})
    {
        auto* column = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        column->addLayout(grid);
        grid->addWidget(new QLabel(QStringLiteral("Program Provider")), 0, 0);
        grid->addWidget(Edit9, 0, 1);
        auto* form = new QFormLayout;
        column->addLayout(form);
        form->addRow(QStringLiteral("Station:"), Edit10);
        // The "&" marks a keyboard shortcut and is expected to be gone from the refusal, as is the
        // colon of "Station:" above.
        auto* buddy = new QLabel(QStringLiteral("&Region"), this);
        buddy->setBuddy(Edit11);
        // Edit11 and Edit12 both sit in the plain column with no label beside them, so the buddy
        // link is all that gives Edit11 a caption.
        column->addWidget(Edit11);
        column->addWidget(Edit12);
        // The counted text takes 21 bytes, one for the count and 20 for the characters, so the
        // next row starts at 21. The last row ends at 35 + 5 = 40, the block size.
        block.SetFields({CountedText(0, 20, Edit9), Text(21, 8, Edit10), Text(29, 6, Edit11), Text(35, 5, Edit12)});
    }

    QLineEdit* Edit9;
    QLineEdit* Edit10;
    QLineEdit* Edit11;
    QLineEdit* Edit12;
    BlockBinding block;
};

}  // namespace

TEST(RefusalFieldLabel, ARefusalNamesTheFieldByItsLabel)
{
    struct Case {
        const char* what;
        // A pointer to member lets the table name a box before any frame exists, since each case
        // builds a frame of its own.
        QLineEdit* LabelledTexts::* box;
        int language;
        QString field;
    };
    const Case cases[] = {
        {"a label beside it in a grid", &LabelledTexts::Edit9, kLanguageEnglish, "Program Provider"},
        {"the same in Chinese", &LabelledTexts::Edit9, kLanguageChinese, QStringLiteral("节目提供商")},
        {"a form row's label", &LabelledTexts::Edit10, kLanguageEnglish, "Station"},
        {"a buddy label", &LabelledTexts::Edit11, kLanguageEnglish, "Region"},
        {"no label", &LabelledTexts::Edit12, kLanguageEnglish, "Edit12"},
    };
    FakeDevice dev;
    dev.onPrefix(kLabelGet, FakeDevice::EchoHead(3, Bytes(kLabelSize, 0)));
    dev.onPrefix(kLabelSet, FakeDevice::EchoHead(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelledTexts frame;
        frame.SetAddress(dev.ip(), dev.port());
        // Set needs a block that was read, so the Get comes first. The text put in the box
        // afterwards is Cyrillic, which the field cannot hold.
        ASSERT_TRUE(frame.block.Get());
        (frame.*c.box)->setText(QStringLiteral("Новости"));
        SetLanguage(c.language);
        // Forgets the request of the Get, so that what is received from here on can only come from
        // Set.
        dev.clearReceived();
        QString refusal;
        try {
            // If nothing is thrown, the refusal stays empty and the comparison below fails.
            static_cast<void>(frame.block.Set());
        } catch (const ConvertError& error) {
            refusal = error.message();
        }
        // The expected text is formatted under the case's language, so the switch back to English
        // has to wait until after this comparison. The language outlives the frame and would
        // otherwise leak into the next case.
        EXPECT_EQ(refusal, CatalogFormat(MsgId::FmtNameCharNotHeld, c.field));
        SetLanguage(kLanguageEnglish);
        EXPECT_TRUE(dev.received().empty());
    }
}
