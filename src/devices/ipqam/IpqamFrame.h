#pragma once
// The page of an IPQAM edge modulator: one card page per modulator card,
// shaped after the card layout the unit reports when the frame is activated
// online, with the status refresh of each poll tick routed to the card that
// is shown, and (for some members) a page of its own for the unit's service
// address and the PSI/SI editor. The seven member classes below differ only
// in their row of the member table.
#include "devices/ipqam/IpqamCardPage.h"
#include "devices/ipqam/IpqamDevice.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/IpqamReplies.h"
#include "frames/ReadGate.h"
#include "frames/TfmDev.h"

#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace vek {

class TIPEdit;

class IpqamFrame : public TfmDev {
    Q_OBJECT
public:
    IpqamFrame(const IpqamMember& member, QWidget* owner);

    void SetActive(bool active) override;
    // Only a new unit empties the remux pages and closes the tuner's Set;
    // re-activation keeps them.
    void OnAddressChanged(bool changed) override;
    void LoadCaptions() override;
    // The IPQAM units take the main window's own factory setting.
    int AfterFactorySetting() override { return 0; }
    bool CheckDeviceType(const std::string& ip, int port) override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;

    const IpqamMember& Member() const { return member_; }
    IpqamDevice& Device() { return device_; }
    int CardCount() const { return static_cast<int>(cardPages_.size()); }
    // index 0 .. CardCount() - 1
    IpqamCardPage* CardPage(int index) const { return cardPages_.at(static_cast<std::size_t>(index)); }
    bool CaptionsLoaded() const { return captionsLoaded_; }

    // --- handlers ----------------------------------------------------------
    void tabParamsShow();
    void btnGetClick();
    void btnSetClick();
    void btnPsiEditClick();
    // Card page 1's System tab: its service address and gateway.
    void CardParamsShow();

    QTabWidget* PageControl1 = nullptr;
    QWidget* tabCard1 = nullptr;
    QWidget* tabCard2 = nullptr;
    QWidget* tabCard3 = nullptr;
    QWidget* tabParams = nullptr;
    QWidget* pnlIp = nullptr;
    QWidget* pnlMask = nullptr;
    QLabel* lblIp = nullptr;
    QLabel* lblMask = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnPsiEdit = nullptr;
    TIPEdit* edtIp = nullptr;
    TIPEdit* edtMask = nullptr;

private:
    // The card pages and the frame's own tabs.
    void BuildCards();
    void BuildParamsPage();
    void ApplyLayout(CardLayout layout);
    void ApplyFixedLayout();
    void ShowCardTabs(bool all);
    // The card tabs of a frame no unit has laid out: every one, or none but
    // the first card's where that card covers the tab control.
    void ShowUnlaidCardTabs();

    const IpqamMember& member_;
    IpqamDevice device_;
    std::vector<IpqamCardPage*> cardPages_;
    bool captionsLoaded_ = false;
    // Laid out by an online activation at the current address.
    bool laidOut_ = false;
    // The service address shown was read from this unit.
    ReadGate serviceGate_{*this};
};

#define VEK_IPQAM_FRAME(Name, code)                                               \
    class Name : public IpqamFrame {                                              \
    public:                                                                       \
        explicit Name(QWidget* owner) : IpqamFrame(IpqamMemberOf(code), owner) {} \
    };
VEK_IPQAM_FRAME(TfmD86, 0x86)
VEK_IPQAM_FRAME(TfmD90, 0x90)
VEK_IPQAM_FRAME(TfmD91, 0x91)
VEK_IPQAM_FRAME(TfmD4A, 0x4A)
VEK_IPQAM_FRAME(TfmD4C, 0x4C)
VEK_IPQAM_FRAME(TfmD4D, 0x4D)
VEK_IPQAM_FRAME(TfmD4F, 0x4F)
#undef VEK_IPQAM_FRAME

// The frame of a member's type code, owned by owner.
TfmDev* CreateIpqamFrame(int typeCode, QWidget* owner);

}  // namespace vek
