#pragma once
// Which channel lists of a PID pass sheet stand for a unit's own. Send
// replaces every channel list of the unit, so it goes only when each channel
// was read whole from that unit by the last Refresh, or the operator emptied
// the list on purpose. A reply that counts more pairs than it carries (or
// more than a reply can hold) lists part of the channel: written back, the
// unit would lose the rest.
//
//   reads_.Begin(key);                       // Refresh starts: nothing read
//   if (reply whole) reads_.Read(ch); else if (a reply came) reads_.CameShort(ch);
//   reads_.TellShort(this);                  // after the last channel
//   if (!reads_.AllReadFrom(key)) { TellRefreshFirst(this); return; }  // Send
#include <string>
#include <vector>

class QWidget;

namespace vek {

class PidPassChannelReads {
public:
    explicit PidPassChannelReads(int channels);

    // A Refresh of unit begins: no channel read yet.
    void Begin(std::string unit);
    // Channel's reply listed every pair it counted.
    void Read(int channel);
    // Channel's reply came but did not list the channel whole.
    void CameShort(int channel);
    // The operator emptied the list: Send may clear every list of unit.
    void Emptied(std::string unit);
    // Another unit, or a reset: the list stands for none.
    void Forget();

    bool AllReadFrom(const std::string& unit) const;
    // Tells, in one message, the channels whose reply came short at the last
    // Refresh; nothing when none did.
    void TellShort(QWidget* parent) const;

private:
    bool Holds(int channel) const { return channel >= 1 && channel <= int(read_.size()); }

    std::string unit_;
    std::vector<bool> read_;
    std::vector<int> short_;
};

// "Please Refresh the PID list of this device first.": Send wrote nothing.
void TellRefreshFirst(QWidget* parent);

}  // namespace vek
