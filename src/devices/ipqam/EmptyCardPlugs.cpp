#include "devices/ipqam/EmptyCardPlugs.h"

#include "devices/ipqam/IpqamMembers.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace vek {

EmptyChannelGroup::EmptyChannelGroup(const IpqamMember& member, QWidget* parent)
    : QWidget(parent), member_(member)
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        boxes_[static_cast<std::size_t>(i)] = new QGroupBox(QString::fromUtf8(kQamGroupTitles[static_cast<std::size_t>(i)]), this);
        boxes_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("GroupBox%1").arg(i + 1));
        boxes_[static_cast<std::size_t>(i)]->setVisible((member_.portGroup.visibleGroups >> i) & 1U);
        layout->addWidget(boxes_[static_cast<std::size_t>(i)]);
    }
}

void EmptyChannelGroup::InitChannelGroup()
{
    for (int i = 0; i < 3; ++i) {
        const int title = (context_.card - 1) * 3 + i;
        if (title >= 0 && title < static_cast<int>(kQamGroupTitles.size()))
            boxes_[static_cast<std::size_t>(i)]->setTitle(QString::fromUtf8(kQamGroupTitles[static_cast<std::size_t>(title)]));
    }
}

QGroupBox* EmptyChannelGroup::GroupBox(int index)
{
    return index >= 1 && index <= 3 ? boxes_[static_cast<std::size_t>(index - 1)] : nullptr;
}

}  // namespace vek
