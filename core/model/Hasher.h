#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelimo {

// Accumulates the data of a value into one hash. Records feed it their fields in declaration
// order; equal values must feed equal data. Values are not stable across builds or runs.
class Hasher
{
public:
    void feed(std::uint64_t value)
    {
        m_state ^= mix(value + 0x9e3779b97f4a7c15ULL);
        m_state = mix(m_state);
    }

    // Length first, so that ("ab", "c") and ("a", "bc") feed different data.
    void feedBytes(std::string_view bytes)
    {
        feed(bytes.size());
        std::uint64_t word = 0;
        std::size_t filled = 0;
        for (unsigned char c : bytes) {
            word = (word << 8) | c;
            if (++filled == 8) {
                feed(word);
                word = 0;
                filled = 0;
            }
        }
        if (filled)
            feed(word);
    }

    std::size_t finish() const { return std::size_t(mix(m_state)); }

private:
    static std::uint64_t mix(std::uint64_t x)
    {
        // splitmix64 finaliser
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return x;
    }

    std::uint64_t m_state = 0x243f6a8885a308d3ULL;
};

} // namespace pelimo
