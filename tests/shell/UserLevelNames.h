#pragma once
// One-letter user levels that keep the tests' tables of users readable.
#include "shell/users/UserTable.h"

namespace vek::test {

inline constexpr UserLevel A = UserLevel::Admin;
inline constexpr UserLevel O = UserLevel::Operator;

}  // namespace vek::test
