#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace tracelet {

// Both file formats are little-endian records with 20-byte Latin-1 title fields.
inline constexpr qsizetype kTitleFieldSize = 20;

// Readers take an offset that the caller has already checked against the data's size.
std::uint32_t ReadU32(QByteArrayView bytes, qsizetype offset);
std::int32_t ReadI32(QByteArrayView bytes, qsizetype offset);
std::int16_t ReadI16(QByteArrayView bytes, qsizetype offset);

// The text before the field's first zero byte, or all 20 bytes when there is none.
QString ReadTitleField(QByteArrayView bytes, qsizetype offset);

void AppendU32(QByteArray& bytes, std::uint32_t value);
void AppendI32(QByteArray& bytes, std::int32_t value);
void AppendI16(QByteArray& bytes, std::int16_t value);

// The title as Latin-1, cut to 19 characters so the zero terminator fits, padded with zeros.
void AppendTitleField(QByteArray& bytes, const QString& title);

}  // namespace tracelet
