#pragma once
// One modulator card of an IPQAM unit: its IP inputs, remux page with the
// output tab strip, QAM channel group, bitrate monitor, the parameters tab
// (service address, the card's output gateway, PSI/SI editor) and, on the
// 0x4D unit, the tuner page. The frame gives it its card number and the
// unit, then runs InitCardPage once; afterwards each tab reads when shown
// while the unit is online, and the frame's poll tick refreshes the shown tab.
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/UnitViews.h"
#include "platform/PollWorker.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace vek {

class D4DTunerPage;
class ReadGate;
class TIPEdit;
class TYesNoShape;

class IpqamCardPage : public QWidget {
    Q_OBJECT
public:
    IpqamCardPage(const IpqamMember& member, QWidget* parent);
    ~IpqamCardPage() override;

    const IpqamMember& Member() const { return member_; }
    // Set by the frame before InitCardPage.
    void SetCardContext(const CardContext& context) { context_ = context; }
    const CardContext& Context() const { return context_; }
    int Card() const { return context_.card; }

    void InitCardPage();
    // Port groups re-read the unit's mode word (members that probe it).
    void ActivateCard();
    // The shown tab's status, the lamp and the QAM status, asked and shown at once.
    void RefreshCardStatus();
    // The poll's: the same asked off the UI thread and shown when it comes,
    // where the shown tab's reads allow it (the In and Out tabs, the lamp,
    // the mode word); else as RefreshCardStatus.
    void PollCardStatus();
    bool StatusPollRunning() const { return statusPoll_.Running(); }
    void SetTreeImages(const TImageList* images);
    // The frame now talks to another unit: the service address and gateway
    // read from the old one are no longer Set.
    void DropUnitReads();
    // A Mux tab in sight that has not read this unit reads its output as it
    // does when it is shown, so it looks as in a window that opened the unit
    // first.
    void ReadShownMux();
    // The channel groups and outputs as before the unit's layout was read.
    void ShowNoLayout();
    // The frame's form: card page 1's captions, hidden tabs and lamp.
    void ApplyFrameForm(const IpqamCard1Spec& form);
    // Replaces the parameters tab's own OnShow (card page 1 of some frames).
    void SetParamsShowHandler(std::function<void()> handler) { paramsShowHandler_ = std::move(handler); }

    // Replaces the output items with prefix + "%2.2d" for 1..count, each
    // carrying its number, and selects the first without an output change.
    void SetOutputItems(const char* prefix, int count);

    // --- tab handlers ----------------------------------------------------
    void tabIpShow();
    void tabChShow();
    void tabMulShow();
    void tabMonitorShow();
    void tabParamShow();
    void TabSet1Change(int newTab);

    void btnGetClick();
    void btnSetClick();
    void btnGetXXClick();
    void btnSetXXClick();
    void btnPsiEditClick();

    // The sheet of a tab kind, or nullptr when the member has none.
    QWidget* Sheet(CardTab tab) const;
    D4DTunerPage* Tuner() const { return tuner_; }

    QTabWidget* PageControl1;
    QWidget* tabIp = nullptr;
    QWidget* tabMul = nullptr;
    QWidget* tabCh = nullptr;
    QWidget* tabMonitor = nullptr;
    QWidget* tabParams = nullptr;  // tabParam in the members with the status lamp
    QWidget* tabTuner = nullptr;
    QTabWidget* pgcCh = nullptr;
    QTabBar* TabSet1 = nullptr;

    InputTablePlug* inputTable = nullptr;
    RemuxPagePlug* remuxPage = nullptr;
    MonitorPlug* monitor = nullptr;
    ChannelGroupPlug* channelGroup = nullptr;  // made by InitCardPage

    // Parameters tab.
    QGroupBox* GroupBox1 = nullptr;  // "IP Output"
    QGroupBox* GroupBox2 = nullptr;  // "Service Address"
    QLabel* lblIpXX = nullptr;
    QWidget* pnlIpXX = nullptr;
    QPushButton* btnGetXX = nullptr;
    QPushButton* btnSetXX = nullptr;
    QLabel* lblIp = nullptr;
    QLabel* lblMask = nullptr;
    QWidget* pnlIp = nullptr;
    QWidget* pnlMask = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnPsiEdit = nullptr;
    TIPEdit* edtGateway = nullptr;
    TIPEdit* edtIp = nullptr;
    TIPEdit* edtMask = nullptr;

    // Status lamp on the In tab.
    QWidget* Panel1 = nullptr;
    TYesNoShape* ShaStatus = nullptr;
    QLabel* Panel2 = nullptr;

protected:
    // A card shown again with its Mux tab before it read the unit.
    void showEvent(QShowEvent* event) override;

private:
    // The Mux tab has not read the output of this unit since it was set.
    bool muxUnread_ = true;
    void BuildTabs();
    void BuildParamsTab(QWidget* sheet);
    void BuildStatusLamp(QWidget* sheet);
    void PageChanged(int index);
    void RefreshStatusLamp();
    void ShowStatusLamp(std::optional<int> bits);
    CardTab CurrentTab(bool& any) const;

    const IpqamMember& member_;
    CardContext context_;
    std::function<void()> paramsShowHandler_;
    D4DTunerPage* tuner_ = nullptr;  // owned by tabTuner
    // What the parameters tab shows was read from the unit now addressed.
    std::unique_ptr<ReadGate> serviceGate_;
    std::unique_ptr<ReadGate> gatewayGate_;
    bool outputsQuiet_ = false;
    UnitView unitView_;
    PollWorker statusPoll_{[this] { return PollUnit{context_.GetDeviceIp(), context_.GetDevicePort()}; }};
};

// The members' card pages.
#define VEK_IPQAM_CARD_PAGE(Name, code)                                                   \
    class Name : public IpqamCardPage {                                                   \
    public:                                                                               \
        explicit Name(QWidget* parent) : IpqamCardPage(IpqamMemberOf(code), parent) {}    \
    };
VEK_IPQAM_CARD_PAGE(TfmD86Param, 0x86)
VEK_IPQAM_CARD_PAGE(TfmD90Param, 0x90)
VEK_IPQAM_CARD_PAGE(TfmD91Param, 0x91)
VEK_IPQAM_CARD_PAGE(TfmD4AParam, 0x4A)
VEK_IPQAM_CARD_PAGE(TfmD4CParam, 0x4C)
VEK_IPQAM_CARD_PAGE(TfmD4DParam, 0x4D)
VEK_IPQAM_CARD_PAGE(TfmD4FParam, 0x4F)
#undef VEK_IPQAM_CARD_PAGE

}  // namespace vek
