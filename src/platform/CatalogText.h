#pragma once
// A catalog text as Qt controls and messages take it.
#include "core/MessageCatalog.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <string>

namespace vek {

inline QString CatalogText(MsgId id) { return QString::fromStdString(Msg(id)); }

namespace catalog_format {

// printf takes texts as UTF-8 and every whole number as an int (counts,
// channels and indexes of a message are small).
inline QByteArray Held(const QString& text) { return text.toUtf8(); }
inline const std::string& Held(const std::string& text) { return text; }
inline int Held(std::integral auto number) { return static_cast<int>(number); }
inline double Held(double number) { return number; }
inline const char* Held(const char* text) { return text; }

inline const char* Passed(const QByteArray& text) { return text.constData(); }
inline const char* Passed(const std::string& text) { return text.c_str(); }
inline int Passed(int number) { return number; }
inline double Passed(double number) { return number; }
inline const char* Passed(const char* text) { return text; }

template <typename... Values>
QString FormatHeld(MsgId id, const Values&... held)
{
    return QString::fromStdString(FormatMsg(id, Passed(held)...));
}

}  // namespace catalog_format

// A Fmt... entry filled in: CatalogFormat(MsgId::FmtCannotOpenFile, path).
template <typename... Args>
QString CatalogFormat(MsgId id, const Args&... args)
{
    return catalog_format::FormatHeld(id, catalog_format::Held(args)...);
}

}  // namespace vek
