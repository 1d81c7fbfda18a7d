#pragma once
// The configuration of the stand-alone scrambler (family 0x40) on its page:
// the four CA channel tabs, the basic properties and the channels' protocol
// versions, read with the configuration block (520 bytes for four channels,
// 280 for two, as the reply's length says) and written by "Confirm".
//
//   StandAloneScramblerConfig config(unit, parent);   // unit: the selected node's address
//   config.Read();                                    // block and protocol versions
//   config.BitBtn21Click();                           // "Confirm"
//
// Confirm sends nothing before a good read of this unit, and checks every
// channel it sends (dotted addresses, ports 1 to 64000, PIDs up to 0x1FFF)
// before the first datagram; protocol versions not read are not written.
// Channels 3 and 4 of a two-channel unit are neither shown nor sent.
#include "frames/BlockBinding.h"
#include "frames/SideValueRows.h"

#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace vek {

struct ScramblerChannelControls {
    QLineEdit* edtEcmgIp = nullptr;
    QLineEdit* edtSuper_CAS_ID = nullptr;
    QLineEdit* edtEcmgPort = nullptr;
    QLineEdit* edtEcmChId = nullptr;
    QLineEdit* edtEmmPid = nullptr;
    QLineEdit* edtEmmgTcpPort = nullptr;
    QLineEdit* edtEmmgUdpPort = nullptr;
    QComboBox* cbEmmgCommType = nullptr;
    QCheckBox* cbEnable = nullptr;
    QComboBox* cbProtocol_version = nullptr;
};

class StandAloneScramblerConfig : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kBlockSize = 520;
    static constexpr std::size_t kTwoChannelSize = 280;
    static constexpr std::size_t kChannelSize = 120;
    static constexpr std::array<std::size_t, 4> kChannelAt = {0, 120, 280, 400};
    static constexpr std::size_t kMasksAt = 240;
    static constexpr int kHighestPort = 64000;
    static constexpr int kHighestPid = 0x1FFF;

    StandAloneScramblerConfig(const UnitAddress& unit, QWidget* parent);

    // The block, then the protocol versions; true when the block came.
    bool Read();
    // "Confirm": false when nothing was sent (no good read, or a field the
    // operator is told of).
    bool BitBtn21Click();
    // Empties every field; the block read is forgotten.
    void Reset();
    // The channels the last good read carried: 4, 2, or 0 before one.
    int ChannelCount();

    BlockBinding& Block() { return block_; }
    // The scrambling masks at 240 come from, and go to, the program tree;
    // until these are set they go back as read.
    void SetMaskCodec(ShowBytes show, BuildBytes build);
    SideValueRows& Versions() { return versions_; }

    QTabWidget* PageControl10;
    QLineEdit* edtScramblerOutputStream;
    QLineEdit* edtCryptoPeriod;
    std::array<ScramblerChannelControls, 4> channels{};

private:
    QWidget* BuildChannelTab(int channel);
    // The checks of leaving an edit: channels 1 and 2 fully, the EMM PID of all four.
    void InstallFieldChecks(int channel);
    // The EMMG connection type of channels 1 and 2: only its port edit is open.
    void ShowCommType(int channel, bool emptyOther);
    std::vector<BoundField> ChannelFields(int channel);
    // The first field of a channel to be sent that the unit cannot take; empty when none.
    QString Refusal();

    BlockBinding block_;
    SideValueRows versions_;
    ShowBytes showMasks_;
    BuildBytes buildMasks_;
};

}  // namespace vek
