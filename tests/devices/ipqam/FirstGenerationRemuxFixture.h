#pragma once
// A first-generation remux page of one card (0x90, 0x4C or 0x86), bound to an
// emulated unit that keeps its program lists, mux modes, parameters, slot
// bindings and PID pass entries, with its captions loaded.
#include "RemuxUnitFixture.h"
#include "devices/ipqam/FirstGenerationRemuxPage.h"
#include "support/emulator/IpqamFirstGenerationRemux.h"

#include <QTreeWidget>

namespace vek::test {

template <class Page>
class FirstGenerationRemuxTest : public RemuxUnitFixture<Page> {
protected:
    FirstGenerationRemuxTest() : RemuxUnitFixture<Page>(AddIpqamFirstGenerationRemux) {}

    // The command bytes (byte 2) of every request since the last Forget.
    std::vector<int> Commands() const
    {
        std::vector<int> out;
        for (const auto& r : this->unit->device().received())
            if (r.bytes.size() >= 3 && r.bytes[0] == 0x47)
                out.push_back(r.bytes[2]);
        return out;
    }
};

}  // namespace vek::test
