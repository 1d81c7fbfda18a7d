#pragma once
// The programs of the stand-alone scrambler (family 0x40) on its page: the
// program tree (programs of the unit's input, the streams each scrambles)
// and the program panel `Panel1` with the selected program's name and, per
// CA channel, its AC index and ECM PID. The masks, AC indexes and ECM PIDs
// travel in the configuration block (pages/StandAloneScramblerConfig.h),
// which holds them for the first 32 programs only; the others are shown but
// have nothing to edit.
//
//   StandAloneScramblerPrograms programs(unit, TreeView4, *config, page);
//   programs.ReadScramblerPrograms();   // 47 40 02; the masks follow with the block
//   config->Read();
//   programs.ShowSelectedProgram();
//
// The tree's popup menu opens the CAT and the PMT of the program under it
// in their editors and writes them back after OK.
#include <QWidget>

#include <array>
#include <cstdint>
#include <span>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTreeWidget;

namespace vek {

class D70ProgramTree;
class StandAloneScramblerConfig;
class UnitAddress;

class StandAloneScramblerPrograms : public QWidget {
public:
    // The page's room for the list: 65 entries.
    static constexpr std::size_t kListRoom = 3000;
    // The block's per-program arrays and masks.
    static constexpr int kBlockPrograms = 32;
    static constexpr std::size_t kEcmPidAt = 22;
    static constexpr std::size_t kAcIndexAt = 86;

    StandAloneScramblerPrograms(const UnitAddress& unit, QTreeWidget* tree, StandAloneScramblerConfig& config,
                                QWidget* parent);

    // The unit's current list (47 40 02, listTimeoutMs a datagram) or its
    // list after parsing its input again (47 40 01); false when no whole
    // list came, which leaves the root alone.
    bool ReadScramblerPrograms();
    bool ParseScramblerPrograms(int timeoutMs);
    // No program nodes, an empty panel, program 0 selected.
    void Reset();
    // The panel from the block for the selected program.
    void ShowSelectedProgram();
    int SelectedProgram() const { return selected_; }
    D70ProgramTree& Tree() { return *tree_; }

    void EditCat();
    void EditPmt();

    QLineEdit* Edit45;  // the selected program's name
    std::array<QComboBox*, 4> cbAcIndex{};
    std::array<QLineEdit*, 4> edtEcmPid{};
    QMenu* pmScrambler;
    QAction* pmiScramblerCat;
    QAction* pmiScramblerPmt;

    int listTimeoutMs = 500;
    int sectionTimeoutMs = 500;

private:
    bool ReadList(std::uint8_t command, int timeoutMs, bool parsed);
    void ShowProgram(int index);
    // The channel's 120-byte record in the kept block; empty before a good
    // read and for a channel the unit lacks.
    std::span<std::uint8_t> Record(int c);
    void AcIndexChange(int c);
    void EcmPidExit(int c);
    void PopUp(const QPoint& at);
    void EnableRows();

    const UnitAddress& unit_;
    QTreeWidget* view_;
    StandAloneScramblerConfig& config_;
    D70ProgramTree* tree_;
    int selected_ = 0;
};

}  // namespace vek
