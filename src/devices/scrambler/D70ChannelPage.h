#pragma once
// One CA channel of the stand-alone scrambler on a tab of its own: the
// ECMG and EMMG connections, the Super_CAS_ID, the protocol version and the
// channel's enable box. The four channels share this page; what differs
// between channels 1-2 and 3-4 (leave checks, Ctrl+C/V, the EMMG mode rule)
// comes from the channel number.
#include "frames/BlockBinding.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vek {

struct PidBoxRules {
    bool padToFour = false;            // channels 1 and 2: "1f" becomes "001f"
    bool keepFocusWhenEmpty = true;
    bool keepFocusOutOfRange = true;
};
// The leave check of a PID box: an empty box or a PID outside 0 to 0x1FFF
// tells the operator; the PID when it passes.
std::optional<int> CheckPidBox(QLineEdit* box, PidBoxRules rules, QWidget* parent);
// The leave check of a crypto period box: empty or 4 s and less tells the operator.
void CheckCryptoPeriodBox(QLineEdit* box, QWidget* parent);

class D70ChannelPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kRecordSize = 792;
    static constexpr std::size_t kEcmPidOffset = 22;
    static constexpr std::size_t kAcChoiceOffset = 534;

    // channel: 1 to 4. The Simulcrypt page of the IPQAM units shares these
    // boxes and checks; its EMMG port is big-endian.
    D70ChannelPage(QWidget* parent, int channel, ByteOrder portOrder = ByteOrder::LittleEndian);

    int Channel() const { return channel_; }
    // The rows of one channel record, relative to the record.
    std::vector<BoundField> RecordFields();
    void LoadCaptions();
    // Empties the boxes the reload fills and sets the mode to TCP.
    void Reset();

    QLineEdit* edtEcmgIp;
    QLineEdit* edtEcmgPort;
    QLineEdit* edtEcmChId;
    QLineEdit* edtEmmPid;
    QLineEdit* edtEmmgTcpPort;
    QLineEdit* edtEmmgUdpPort;
    QComboBox* cbEmmgCommType;
    QLineEdit* edtSuper_CAS_ID;
    QCheckBox* cbEnable;
    QComboBox* cbProtocol_version;

    QLabel* lblEcmgIp;
    QLabel* lblEcmgPort;
    QLabel* lblEcmChId;
    QLabel* lblEmmPid;
    QLabel* lblEmmgTcpPort;
    QLabel* lblEmmgUdpPort;
    QLabel* lblEmmgMode;
    QLabel* lblSuperCasId;
    QLabel* lblSuperCasBytes;
    QLabel* lblProtocolVersion;

    // Channels 1 and 2: the mode switches the port boxes.
    void cbEmmgCommTypeChange();
    // The leave checks of the channel's boxes.
    void edtEcmgIpExit();
    void edtPortExit(QLineEdit* box);
    void edtEcmChIdExit();
    void edtEmmPidExit();
    void edtSuper_CAS_IDExit();

private:
    bool FirstPair() const { return channel_ <= 2; }
    QLineEdit* AddBox(const QString& field, int maxLength);
    void ShowEmmg(std::span<const std::uint8_t> bytes);
    void ShowEmmgUnknown();
    void BuildEmmg(std::span<std::uint8_t> bytes) const;

    int channel_;
    ByteOrder portOrder_;
};

}  // namespace vek
