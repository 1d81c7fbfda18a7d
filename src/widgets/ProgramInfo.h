#pragma once
// Editing one program in the program information dialog and a channel's CA
// list in the "Modify CA" dialog.
//
//   if (ShowProgramInfo(record)) send(record);   // false: cancelled, record unchanged
//   EditCaList(0x47, type, 0x08, ip, port, channel, lvCa, caList);
//
// The dialog's texts are read back completely before anything is stored: a
// text that is not a number throws ConvertError (run under Guarded) and leaves
// the record or list as it was.
#include "core/ProgramRecords.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek {

enum class ProgramInfoForm {
    WithProvider,     // stream rows named by StreamTypeName
    IsdbWithProvider, // stream rows named by StreamKindLabel
    NoProvider,       // stream rows named by StreamKindLabel
};

// The rows of a program, in dialog order: name, number, PMT PID, PCR PID,
// service type, provider (not in NoProvider), one per stream, one per ECM PID.
std::vector<ProgramInfoRow> ProgramInfoRows(const ProgramRecord& record, ProgramInfoForm form);
std::vector<ProgramInfoRow> ProgramInfoRows(const IsdbProgramRecord& record);
// Reads the rows back into the record; all or nothing.
void ReadProgramInfoRows(const std::vector<ProgramInfoRow>& rows, ProgramRecord& record, ProgramInfoForm form);
void ReadProgramInfoRows(const std::vector<ProgramInfoRow>& rows, IsdbProgramRecord& record,
                         std::uint8_t listedBeyond = 0);

// A record that holds less than the unit listed (listedBeyond) goes back
// only with a name typed in place of the cut one: an untouched cut name, or
// streams and ECM PIDs beyond the record, throw ConvertError naming them.
// nameTyped is the name as the dialog gives it back.
void RefuseWhatTheRecordCannotHold(const ProgramRecord& record, const QString& nameTyped);
// The same for the streams and ECM PIDs of a record of another layout
// (ListedBeyond bits): throws ConvertError naming what the unit listed beyond it.
void RefuseListedBeyondRecord(std::uint8_t listedBeyond);

bool ShowProgramInfo(ProgramRecord& record);
// The ISDB record has no room for the mark: listedBeyond (ListedBeyond bits)
// comes beside it, with the same refusal.
bool ShowProgramInfo2(IsdbProgramRecord& record, std::uint8_t listedBeyond = 0);
bool ShowProgramInfo3(ProgramRecord& record);

// Shows the view's rows in "Modify CA"; on OK stores them in the list, sends
// it to the unit (b0 b1 b2 channel) and shows the stored rows. Nothing happens
// for channel 0. More than 64 rows are refused with a message, and a list
// the unit did not take is reported. True when the unit answered.
bool EditCaList(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const std::string& ip, int port,
                std::uint8_t channel, QTreeWidget* view, CaSystemList& list);
// The same edit with the unit's own send (true when the unit answered).
bool EditCaList(std::uint8_t channel, QTreeWidget* view, CaSystemList& list,
                const std::function<bool(const CaSystemList&)>& send);

}  // namespace vek
