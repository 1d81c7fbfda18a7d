#include "shell/mainwindow/MainPages.h"

#include "pages/TfmMuxPage.h"
#include "pages/TfmStandAloneScramblerPage.h"

namespace vek {

const MainPageTable& MainPageRows()
{
    // One row per page: {FirstGenPage::..., [](QWidget* owner) { return new ...(owner); }}.
    static const MainPageTable rows{
        {FirstGenPage::Multiplexer, [](QWidget* owner) { return new TfmMuxPage(owner); }},
        {FirstGenPage::StandAloneScrambler, [](QWidget* owner) { return new TfmStandAloneScramblerPage(owner); }},
    };
    return rows;
}

}  // namespace vek
