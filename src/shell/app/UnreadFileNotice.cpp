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

}  // namespace vek
