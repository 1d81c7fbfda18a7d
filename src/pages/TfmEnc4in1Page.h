#pragma once
// The 4-in-1 encoder's page (kind 9, sheet "tabEncoder4in1"): a General sheet
// and one sheet per channel over one 413-byte parameter block. The unit
// answers the one-byte read 01 with the block (its first byte the unit's own)
// and takes the block back with first byte 02, answering nothing. The main
// window's "Refresh" and "Confirm" (PressRefresh, PressConfirm) read and send
// it; the local file is the block with first byte 9.
//
// Confirm sends only a block read from the selected unit, or loaded from a
// file for it, since it was selected: the start values of a new selection and
// another unit's values never reach a unit. TS id, network id and program
// numbers above FFFF, and a system rate of 256 Mbit/s or more, stop Confirm
// with a message; nothing is sent modulo. The unit's rate goes back as read
// while Edit21 shows it as read.
#include "core/EncoderBlocks.h"
#include "frames/BlockBinding.h"
#include "frames/TMainPage.h"
#include "frames/UnitAddress.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QLineEdit;
class QTabWidget;

namespace vek {

class Enc4in1ChannelSheet;
class RadioGroup;
class TYesNoShape;

class TfmEnc4in1Page : public TMainPage {
public:
    explicit TfmEnc4in1Page(QWidget* owner = nullptr);
    ~TfmEnc4in1Page() override;

    QString SheetName() const override { return QStringLiteral("tabEncoder4in1"); }
    void RunHook(PageHook hook, const QString& path) override;
    // The "Zarevovu1" build hides each channel's resolution and control mode.
    void LoadCaptions() override;
    void ShowAlarmLamps(const AlarmLamps& lamps) override;

    void BitBtn1Click();  // Refresh
    void BitBtn2Click();  // Confirm
    void ResetEnc4in1Page();
    void ShowEnc4in1Block();
    void SaveEnc4in1File(const QString& path);
    void LoadEnc4in1File(const QString& path);

    BlockBinding& Block() { return *block_; }
    Enc4in1ChannelSheet& Channel(int n) { return *channels_[std::size_t(n - 1)]; }

    QTabWidget* sheets;
    QWidget* tabEncoder4in1_General;
    std::array<QWidget*, 4> tabEncoder4in1_Ch{};
    RadioGroup* insertSdt;  // RadioButton29 "Yes", RadioButton30 "No"
    QLineEdit* Edit21;      // system output rate, Mbit/s
    QLineEdit* edtOriginal_Network_Id;
    QLineEdit* edtTs_Id;
    std::array<RadioGroup*, 4> multiplexing{};
    std::array<TYesNoShape*, 4> lamps{};  // Shape3 .. Shape6

private:
    void FollowSelectedUnit();
    void PaintLamps(const std::array<bool, 4>& red);
    // The block as the page holds it: the last read (or loaded) one with
    // the controls built in, or the controls over zeros before any read.
    Enc4in1ParamBlock HeldBlock() const;
    std::vector<BoundField> GeneralFields();
    // Whether Edit21 still holds the rate as the unit's bytes showed it.
    bool RateShownAsRead() const;

    std::unique_ptr<BlockBinding> block_;
    std::array<Enc4in1ChannelSheet*, 4> channels_{};
    std::uint8_t shownRateWhole_ = 0;  // byte 387 while the rate is shown
    std::optional<QString> shownRateText_;  // Edit21 as the unit's rate showed
};

}  // namespace vek
