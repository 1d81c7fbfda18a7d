#pragma once
// Catalog texts as the editors' controls take them, and the NIT editors'
// own messages in the language chosen at start-up.
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"

#include <QString>

#include <cstdint>

namespace vek {

enum class NitText { GetNitFail, SectionFull, FileDamaged, TooLong };

inline QString NitMessage(NitText text)
{
    switch (text) {
    case NitText::GetNitFail:
        return QString::fromStdString(PickText("获取NIT失败", "Get Nit Fail"));
    case NitText::SectionFull:
        return QString::fromStdString(PickText("NIT段已满(最多1024字节),不能再添加",
                                               "The NIT section is full (1024 bytes at most); nothing more can be added"));
    case NitText::FileDamaged:
        return QString::fromStdString(PickText("NIT文件不完整或已损坏,未读取任何内容",
                                               "The NIT file is incomplete or damaged; nothing was read"));
    case NitText::TooLong:
        return QString::fromStdString(PickText("NIT段超过1024字节,未发送",
                                               "A NIT section is longer than 1024 bytes; nothing was sent"));
    }
    return {};
}

// A NIT id (network id, TS id, original network id) typed as text: one that
// does not fit its 16 bits is refused with the field's name, never cut.
inline std::uint16_t NitId16(long long value, MsgId field, const QString& text)
{
    if (value < 0 || value > 0xFFFF)
        throw ConvertError(CatalogFormat(MsgId::FmtNitIdDoesNotFit, CatalogText(field), text));
    return static_cast<std::uint16_t>(value);
}

}  // namespace vek
