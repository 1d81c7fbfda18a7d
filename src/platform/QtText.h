#pragma once
// Our texts are std::string (UTF-8); the widgets take QString.
#include <QString>

#include <string>

namespace vek {

inline QString QtText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace vek
