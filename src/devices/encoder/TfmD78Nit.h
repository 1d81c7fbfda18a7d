#pragma once
// The HD decoder's "ISDB NIT" tab: the remultiplexer's NIT frame on the
// decoder's own bytes (47 78 5A / 5B, channel 0), XY shown unsigned and rows
// edited with the decoder's dialog.
//
//   auto* nit = new TfmD78Nit(tab);
//   nit->SetUnit(frame, 0);
#include "devices/mux/TfmD89Nit.h"

namespace vek {

inline constexpr IsdbNitCommands kD78NitCommands{0x78, 0x5A, 0x5B};

class TfmD78Nit : public TfmD89Nit {
public:
    explicit TfmD78Nit(QWidget* parent = nullptr);
};

}  // namespace vek
