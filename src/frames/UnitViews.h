#pragma once
// What a page shows from one unit, blanked together when its unit changes.
// Every binding of the kit (blocks, slices, side rows, lamps, item lists)
// registers with the unit it reads; a frame registers what it fills from
// the unit by code of its own (a status label, a program tree, a caption)
// the same way, once:
//
//   blankStatus_ = Views().Add([this] { lblStatus->setText(UnknownText()); });
//   Views().Blank();   // another unit (TfmDev::SetAddress does it)
//
// A registration ends with its UnitView; the registry may end first.
// Re-selecting the same unit blanks nothing: only a change of address or
// port does.
//
// What lets a page write a view back to its unit — the mark that the view
// holds what that unit gave — is registered with the view, and the blank
// drops it first: coming back to a unit after another finds the view as
// built and no mark, so nothing the unit never gave is written to it.
//
//   autoView_ = Views().Add([this] { ClearAutoBoxes(); }, {&autoRead_});
//   if (reply good) autoRead_.Note(GetIp(), GetPort());
//   if (!autoRead_.Is(GetIp(), GetPort())) { tell; return; }
#include "core/Selection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek {

// The unit a view was last filled from; none once its view is blanked.
class ReadMark {
public:
    void Note(std::string ip, int port)
    {
        ip_ = std::move(ip);
        port_ = port;
    }
    void Note(const SelectedNode& unit) { Note(unit.ip, unit.port); }
    bool Is(const std::string& ip, int port) const { return port_ >= 0 && ip == ip_ && port == port_; }
    bool Is(const SelectedNode& unit) const { return Is(unit.ip, unit.port); }
    void Forget() { port_ = -1; }

private:
    std::string ip_;
    int port_ = -1;
};

class UnitView {
public:
    UnitView() = default;
    ~UnitView();
    UnitView(UnitView&& other) noexcept;
    UnitView& operator=(UnitView&& other) noexcept;
    UnitView(const UnitView&) = delete;
    UnitView& operator=(const UnitView&) = delete;

private:
    friend class UnitViews;
    struct Registry {
        std::map<std::uint64_t, std::function<void()>> blanks;
        std::uint64_t next = 0;
    };
    UnitView(std::weak_ptr<Registry> registry, std::uint64_t id) : registry_(std::move(registry)), id_(id) {}
    void Release();

    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
};

class UnitViews {
public:
    UnitViews() : registry_(std::make_shared<UnitView::Registry>()) {}
    UnitViews(const UnitViews&) = delete;
    UnitViews& operator=(const UnitViews&) = delete;

    // blank: what the view shows while no value of the new unit is known;
    // marks: the view's read marks, forgotten before it is blanked. Each
    // mark outlives the returned registration.
    [[nodiscard]] UnitView Add(std::function<void()> blank, std::vector<ReadMark*> marks = {});
    // Every registered view blanked, in the order they were added.
    void Blank() const;
    std::size_t Count() const { return registry_->blanks.size(); }

private:
    std::shared_ptr<UnitView::Registry> registry_;
};

}  // namespace vek
