#pragma once
// Device types of the IPQAM edge-modulator family.
namespace vek {

void RegisterD86();
void RegisterD90();
void RegisterD91();
void RegisterD4A();
void RegisterD4C();
void RegisterD4D();
void RegisterD4F();

}  // namespace vek
