/*
 * Adds a subtree under a channel node for each program record that passes the selection filter,
 * then rewrites the channel's caption with the number added. FillTeleChProgramNodes only fixes the
 * labels and the caption form, and FillChProgramNodes does the work. The loop clears no earlier
 * children.
 */
#include "widgets/TeleChProgramNodes.h"

#include "core/MessageCatalog.h"
#include "widgets/ProgramDisplay.h"

#include <QTreeWidgetItem>

#include <algorithm>

namespace vek {

int FillTeleChProgramNodes(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter)
{
    return FillChProgramNodes(table, channelNode, channel, filter, RemuxProgramLabels(), ChannelTextForm::KeepHead);
}

int FillChProgramNodes(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter,
                       const ProgramDetailLabels& labels, ChannelTextForm form)
{
    if (!channelNode)
        return 0;
    // A programCount above kMaxPrograms is cut to it, which bounds the index into the table.
    const int count = static_cast<int>(std::min<std::uint32_t>(table.programCount, kMaxPrograms));
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const ProgramRecord& record = table.programs[i];
        if (filter != kAllPrograms && record.outputSelection != filter)
            continue;
        const int image = filter != kAllPrograms
                              ? 0
                              : (record.outputSelection ? kSelectedProgramImage : kUnselectedProgramImage);
        AddProgramSubtree(channelNode, image, record, ProgramNameText(record), i + 1, labels);
        ++added;
    }
    if (form == ChannelTextForm::Anew) {
        channelNode->setText(0, ChannelCountText(channel, added));
        return added;
    }
    const QString word = QString::fromStdString(Msg(MsgId::ProgramCount));
    QString head = channelNode->text(0);
    const int at = head.indexOf(word);
    if (at >= 0)
        head.truncate(at);
    // "CH2 Program Count5" is cut to "CH2" before the new count goes on, so repeated fills don't
    // pile up counts; text without the word is kept whole.
    channelNode->setText(0, head.trimmed() + QLatin1Char(' ') + word + QString::number(added));
    return added;
}

}  // namespace vek
