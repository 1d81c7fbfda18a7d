/*
 * Keeps blank callbacks in a map under rising ids, so walking the map gives the order of
 * registration. Each handle holds its id and a weak pointer to the map, and erases its entry when
 * it is destroyed or assigned over.
 */
#include "frames/UnitViews.h"

#include <vector>

namespace vek {

UnitView::~UnitView() { Release(); }

UnitView::UnitView(UnitView&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_)
{
    other.registry_.reset();
}

UnitView& UnitView::operator=(UnitView&& other) noexcept
{
    if (this != &other) {
        Release();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.registry_.reset();
    }
    return *this;
}

void UnitView::Release()
{
    // The lock fails once the registry is gone; there is then nothing to erase.
    if (const std::shared_ptr<Registry> registry = registry_.lock())
        registry->blanks.erase(id_);
    registry_.reset();
}

UnitView UnitViews::Add(std::function<void()> blank, std::vector<ReadMark*> marks)
{
    const std::uint64_t id = registry_->next++;
    registry_->blanks.emplace(id, [blank = std::move(blank), marks = std::move(marks)] {
        for (ReadMark* mark : marks)
            mark->Forget();
        if (blank)
            blank();
    });
    return {registry_, id};
}

void UnitViews::Blank() const
{
    // A blank may end or add registrations: each is looked up when its turn comes.
    std::vector<std::uint64_t> ids;
    for (const auto& entry : registry_->blanks)
        ids.push_back(entry.first);
    for (std::uint64_t id : ids) {
        const auto it = registry_->blanks.find(id);
        if (it == registry_->blanks.end())
            continue;
        // Called through a copy, since the callback may erase its own map entry while it runs.
        const std::function<void()> blank = it->second;
        blank();
    }
}

}  // namespace vek
