/*
 * Builds three titled group boxes and shows or hides each by one bit of a mask in the member
 * record, bit 0 for the first box. Titles come from one flat table holding a run of three per
 * card; the constructor starts with the first run, and InitChannelGroup sets them again for the
 * card of the bound context.
 */
#include "devices/ipqam/EmptyCardPlugs.h"

#include "devices/ipqam/IpqamMembers.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

EmptyChannelGroup::EmptyChannelGroup(const IpqamMember& member, QWidget* parent)
    : QWidget(parent), member_(member)
{
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        auto* box = new QGroupBox(QString::fromUtf8(kQamGroupTitles[i]), this);
        box->setObjectName(QStringLiteral("GroupBox%1").arg(i + 1));
        box->setVisible((member_.portGroup.visibleGroups >> i) & 1U);
        layout->addWidget(box);
        boxes_[i] = box;
    }
}

void EmptyChannelGroup::InitChannelGroup()
{
    // Cards 1, 2 and 3 start at titles 0, 3 and 6; a card number outside that range takes the
    // nearest run.
    const std::size_t first = static_cast<std::size_t>(std::clamp(context_.card, 1, 3) - 1) * boxes_.size();
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setTitle(QString::fromUtf8(kQamGroupTitles[first + i]));
}

void EmptyChannelGroup::ShowNoLayout()
{
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setVisible((member_.portGroup.visibleGroups >> i) & 1U);
    InitChannelGroup();
}

QGroupBox* EmptyChannelGroup::GroupBox(int index)
{
    return index >= 1 && index <= 3 ? boxes_[static_cast<std::size_t>(index - 1)] : nullptr;
}

}  // namespace vek
