#pragma once
// The HD decoder's ISDB-T output beside its main block: the "ISDB" tab over
// the 20-byte output block (layer lists built at run time, interleave texts
// that follow the mode, the segment total), the "ISDB Parameters" tab (which
// layer carries each table, how often each is sent), the network
// identifiers and descrambling switches on "Params", and the four small
// items behind them, each read and written on its own:
//
//   D78Items items(frame);
//   items.Bind(*tablesPage, *idsGroup);
//   items.Read();     // 53 01, 90, 55 01, 5C: each kept only from a whole reply
//   items.Build();    // converts every item read (ConvertError before anything leaves)
//   items.Send();     // 54 01, 91, 56 01, 5D: only the items read from this unit
#include "frames/BlockBinding.h"

#include <QGroupBox>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class RadioGroup;

// The "ISDB" tab: transmission parameters of the three layers.
class D78IsdbOutPage : public QWidget {
    Q_OBJECT
public:
    explicit D78IsdbOutPage(QWidget* parent = nullptr);

    void LoadCaptions();
    // The rows of the 20-byte output block; bytes 17-19 belong to no row.
    std::vector<BoundField> Fields();
    // The interleave lists take the texts of the selected mode, each keeping
    // its selected index; another mode leaves them.
    void ApplyTransMode();
    // The texts as a fresh page shows them, for another unit whose mode is not known yet.
    void ShowNoMode();
    // Sum of the three segment lists: 13 shows in the window colour, else red.
    void UpdateSegmentTotal();

    struct Layer {
        QLabel* label = nullptr;
        QComboBox* segments = nullptr;
        QComboBox* codeRate = nullptr;
        QComboBox* modulation = nullptr;
        QComboBox* interleave = nullptr;
    };
    std::array<Layer, 3> layers{};  // A, B, C

    QCheckBox* chkPartialReception_out1 = nullptr;
    QLabel* lblCurrent_guard_interval_out1 = nullptr;
    QComboBox* cbCurrent_guard_interval_out1 = nullptr;
    QLabel* lblchTransMode_out1 = nullptr;
    QComboBox* cbchTransMode_out1 = nullptr;
    QLabel* lblCh00_bandwidth = nullptr;
    QComboBox* cbCh00_bandwidth = nullptr;
    QCheckBox* chkRS_encode = nullptr;
    QLabel* lblSegNumberTotal_out1 = nullptr;
    QLineEdit* editSegNumberTotal_out1 = nullptr;
    QPushButton* btnPsiEditor = nullptr;

private:
    void BuildLayers(class QGridLayout* grid);
    void FillInterleaves(int mode);
};

// The "ISDB Parameters" tab: the layer of each table and the send intervals.
class D78IsdbTablesPage : public QWidget {
    Q_OBJECT
public:
    explicit D78IsdbTablesPage(QWidget* parent = nullptr);
    void LoadCaptions();

    RadioGroup* rgCh00_chPAT = nullptr;
    RadioGroup* rgCh00_chSDT = nullptr;
    RadioGroup* rgCh00_chCAT = nullptr;
    RadioGroup* rgCh00_chNIT = nullptr;
    RadioGroup* rgCh00_chTOT = nullptr;  // shown nowhere, sent nowhere
    RadioGroup* rgCh00_chTDT = nullptr;
    QGroupBox* gbSendSpeed = nullptr;
    std::array<QLineEdit*, 5> intervals{};  // edtPatCh0, edtPmtCh0, edtSdtCh0, edtCatCh0, edtNitCh0
};

// The network identifiers and the descrambling switches on "Params".
class D78IdentifierGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit D78IdentifierGroup(QWidget* parent = nullptr);
    void LoadCaptions();

    QLabel* lblOriginal_network_id = nullptr;
    QLineEdit* edtOriginal_network_id = nullptr;
    QLabel* lblTransport_stream_id = nullptr;
    QLineEdit* edtTransport_stream_id = nullptr;
    QCheckBox* chkAsi_descramb_flag = nullptr;
    QCheckBox* chkIp_descramb_flag = nullptr;
};

// The four items, in the order the host reads and writes them.
class D78Items {
public:
    enum Item : std::size_t { TableLayers, Switches, Intervals, Identifiers, Count };

    explicit D78Items(const UnitAddress& unit);
    void Bind(const D78IsdbTablesPage& tables, const D78IdentifierGroup& ids);

    BlockBinding& At(Item item) { return *items_[item]; }
    void Read();
    void Build() const;
    // NoReply when an item whose echo is awaited got none.
    BlockBinding::SetResult Send();
    void DropLastRead();

private:
    std::array<std::unique_ptr<BlockBinding>, Count> items_;
};

}  // namespace vek
