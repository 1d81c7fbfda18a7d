/*
 * Turns the outcome of reading or saving an operator file into at most one message, with the path
 * in the platform's own separators.
 */
#include "shell/app/UnreadFileNotice.h"

#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

#include <QDir>

namespace vek {

void TellUnreadFile(const UnreadFile& unread, UnreadFileTexts texts, QWidget* parent)
{
    if (!unread.found)
        return;
    const QString path = QDir::toNativeSeparators(unread.path);
    ShowMessage(unread.held() ? CatalogFormat(texts.held, path)
                              : CatalogFormat(texts.kept, path, QDir::toNativeSeparators(unread.keptAs)),
                parent);
}

bool TellSaveNotDone(SaveOutcome outcome, const QString& path, MsgId notWritten, QWidget* parent)
{
    if (outcome == SaveOutcome::Saved)
        return false;
    const QString shown = QDir::toNativeSeparators(path);
    // Whatever is neither Saved nor ChangedSinceRead gets the notWritten text, so a new outcome
    // added to the enum would be told as a failed write.
    ShowMessage(outcome == SaveOutcome::ChangedSinceRead ? CatalogFormat(MsgId::FmtFileChangedSinceRead, shown)
                                                         : CatalogFormat(notWritten, shown),
                parent);
    return true;
}

}  // namespace vek
