#pragma once
// The ISDB-T modulator's "Layer" page: the unit parses its input, the page
// lists the programs found (one request per program), and the operator
// chooses the layers each program is sent in and the layer of the SI tables.
// Only programs read whole from this unit are listed, so a layer change
// never goes out for a program nobody saw.
#include "core/IsdbTReplies.h"
#include "frames/TfmDev.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class RadioGroup;

class IsdbProgramLayerPage : public QWidget {
    Q_OBJECT
public:
    explicit IsdbProgramLayerPage(const TfmDev& frame);

    void LoadCaptions();
    void SetTreeImages(const TImageList* images);
    // Another unit: no programs, no layer ticked.
    void Forget();

    void btnParseClick();
    // "Error" without a summary; a list cut short says how much came.
    void btnGetPrgInfClick();
    void TreeView1Change();
    void chkbLayerAClick();
    void rgSiTableLayerSelectClick();

    const IsdbTProgramList& Programs() const { return programs_; }

    QTreeWidget* TreeView1;
    QPushButton* btnParse;
    QPushButton* btnGetPrgInf;
    RadioGroup* rgSiTableLayerSelect;
    QGroupBox* GroupBox1;
    QCheckBox* chkbLayerA;
    QCheckBox* chkbLayerB;
    QCheckBox* chkbLayerC;
    int timeoutMs = 1000;

private:
    // Reads the list and fills the tree; false when the summary did not come.
    bool ReadPrograms();
    void FillTree();
    // The unit's SI table layer: its button, or none for a layer none offers.
    void ShowSiLayer();
    // Every layer box unknown: no program of this unit's is chosen.
    void ShowNoLayers();
    // The program index of the root above the selected node; -1 for none.
    int SelectedProgram() const;
    void SelectProgramNumber(std::uint16_t number);
    bool SendIsdbT(const std::vector<std::uint8_t>& request) const;

    const TfmDev& frame_;
    const TImageList* images_ = nullptr;
    IsdbTProgramList programs_;
};

}  // namespace vek
