/*
 * Stacks three port groups in titled boxes and passes Get, Set, the annex probe and status on to
 * them. InitChannelGroup hands each group context_ and its number, so context_ has to be filled
 * before that call. The card number in context_ also picks the box titles. A status reply is one
 * flat run of channels, dealt out four to a group.
 */
#include "devices/ipqam/QamChannelGroup.h"

#include "devices/ipqam/CardStatus.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/QamPortGroup.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

QamChannelGroup::QamChannelGroup(const IpqamMember& member, QWidget* parent) : QWidget(parent), member_(member)
{
    auto* column = new QVBoxLayout(this);
    for (std::size_t i = 0; i < 3; ++i) {
        const int g = static_cast<int>(i) + 1;
        auto* box = new QGroupBox(QString::fromUtf8(kQamGroupTitles[i]), this);
        box->setObjectName(QStringLiteral("GroupBox%1").arg(g));
        // Bit i of the mask shows box i, so binary 011 shows the first two. A hidden box still
        // gets its group, so the loops over groups_ need no null test and reach hidden groups as
        // well.
        box->setVisible((member_.portGroup.visibleGroups >> i) & 1U);
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(0, 0, 0, 0);
        groups_[i] = new QamPortGroup(member_, box);
        groups_[i]->setObjectName(QStringLiteral("fmChannel_cfg_frame_InOne_Part%1").arg(g));
        inside->addWidget(groups_[i]);
        GroupBoxes[i] = box;
        column->addWidget(box);
    }
    btnGet = NamedButton(this, "btnGet", "Get");
    btnSet = NamedButton(this, "btnSet", "Set");
    column->addLayout(ButtonRow({btnGet, btnSet}));
    column->addStretch(1);
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &QamChannelGroup::btnGetClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &QamChannelGroup::btnSetClick);
}

void QamChannelGroup::InitChannelGroup()
{
    for (std::size_t i = 0; i < 3; ++i) {
        const int g = static_cast<int>(i) + 1;
        QamPortGroup* group = groups_[i];
        if (member_.portGroup.runningChannelTitles) {
            // Titles run on across the groups: channel 1 of group 2 becomes CH5. Without the flag
            // the labels keep the text they have.
            for (int c = 1; c <= 4; ++c)
                group->lblChTitle[static_cast<std::size_t>(c - 1)]->setText(QStringLiteral("CH%1").arg((g - 1) * 4 + c));
        }
        group->SetWiring(context_, g);
        group->InitPortGroup();
    }
    TitleGroups();
}

void QamChannelGroup::TitleGroups()
{
    for (std::size_t i = 0; i < GroupBoxes.size(); ++i) {
        // Each card takes the next three titles: card 1 uses entries 0 to 2, card 2 entries 3 to
        // 5. A card number outside the table leaves the titles as they are.
        const int title = (context_.card - 1) * 3 + static_cast<int>(i);
        if (title >= 0 && title < static_cast<int>(kQamGroupTitles.size()))
            GroupBoxes[i]->setTitle(QString::fromUtf8(kQamGroupTitles[static_cast<std::size_t>(title)]));
    }
}

void QamChannelGroup::ShowNoLayout()
{
    // Falls back to the member's own mask, the same visibility the constructor gave.
    for (std::size_t i = 0; i < GroupBoxes.size(); ++i)
        GroupBoxes[i]->setVisible((member_.portGroup.visibleGroups >> i) & 1U);
    TitleGroups();
}

void QamChannelGroup::btnGetClick()
{
    // A group that gets no reply keeps its controls; the next still reads.
    for (QamPortGroup* group : groups_)
        group->btnGetClick();
}

void QamChannelGroup::btnSetClick()
{
    // Each group is set once before any is set again, so the order is 1, 2, 3, 1, 2, 3.
    for (int pass = 0; pass < 2; ++pass)
        for (QamPortGroup* group : groups_)
            group->btnSetClick();
}

void QamChannelGroup::ProbeAnnexModes()
{
    // The flag is tested here so that ResetChannelGroup and RefreshQamStatus can call this for any
    // member.
    if (!member_.portGroup.annexProbe)
        return;
    for (QamPortGroup* group : groups_)
        group->CheckAnnexMode();
}

void QamChannelGroup::ResetChannelGroup() { ProbeAnnexModes(); }

void QamChannelGroup::ApplyIdentityVersion(std::uint16_t version)
{
    for (QamPortGroup* group : groups_)
        group->ApplyIdentityVersion(version);
}

void QamChannelGroup::RefreshQamStatus()
{
    // The probe comes first, so the status shown is queried after it.
    ProbeAnnexModes();
    ShowQamStatus(QueryQamStatus(context_));
}

void QamChannelGroup::ShowQamStatus(const std::optional<std::vector<std::uint8_t>>& payload)
{
    // Without a payload the groups are left showing what they had.
    if (!payload)
        return;
    // Channels the reply did not carry keep what they showed.
    const std::vector<QamChannelStatus> channels = DecodeQamStatus(*payload);
    // Index 5 goes to the second group as its channel 2, since channels count from 1 within a
    // group. This relies on the decoder returning at most 12 channels.
    for (std::size_t n = 0; n < channels.size(); ++n)
        groups_[n / 4]->ShowChannelStatus(static_cast<int>(n % 4) + 1, channels[n]);
}

QGroupBox* QamChannelGroup::GroupBox(int index)
{
    // Counts from 1, like the object names; 0 or anything above 3 gives null, which callers have
    // to expect.
    return index >= 1 && index <= 3 ? GroupBoxes[static_cast<std::size_t>(index - 1)] : nullptr;
}

QamPortGroup* QamChannelGroup::PortGroup(int group) const
{
    return group >= 1 && group <= 3 ? groups_[static_cast<std::size_t>(group - 1)] : nullptr;
}

}  // namespace vek
