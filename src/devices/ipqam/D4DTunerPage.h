#pragma once
// The Tuner tab of a 0x4D card page: the unit's six tuner channels, each
// showing the parameter panel of the kind the unit reports, read and written
// as one block (47 4D 25 / 26), with signal levels refreshed on each tick.
// Every card page of a unit shows the same block. Set sends only a block read
// from the unit the page addresses now: its button waits for that read.
#include "devices/ipqam/CardPagePlugs.h"
#include "core/TunerBlock.h"
#include "widgets/TunerKindTable.h"

#include <QObject>

#include <array>
#include <optional>
#include <string>

class QPushButton;
class QTabWidget;
class QWidget;

namespace vek {

class TfmD4DAsi;
class TfmD4DDvbc;
class TfmD4DDvbs;
class TfmD4DDvbt;
struct TunerSlot;

class D4DTunerPage : public QObject {
    Q_OBJECT
public:
    // Builds into the card page's Tuner sheet; kinds maps the unit's kind
    // bytes to the panels.
    explicit D4DTunerPage(QWidget* tabTuner, const TunerKindTable& kinds = CommonTunerKinds());

    void SetContext(const CardContext& context) { context_ = context; }
    // The sheets, the four sub-frames per channel and their lists.
    void Build();

    void btnTunerGetClick();
    // Without a block read from the current unit sends nothing and says so.
    void btnTunerSetClick();
    void ShowTunerBlock();
    // Writes the shown parameters into the stored block. A text that is not a
    // number throws ConvertError and leaves the stored block as it was.
    void ReadTunerControls();
    void ShowTunerLevels();

    const TunerBlock& StoredBlock() const { return block_; }
    // The stored block came from the unit at the page's current address.
    bool HasUnitBlock() const;
    // The unit changed: Set waits for the next good Get; the panels show nothing
    // of the last unit's.
    void DropRead();

    QTabWidget* pgcTuner = nullptr;
    std::array<QWidget*, kTunerChannels> tabChannel{};
    QWidget* Panel1 = nullptr;
    QPushButton* btnTunerGet = nullptr;
    QPushButton* btnTunerSet = nullptr;

    std::array<TfmD4DDvbt*, kTunerChannels> dvbt{};
    std::array<TfmD4DDvbs*, kTunerChannels> dvbs{};
    std::array<TfmD4DDvbc*, kTunerChannels> dvbc{};
    std::array<TfmD4DAsi*, kTunerChannels> asi{};

private:
    struct UnitKey {
        std::string ip;
        int port = 0;
        bool operator==(const UnitKey&) const = default;
    };

    UnitKey CurrentUnit() const;
    TunerSlot Slot(std::size_t ch) const;
    std::optional<TunerBlock> ReadBlock(const UnitKey& unit) const;
    void UpdateSetButton();

    QWidget* sheet_;
    const TunerKindTable& kinds_;
    CardContext context_;
    TunerBlock block_;
    std::optional<UnitKey> blockFrom_;  // none: nothing read since the last failed read elsewhere
};

}  // namespace vek
