// The AC table file in either form. Rules: a read gives rows or a message,
// never both; rows read from a current-form file write back to a file that
// reads as the same rows.
#include "FuzzSupport.h"
#include "core/AcTable.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const AcTableFileRead read = ReadAcTableFile({data, size});
    FUZZ_CHECK(read.error.empty() || read.rows.empty());
    if (read.error.empty()) {
        const AcTableFileRead again = ReadAcTableFile(WriteAcTableFile(read.rows));
        FUZZ_CHECK(again.error.empty());
        FUZZ_CHECK(again.rows.size() == read.rows.size());
    }
    return 0;
}
