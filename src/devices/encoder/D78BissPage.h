#pragma once
// The HD decoder's "Biss" tab: the descrambler key, the session key, the
// word mode and the burned-key choice in one 20-byte block with its own Get
// and Set. The keys travel only between the edits and the unit: the block
// kept after a read or a write holds none of their bytes.
#include "frames/BlockBinding.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class D78BissPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kBlockSize = 20;
    static constexpr int kKeyDigits = 16;
    static constexpr int kSessionKeyDigits = 14;

    D78BissPage(const UnitAddress& unit, QWidget* parent = nullptr);
    ~D78BissPage() override;

    void LoadCaptions();
    BlockBinding& Block() { return *block_; }

    // Get changes nothing without a whole reply; Set sends and reads again.
    void btnBissGetClick();
    void btnBissSetClick();
    // Mode 1 takes no burned key and no SK; mode 2 takes the SK unless the
    // burned key is used.
    void cbucWordModeChange();

    QLabel* lblucDescramblerKey = nullptr;
    QLineEdit* edtucDescramblerKey = nullptr;
    QLabel* lblucSK = nullptr;
    QLineEdit* edtucSK = nullptr;
    QLabel* lblucWordMode = nullptr;
    QComboBox* cbucWordMode = nullptr;
    QCheckBox* chkucUseBurnedKey = nullptr;
    QPushButton* btnBissGet = nullptr;
    QPushButton* btnBissSet = nullptr;

private:
    void ForgetKeys();

    std::unique_ptr<BlockBinding> block_;
    UnitView modeView_;
};

}  // namespace vek
