// Stand-in for the estimating software's decryption library, for tests only. The same call
// enciphers and deciphers: byte i XOR ((0xA5 + 31·i) mod 256).

#include <cstdint>

extern "C" __attribute__((visibility("default"))) void
Encrypt_String_Shift(unsigned char* bytes, std::int32_t length, std::int32_t /*mode*/) {
    for (std::int32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(bytes[i] ^ ((0xA5 + 31 * i) & 0xFF));
}
