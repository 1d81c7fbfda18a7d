/*
 * Registers the program's device types at start and releases their names at the end. The names are
 * loaded before the first registration runs, and the registrations then follow one another in a
 * fixed order.
 */
#include "shell/app/DeviceTypeRegistrations.h"

#include "core/DeviceTypeNames.h"
#include "devices/encoder/EncoderRegistrations.h"
#include "devices/ipqam/IpqamRegistrations.h"
#include "devices/modulator/ModulatorRegistrations.h"
#include "devices/mux/MuxRegistrations.h"
#include "devices/scrambler/ScramblerRegistrations.h"

namespace vek {

void RegisterDeviceTypes()
{
    LoadDeviceTypeNames();
    // The order is the order of the equipment dialogs' type list.
    RegisterAtscTModulator();
    RegisterSDIEncoder();
    RegisterD64Allocator();
    RegisterD66Encoder();
    RegisterD67();
    RegisterD68();
    RegisterD69();
    RegisterD70();
    RegisterD71();
    RegisterD72();
    // Not sorted by number: D51 comes between D72 and D73, and moving a line moves its entry in
    // the type list.
    RegisterD51();
    RegisterD73();
    RegisterD75();
    RegisterD76();
    RegisterD77();
    RegisterD79();
    RegisterD85();
    RegisterD86();
    RegisterD83();
    RegisterD78();
    RegisterD87();
    RegisterD88();
    RegisterD89();
    RegisterD90();
    RegisterD92();
    RegisterD91();
    RegisterD93();
    RegisterD94();
    RegisterDA0();
    RegisterD4A();
    RegisterD4B();
    RegisterD4C();
    RegisterD4E();
    RegisterD4D();
    RegisterDA2();
    RegisterD4F();
    RegisterD99();
}

void ReleaseDeviceTypes() { ReleaseDeviceTypeNames(); }

}  // namespace vek
