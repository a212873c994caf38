// Build-time tool: enciphers the count-limit warning's contact name and e-mail address with RC4
// under the key text, and prints them as a C++ header. The program stores only the ciphertext
// and the key text, so a key text that holds the name or the address is refused.
#include "platform/cp936.h"
#include "platform/rc4.h"

#include <cstdio>
#include <string>

namespace {

void printBytes(const char *name, const std::string &bytes)
{
    std::printf("inline constexpr char %s[] = \"", name);
    for (unsigned char b : bytes)
        std::printf("\\x%02X", b);
    std::printf("\";\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: contact_cipher NAME EMAIL KEYTEXT (UTF-8)\n");
        return 2;
    }
    const std::string name = cp936::fromUtf8(argv[1]);
    const std::string email = cp936::fromUtf8(argv[2]);
    const std::string key = cp936::fromUtf8(argv[3]);
    if (key.size() != 20 || cp936::toUtf16(key).size() != 10) {
        std::fprintf(stderr, "contact_cipher: the key text must be 10 double-byte characters\n");
        return 1;
    }
    for (const std::string *field : {&name, &email}) {
        if (!field->empty() && key.find(*field) != std::string::npos) {
            std::fprintf(stderr,
                "contact_cipher: the key text holds the contact %s, which would stand in plain in "
                "the program; choose another key text\n",
                field == &name ? "name" : "e-mail address");
            return 1;
        }
    }
    const std::string nameCipher = rc4(key, name);
    const std::string emailCipher = rc4(key, email);
    // The ciphertexts are kept as zero-terminated byte strings, so they may hold no zero byte.
    if (nameCipher.find('\0') != std::string::npos || emailCipher.find('\0') != std::string::npos) {
        std::fprintf(
            stderr, "contact_cipher: a ciphertext holds a zero byte; choose another key\n");
        return 1;
    }
    std::printf("// Generated at build time by contact_cipher from the contact settings.\n");
    std::printf("#pragma once\n\n");
    printBytes("ContactName", nameCipher);
    printBytes("ContactEmail", emailCipher);
    printBytes("ContactKeyText", key);
    return 0;
}
