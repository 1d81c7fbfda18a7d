#include "shell/mainwindow/MainPages.h"

#include "devices/mux/TfmEnMulPage.h"
#include "pages/TfmMuxPage.h"

namespace vek {

const MainPageTable& MainPageRows()
{
    // One row per page: {FirstGenPage::..., [](QWidget* owner) { return new ...(owner); }}.
    static const MainPageTable rows{
        {FirstGenPage::Multiplexer, [](QWidget* owner) { return new TfmMuxPage(owner); }},
        {FirstGenPage::SuperEncoder, [](QWidget* owner) { return new TfmEnMulPage(owner); }},
    };
    return rows;
}

}  // namespace vek
