#pragma once
// The seven IPQAM edge-modulator types share one design; this table holds
// everything in which they differ, so the frame, the card page and every
// sub-page of a card read their member's row instead of being copied per type.
//
//   const IpqamMember& m = IpqamMemberOf(0x4D);
//   if (m.card.tunerTab) ...;  m.remux.treeTimeoutMs;  m.inputs.rows
#include <array>
#include <cstdint>
#include <span>

namespace vek {

enum class WordOrder : std::uint8_t { Big, Little };

// The card page's tabs, by job; a member lists the ones it has in page order.
enum class CardTab : std::uint8_t { In, Mux, Out, Params, Monitor, Tuner };

// Copies of the QAM output port group.
enum class PortGroupKind : std::uint8_t {
    G1Combos,        // four gain combos, 52-byte block
    G2CombosTotal,   // four gain combos and a total-gain combo, 56 bytes
    G3EditsAnnex,    // gain edits snapped to dB tables, J.83 annex selector
    G3EditsNoAnnex,  // as G3 without the annex selector
};

enum class RemuxPageKind : std::uint8_t {
    FirstGeneration,  // 16-byte output block, mux mode, 3000 ms requests
    D86Slots,         // first generation with three bound source slots
    SecondGeneration, // 24-byte output block, scrambler tab, 1000 ms
    InputList,        // second generation fed by an ip:port input list
};

// Program record layouts: A carries the service type, B a 32-bit program
// number at offset 8.
enum class RecordVariant : std::uint8_t { A, B };

// The monitor's output channel items.
enum class MonitorOutputs : std::uint8_t {
    DaGroupChannel,  // DA01_CH01 .. DA03_CH04, 12 items
    Ch8TwoGroups,    // CH01 .. CH08 over groups 1 and 2
    Ch4,             // CH01 .. CH04 of group 1
    Out2,            // OUT01, OUT02 of group 1
    Ch8OneGroup,     // CH01 .. CH08, group 1 channels 1 to 8
};

struct IpqamTabSpec {
    CardTab tab;
    const char* objectName;
    const char* caption;
    bool visible = true;
};

struct IpqamFrameSpec {
    bool hasTabControl;         // false: the one card page fills the frame
    bool paramsPage;            // IP, mask and PSI/SI editor on the frame's own tab
    bool card1OnFrame;          // card page 1 covers the frame's own tab control
    int layoutTimeoutMs;        // 0: no layout query, fixed layout
    int fullLayoutOutputs;      // output items when no pattern matches
    WordOrder identityTypeOrder;
    bool activateCards;         // SetActive lets each card re-read its mode word
    bool keepThirdGroupHidden;  // the full layout titles GroupBox3 but leaves it hidden
    bool readInputsAfterFullLayout;
    bool readTunerAfterLayout;
};

// What the frame's form changes on card page 1.
struct IpqamCard1Spec {
    const char* inCaption;      // nullptr: unchanged
    const char* muxCaption;
    bool hideOut;
    bool hideMux;
    bool systemTab;             // Params captioned "System", shown through the frame
    bool hideLamp;
};

struct IpqamCardSpec {
    std::span<const IpqamTabSpec> tabs;
    const char* outputPrefix;   // initial output items: prefix + "%2.2d"
    int initialOutputs;
    bool gateway;               // IP output gateway (0x20 / 0x21)
    bool serviceAddress;        // service address on the card's parameters tab
    bool psiEditVisible;
    bool statusLamp;            // "dev status" lamp on the In tab
    bool paramsShowReads;       // showing the parameters tab reads the service address
    bool tunerTab;
    bool selectFirstTabs;       // InitCardPage selects page 0 of both tab controls
    // TabSet1Change: which reads follow an output change while online.
    bool outputChangeLoadsMux;
    bool outputChangeRefreshesScrambler;
    bool outputChangeGetsParams;
    bool outputChangeGetsTransparent;
    bool outputChangeBuildsInputList;
    // RefreshCardStatus: which shown tabs refresh, and what always follows.
    bool muxRefreshes;
    bool lampEveryTick;
    bool qamStatusEveryTick;
};

struct IpqamPortGroupSpec {
    PortGroupKind kind;
    int blockSize;              // 52 or 56
    unsigned visibleGroups;     // bit g-1: GroupBox g visible at creation
    bool runningChannelTitles;  // CH1 .. CH12 across the groups instead of Ch1 .. Ch4
    bool annexProbe;            // mode word re-read from the identity
    WordOrder modeWordOrder;
    int annexModeValue;         // mode word that switches to annex lists; 0: none
    bool getAfterSet;
};

struct IpqamInputSpec {
    int rows;                   // IP input rows; 0 for the input-list member
    int recordSize;             // IpInputRecord: 16 or 20 bytes
    int statusSize;             // IpInputStatus: 24 or 28 bytes
    int statusBufferSize;
    int writeBufferSize;
    bool pllModeItems;          // "pll" / "bypass" instead of "Enable" / "Disable"
    bool reapplyModeOnRead;
    bool jitterColumn;
    bool writeTwice;
    bool statusOnly;            // only TS lamp, Total and Valid are shown
    int listStatusRows;         // input-list member: status rows read 16 at a time
};

struct IpqamRemuxSpec {
    RemuxPageKind kind;
    RecordVariant variant;
    int treeTimeoutMs;
    int inputChannels;          // channel nodes of the input tree
    const char* channelPrefix;  // "CH" or "IN"
    int outputBlockSize;        // 16 or 24
    bool scramblerPage;
    bool pidMapping;            // 0x23 / 0x24
    bool muxModeRead;           // 0x07
    int transparentChannels;    // 0: taken from the input list
};

struct IpqamMonitorSpec {
    int inputs;
    MonitorOutputs outputs;
    bool label2AlwaysShown;
};

struct IpqamMember {
    int typeCode;
    const char* className;      // "TfmD4A"
    const char* displayText;
    bool deferred;
    int cardCount;
    IpqamFrameSpec frame;
    IpqamCard1Spec card1;
    IpqamCardSpec card;
    IpqamPortGroupSpec portGroup;
    IpqamInputSpec inputs;
    IpqamRemuxSpec remux;
    IpqamMonitorSpec monitor;

    bool HasTab(CardTab tab) const;
};

// The members in registration order: 0x86, 0x90, 0x91, 0x4A, 0x4C, 0x4D, 0x4F.
std::span<const IpqamMember> IpqamMembers();
// The row of a type code; throws std::out_of_range for a code of no member.
const IpqamMember& IpqamMemberOf(int typeCode);

// The nine group titles, three per card.
inline constexpr std::array<const char*, 9> kQamGroupTitles = {
    "CH1-CH4",   "CH5-CH8",   "CH9-CH12",  "CH13-CH16", "CH17-CH20",
    "CH21-CH24", "CH25-CH28", "CH29-CH32", "CH33-CH36"};

}  // namespace vek
