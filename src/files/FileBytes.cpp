/*
 * Reads and appends the pieces both binary file formats are built from: little-endian integers and
 * fixed 20-byte Latin-1 title fields. Readers convert from the given offset without checking it
 * against the data's size; each appender grows the array by exactly the value's size.
 */
#include "FileBytes.h"

#include <QtEndian>

namespace tracelet {

std::uint32_t ReadU32(QByteArrayView bytes, qsizetype offset) {
    return qFromLittleEndian<std::uint32_t>(bytes.data() + offset);
}

std::int32_t ReadI32(QByteArrayView bytes, qsizetype offset) {
    return qFromLittleEndian<std::int32_t>(bytes.data() + offset);
}

std::int16_t ReadI16(QByteArrayView bytes, qsizetype offset) {
    return qFromLittleEndian<std::int16_t>(bytes.data() + offset);
}

// A field with no zero byte gives all 20 bytes as the title; one whose first byte is zero gives an
// empty title.
QString ReadTitleField(QByteArrayView bytes, qsizetype offset) {
    const QByteArrayView field = bytes.sliced(offset, kTitleFieldSize);
    const qsizetype terminator = field.indexOf('\0');
    return QString::fromLatin1(terminator < 0 ? field : field.first(terminator));
}

void AppendU32(QByteArray& bytes, std::uint32_t value) {
    char buffer[sizeof value];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, sizeof buffer);
}

// The cast keeps the two's-complement bits, so -1 is written as four 0xFF bytes and ReadI32 gives
// -1 back.
void AppendI32(QByteArray& bytes, std::int32_t value) {
    AppendU32(bytes, static_cast<std::uint32_t>(value));
}

void AppendI16(QByteArray& bytes, std::int16_t value) {
    char buffer[sizeof value];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, sizeof buffer);
}

void AppendTitleField(QByteArray& bytes, const QString& title) {
    // Cutting to 19 characters before padding leaves at least one zero byte in every field
    // written, so ReadTitleField stops there; a 25-character title comes back as its first 19.
    QByteArray field = title.left(kTitleFieldSize - 1).toLatin1();
    field.resize(kTitleFieldSize, '\0');
    bytes.append(field);
}

}  // namespace tracelet
