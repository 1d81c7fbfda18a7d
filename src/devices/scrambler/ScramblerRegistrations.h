#pragma once
// Device types of the scrambler and conditional-access family.
namespace vek {

void RegisterD70();

}  // namespace vek
