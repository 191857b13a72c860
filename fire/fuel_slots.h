// The fuel codes a map cell burns as: the 13 models (1-13) and the 40 Scott and Burgan models by their
// standard numbers; each has a compact slot, so per-model tables hold 54 entries instead of 256.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvex {

constexpr int kFuelModels = 13;  // the 13 models keep slots 1..13, their own numbers
constexpr int kFuelCodes = 53;   // the 13 and the 40: slots 1..53, slot 0 for no fuel

// The codes in slot order: 1-13, then GR1-GR9 101-109, GS1-GS4 121-124, SH1-SH9 141-149,
// TU1-TU5 161-165, TL1-TL9 181-189, SB1-SB4 201-204.
constexpr std::array<uint8_t, kFuelCodes + 1> kFuelCodeOfSlot = [] {
    std::array<uint8_t, kFuelCodes + 1> codes{};
    size_t slot = 1;
    auto run = [&](int first, int last) {
        for (int c = first; c <= last; ++c) codes[slot++] = static_cast<uint8_t>(c);
    };
    run(1, 13);
    run(101, 109);
    run(121, 124);
    run(141, 149);
    run(161, 165);
    run(181, 189);
    run(201, 204);
    return codes;
}();

constexpr std::array<uint8_t, 256> kFuelSlotOfCode = [] {
    std::array<uint8_t, 256> table{};
    for (size_t s = 1; s < kFuelCodeOfSlot.size(); ++s) table[kFuelCodeOfSlot[s]] = static_cast<uint8_t>(s);
    return table;
}();

// The slot of a map code, 0 for any code that does not burn (0, 14 water, 15 road or rock, the rest).
constexpr int FuelSlot(int code) { return code >= 0 && code < 256 ? kFuelSlotOfCode[static_cast<size_t>(code)] : 0; }
constexpr bool IsFuelCode(int code) { return FuelSlot(code) != 0; }

// One T per fuel code, indexed by the code itself; every code that does not burn shares entry 0.
template <class T>
class PerFuel {
public:
    T& operator[](int code) { return slots_[static_cast<size_t>(FuelSlot(code))]; }
    const T& operator[](int code) const { return slots_[static_cast<size_t>(FuelSlot(code))]; }
    T& AtSlot(int slot) { return slots_[static_cast<size_t>(slot)]; }
    const T& AtSlot(int slot) const { return slots_[static_cast<size_t>(slot)]; }
    // Every slot, entry 0 included.
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::array<T, kFuelCodes + 1> slots_{};
};

// The same for a large T most runs need only for the 13: the entries of the 40 are made the first time one
// of their codes is asked for. A reference to an entry lasts until a code of the 40 is first asked for.
template <class T>
class GrowingPerFuel {
public:
    GrowingPerFuel() : entries_(kFuelModels + 1) {}
    T& operator[](int code) {
        const size_t slot = static_cast<size_t>(FuelSlot(code));
        if (slot >= entries_.size()) [[unlikely]]
            entries_.resize(kFuelCodes + 1);
        return entries_[slot];
    }
    // The entries made so far, entry 0 included.
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<T> entries_;
};

}  // namespace torvex
