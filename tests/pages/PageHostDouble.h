#pragma once
// The main window as a page sees it: the selected unit, its online image,
// the timers the page starts and stops, and its version queries.
#include "frames/TMainPage.h"

#include <utility>
#include <vector>

namespace vek::test {

class PageHostDouble : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return online; }
    void RunTimer(MainTimer timer, TMainPage&, bool run) override { runs.push_back({timer, run}); }
    void ShowDevVersion() override { ++versionQueries; }

    SelectedNode node;
    bool online = true;
    std::vector<std::pair<MainTimer, bool>> runs;
    int versionQueries = 0;
};

}  // namespace vek::test
