/*
 * Moves one table between a scrambler unit, the program-wide shared table and the page's choice
 * lists. A read fills the shared table and marks which address it came from, and an edit or write
 * goes ahead only while that mark still matches the selected unit. Forgetting drops the mark and
 * empties the table and lists, so a read has to come first again.
 */
#include "pages/StandAloneScramblerAc.h"

#include "core/MessageCatalog.h"
#include "devices/scrambler/AcTableTransfer.h"
#include "platform/DialogGate.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QComboBox>
#include <QWidget>

namespace vek {

// The address is kept by reference: it must outlive this object, and a changed selection takes
// effect at the next call.
StandAloneScramblerAc::StandAloneScramblerAc(const UnitAddress& unit, std::uint8_t family, QWidget* page)
    : unit_(unit), family_(family), page_(page)
{
}

std::vector<QComboBox*> StandAloneScramblerAc::ChoiceLists() const
{
    std::vector<QComboBox*> lists;
    // A page lacking one of the four lists is accepted; the missing one is skipped.
    for (int c = 1; c <= 4; ++c)
        if (auto* list = page_->findChild<QComboBox*>(QStringLiteral("cbScramblerCh%1AcIndex").arg(c)))
            lists.push_back(list);
    return lists;
}

bool StandAloneScramblerAc::ReadFromThisUnit() const
{
    return SharedAcTableIsFrom(readFrom_, unit_.GetIp(), unit_.GetPort());
}

bool StandAloneScramblerAc::Read()
{
    const std::uint8_t request[] = {0x47, family_, 0x05};
    // The rows arrive in a local result, so a failed read leaves the shared table as it was.
    std::optional<AcTableRead> read = DownloadAcTable(unit_.GetIp(), unit_.GetPort(), request, pieceTimeoutMs,
                                                      kAcStandalonePieces, AcListEnd::NumberSequence);
    if (!read) {
        // The rows shown stay, but are no longer the unit's: none goes back.
        readFrom_.reset();
        return false;
    }
    SharedAcTable() = std::move(read->rows);
    FillAcChoiceLists(ChoiceLists());
    readFrom_.emplace(unit_.GetIp(), unit_.GetPort());
    SharedAcTableReadFrom() = readFrom_;
    // Write checks this flag, so a partial table can be shown but not sent back.
    SharedAcTableWhole() = read->whole;
    return true;
}

bool StandAloneScramblerAc::Write()
{
    if (!ReadFromThisUnit()) {
        // The unit's own table was never seen: sending ours could wipe it.
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), page_);
        return false;
    }
    if (!SharedAcTableWhole()) {
        // Rows the read could not show would be lost on the unit.
        ShowMessage(QString::fromStdString(Msg(MsgId::AcTableNotReadWholeNotSent)), page_);
        return false;
    }
    // Encoding comes before any datagram, so a table that cannot be encoded is refused with the
    // encoder's own message.
    const AcTableEncoding encoding = EncodeAcTablePadded(SharedAcTable());
    if (!encoding.Ok()) {
        ShowErrorMessage(QString::fromStdString(encoding.error), page_);
        return false;
    }
    FillAcChoiceLists(ChoiceLists());
    const std::uint8_t header[] = {0x47, family_, 0x06};
    if (!UploadAcTable(unit_.GetIp(), unit_.GetPort(), header, encoding.bytes, AcUploadForm::Padded)) {
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), page_);
        return false;
    }
    return true;
}

void StandAloneScramblerAc::BitBtn23Click()
{
    // The dialog is offered only the table this unit gave.
    if (!ReadFromThisUnit()) {
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), page_);
        return;
    }
    if (TAboutBox10::EditTable(SharedAcTable(), page_))
        Write();
}

void StandAloneScramblerAc::Forget()
{
    readFrom_.reset();
    ClearSharedAcTable();
    for (QComboBox* list : ChoiceLists())
        list->clear();
}

}  // namespace vek
