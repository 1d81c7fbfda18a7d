/*
 * Maps an input-type code to a tuner panel and makes that panel the visible one. The two tables
 * are built once, on first use, and shared as const; ShowTunerPanel looks the code up in the one
 * it is given.
 */
#include "widgets/TunerKindTable.h"

#include "widgets/TfmD4DTuners.h"
#include "widgets/TunerSlot.h"

#include <QComboBox>
#include <QLabel>

namespace vek {

const TunerKindEntry* TunerKindTable::Find(int code) const
{
    for (const TunerKindEntry& entry : entries)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

namespace {

std::vector<TunerKindEntry> CommonKindEntries()
{
    return {{0, TunerKind::Asi}, {2, TunerKind::DvbC}, {3, TunerKind::DvbS}, {4, TunerKind::DvbS}, {5, TunerKind::DvbT}};
}

QWidget* TunerKindPanel(TunerKind kind, const TunerSlot& slot)
{
    switch (kind) {
    case TunerKind::Asi: return slot.asi;
    case TunerKind::DvbC: return slot.dvbc;
    case TunerKind::DvbS: return slot.dvbs;
    case TunerKind::DvbT: return slot.dvbt;
    case TunerKind::None: break;
    }
    return nullptr;
}

}  // namespace

const TunerKindTable& CommonTunerKinds()
{
    static const TunerKindTable table{CommonKindEntries(), false};
    return table;
}

const TunerKindTable& TunerMuxKinds()
{
    static const TunerKindTable table = [] {
        TunerKindTable t{CommonKindEntries(), true};
        t.entries.push_back({6, TunerKind::DvbT, false});
        return t;
    }();
    return table;
}

void ShowTunerPanel(const TunerKindTable& table, int code, const TunerSlot& slot)
{
    const TunerKindEntry* entry = table.Find(code);
    // Leaving this early also keeps the mode rows enabled or disabled as the last listed code set
    // them.
    if (!entry && table.unlistedKeepsPanel)
        return;
    // Null equals no panel, so the loop then hides all four.
    QWidget* shown = entry ? TunerKindPanel(entry->kind, slot) : nullptr;
    for (QWidget* panel : slot.Panels())
        panel->setVisible(panel == shown);
    // Set on each DVB-T code, so a 5 after a 6 enables the rows again.
    if (entry && entry->kind == TunerKind::DvbT)
        for (QWidget* control : slot.TerrestrialModeRows())
            control->setEnabled(entry->terrestrialModes);
}

}  // namespace vek
