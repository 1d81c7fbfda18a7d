#pragma once
// Keeps a poll worker's query from crossing one the UI thread makes itself
// (inside a long read) on the same controls: the worker does not ask while
// the UI thread's query runs, and an answer it got is shown only when no UI
// query began since it asked, so an older answer never paints over a newer.
//
//   // worker                                      // UI thread
//   if (auto turn = turns.WorkerTurn()) {          { QueryTurns::UiQuery q(turns); show(ask()); }
//       auto answer = ask();
//       toUi([=] { if (turns.StillCurrent(*turn)) show(answer); });
//   }
#include <atomic>
#include <cstdint>
#include <optional>

namespace vek {

class QueryTurns {
public:
    // Marks a UI-thread query for its lifetime.
    class UiQuery {
    public:
        explicit UiQuery(QueryTurns& turns) : turns_(turns)
        {
            turns_.uiQueries_.fetch_add(1);
            turns_.epoch_.fetch_add(1);
        }
        ~UiQuery() { turns_.uiQueries_.fetch_sub(1); }
        UiQuery(const UiQuery&) = delete;
        UiQuery& operator=(const UiQuery&) = delete;

    private:
        QueryTurns& turns_;
    };

    // The worker's leave to ask; nullopt while a UI-thread query runs.
    std::optional<std::uint64_t> WorkerTurn() const
    {
        // The epoch first: a UI query that begins after this read changes it.
        const std::uint64_t turn = epoch_.load();
        if (uiQueries_.load() > 0)
            return std::nullopt;
        return turn;
    }
    // Whether an answer asked on this turn may still be shown.
    bool StillCurrent(std::uint64_t turn) const { return uiQueries_.load() == 0 && epoch_.load() == turn; }

private:
    std::atomic<int> uiQueries_{0};
    std::atomic<std::uint64_t> epoch_{0};
};

}  // namespace vek
