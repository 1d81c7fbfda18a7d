#pragma once
// The device-type registry: each frame family registers its type code, the
// display text of its page, a factory for its frame and whether the page is
// built with the main window or on the first selection of such a device.
// Registration runs once at start-up, before any window exists; afterwards
// only the created flags change, on the UI thread.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace vek {

class TfmDev;

// Creates a family's frame owned by the given tab page.
using DevFrameFactory = std::function<TfmDev*(QWidget* owner)>;

struct TDevInfo {
    int DevType = 0;
    QString DisplayText;
    DevFrameFactory Factory;
    bool Created = false;   // the page of this type exists
    bool Deferred = false;  // built on the first selection, not with the main window
};

class TDevInfos {
public:
    void Add(int devType, const QString& text, DevFrameFactory factory, bool deferred);
    // The first entry with that code in registration order, or none.
    TDevInfo* Find(int devType) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    TDevInfo& At(int index) const { return *entries_.at(static_cast<std::size_t>(index)); }
    void Clear() { entries_.clear(); }

private:
    std::vector<std::unique_ptr<TDevInfo>> entries_;
};

// The process-wide registry.
TDevInfos& DevInfos();

void RegisterDeviceType(int devType, const QString& text, DevFrameFactory factory, bool deferred);
TDevInfo* FindDevInfo(int devType);

}  // namespace vek
