#pragma once
// Frames made the way the main window makes its pages: their controls wait
// for the first use. The first uses, the main window's calls before one, and
// what a tab control shows, to compare such a frame with one built at once.
#include "frames/TfmDev.h"

#include <QColor>
#include <QPixmap>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vek::test {

template <class Frame>
std::unique_ptr<Frame> MakeDeferredFrame()
{
    const DeferContent deferred;
    return std::make_unique<Frame>(nullptr);
}

// What the main window tells a page right after making it.
inline void PreparePage(TfmDev& frame, const std::string& ip, int port, const TImageList* images)
{
    frame.SetAddress(ip, port);
    frame.LoadCaptions();
    frame.SetActive(false);
    frame.SetImageList(images);
}

struct FirstUse {
    const char* name;
    std::function<void(TfmDev&)> use;
};

inline const FirstUse kFirstUses[] = {
    {"EnsureContent", [](TfmDev& f) { f.EnsureContent(); }},
    {"SetActive(true)", [](TfmDev& f) { f.SetActive(true); }},
    {"show", [](TfmDev& f) { f.show(); }},
};

// The main window's node images: each a distinct colour.
inline TImageList DistinctImages(int count)
{
    TImageList images;
    for (int i = 0; i < count; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor::fromHsv(i * 360 / count, 255, 255));
        images.append(QIcon(pixmap));
    }
    return images;
}

struct TabLook {
    QString text;
    qint64 icon;  // the shown icon's cache key; 0 without one
    bool visible;
    friend bool operator==(const TabLook&, const TabLook&) = default;
    friend void PrintTo(const TabLook& tab, std::ostream* os)
    {
        *os << '"' << tab.text.toStdString() << "\" icon " << tab.icon << (tab.visible ? "" : " hidden");
    }
};

inline std::vector<TabLook> TabsOf(const QTabWidget* tabs)
{
    std::vector<TabLook> out;
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        const QIcon icon = tabs->tabIcon(i);
        out.push_back({tabs->tabText(i), icon.isNull() ? 0 : icon.cacheKey(), tabs->isTabVisible(i)});
    }
    return out;
}

}  // namespace vek::test
