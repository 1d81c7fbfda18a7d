#pragma once
// One remux output program as rows of the program information dialog
// (TAboutBox13) and back: names, program number, PMT PID, PCR PID, the
// service type (layout A) and one row per stream (type, PID).
//
//   auto rows = MuxProgramInfoRows(record, MuxRecordLayout::A);
//   if (TAboutBox13::Edit(rows)) ReadMuxProgramInfoRows(rows, record, MuxRecordLayout::A);
#include "core/MuxProgramRecord.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <vector>

namespace vek {

std::vector<ProgramInfoRow> MuxProgramInfoRows(const MuxProgramRecord& record, MuxRecordLayout layout);

// Numbers are hexadecimal digits only (no prefix); a text that is not
// throws ConvertError and the record stays as it was. The stream count is
// kept: the rows edit the streams that are there. A record that holds fewer
// streams than the unit listed is refused (ConvertError naming them).
void ReadMuxProgramInfoRows(const std::vector<ProgramInfoRow>& rows, MuxProgramRecord& record,
                            MuxRecordLayout layout);

}  // namespace vek
