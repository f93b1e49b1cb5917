/*
 * Holds one row per special key, with its Portuguese name and its PC extended code for each
 * modifier, and translates both ways. pc_code picks one column of one row, while from_pc_code
 * scans every row and column for a code. special_key indexes the table by the enumerator's value,
 * so the rows must stay in the order of Special.
 */
#include "ltsb/host/key_table.hpp"

#include <array>

namespace ltsb::host::keys {
namespace {

// The PC keyboard's extended codes (as its BIOS gives them after the 0x00 prefix). F11 and F12
// use their own PC codes, so no two keys share bytes.
constexpr std::array<SpecialKey, 23> table{{
    {Special::Up, "seta para cima", 0x48, 0, 0x8D, 0x98},
    {Special::Down, "seta para baixo", 0x50, 0, 0x91, 0xA0},
    {Special::Left, "seta para a esquerda", 0x4B, 0, 0x73, 0x9B},
    {Special::Right, "seta para a direita", 0x4D, 0, 0x74, 0x9D},
    {Special::Home, "home", 0x47, 0, 0x77, 0x97},
    {Special::End, "end", 0x4F, 0, 0x75, 0x9F},
    {Special::Insert, "insert", 0x52, 0, 0x92, 0xA2},
    {Special::Delete, "delete", 0x53, 0, 0x93, 0xA3},
    {Special::PageUp, "page up", 0x49, 0, 0x84, 0x99},
    {Special::PageDown, "page down", 0x51, 0, 0x76, 0xA1},
    {Special::F1, "f1", 0x3B, 0x54, 0x5E, 0x68},
    {Special::F2, "f2", 0x3C, 0x55, 0x5F, 0x69},
    {Special::F3, "f3", 0x3D, 0x56, 0x60, 0x6A},
    {Special::F4, "f4", 0x3E, 0x57, 0x61, 0x6B},
    {Special::F5, "f5", 0x3F, 0x58, 0x62, 0x6C},
    {Special::F6, "f6", 0x40, 0x59, 0x63, 0x6D},
    {Special::F7, "f7", 0x41, 0x5A, 0x64, 0x6E},
    {Special::F8, "f8", 0x42, 0x5B, 0x65, 0x6F},
    {Special::F9, "f9", 0x43, 0x5C, 0x66, 0x70},
    {Special::F10, "f10", 0x44, 0x5D, 0x67, 0x71},
    {Special::F11, "f11", 0x85, 0x87, 0x89, 0x8B},
    {Special::F12, "f12", 0x86, 0x88, 0x8A, 0x8C},
    {Special::BackTab, "shift tab", 0x0F, 0, 0, 0},
}};

// Maps a modifier to its column; a 0 result means the PC keyboard has no code for that pair.
constexpr unsigned char column(const SpecialKey& row, Modifier modifier) {
    switch (modifier) {
    case Modifier::None:
        return row.plain;
    case Modifier::Shift:
        return row.shift;
    case Modifier::Control:
        return row.control;
    case Modifier::Alt:
        return row.alt;
    }
    return 0;
}

} // namespace

std::span<const SpecialKey> special_keys() {
    return table;
}

const SpecialKey& special_key(Special key) {
    // The enumerator's value picks the row only while the table follows the order of Special:
    // BackTab, the 23rd enumerator, is row 22.
    return table[static_cast<std::size_t>(key)];
}

std::optional<unsigned char> pc_code(Special key, Modifier modifier) {
    const unsigned char code = column(special_key(key), modifier);
    // Zero marks a missing code in the table and is never handed out: BackTab with Shift gives
    // nullopt.
    if (code == 0) return std::nullopt;
    return code;
}

std::optional<Coded> from_pc_code(unsigned char code) {
    // Zero would match every empty column, so it is refused before the scan.
    if (code == 0) return std::nullopt;
    // The first match wins, taking rows in order and None, Shift, Control, Alt within each row:
    // 0x54 finds F1 with Shift.
    for (const SpecialKey& row : table)
        for (const Modifier m : {Modifier::None, Modifier::Shift, Modifier::Control, Modifier::Alt})
            if (column(row, m) == code) return Coded{&row, m};
    return std::nullopt;
}

} // namespace ltsb::host::keys
