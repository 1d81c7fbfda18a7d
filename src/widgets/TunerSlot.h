#pragma once
// One tuner input slot: the four input panels of TfmD4DTuners.h on one sheet,
// of which the host shows the one its unit reports. The one show and read of
// a slot's TunerRecord for every host with tuner inputs.
//
//   TunerSlot slot = TunerSlot::Create(sheet, TunerPanelCopy::Plain);
//   ShowOutputParams(block.kinds[ch], slot, block.records[ch]);
//   ReadOutputParams(block.kinds[ch], slot, record);   // throws ConvertError
// A host whose units report other input types passes its kind table
// (TunerKindTable.h) first.
#include "core/TunerBlock.h"
#include "widgets/TfmD4DTuners.h"

#include <array>

namespace vek {

struct TunerKindTable;

struct TunerSlot {
    TfmD4DDvbc* dvbc = nullptr;
    TfmD4DDvbs* dvbs = nullptr;
    TfmD4DDvbt* dvbt = nullptr;
    TfmD4DAsi* asi = nullptr;

    // Builds the four panels on sheet at (2, 4), captions and lists filled,
    // the DVB-C panel shown until the slot's type is known.
    static TunerSlot Create(QWidget* sheet, TunerPanelCopy copy);

    std::array<QWidget*, 4> Panels() const { return {dvbc, dvbs, dvbt, asi}; }
    std::array<TunerLevelGauges*, 3> Gauges() const { return {dvbc, dvbs, dvbt}; }
    std::array<TunerProgramRow*, 4> ProgramRows() const { return {dvbc, dvbs, dvbt, asi}; }
    // The DVB-T rows a kind without terrestrial modes does not offer.
    std::array<QWidget*, 4> TerrestrialModeRows() const;
    // The panel of the input type, or null for IP and unknown types.
    QWidget* PanelOf(int type) const;
    // The program row of the panel of the input type, or null.
    TunerProgramRow* ProgramRowOf(int type) const;

    void SetLevels(int strength, int quality) const;
    // Every panel with no value of a unit's: empty edits, nothing chosen,
    // the gauges at 0 and the panels laid out as built (ShowNoKind).
    // ReadOutputParams keeps the record's field under such a control until
    // a record is shown or the operator gives it a value.
    void ShowUnknown() const;
    // The DVB-C panel shown and every row offered, as before a unit told
    // the slot's input type.
    void ShowNoKind() const;
};

// Shows the panel of type and writes the record into all three tuner panels.
void ShowOutputParams(int type, const TunerSlot& slot, const TunerRecord& record);
// Writes the panel of type into its own fields of record; other types write
// nothing; a control left blank by ShowUnknown keeps its field as the record
// holds it. A text that is not a number throws ConvertError;
// fields converted before it stay written.
void ReadOutputParams(int type, const TunerSlot& slot, TunerRecord& record);
// The same by the host's kind table.
void ShowOutputParams(const TunerKindTable& table, int type, const TunerSlot& slot, const TunerRecord& record);
void ReadOutputParams(const TunerKindTable& table, int type, const TunerSlot& slot, TunerRecord& record);

}  // namespace vek
