// Decodes any input, and checks that encoding then decoding gives the bytes back.
#include "common/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray decoded = Base64::decodeBytes(input);
    if (decoded.size() > input.size())
        abort();
    const QByteArray raw = input.toByteArray();
    if (Base64::decodeBytes(Base64::encodeBytes(raw)) != raw)
        abort();
    Base64 coder;
    coder.decode(QString::fromLatin1(raw));
    return 0;
}
