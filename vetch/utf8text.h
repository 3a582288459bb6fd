// UTF-8 text as files hold it: where bytes stop being UTF-8.
#pragma once

#include <QByteArrayView>

// The offset of the first byte that starts no well-formed UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF included), or -1 when all of it is UTF-8.
qsizetype invalidUtf8Offset(QByteArrayView bytes);

// Whether every byte is ASCII (below 0x80).
bool isAscii(QByteArrayView bytes);

// The length of UTF-8 text in UTF-16 code units (as a script string of it has): a unit a
// character, two above U+FFFF.
qsizetype utf16Length(QByteArrayView utf8);
