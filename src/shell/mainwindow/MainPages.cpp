#include "shell/mainwindow/MainPages.h"

namespace vek {

const MainPageTable& MainPageRows()
{
    // One row per page: {FirstGenPage::..., [](QWidget* owner) { return new ...(owner); }}.
    static const MainPageTable rows{};
    return rows;
}

}  // namespace vek
