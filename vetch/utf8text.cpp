#include "vetch/utf8text.h"

#include <QUtf8StringView>
#include <cstdint>
#include <cstring>

qsizetype invalidUtf8Offset(QByteArrayView bytes)
{
    if (QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8())
        return -1;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const uchar c = p[i];
        const int length = c < 0x80 ? 1 : c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
        if (length == 0 || i + length > size)
            return i;
        // The second byte's range rules out overlong forms, surrogates and code points above U+10FFFF.
        const uchar low = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
        const uchar high = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
        if (length > 1 && (p[i + 1] < low || p[i + 1] > high))
            return i;
        for (int k = 2; k < length; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                return i;
        }
        i += length;
    }
    return -1;
}

bool isAscii(QByteArrayView bytes)
{
    // Eight bytes at a time: a set top bit in any of them is a byte that is not ASCII.
    const char* p = bytes.data();
    const qsizetype size = bytes.size();
    std::uint64_t any = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < size; ++i)
        any |= uchar(p[i]);
    return (any & 0x8080808080808080ull) == 0;
}

qsizetype utf16Length(QByteArrayView utf8)
{
    // Eight bytes at a time: a byte 10xxxxxx continues a character, one 1111xxxx starts a
    // character of two units. (bits >> 7) * 0x0101... >> 56 counts the bytes whose top bit is set.
    constexpr std::uint64_t highBits = 0x8080808080808080ull;
    const auto marked = [](std::uint64_t bits) { return qsizetype(((bits >> 7) * 0x0101010101010101ull) >> 56); };
    const char* p = utf8.data();
    const qsizetype size = utf8.size();
    qsizetype length = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        const std::uint64_t continuations = word & ~(word << 1) & highBits;
        const std::uint64_t fourByteLeads = word & (word << 1) & (word << 2) & (word << 3) & highBits;
        length += 8 - marked(continuations) + marked(fourByteLeads);
    }
    for (; i < size; ++i) {
        const auto byte = uchar(p[i]);
        if ((byte & 0xc0) != 0x80)
            length += byte >= 0xf0 ? 2 : 1;
    }
    return length;
}
