#pragma once
// The 4-in-1 QAM modulator's PID filter page: per input a filter over all
// 8192 PIDs (bit i of byte k of a 1024-byte map stands for PID 8k + i, set =
// checked), read with 47 88 05 n and written with 47 88 06 n + map on a port
// of its own, with the input's "Psi Parser" and "PSI/SI Editor" buttons.
#include "frames/UnitViews.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QPushButton;
class QTabWidget;
class QWidget;

namespace vek {

class TfmDev;
class TfrPidFilter;

inline constexpr int kPidFilterPids = 8192;
inline constexpr std::size_t kPidFilterMapBytes = kPidFilterPids / 8;

// The check marks of the 8192 PIDs to their map and back.
std::vector<std::uint8_t> PackPidMap(const std::vector<bool>& checked);
std::vector<bool> UnpackPidMap(std::span<const std::uint8_t> map);

class D88PidFilterPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 2007;

    // Builds into tabPidFilter; pressGet runs the frame's Get after a tab's
    // "Psi Parser".
    D88PidFilterPage(TfmDev& frame, QWidget* tabPidFilter, std::function<void()> pressGet);

    // Says so and keeps the list when the unit does not answer.
    void GetFilter(int input);
    // Refused, with a word, until the list holds the 8192 PIDs read from
    // this unit: a change of unit empties every list. A write the unit does
    // not echo is told.
    void WriteFilter(int input);
    // 47 88 01 c for input c (0-3); from this page's tab also runs Get.
    void PsiParser(int input, bool fromFilterTab);
    void PsiEditor();

    int pidPort = kDefaultPort;  // the unit's filter port; tests move it
    QTabWidget* pgcCh = nullptr;
    std::array<TfrPidFilter*, 4> filters{};
    std::array<QPushButton*, 4> btnPsiParser{};
    std::array<QPushButton*, 4> btnPsiEdit{};

private:
    TfmDev& frame_;
    std::function<void()> pressGet_;
    UnitView unitView_;
};

}  // namespace vek
