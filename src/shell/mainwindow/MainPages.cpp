#include "shell/mainwindow/MainPages.h"

#include "pages/TfmDs3Page.h"
#include "pages/TfmMuxPage.h"

namespace vek {

const MainPageTable& MainPageRows()
{
    // One row per page: {FirstGenPage::..., [](QWidget* owner) { return new ...(owner); }}.
    static const MainPageTable rows{
        {FirstGenPage::Multiplexer, [](QWidget* owner) { return new TfmMuxPage(owner); }},
        {FirstGenPage::Ds3Adaptor, [](QWidget* owner) { return new TfmDs3Page(owner); }},
    };
    return rows;
}

}  // namespace vek
