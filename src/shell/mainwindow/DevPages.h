#pragma once
// Building the device pages of the main window: one hidden tab page per
// device type, holding that type's frame, remembered in the frame table.
#include "frames/TDevInfos.h"
#include "frames/TfmDev.h"

#include <QString>

namespace vek {

class TPageControl;
class TTabSheet;

// What of the main window the page builders use.
struct TDevPageHost {
    TPageControl* PageControl1 = nullptr;
    const TImageList* ImageList2 = nullptr;
};

// "Tab" + decimal for the pages the main window names after their enabling
// code (10, 14, 16, 17, 83, 84, 85, 21); "TabDev" + two hexadecimal digits
// for every other page.
QString DevPageName(int enablingCode);

// A page whose frame the main window creates itself, and the code under which
// the frame is found in the frame table (the device-tree kind that selects it).
struct TBuiltinDevPage {
    int EnablingCode;
    int FrameCode;
    const char* Caption;
};
// The built-in pages that go into the frame table, in creation order.
const std::vector<TBuiltinDevPage>& BuiltinDevPages();
// The frame-table code of a built-in page's enabling code (83 -> 18); any
// other code maps to itself.
int BuiltinFrameCode(int enablingCode);

// Builds one page: a tab page in PageControl1 captioned with the text, the
// factory's frame on it, prepared as every new frame is (address 127.0.0.1:0,
// captions, inactive, the main window's images). A failure of the factory or
// of the frame's preparation removes the half-built page (and its frame),
// shows the page control as it was, and propagates.
void CreateDevPage(const QString& text, TfmDev*& frame, TTabSheet*& page, const TDevPageHost& host,
                   const DevFrameFactory& factory);

// Both do nothing (and return none) for a type code this build does not
// enable; otherwise they build the page with its tab hidden and enter the
// frame in the frame table, or throw and leave no page (a full table too). The built-in variant also offers the type in the
// equipment dialogs.
TfmDev* CreateBuiltinDevPage(const TDevPageHost& host, int devType, const QString& text,
                             const DevFrameFactory& factory);
TfmDev* CreateRegisteredDevPage(const TDevPageHost& host, int devType, const QString& text,
                                const DevFrameFactory& factory);

// At the main window's creation: every enabled registered type is offered in
// the equipment dialogs, and the pages of the types that are not deferred are
// built.
void CreateRegisteredDevPages(const TDevPageHost& host);
// On the selection of a device of that type: builds a registered page that
// does not exist yet (once, even when the type is not enabled).
void CreateDeferredDevPage(const TDevPageHost& host, int devType);
// A frame whose controls failed to build leaves as a failed start-up page
// does: out of the frame table, its page (and it) deleted, so the next
// selection of the type builds a new one.
void RemoveFailedDevPage(TfmDev* frame, int devType);

}  // namespace vek
