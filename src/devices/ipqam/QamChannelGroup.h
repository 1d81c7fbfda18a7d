#pragma once
// The output page of one card: its three port groups with one Get and one
// Set, and the QAM status of the card's twelve channels.
#include "devices/ipqam/CardPagePlugs.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QPushButton;

namespace vek {

class QamPortGroup;

class QamChannelGroup : public QWidget, public ChannelGroupPlug {
    Q_OBJECT
public:
    QamChannelGroup(const IpqamMember& member, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override { context_ = context; }
    void InitChannelGroup() override;
    void GetAll() override { btnGetClick(); }
    void RefreshQamStatus() override;
    void ResetChannelGroup() override;
    QGroupBox* GroupBox(int index) override;
    void ShowNoLayout() override;

    void btnGetClick();
    // Every group written, then every group once more.
    void btnSetClick();
    void ProbeAnnexModes();
    // The poll's halves, for a poll asked off the UI thread: the mode word
    // from the identity's version (0: none came), and the status payload
    // (nothing: none came, every channel keeps what it showed).
    void ApplyIdentityVersion(std::uint16_t version);
    void ShowQamStatus(const std::optional<std::vector<std::uint8_t>>& payload);

    QamPortGroup* PortGroup(int group) const;  // 1 to 3

    std::array<QGroupBox*, 3> GroupBoxes{};     // GroupBox1 .. GroupBox3
    QPushButton* btnGet;
    QPushButton* btnSet;

private:
    // Titles for cards 1 to 3; a later card keeps the titles it has.
    void TitleGroups();

    const IpqamMember& member_;
    CardContext context_;
    std::array<QamPortGroup*, 3> groups_{};
};

}  // namespace vek
