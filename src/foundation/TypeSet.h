/*
 * Keeps a set of enumeration members in one 64-bit word, so tests and changes are single bit
 * operations. Include, Exclude and += change the set in place and return it for chaining.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

namespace molvex {

// A set of members of a small enumeration, one bit per member, in declaration order.
template <typename E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members) FBits |= Bit(m);
    }
    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr TSet& Include(E m) {
        FBits |= Bit(m);
        return *this;
    }
    constexpr TSet& Exclude(E m) {
        FBits &= ~Bit(m);
        return *this;
    }
    constexpr TSet& operator+=(TSet other) {
        FBits |= other.FBits;
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool operator==(const TSet&) const = default;

private:
    // Member values must lie within 0 to 63, since a wider shift is undefined; value 3 gives 8.
    static constexpr uint64_t Bit(E m) { return uint64_t(1) << static_cast<unsigned>(m); }
    uint64_t FBits = 0;
};

}  // namespace molvex
