/*
 * Builds the list of emulated head-end units by calling one builder after another, in a fixed
 * order that the caller receives unchanged. Where a unit needs a longer list, another block or an
 * alarm, its state or its profile is adjusted first and then pushed. The variant goes to a few
 * builders as an argument, and a last pass writes it into each finished profile.
 */
#include "support/emulator/EveryUnit.h"

#include "support/emulator/Ds3AdapterUnit.h"
#include "support/emulator/QpskModulatorUnit.h"
#include "support/emulator/FirstGenEncoderUnit.h"
#include "support/emulator/Enc4in1EncoderUnit.h"
#include "support/emulator/FirstGenQamUnit.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/emulator/TranscoderUnitDA0.h"
#include "support/emulator/IpGatewayTxUnits.h"
#include "support/emulator/EnMulUnit.h"
#include "support/emulator/QpskToQamUnits.h"
#include "support/emulator/TeleTextMuxUnits.h"
#include "support/emulator/IpMux79Unit.h"
#include "support/emulator/New4In1EncoderUnit.h"
#include "support/emulator/FourOutMuxUnits.h"
#include "support/emulator/TunerGatewayUnit.h"
#include "support/emulator/TunerMuxUnit.h"
#include "support/emulator/AdapterUnits.h"
#include "support/emulator/DecoderUnitD78.h"
#include "support/emulator/Ds3QamModulatorUnits.h"
#include "support/emulator/EmulatedAcRecords.h"
#include "support/emulator/EncoderUnits.h"
#include "support/emulator/GatewayMuxUnit.h"
#include "support/emulator/HdEncoderUnits.h"
#include "support/emulator/IpDecoderUnits.h"
#include "support/emulator/IpqamRemux.h"
#include "support/emulator/IpqamUnits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/emulator/IsdbTModulatorUnit.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/emulator/MuxEncoderUnits.h"
#include "support/emulator/Mul12In2OutUnit.h"
#include "support/emulator/QamModulatorUnits.h"
#include "support/emulator/SatModulatorUnits.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/SingleEncoderUnits.h"
#include "support/emulator/SingleOutputMuxUnits.h"
#include "support/emulator/TranscoderUnitD92.h"
#include "support/emulator/TransmuxUnits.h"
#include "support/emulator/TransmuxMemberUnits.h"

#include <string>

namespace vek::test {

// Only TeleTextMuxState, TransmuxUnit and Ds3QamModulatorUnit get the variant while they are
// built; the other units receive it through the profile's field in the closing loop. A new unit
// may go anywhere before that loop, but its place is also its place in the returned list.
std::vector<UnitProfile> EveryEmulatedUnit(int variant)
{
    std::vector<UnitProfile> profiles;
    profiles.push_back(IpqamUnit(0x4A));
    // push_back copies the profile, so status bits and alarms are set on a local one first; a
    // change to ipQam after the push would not reach the list.
    UnitProfile ipQam = IpqamUnit(0x90);
    ipQam.statusBits = 3;
    ipQam.alarms = {5, 7};
    profiles.push_back(ipQam);
    profiles.push_back(IpqamUnit(0x86));
    // The default argument makes a new FirstGenQamState at each call, so this unit shares its
    // values with no other. The alarm belongs to the profile, not to that state.
    UnitProfile qam = FirstGenQamUnit();
    qam.alarms = {14};
    profiles.push_back(qam);
    profiles.push_back(TeleTextMuxUnit(TeleTextMuxState::Plausible(2, variant)));
    auto qpskToQam = QpskToQamState::Plausible();
    // Adds 22 entries whose numbers and PIDs all follow from n, so none repeats: n = 4 gives 0x104
    // with PMT PID 0x140 and stream PID 0x141, n = 25 gives 0x119 with 0x290 and 0x291.
    for (int n = 4; n <= 25; ++n) {  // a list of two datagrams
        const auto pmt = static_cast<std::uint16_t>(0x100 + 16 * n);
        const std::string name = "Program " + std::to_string(n);
        qpskToQam->programs.push_back(QpskToQamState::Entry(static_cast<std::uint16_t>(0x100 + n),
                                                            static_cast<std::uint16_t>(pmt + 1), pmt,
                                                            {{2, static_cast<std::uint16_t>(pmt + 1)}}, name.c_str()));
    }
    profiles.push_back(QpskToQamUnit(qpskToQam));
    // The scramblers' program lists and AC tables take several datagrams, so
    // that the walks read joins.
    profiles.push_back(StandAloneScramblerUnit(false, ScramblerListOf(StandAloneScramblerProgramList(), 25),
                                               PaddedAcBuffer(ManyAcRecords(1, 70))));
    profiles.push_back(SingleOutputMuxUnit(SingleOutputMuxState::Plausible()));
    profiles.push_back(HeadEndUnit::DvbTModulator());
    profiles.push_back(HeadEndUnit::DtmbModulator());
    profiles.push_back(EncoderUnits::D71());
    profiles.push_back(Mul12In2OutUnit());
    profiles.push_back(EncoderUnits::D73());
    profiles.push_back(MuxEncoderUnits::D66());
    profiles.push_back(MuxEncoderUnits::D87());
    profiles.insert(profiles.end(), {HdEncoderUnits::D61(2), HdEncoderUnits::D77()});
    for (int ipqam : {0x91, 0x4C, 0x4D, 0x4F})
        profiles.push_back(IpqamUnit(ipqam));
    profiles.push_back(TransmuxUnit(variant));
    profiles.push_back(Ds3QamModulatorUnit(variant));
    profiles.push_back(TranscoderUnits::D92());
    profiles.push_back(DecoderUnits::D78(30));  // lists of two datagrams, as the next ones
    for (int sat : {0x76, 0x4B}) profiles.push_back(SatModulatorUnit(sat));
    for (UnitProfile& p : TerrestrialModulatorUnits::All()) profiles.push_back(p);
    // The AC buffer is replaced outright, while the program list below is made from the plausible
    // one already in the state. Both are in place before the unit is built.
    auto scrambler = ScramblerState::Plausible();
    scrambler->acBuffer = PaddedAcBuffer(EmulatedAcTableOfPieces());
    // Fifty programs: a list of three datagrams, two of them as long as each
    // other, that the page reads twice to take.
    scrambler->programList = ScramblerListOf(scrambler->programList, 50);
    profiles.push_back(ScramblerUnit(scrambler));
    profiles.insert(profiles.end(), {SingleEncoderUnits::Sdi(), SingleEncoderUnits::IpEncoder()});
    profiles.push_back(IsdbTModulatorUnit::Unit());
    profiles.push_back(QamModulatorUnits::D88(1));
    // The elements of a braced list are const, so the loop takes each profile by value; a plain
    // UnitProfile& as in the loop over All() would not compile here.
    for (UnitProfile p : {IpDecoderUnit(30), GatewayRxUnit(30)}) profiles.push_back(p);
    profiles.push_back(GatewayMuxUnit(40));
    profiles.push_back(IsdbMuxUnit());
    profiles.insert(profiles.end(), {AdapterUnits::E1Adapter(), AdapterUnits::D75(), AdapterUnits::D65()});
    profiles.push_back(TunerMuxUnit(40));
    profiles.push_back(TunerGatewayUnit());
    // Kind 15's program edit sends a name and a provider that fill their fields.
    for (int fourOut : {11, 15}) {
        // Either call makes a new state, so a route or item written to the kind 11 unit does not
        // show on the kind 15 one.
        auto fourOutState = fourOut == 15 ? FourOutMuxState::FilledNames() : FourOutMuxState::Plausible();
        // Input 1 already holds three programs, so this adds 37, named P1-4 to P1-40, which the
        // matrix routes nowhere.
        fourOutState->FillInput(1, 40);  // a list of two datagrams
        profiles.push_back(FourOutMuxUnit(fourOut, fourOutState));
    }
    profiles.push_back(IpMux79Unit());
    profiles.push_back(New4In1EncoderUnit());
    profiles.push_back(EnMulUnit(EnMulState::Plausible()));
    // Starts from the same plausible values as the unit before it and exchanges only the block,
    // before D99Unit receives the state.
    auto d99 = EnMulState::Plausible();
    d99->block = EnMulState::D99Block();
    profiles.push_back(D99Unit(d99));
    profiles.insert(profiles.end(), {TsOverIpUnit(), IpGatewayTxUnit()});
    profiles.push_back(TranscoderUnits::DA0(40));
    profiles.push_back(Ds3AdapterUnit());
    profiles.push_back(QpskModulatorUnit(QpskModulatorState::Plausible()));
    profiles.push_back(SingleChannelEncoderUnit());
    profiles.insert(profiles.end(), {FourTunerTransmuxUnit(), SatelliteTransmuxUnit()});
    profiles.push_back(Enc4in1EncoderUnit(Enc4in1EncoderState::Plausible()));
    // Runs last and by reference, so that it changes the stored profiles themselves. A unit pushed
    // after this loop would keep whatever variant its builder gave it.
    for (UnitProfile& p : profiles)
        p.variant = variant;
    return profiles;
}

}  // namespace vek::test
