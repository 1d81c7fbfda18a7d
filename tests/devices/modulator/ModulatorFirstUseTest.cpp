/*
 * Checks that a modulator frame whose controls are built only on first use ends up the same as one
 * built at once. The fixture's own frame is the reference: ControlsOf turns a frame into a list of
 * ControlLook records sorted by name, and the two lists are compared whole. A second comparison is
 * made on the wire, where the datagrams recorded during an activation and an unchanged Set must be
 * equal for both frames. Both tests run for each type in ModulatorFrames, with the device holding
 * the parameter block of the matching emulated unit.
 */
#include "devices/modulator/TfmDvb_t_china.h"
#include "devices/modulator/TfmDvb_t_euro.h"

#include "../DeferredFrame.h"
#include "../ModulatorFrameFixture.h"
#include "support/HeadEndEmulator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <ostream>

using namespace vek;
using namespace vek::test;

namespace {

// Left without a general definition, so a frame type added to ModulatorFrames without its own
// specialization fails to build instead of running against the wrong unit.
template <class Frame>
UnitProfile ModulatorProfileOf();
template <>
UnitProfile ModulatorProfileOf<TfmDvb_t_euro>() { return HeadEndUnit::DvbTModulator(); }
template <>
UnitProfile ModulatorProfileOf<TfmDvb_t_china>() { return HeadEndUnit::DtmbModulator(); }

// What the operator can see of one named control, to compare two frames.
struct ControlLook {
    QString name;
    QString className;
    QString text;  // caption, title or edit text
    QStringList items;  // list entries with their values
    // Stays -1 for a control that is neither a combo box nor a tab widget; an empty combo box
    // gives -1 as well.
    int current = -1;
    std::vector<TabLook> tabs;
    bool shown = false;  // would show with the frame
    bool enabled = false;
    friend bool operator==(const ControlLook&, const ControlLook&) = default;
    friend void PrintTo(const ControlLook& c, std::ostream* os)
    {
        *os << c.name.toStdString() << " \"" << c.text.toStdString() << "\" items "
            << c.items.join('|').toStdString() << " at " << c.current << (c.shown ? "" : " hidden")
            << (c.enabled ? "" : " disabled");
    }
};

std::vector<ControlLook> ControlsOf(const QWidget& frame)
{
    std::vector<ControlLook> out;
    for (const QWidget* w : frame.findChildren<QWidget*>()) {
        // Unnamed widgets and Qt's own inner parts, such as the qt_tabwidget_stackedwidget in a
        // tab widget, are no controls of the frame to be compared by name.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ControlLook look;
        look.name = w->objectName();
        look.className = QString::fromLatin1(w->metaObject()->className());
        if (const auto* label = qobject_cast<const QLabel*>(w))
            look.text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            look.text = button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            look.text = group->title();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            look.text = edit->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            // Text and stored value are joined, so text A with value 1 gives "A=1", and a list
            // with the right captions but wrong values still differs.
            for (int i = 0; i < combo->count(); ++i)
                look.items << combo->itemText(i) + '=' + combo->itemData(i).toString();
            look.current = combo->currentIndex();
        }
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            look.tabs = TabsOf(tabs);
            look.current = tabs->currentIndex();
        }
        look.shown = w->isVisibleTo(&frame);
        look.enabled = w->isEnabled();
        out.push_back(std::move(look));
    }
    // findChildren follows the object tree, whose order may depend on how the frame was built;
    // sorting by name keeps that out of the comparison.
    std::sort(out.begin(), out.end(), [](const ControlLook& a, const ControlLook& b) { return a.name < b.name; });
    return out;
}

// The fixture's frame is built at once and is what a deferred one must match.
template <class Frame>
class ModulatorFirstUseTest : public ModulatorFrameTest<Frame> {
protected:
    ModulatorFirstUseTest()
    {
        const UnitProfile profile = ModulatorProfileOf<Frame>();
        const auto block = std::find_if(profile.blocks.begin(), profile.blocks.end(), [this](const EmulatedBlock& b) {
            return b.getRequest == this->getRequest();
        });
        // ADD_FAILURE is used because the ASSERT macros return from the function, which a
        // constructor does not allow.
        if (block == profile.blocks.end())
            ADD_FAILURE() << "the emulated unit has no parameter block";
        else
            this->unitHolds(block->bytes);
    }

    std::unique_ptr<Frame> deferredPage()
    {
        std::unique_ptr<Frame> page = MakeDeferredFrame<Frame>();
        PreparePage(*page, this->dev.ip(), this->dev.port(), nullptr);
        return page;
    }
    // Activation of an online unit, then an unchanged Set: the datagrams.
    std::vector<Bytes> activateAndSet(Frame& f)
    {
        this->dev.clearReceived();
        // The activation has to come first: on a deferred frame it is the first use that brings
        // the controls, and Set needs them to collect its values.
        f.SetActive(true);
        f.btnSet->click();
        f.SetActive(false);
        std::vector<Bytes> sent;
        for (const auto& r : this->dev.received())
            sent.push_back(r.bytes);
        return sent;
    }
};

}  // namespace

using ModulatorFrames = ::testing::Types<TfmDvb_t_euro, TfmDvb_t_china>;
TYPED_TEST_SUITE(ModulatorFirstUseTest, ModulatorFrames);

TYPED_TEST(ModulatorFirstUseTest, ControlsWaitForTheFirstUseAndThenShowTheEarlierCaptionsAndLists)
{
    const std::vector<ControlLook> eager = ControlsOf(this->frame);
    // Keeps the comparison from passing on two nearly empty lists.
    ASSERT_GT(eager.size(), 20u);
    // Each kind of first use gets a page of its own, because the controls must still be missing
    // when it starts.
    for (const FirstUse& firstUse : kFirstUses) {
        SCOPED_TRACE(firstUse.name);
        std::unique_ptr<TypeParam> page = this->deferredPage();
        EXPECT_EQ(page->cbTrans_mode, nullptr);
        EXPECT_EQ(page->template findChild<QComboBox*>(), nullptr);
        EXPECT_EQ(page->template findChild<QLineEdit*>(), nullptr);

        // A factory setting finds nothing to show a reply in and asks nothing.
        EXPECT_EQ(page->AfterFactorySetting(), -1);
        EXPECT_EQ(this->dev.receivedCount(), 0u);

        firstUse.use(*page);
        // Controls laid out under a shown frame show on the loop's next turn.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(page->ContentBuilt());
        // The member must point to the very child found by name, so code using either one reaches
        // the same control.
        ASSERT_EQ(page->template findChild<QComboBox*>("cbTrans_mode"), page->cbTrans_mode);
        EXPECT_EQ(ControlsOf(*page), eager);
        page->SetActive(false);
    }
}

TYPED_TEST(ModulatorFirstUseTest, ActivationReadsAndSetWritesWhatAnEagerFrameDoes)
{
    GetDevMange().Add(this->dev.ip(), TypeParam::kTreeKind);
    const std::vector<Bytes> eager = this->activateAndSet(this->frame);
    ASSERT_EQ(eager.size(), 2u) << "the eager frame read and wrote";
    // A set datagram is a three-byte header followed by the whole block.
    EXPECT_EQ(eager[1].size(), 3 + TypeParam::kBlockSize);

    std::unique_ptr<TypeParam> page = this->deferredPage();
    // Compares content, number and order, so an extra read caused by the late building would fail
    // here too.
    EXPECT_EQ(this->activateAndSet(*page), eager);
    EXPECT_EQ(page->edtFreq->text(), this->frame.edtFreq->text());
}
