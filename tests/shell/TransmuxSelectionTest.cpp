// Selecting a satellite transmux (kind 16) in the main window shows the
// window's own "Transmux" page, which reads the selected unit; against a
// silent unit its Set sends nothing.
#include "MainWindowFixture.h"

#include "devices/mux/TfmQpskToTransMux.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/TransmuxMemberUnits.h"

#include <QLineEdit>
#include <QPushButton>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kTransmuxKind = 16;

class TransmuxSelection : public MainWindowFixture {};

TEST_F(TransmuxSelection, TheHeldPageReadsTheSelectedUnitAndWritesNothingToASilentOne)
{
    create();
    auto* frame = dynamic_cast<TfmQpskToTransMux*>(w->fmQpskToTransMux);
    ASSERT_NE(frame, nullptr);
    const DevNodeId point = w->Tree().addFreqPoint("P");

    HeadEndUnit unit(SatelliteTransmuxUnit());
    click(unitOn(unit.device(), kTransmuxKind, point, true));
    EXPECT_TRUE(frame->IsActive());
    EXPECT_EQ(frame->edtTunerFreq1->text(), "12000");
    EXPECT_TRUE(frame->btnSetInput->isEnabled());

    click(point);
    FakeDevice silent("127.0.0.3");
    click(unitOn(silent, kTransmuxKind, point, true));
    silent.clearReceived();
    frame->btnSetInput->click();
    for (const auto& r : silent.received())
        EXPECT_FALSE(r.bytes.size() > 2 && r.bytes[1] == 0x52 && r.bytes[2] == 0x04) << "a block never read";
    EXPECT_FALSE(frame->btnSetInput->isEnabled());
    click(point);
}

}  // namespace
