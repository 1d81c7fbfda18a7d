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
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace vek {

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

    // blank: what the view shows while no value of the new unit is known.
    [[nodiscard]] UnitView Add(std::function<void()> blank);
    // Every registered view blanked, in the order they were added.
    void Blank() const;
    std::size_t Count() const { return registry_->blanks.size(); }

private:
    std::shared_ptr<UnitView::Registry> registry_;
};

}  // namespace vek
