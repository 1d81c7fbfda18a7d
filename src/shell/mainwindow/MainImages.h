#pragma once
// The main window's image list: node images of the device tree, the alarm
// list's images and the status bar's sound icon, drawn here so that the
// program carries no picture files of its own but the logo.
#include "frames/TfmDev.h"

#include <QPixmap>

namespace vek {

// Indices of ImageList2 beyond the tree's node images (DevNodeImage).
enum MainImage : int {
    kImageSoundOn = 8,
    kImageSoundOff = 9,
};

// 52 entries: 0 frequency point, 3/4/6 channel, selected and unselected
// program of the frames' program trees (MulHelper), 8/9 sound on/off, 47 online,
// 48 offline, 49..51 the states of one IPQAM member; the others are empty.
TImageList MakeMainImages();

// The alarm list's own images: 0 a change of state ("Online", "Offline"),
// 1, 2, 3, 4, 7, 9 and 11 the alarms of the first-generation families.
inline constexpr int kAlarmImageCount = 12;
TImageList MakeAlarmImages();

// The built-in "LOGO" picture.
QPixmap BuiltinLogo();

}  // namespace vek
