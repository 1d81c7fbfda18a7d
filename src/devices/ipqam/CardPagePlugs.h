#pragma once
// How a card page hosts the sub-pages of its tabs. The card page creates each
// sub-page through the factory of its kind (CreateInputTable, ...), binds it
// to the card once, and afterwards only calls the operations below: a tab's
// Get when the tab is shown, a status refresh on each poll tick while its tab
// is shown. A sub-page reaches the unit only through its CardContext, so a
// new address of the frame reaches every sub-page without rewiring.
//
//   class TfmD4AChannel_cfg : public QWidget, public InputTablePlug { ... };
//   InputTablePlug* CreateInputTable(const IpqamMember& m, QWidget* parent)
//   { return new TfmD4AChannel_cfg(m, parent); }
#include "frames/TfmDev.h"

#include <string>

class QGroupBox;
class QWidget;

namespace vek {

struct IpqamMember;
class IpqamDevice;

// What every sub-page of a card gets: the card, its member's row, and the
// unit it talks to.
struct CardContext {
    int card = 1;                         // 1 to 3; byte 3 of every card command
    const IpqamMember* member = nullptr;
    IpqamDevice* device = nullptr;

    int TypeCode() const;
    std::string GetDeviceIp() const;
    int GetDevicePort() const;
    // The owner frame's online test; false while no frame is bound.
    bool IsOnline() const;
    // A request timeout as the member states it, shortened where tests ask.
    int Timeout(int ms) const;
    TfmDev* OwnerFrame() const;
};

// Common to every sub-page.
class CardPlug {
public:
    virtual ~CardPlug() = default;
    virtual QWidget* Widget() = 0;
    // Once, before the sub-page's own initialisation.
    virtual void Bind(const CardContext& context) = 0;
};

// The QAM channel group on the Out tab: three port groups in GroupBox1..3.
class ChannelGroupPlug : public CardPlug {
public:
    // Wires the port groups and titles the group boxes from the card number.
    virtual void InitChannelGroup() = 0;
    virtual void GetAll() = 0;              // its Get button
    virtual void RefreshQamStatus() = 0;
    // Lets the port groups re-read the device's mode word.
    virtual void ResetChannelGroup() = 0;
    // GroupBox1 .. GroupBox3 (index 1 to 3), which the frame shows, hides
    // and retitles after the device's layout.
    virtual QGroupBox* GroupBox(int index) = 0;
    // The group boxes shown and titled as before any layout was read.
    virtual void ShowNoLayout() = 0;
};

// The IP input table on the In tab.
class InputTablePlug : public CardPlug {
public:
    virtual void BuildInputRows() = 0;
    virtual void GetAll() = 0;              // its Get button
    virtual void RefreshInputStatus() = 0;
};

// The remux page of one output on the Mux tab, with its scrambler page,
// transparent-transmit list and NIT editor.
class RemuxPagePlug : public CardPlug {
public:
    virtual void LoadCaptions() = 0;
    virtual void SetOutput(int output) = 0;
    virtual void SetCard(int card) = 0;
    // Reads the output's mux state and refreshes its program trees.
    virtual void LoadMuxState() = 0;
    virtual void RefreshScrambler() = 0;    // the scrambler page's Refresh
    virtual void GetParams() = 0;           // the output parameters' Get
    virtual void GetTransparentTable() = 0; // the PID pass list's Get
    virtual void RefreshStatus() = 0;
    virtual void SetTreeImages(const TImageList* images) = 0;
    // The input-list member reads the output's input selection first.
    virtual void BuildSelectedInputTree() = 0;
    // The frame now talks to another unit: forgets the programs, PID pass
    // entries and selections read from the old one, which Modify, Del or a
    // bind would otherwise send to the new one.
    virtual void DropUnitData() = 0;
};

// The card's bitrate monitor on the Monitor tab.
class MonitorPlug : public CardPlug {
public:
    // Direction back to input, chart cleared.
    virtual void InitDirection() = 0;
    virtual void AddSample() = 0;
};

// The factories, one per tab kind, each in a file of its own. Each returns a
// sub-page owned by parent; until a member's page exists it returns an empty
// page that sends nothing.
InputTablePlug* CreateInputTable(const IpqamMember& member, QWidget* parent);
ChannelGroupPlug* CreateChannelGroup(const IpqamMember& member, QWidget* parent);
RemuxPagePlug* CreateRemuxPage(const IpqamMember& member, QWidget* parent);
MonitorPlug* CreateMonitor(const IpqamMember& member, QWidget* parent);

}  // namespace vek
