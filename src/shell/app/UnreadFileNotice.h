#pragma once
// Telling the operator, once, of an operator file that could not be read
// whole: where it now lies, or that it stays under its name and is not
// saved over.
#include "core/MessageCatalog.h"
#include "shell/app/OperatorFiles.h"

class QWidget;

namespace vek {

// The texts for one kind of file: kept takes the path and the new path,
// held the path.
struct UnreadFileTexts {
    MsgId kept;
    MsgId held;
};

inline constexpr UnreadFileTexts kUnreadUserFileTexts{MsgId::FmtUserFileUnreadKept, MsgId::FmtUserFileUnreadHeld};
inline constexpr UnreadFileTexts kUnreadSettingsFileTexts{MsgId::FmtSettingsFileUnreadKept,
                                                          MsgId::FmtSettingsFileUnreadHeld};
inline constexpr UnreadFileTexts kUnreadTreeFileTexts{MsgId::FmtTreeFileUnreadKept, MsgId::FmtTreeFileUnreadHeld};

// Shows the message through the dialog gate; nothing when nothing was found.
void TellUnreadFile(const UnreadFile& unread, UnreadFileTexts texts, QWidget* parent = nullptr);

// Tells of a save of the file at path that did not happen: notWritten (it
// takes the path) when it could not be written, the changed-file text when
// another program wrote the file since it was read. Nothing for a save that
// happened; true when something was told.
bool TellSaveNotDone(SaveOutcome outcome, const QString& path, MsgId notWritten, QWidget* parent = nullptr);

}  // namespace vek
