#pragma once
// The cable-only NIT editor of the QAM modulator frames (fmQamNIT1). Its
// version number lives in an edit of its own, so each frame counts for
// itself; it never sends: the hosting frame sends its packets.
#include "editors/NitListFrame.h"

namespace vek {

class TfmQamNIT : public TNitListFrame {
    Q_OBJECT
public:
    explicit TfmQamNIT(QWidget* parent = nullptr);

    void LoadCaptions();
    void btnSaveClick();

    QPushButton* btnSave;
    QLabel* lblD43Version_number;
    QLineEdit* edtD43Version_number;

protected:
    std::uint8_t NextVersion() override;
    QTreeWidget* TargetList() const override { return lvCable; }
};

}  // namespace vek
