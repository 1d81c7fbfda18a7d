#pragma once
// The satellite modulator's program selection for descrambling: the unit
// parses its input, the page lists the programs found and the operator moves
// them to the descrambled list and back. Each list is read program by program
// (core/BissProgramList.h); the trees keep texts and program indexes only,
// of the unit addressed now: a change of unit empties them.
#include "frames/UnitViews.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace vek {

class TfmDev;
struct BissProgramList;

class BissProgramPage : public QWidget {
    Q_OBJECT
public:
    // frame gives the unit's address; family is byte 1 of every request.
    BissProgramPage(const TfmDev& frame, std::uint8_t family);
    ~BissProgramPage() override;

    void btnParseInClick();
    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnToClick();
    void btnUnSelectClick();
    void LoadCaptions();

    // Root nodes: one per program, its data the program index on the unit.
    void FillBissProgramTree(const BissProgramList& list, QTreeWidget* tree, bool all);

    QTreeWidget* tvInputProgram;
    QTreeWidget* tvOut1Program;
    QToolButton* btnRefreshInput;
    QToolButton* btnRefreshOut;
    QToolButton* btnTo;
    QToolButton* btnUnSelect;
    QPushButton* btnParseIn;
    QLineEdit* edtTimeout;
    // What one second of edtTimeout waits; tests shorten it.
    int msPerTimeoutSecond = 1000;

private:
    int TimeoutMs() const;
    // Reads a list; a read that stopped early says so and keeps what came whole.
    std::unique_ptr<BissProgramList> ReadList(std::uint8_t list, int timeoutMs);
    void SendSelection(QTreeWidget* tree, std::uint8_t on);

    const TfmDev& frame_;
    std::uint8_t family_;
    UnitView unitView_;
};

}  // namespace vek
