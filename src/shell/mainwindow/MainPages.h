#pragma once
// The main window's own pages: one row per first-generation page that this
// build has. A kind whose page has no row shows the placeholder sheet.
// A page plugs in by implementing TMainPage (frames/TMainPage.h) and adding
// its row to MainPageRows() in MainPages.cpp.
#include "frames/TMainPage.h"
#include "shell/mainwindow/DeviceSelectionPlan.h"

#include <functional>
#include <vector>

class QWidget;

namespace vek {

struct MainPageRow {
    FirstGenPage page = FirstGenPage::None;
    std::function<TMainPage*(QWidget* owner)> create;
};
using MainPageTable = std::vector<MainPageRow>;

const MainPageTable& MainPageRows();

}  // namespace vek
