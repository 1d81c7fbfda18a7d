#pragma once
// "Remote Setting" of the single-output multiplexer page: the output rate,
// the output's transport stream id and the SDT switch, each read and set
// with a request of its own to the selected unit. The rate and id sets
// await no reply; the operator checks them with Read.
//
//   settings_ = new MuxRemoteSettings([this] { return Host().SelectedUnit(); });
//   PageControl8->addTab(settings_, "Remote Setting");      // TabSheet32
//   on showing it: settings_->TabSheet32Show();
#include "pages/ReadFromUnit.h"
#include "frames/RadioPairValue.h"
#include "core/Selection.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vek {

struct MuxRemoteTimings {
    int statusOnShowMs = 300;
    int readMs = 100;  // Read of rate, id and SDT; the SDT set
};

class MuxRemoteSettings : public QWidget {
public:
    static constexpr int kMaxRateKbps = 108000;    // what the warning names
    static constexpr int kMaxRateValue = 0xFFFFFF;  // what the 24 bits carry

    explicit MuxRemoteSettings(std::function<SelectedNode()> unit, QWidget* parent = nullptr);

    void SetTimings(const MuxRemoteTimings& timings) { timings_ = timings; }

    // The Reads return whether the unit's value came and is shown.
    void TabSheet32Show();  // reads rate and id of a kind-2 unit
    bool BitBtn6Click();    // Read rate
    void BitBtn7Click();    // Setting rate
    bool BitBtn8Click();    // Read id
    void BitBtn9Click();    // Setting id
    bool BitBtn18Click();   // Read SDT
    void BitBtn19Click();   // Setting SDT
    // The shown values came from the operator's configuration file: the
    // Settings may send them to the selected unit as if read from it.
    void AdoptShownValues();
    // What lets each Setting send its value: the page drops them with the
    // values it shows as built for another unit.
    std::vector<ReadMark*> ReadMarks() { return {&rateFrom_, &idFrom_, &sdtFrom_}; }

    QLineEdit* Edit18;  // output rate, Mbit/s
    QLineEdit* Edit19;  // transport stream id
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QPushButton* BitBtn9;
    QRadioButton* RadioButton67;  // SDT Enable
    QRadioButton* RadioButton68;  // SDT Disable
    QPushButton* BitBtn18;
    QPushButton* BitBtn19;

private:
    // 47 01 padded to datagram bytes; the reply's bytes, empty unless it
    // begins 47 01 and holds `needed` bytes.
    std::vector<std::uint8_t> ReadStatus(int datagram, int replySize, int needed, int timeoutMs);
    bool ShowRate(const std::vector<std::uint8_t>& status);
    bool ShowStreamId(const std::vector<std::uint8_t>& status);
    void Send(const std::vector<std::uint8_t>& request);

    std::function<SelectedNode()> unit_;
    MuxRemoteTimings timings_;
    ReadMark rateFrom_;
    ReadMark idFrom_;
    ReadMark sdtFrom_;
    std::optional<RadioPairValue> sdt_;  // 1 Enable, 0 Disable; any other byte kept as read
};

}  // namespace vek
