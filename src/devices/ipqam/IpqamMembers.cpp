/*
 * Holds one constant row for each IPQAM member and finds a row by its type code. A row describes
 * the frame, the first card's special form, the card tabs, and the port group, input, remux and
 * monitor pages, so that page code can follow fields instead of testing type codes. The tab arrays
 * come first because the rows name them. IpqamMemberOf hands out references into the table; a
 * frame keeps such a reference and gives its address to each card's context, so the rows must
 * neither move nor change while the program runs.
 */
#include "devices/ipqam/IpqamMembers.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vek {
namespace {

// Each entry gives the sheet's kind, its object name and its caption, in tab order. Only the 0x86
// row uses this list, and it is the only one without a Params sheet. That fits the rest of the
// row: serviceAddress is false for the card, while paramsPage is true for the frame, so the unit's
// IP and mask are edited on the frame's own Parameters tab. Adding a Params sheet here would call
// for looking at those two fields as well.
constexpr IpqamTabSpec kTabsD86[] = {
    {CardTab::In, "tabIp", "In"},
    {CardTab::Mux, "tabMul", "Mux"},
    {CardTab::Out, "tabCh", "Out"},
    {CardTab::Monitor, "tabMonitor", "Monitor"},
};

// Members with the status lamp name their parameters sheet tabParam.
constexpr IpqamTabSpec kTabsLamp[] = {
    {CardTab::In, "tabIp", "In"},
    {CardTab::Mux, "tabMul", "Mux"},
    {CardTab::Out, "tabCh", "Out"},
    {CardTab::Params, "tabParam", "Parameters"},
    {CardTab::Monitor, "tabMonitor", "Monitor"},
};

// Shared by the 0x91 and 0x4A rows, so a change here reaches both. The captions are those of the
// second and third cards; the first card gets its own through the card1 part of the row, which
// BuildCards applies to cardPages_[0] alone. There the 0x91 row has "Input" and "Output" with
// hideOut set, while the 0x4A row has "Input" and "Mux / Scrambler" and keeps Out. Unlike the lamp
// members' list, this one puts Params after Monitor and names the sheet tabParams.
constexpr IpqamTabSpec kTabsSecond[] = {
    {CardTab::In, "tabIp", "In"},
    {CardTab::Mux, "tabMul", "Mux"},
    {CardTab::Out, "tabCh", "Out"},
    {CardTab::Monitor, "tabMonitor", "Monitor"},
    {CardTab::Params, "tabParams", "Params"},
};

// The first five entries repeat kTabsSecond in the same order, and the tuner sheet is appended
// last, so the shared tabs keep their positions. Only the 0x4D row uses this list. The Tuner entry
// goes together with two flags of that row: tunerTab for the card and readTunerAfterLayout for the
// frame, which makes SetActive read the tuner of the first card once the layout is applied. No
// other row has the entry or either flag.
constexpr IpqamTabSpec kTabsD4D[] = {
    {CardTab::In, "tabIp", "In"},
    {CardTab::Mux, "tabMul", "Mux"},
    {CardTab::Out, "tabCh", "Out"},
    {CardTab::Monitor, "tabMonitor", "Monitor"},
    {CardTab::Params, "tabParams", "Params"},
    {CardTab::Tuner, "tabTuner", "Tuner"},
};

// The input list lives on the remux page, so its sheet is the one the
// operator knows as In; the input table's sheet stays hidden.
constexpr IpqamTabSpec kTabsD4F[] = {
    {CardTab::Mux, "tabMul", "In"},
    {CardTab::Out, "tabCh", "Out"},
    {CardTab::Monitor, "tabMonitor", "Monitor"},
    {CardTab::Params, "tabParams", "Params"},
    {CardTab::In, "tabIp", "In", false},
};

// Designated initializers must follow the fields' declaration order, and a field left out takes
// its default, as in the empty card1 of 0x86 and 0x4F. Some fields depend on each other. A row
// with more than one card, a parameters page or its first card off the frame needs hasTabControl.
// Outside 0x4F, inputs.rows equals monitor.inputs; that row has no table rows and 256 list rows
// instead. fullLayoutOutputs counts only for the full or fixed layout; other layouts get eight
// outputs. Three rows share one displayText, so only typeCode tells members apart.
const IpqamMember kMembers[] = {
    {
        .typeCode = 0x86, .className = "TfmD86", .displayText = "IPQAM", .deferred = false, .cardCount = 3,
        .frame = {.hasTabControl = true, .paramsPage = true, .card1OnFrame = false, .layoutTimeoutMs = 3000,
                  .fullLayoutOutputs = 12, .identityTypeOrder = WordOrder::Big, .activateCards = false,
                  .keepThirdGroupHidden = false, .readInputsAfterFullLayout = false, .readTunerAfterLayout = false},
        .card1 = {},
        .card = {.tabs = kTabsD86, .outputPrefix = "OUT", .initialOutputs = 12, .gateway = false,
                 .serviceAddress = false, .psiEditVisible = false, .statusLamp = false, .paramsShowReads = false, .tunerTab = false,
                 .selectFirstTabs = true, .outputChangeLoadsMux = true, .outputChangeRefreshesScrambler = false,
                 .outputChangeGetsParams = false, .outputChangeGetsTransparent = false,
                 .outputChangeBuildsInputList = false, .muxRefreshes = false, .lampEveryTick = false,
                 .qamStatusEveryTick = false},
        .portGroup = {.kind = PortGroupKind::G1Combos, .blockSize = 52, .visibleGroups = 0b111,
                      .runningChannelTitles = false, .annexProbe = false, .modeWordOrder = WordOrder::Big,
                      .annexModeValue = 0, .getAfterSet = false},
        .inputs = {.rows = 14, .recordSize = 16, .statusSize = 24, .statusBufferSize = 1360, .writeBufferSize = 1040,
                   .pllModeItems = true, .reapplyModeOnRead = false, .jitterColumn = false, .writeTwice = true,
                   .statusOnly = false, .listStatusRows = 0},
        .remux = {.kind = RemuxPageKind::D86Slots, .variant = RecordVariant::B, .treeTimeoutMs = 3000,
                  .inputChannels = 14, .channelPrefix = "CH", .outputBlockSize = 16, .scramblerPage = false,
                  .pidMapping = false, .muxModeRead = true, .transparentChannels = 3},
        .monitor = {.inputs = 14, .outputs = MonitorOutputs::DaGroupChannel, .label2AlwaysShown = true},
    },
    {
        .typeCode = 0x90, .className = "TfmD90", .displayText = "QM-170 IPQAM NEW", .deferred = false, .cardCount = 3,
        .frame = {.hasTabControl = true, .paramsPage = false, .card1OnFrame = true, .layoutTimeoutMs = 3000,
                  .fullLayoutOutputs = 8, .identityTypeOrder = WordOrder::Big, .activateCards = true,
                  .keepThirdGroupHidden = false, .readInputsAfterFullLayout = false, .readTunerAfterLayout = false},
        .card1 = {.inCaption = nullptr, .muxCaption = nullptr, .hideOut = false, .hideMux = false,
                  .systemTab = false, .hideLamp = true},
        .card = {.tabs = kTabsLamp, .outputPrefix = "CH", .initialOutputs = 8, .gateway = false,
                 .serviceAddress = true, .psiEditVisible = true, .statusLamp = true, .paramsShowReads = true, .tunerTab = false,
                 .selectFirstTabs = true, .outputChangeLoadsMux = true, .outputChangeRefreshesScrambler = false,
                 .outputChangeGetsParams = true, .outputChangeGetsTransparent = true,
                 .outputChangeBuildsInputList = false, .muxRefreshes = false, .lampEveryTick = true,
                 .qamStatusEveryTick = true},
        .portGroup = {.kind = PortGroupKind::G3EditsAnnex, .blockSize = 56, .visibleGroups = 0b011,
                      .runningChannelTitles = true, .annexProbe = true, .modeWordOrder = WordOrder::Big,
                      .annexModeValue = 4, .getAfterSet = true},
        .inputs = {.rows = 10, .recordSize = 20, .statusSize = 28, .statusBufferSize = 1248, .writeBufferSize = 1044,
                   .pllModeItems = false, .reapplyModeOnRead = false, .jitterColumn = true, .writeTwice = false,
                   .statusOnly = false, .listStatusRows = 0},
        .remux = {.kind = RemuxPageKind::FirstGeneration, .variant = RecordVariant::A, .treeTimeoutMs = 3000,
                  .inputChannels = 10, .channelPrefix = "IN", .outputBlockSize = 16, .scramblerPage = false,
                  .pidMapping = true, .muxModeRead = true, .transparentChannels = 10},
        .monitor = {.inputs = 10, .outputs = MonitorOutputs::Ch8TwoGroups, .label2AlwaysShown = false},
    },
    {
        .typeCode = 0x91, .className = "TfmD91", .displayText = "QM-17x ", .deferred = true, .cardCount = 3,
        .frame = {.hasTabControl = true, .paramsPage = true, .card1OnFrame = true, .layoutTimeoutMs = 1000,
                  .fullLayoutOutputs = 4, .identityTypeOrder = WordOrder::Little, .activateCards = false,
                  .keepThirdGroupHidden = false, .readInputsAfterFullLayout = false, .readTunerAfterLayout = false},
        .card1 = {.inCaption = "Input", .muxCaption = "Output", .hideOut = true, .hideMux = false,
                  .systemTab = true, .hideLamp = false},
        .card = {.tabs = kTabsSecond, .outputPrefix = "OUT", .initialOutputs = 4, .gateway = true,
                 .serviceAddress = true, .psiEditVisible = true, .statusLamp = false, .paramsShowReads = false, .tunerTab = false,
                 .selectFirstTabs = true, .outputChangeLoadsMux = true, .outputChangeRefreshesScrambler = true,
                 .outputChangeGetsParams = true, .outputChangeGetsTransparent = true,
                 .outputChangeBuildsInputList = false, .muxRefreshes = true, .lampEveryTick = false,
                 .qamStatusEveryTick = false},
        .portGroup = {.kind = PortGroupKind::G2CombosTotal, .blockSize = 56, .visibleGroups = 0b111,
                      .runningChannelTitles = false, .annexProbe = false, .modeWordOrder = WordOrder::Little,
                      .annexModeValue = 0, .getAfterSet = false},
        .inputs = {.rows = 12, .recordSize = 20, .statusSize = 28, .statusBufferSize = 1248, .writeBufferSize = 1044,
                   .pllModeItems = false, .reapplyModeOnRead = true, .jitterColumn = true, .writeTwice = false,
                   .statusOnly = false, .listStatusRows = 0},
        .remux = {.kind = RemuxPageKind::SecondGeneration, .variant = RecordVariant::A, .treeTimeoutMs = 1000,
                  .inputChannels = 12, .channelPrefix = "CH", .outputBlockSize = 24, .scramblerPage = true,
                  .pidMapping = true, .muxModeRead = false, .transparentChannels = 12},
        .monitor = {.inputs = 12, .outputs = MonitorOutputs::Ch4, .label2AlwaysShown = false},
    },
    {
        .typeCode = 0x4A, .className = "TfmD4A", .displayText = "QM-17x ", .deferred = true, .cardCount = 3,
        .frame = {.hasTabControl = true, .paramsPage = true, .card1OnFrame = true, .layoutTimeoutMs = 0,
                  .fullLayoutOutputs = 4, .identityTypeOrder = WordOrder::Little, .activateCards = true,
                  .keepThirdGroupHidden = false, .readInputsAfterFullLayout = false, .readTunerAfterLayout = false},
        .card1 = {.inCaption = "Input", .muxCaption = "Mux / Scrambler", .hideOut = false, .hideMux = false,
                  .systemTab = true, .hideLamp = false},
        .card = {.tabs = kTabsSecond, .outputPrefix = "OUT", .initialOutputs = 4, .gateway = true,
                 .serviceAddress = true, .psiEditVisible = true, .statusLamp = false, .paramsShowReads = false, .tunerTab = false,
                 .selectFirstTabs = true, .outputChangeLoadsMux = true, .outputChangeRefreshesScrambler = true,
                 .outputChangeGetsParams = true, .outputChangeGetsTransparent = true,
                 .outputChangeBuildsInputList = false, .muxRefreshes = true, .lampEveryTick = false,
                 .qamStatusEveryTick = true},
        .portGroup = {.kind = PortGroupKind::G3EditsAnnex, .blockSize = 56, .visibleGroups = 0b001,
                      .runningChannelTitles = true, .annexProbe = true, .modeWordOrder = WordOrder::Little,
                      .annexModeValue = 6, .getAfterSet = true},
        .inputs = {.rows = 12, .recordSize = 20, .statusSize = 28, .statusBufferSize = 1248, .writeBufferSize = 1044,
                   .pllModeItems = false, .reapplyModeOnRead = true, .jitterColumn = true, .writeTwice = false,
                   .statusOnly = false, .listStatusRows = 0},
        .remux = {.kind = RemuxPageKind::SecondGeneration, .variant = RecordVariant::A, .treeTimeoutMs = 1000,
                  .inputChannels = 12, .channelPrefix = "CH", .outputBlockSize = 24, .scramblerPage = true,
                  .pidMapping = true, .muxModeRead = false, .transparentChannels = 12},
        .monitor = {.inputs = 12, .outputs = MonitorOutputs::Ch4, .label2AlwaysShown = false},
    },
    {
        .typeCode = 0x4C, .className = "TfmD4C", .displayText = "QM-171 EdgeQam", .deferred = true, .cardCount = 3,
        .frame = {.hasTabControl = true, .paramsPage = false, .card1OnFrame = true, .layoutTimeoutMs = 3000,
                  .fullLayoutOutputs = 8, .identityTypeOrder = WordOrder::Little, .activateCards = false,
                  .keepThirdGroupHidden = true, .readInputsAfterFullLayout = true, .readTunerAfterLayout = false},
        .card1 = {.inCaption = nullptr, .muxCaption = nullptr, .hideOut = false, .hideMux = true,
                  .systemTab = false, .hideLamp = true},
        .card = {.tabs = kTabsLamp, .outputPrefix = "CH", .initialOutputs = 8, .gateway = false,
                 .serviceAddress = true, .psiEditVisible = false, .statusLamp = true, .paramsShowReads = true, .tunerTab = false,
                 .selectFirstTabs = true, .outputChangeLoadsMux = false, .outputChangeRefreshesScrambler = false,
                 .outputChangeGetsParams = false, .outputChangeGetsTransparent = false,
                 .outputChangeBuildsInputList = false, .muxRefreshes = false, .lampEveryTick = true,
                 .qamStatusEveryTick = false},
        .portGroup = {.kind = PortGroupKind::G3EditsNoAnnex, .blockSize = 56, .visibleGroups = 0b011,
                      .runningChannelTitles = true, .annexProbe = false, .modeWordOrder = WordOrder::Little,
                      .annexModeValue = 0, .getAfterSet = false},
        .inputs = {.rows = 8, .recordSize = 20, .statusSize = 28, .statusBufferSize = 1248, .writeBufferSize = 1044,
                   .pllModeItems = false, .reapplyModeOnRead = false, .jitterColumn = true, .writeTwice = false,
                   .statusOnly = false, .listStatusRows = 0},
        .remux = {.kind = RemuxPageKind::FirstGeneration, .variant = RecordVariant::B, .treeTimeoutMs = 3000,
                  .inputChannels = 10, .channelPrefix = "IN", .outputBlockSize = 16, .scramblerPage = false,
                  .pidMapping = false, .muxModeRead = false, .transparentChannels = 10},
        .monitor = {.inputs = 8, .outputs = MonitorOutputs::Ch8TwoGroups, .label2AlwaysShown = false},
    },
    {
        .typeCode = 0x4D, .className = "TfmD4D", .displayText = "QM-181", .deferred = true, .cardCount = 3,
        .frame = {.hasTabControl = true, .paramsPage = true, .card1OnFrame = true, .layoutTimeoutMs = 1000,
                  .fullLayoutOutputs = 2, .identityTypeOrder = WordOrder::Little, .activateCards = false,
                  .keepThirdGroupHidden = false, .readInputsAfterFullLayout = false, .readTunerAfterLayout = true},
        .card1 = {.inCaption = "Input", .muxCaption = "Output", .hideOut = true, .hideMux = false,
                  .systemTab = true, .hideLamp = false},
        .card = {.tabs = kTabsD4D, .outputPrefix = "OUT", .initialOutputs = 2, .gateway = true,
                 .serviceAddress = true, .psiEditVisible = true, .statusLamp = false, .paramsShowReads = false, .tunerTab = true,
                 .selectFirstTabs = true, .outputChangeLoadsMux = true, .outputChangeRefreshesScrambler = true,
                 .outputChangeGetsParams = true, .outputChangeGetsTransparent = true,
                 .outputChangeBuildsInputList = false, .muxRefreshes = true, .lampEveryTick = false,
                 .qamStatusEveryTick = false},
        .portGroup = {.kind = PortGroupKind::G2CombosTotal, .blockSize = 56, .visibleGroups = 0b111,
                      .runningChannelTitles = false, .annexProbe = false, .modeWordOrder = WordOrder::Little,
                      .annexModeValue = 0, .getAfterSet = false},
        .inputs = {.rows = 8, .recordSize = 20, .statusSize = 28, .statusBufferSize = 1248, .writeBufferSize = 1044,
                   .pllModeItems = false, .reapplyModeOnRead = true, .jitterColumn = true, .writeTwice = false,
                   .statusOnly = true, .listStatusRows = 0},
        .remux = {.kind = RemuxPageKind::SecondGeneration, .variant = RecordVariant::B, .treeTimeoutMs = 1000,
                  .inputChannels = 8, .channelPrefix = "CH", .outputBlockSize = 24, .scramblerPage = true,
                  .pidMapping = true, .muxModeRead = false, .transparentChannels = 12},
        .monitor = {.inputs = 8, .outputs = MonitorOutputs::Out2, .label2AlwaysShown = false},
    },
    {
        .typeCode = 0x4F, .className = "TfmD4F", .displayText = "QM-17x ", .deferred = true, .cardCount = 1,
        .frame = {.hasTabControl = false, .paramsPage = false, .card1OnFrame = true, .layoutTimeoutMs = 1000,
                  .fullLayoutOutputs = 4, .identityTypeOrder = WordOrder::Little, .activateCards = false,
                  .keepThirdGroupHidden = false, .readInputsAfterFullLayout = false, .readTunerAfterLayout = false},
        .card1 = {},
        .card = {.tabs = kTabsD4F, .outputPrefix = "OUT", .initialOutputs = 8, .gateway = true,
                 .serviceAddress = true, .psiEditVisible = true, .statusLamp = false, .paramsShowReads = false, .tunerTab = false,
                 .selectFirstTabs = false, .outputChangeLoadsMux = true, .outputChangeRefreshesScrambler = true,
                 .outputChangeGetsParams = true, .outputChangeGetsTransparent = true,
                 .outputChangeBuildsInputList = true, .muxRefreshes = true, .lampEveryTick = false,
                 .qamStatusEveryTick = false},
        .portGroup = {.kind = PortGroupKind::G3EditsAnnex, .blockSize = 56, .visibleGroups = 0b011,
                      .runningChannelTitles = false, .annexProbe = false, .modeWordOrder = WordOrder::Little,
                      .annexModeValue = 4, .getAfterSet = true},
        .inputs = {.rows = 0, .recordSize = 0, .statusSize = 28, .statusBufferSize = 1024, .writeBufferSize = 0,
                   .pllModeItems = false, .reapplyModeOnRead = false, .jitterColumn = true, .writeTwice = false,
                   .statusOnly = false, .listStatusRows = 256},
        .remux = {.kind = RemuxPageKind::InputList, .variant = RecordVariant::A, .treeTimeoutMs = 1000,
                  .inputChannels = 0, .channelPrefix = "", .outputBlockSize = 24, .scramblerPage = true,
                  .pidMapping = true, .muxModeRead = false, .transparentChannels = 0},
        .monitor = {.inputs = 256, .outputs = MonitorOutputs::Ch8OneGroup, .label2AlwaysShown = false},
    },
};

}  // namespace

// Tells whether the member's tab list contains a sheet of this kind, not whether the operator can
// see it. The 0x4F row lists its In sheet as hidden, and HasTab(CardTab::In) is still true for it.
// HasTab(CardTab::Params) is false for 0x86 alone, and HasTab(CardTab::Tuner) is true for 0x4D
// alone. What card1 hides on the first card plays no part either, as only card.tabs is searched.
bool IpqamMember::HasTab(CardTab tab) const
{
    // Compares the kind and not the object name, because names differ between members: the
    // parameters sheet is tabParam in one list and tabParams in the others. The search stops at
    // the first match, so a kind listed twice would change nothing, and an empty list gives false.
    return std::any_of(card.tabs.begin(), card.tabs.end(), [tab](const IpqamTabSpec& s) { return s.tab == tab; });
}

// Returns a view of the table itself, in the order the rows are written, with no copy made. The
// view and references taken from it stay valid as long as the table does, and the rows cannot be
// changed through it. Code that walks it meets 0x86 first and 0x4F last; moving a row changes that
// order for every caller, while lookups by type code are unaffected as long as the codes differ.
std::span<const IpqamMember> IpqamMembers() { return kMembers; }

// Gives the table's own row, not a copy, which is why IpqamFrame can store it as a reference
// member. The frame classes call this while initializing their base, with codes fixed in their
// definitions, so each of those codes must have a row here: without one the exception leaves the
// constructor before any part of the frame is built. For a code that may be unknown,
// CreateIpqamFrame is the one that answers with nullptr instead.
const IpqamMember& IpqamMemberOf(int typeCode)
{
    // A plain walk is enough for seven rows. The first match wins, so type codes must be unique: a
    // second row with the same code would never be returned, though it would still appear in
    // IpqamMembers. The match is on the whole int, so a value such as 0x186 does not find the 0x86
    // row.
    for (const IpqamMember& m : kMembers)
        if (m.typeCode == typeCode)
            return m;
    // Reached only after all rows have been compared. The message shows the code in decimal, while
    // the table writes codes in hexadecimal: a request for 0x4E ends with "type 78". Convert the
    // number before searching the table for it.
    throw std::out_of_range("no IPQAM member of type " + std::to_string(typeCode));
}

}  // namespace vek
