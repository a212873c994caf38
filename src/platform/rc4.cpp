/*
 * Runs RC4 over data with the key. The key schedule permutes a 256-byte state, and each data byte
 * is then XORed with the next keystream byte, so applying the same key twice gives the data back.
 */
#include "platform/rc4.h"

#include <array>
#include <cstdint>
#include <utility>

std::string rc4(std::string_view key, std::string_view data)
{
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    if (!key.empty()) {
        std::uint8_t j = 0;
        for (int i = 0; i < 256; ++i) {
            // The uint8_t casts wrap every index sum at 256, and the key bytes repeat across the
            // 256 steps.
            j = static_cast<std::uint8_t>(
                j + s[i] + static_cast<std::uint8_t>(key[i % key.size()]));
            std::swap(s[i], s[j]);
        }
    }
    std::string out(data);
    std::uint8_t i = 0;
    std::uint8_t j = 0;
    for (char &c : out) {
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + s[i]);
        std::swap(s[i], s[j]);
        auto k = s[static_cast<std::uint8_t>(s[i] + s[j])];
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ k);
    }
    return out;
}
