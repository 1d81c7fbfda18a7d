#pragma once
// The "Mux " tab of the encoder frames that multiplex their own channels:
// the input and output program trees of a MulHelper and the unit's program
// switching commands, told once by a command profile so that every such
// frame shares one implementation:
//
//   EncoderMulPage* mux = new EncoderMulPage(*this, {.type = 0x66}, tabMul);
//   mux->afterModify = [this] { btnGetClick(); };   // 0x66 re-reads its block
//   mux->InitMuxPage();                              // from the frame's LoadCaptions
//
// Switch table: one byte per program at (channel - 1) x stride + index, read
// whole (47 t 51 02 00), changed in one byte, written whole (47 t 52 ...).
#include "core/ProgramListCodecs.h"
#include "widgets/MulHelper.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

class UnitAddress;

struct MulCommandProfile {
    std::uint8_t type = 0;
    std::uint8_t readSwitchCmd = 0x51;
    std::uint8_t writeSwitchCmd = 0x52;
    std::uint8_t readInputCmd = 0x56;
    std::uint8_t sendProgramCmd = 0x57;
    std::uint8_t outputChannelCmd = 0x58;
    int channels = 5;
    int stride = 32;
    // Writes the program's TLV from byte 8 of the send; the bytes written, or
    // -1 when it does not fit.
    std::function<int(const ProgramRecord&, std::span<std::uint8_t>)> packProgram = PackProgramTlv;
    std::uint8_t programByte6 = 0;
    int applyTimeoutMs = 9000;
    int switchReadTimeoutMs = 500;
    int switchWriteTimeoutMs = 9000;
    int programSendTimeoutMs = 1;  // the unit's answer is not awaited
    int outputListTimeoutMs = 0;   // 0: the Timeout edit's wait
};

class EncoderMulPage : public QWidget, public MulInterface {
    Q_OBJECT
public:
    static constexpr std::size_t kRequestBytes = 1024;
    static constexpr std::size_t kSwitchHeader = 9;
    // What a write request holds behind its header.
    static constexpr std::size_t kMaxSwitchTable = kRequestBytes - kSwitchHeader;

    EncoderMulPage(const UnitAddress& unit, MulCommandProfile profile, QWidget* parent);
    ~EncoderMulPage() override;

    // Builds the trees' channel nodes and sets the captions.
    void InitMuxPage();
    MulHelper& Helper() { return mul_; }
    const MulCommandProfile& Profile() const { return profile_; }

    // Runs after a Modify Program (a frame that re-reads its block).
    std::function<void()> afterModify;

    // A unit with commands of its own for these buttons overrides them.
    virtual void btnSelectPrgClick();
    virtual void btnUnSelectClick();
    virtual void btnModifPrgClick();
    virtual void btnRefreshInputClick();
    virtual void btnRefreshOutClick();

    // --- MulInterface ---
    void ApplyChannel(int channel) override;
    void RefreshOutputTree() override;
    QTreeWidgetItem* FindProgramNode(int channel, int index) override;
    // Throw ConvertError for a timeout text that is not a decimal number.
    int ReadInputChannel(int channel, std::span<std::uint8_t> buffer) override;
    int ReadOutputChannel(int channel, std::span<std::uint8_t> buffer) override;
    bool ReadSwitchTable(std::span<std::uint8_t> buffer, std::size_t& size) override;
    // Sends nothing (false) for a table its request cannot hold; false too
    // when the unit does not answer.
    bool WriteSwitchTable(std::span<const std::uint8_t> table) override;
    void SendProgram(const ProgramRecord& record) override;
    QTreeWidgetItem* AddProgramNode(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                    const QString& name, int number) override;

    QTreeWidget* tvInputProgram;
    QTreeWidget* tvOut1Program;
    QPushButton* btnSelectPrg;
    QPushButton* btnUnSelect;
    QPushButton* btnModifPrg;
    QPushButton* btnRefreshInput;
    QPushButton* btnRefreshOut;
    QLabel* lblTimeout;
    QLineEdit* edtTimeout;

protected:
    const UnitAddress& Unit() const { return unit_; }
    // True, the operator told, when the output program node may not be
    // modified; Modify Program then does nothing more.
    virtual bool RefuseModify(QTreeWidgetItem* /*node*/) { return false; }

private:
    int ListTimeoutMs() const;
    // The request's reply into buffer; the bytes received, 0 when none came.
    int Request(std::span<const std::uint8_t> request, std::span<std::uint8_t> buffer, int timeoutMs) const;

    const UnitAddress& unit_;
    MulCommandProfile profile_;
    MulHelper mul_;
};

}  // namespace vek
