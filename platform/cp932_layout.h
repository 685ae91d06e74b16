// The shape of the generated CP932 tables, shared by their generator and
// platform/cp932: the pair table holds only the lead rows and the trail
// range CP932 can use.
#pragma once
#include <cstdint>

constexpr uint16_t kCp932NoChar = 0xFFFF;  // a noncharacter, never mapped
constexpr int kCp932FirstTrail = 0x40;
constexpr int kCp932LastTrail = 0xFC;
constexpr int kCp932TrailCount = kCp932LastTrail - kCp932FirstTrail + 1;
constexpr int kCp932LowLeads = 0x9F - 0x81 + 1;                 // 0x81-0x9F
constexpr int kCp932LeadRows = kCp932LowLeads + (0xFC - 0xE0 + 1);  // and 0xE0-0xFC

// The row of lead byte b (cp932IsLead(b) holds).
constexpr int cp932LeadRow(uint8_t b) { return b <= 0x9F ? b - 0x81 : b - 0xE0 + kCp932LowLeads; }
