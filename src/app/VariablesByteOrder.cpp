/*
 * Reads only the first six bytes of the file: the ELF magic and the data-encoding byte at offset
 * 5.
 */
#include "VariablesByteOrder.h"

#include <QFile>

namespace tracelet {

namespace {

constexpr int kDataEncodingOffset = 5;  // e_ident[EI_DATA]
constexpr char kBigEndianEncoding = 2;  // ELFDATA2MSB

}  // namespace

bool IsBigEndianElf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray ident = file.read(kDataEncodingOffset + 1);
    // A file too short, or without the magic, counts as little-endian.
    return ident.size() > kDataEncodingOffset &&
           ident.startsWith(
               "\x7f"
               "ELF") &&
           ident[kDataEncodingOffset] == kBigEndianEncoding;
}

}  // namespace tracelet
