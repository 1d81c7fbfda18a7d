#include "shell/TForm1.h"

// The selection and the device commands come with the equipment dialogs and
// the selection logic; until then the toolbar and menu entries do nothing.

namespace vek {

void TForm1::TreeView1Click() {}
void TForm1::SpeedButton1Click() {}
void TForm1::muiAddMainFreqPointClick() {}
void TForm1::SpeedButton6Click() {}
void TForm1::SpeedButton11Click() {}
void TForm1::SpeedButton2Click() {}
void TForm1::SpeedButton3Click() {}
void TForm1::SpeedButton4Click() {}
void TForm1::SpeedButton8Click() {}
void TForm1::SpeedButton7Click() {}
void TForm1::btnSaveDevCfgClick() {}
void TForm1::btnLoadDevCfgClick() {}
void TForm1::btnUndoClick() {}
void TForm1::btnRedoClick() {}
void TForm1::mnuModifIpClick() {}
void TForm1::mnuDevNameManageClick() {}

void TForm1::SpeedButton5Click() { close(); }

}  // namespace vek
