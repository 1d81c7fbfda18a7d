#pragma once
// The Tuner tab of a 0x4D card page: the unit's six tuner channels, each
// showing the parameter panel of the kind the unit reports, read and written
// as one block (47 4D 25 / 26), with signal levels refreshed on each tick.
// Every card page of a unit shows the same block.
#include "devices/ipqam/CardPagePlugs.h"
#include "core/TunerBlock.h"

#include <QObject>

#include <array>
#include <optional>

class QPushButton;
class QTabWidget;
class QWidget;

namespace vek {

class TfmD4DAsi;
class TfmD4DDvbc;
class TfmD4DDvbs;
class TfmD4DDvbt;

class D4DTunerPage : public QObject {
    Q_OBJECT
public:
    // Builds into the card page's Tuner sheet.
    explicit D4DTunerPage(QWidget* tabTuner);

    void SetContext(const CardContext& context) { context_ = context; }
    // The sheets, the four sub-frames per channel and their lists.
    void Build();

    void btnTunerGetClick();
    void btnTunerSetClick();
    void ShowTunerBlock();
    // Writes the shown parameters into the stored block. A text that is not a
    // number throws ConvertError and leaves the stored block as it was.
    void ReadTunerControls();
    void ShowTunerLevels();

    const TunerBlock& StoredBlock() const { return block_; }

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
    std::optional<TunerBlock> ReadBlock() const;

    QWidget* sheet_;
    CardContext context_;
    TunerBlock block_;
};

}  // namespace vek
