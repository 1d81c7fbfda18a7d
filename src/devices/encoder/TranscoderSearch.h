#pragma once
// The exchanges the transcoders share: the input's program list, and the
// channel search: after the unit was told to search,
// its status is polled until an end state, a lost reply or the window's
// end; the shapes light with the progress and the operator is told the
// total, or that nothing was found or the tuner did not lock.
//
//   TranscoderSearch search{.parent = this, .states = shpSearchState, .line = shpLine, .button = btnsearch,
//                           .ip = GetIp(), .port = GetPort(), .type = 0xA0};
//   std::optional<SearchStatusReply> last = RunTranscoderSearch(search);
#include "core/TranscoderReplies.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;

namespace vek {

class TYesNoShape;

struct TranscoderSearch {
    QWidget* parent = nullptr;
    std::array<TYesNoShape*, 4> states{};
    TYesNoShape* line = nullptr;
    QPushButton* button = nullptr;
    std::string ip;
    int port = 0;
    std::uint8_t type = 0;  // the status request is 47 type 17
    int pauseMs = 200;
    int totalPauseMs = 300;
    int windowMs = 15000;
    int pollTimeoutMs = 1000;  // each status request
};

// Runs the search loop; the last status read, nullopt when its reply was lost.
// The shapes are hidden and the button enabled again when it ends.
std::optional<SearchStatusReply> RunTranscoderSearch(const TranscoderSearch& search);

// Hides the four progress shapes and the line.
void HideSearchShapes(const TranscoderSearch& search);

// The input's program list (47 type 13, in fragments); nullopt when no data came.
std::optional<std::vector<TranscoderProgramEntry>> ReadTranscoderPrograms(const std::string& ip, int port,
                                                                          std::uint8_t type, int timeoutMs);

}  // namespace vek
