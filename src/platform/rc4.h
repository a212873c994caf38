// RC4, the published stream cipher: the same call enciphers and deciphers.
#pragma once

#include <string>
#include <string_view>

// An empty key leaves the state unkeyed (the identity permutation).
std::string rc4(std::string_view key, std::string_view data);
