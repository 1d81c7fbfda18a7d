/*
 * Maps J.83 annexes to the roll-off codes that carry them and back, and builds the gain lists for
 * the port page's combos and edits.
 */
#include "devices/ipqam/QamPortBlock.h"

#include "platform/Convert.h"

namespace vek {

std::optional<J83Annex> AnnexOfRollOff(int rollOffCode)
{
    switch (rollOffCode) {
    case 0:
    case 3: return J83Annex::B;
    case 1: return J83Annex::C;
    case 2: return J83Annex::A;
    default: return std::nullopt;
    }
}

std::optional<int> RollOffOfAnnex(J83Annex annex, int constellationCode)
{
    switch (annex) {
    case J83Annex::A: return 2;
    case J83Annex::C: return 1;
    case J83Annex::B:
        // AnnexOfRollOff gives B for both 0 and 3; the constellation decides which goes out.
        if (constellationCode == 5)
            return 3;
        if (constellationCode == 6)
            return 0;
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<ValueText> ComboGainItems()
{
    std::vector<ValueText> items;
    for (int k = 0; k <= 32; ++k)
        items.emplace_back(k, FloatToText(-k / 2.0));
    return items;
}

std::vector<SnapEntry> ChannelGainTable()
{
    std::vector<SnapEntry> table;
    for (int k = -20; k <= 20; ++k)
        table.push_back(TenthsEntry(k, k + 20));
    SortSnapTable(table);
    return table;
}

std::vector<SnapEntry> TotalGainTable()
{
    std::vector<SnapEntry> table;
    // Code 0 is 60 tenths, +6.0 dB; code 44 is 60 - 220 = -160 tenths, -16.0 dB.
    for (int i = 0; i <= 44; ++i)
        table.push_back(TenthsEntry(60 - 5 * i, i));
    SortSnapTable(table);
    return table;
}

}  // namespace vek
