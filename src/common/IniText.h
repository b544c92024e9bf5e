#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace tracelet {

// The INI text our settings files are written in, and the reading of one group's keys. Files are
// written as text by their owners rather than by QSettings, so each group decides its own layout
// and a save can be checked; QSettings reads them back.

// Flags are written as "true" or "false".
QByteArray IniFlag(bool value);

// Numbers as short as they read back exactly.
QByteArray IniNumber(double value);

// A text value quoted so that QSettings reads it back exactly: quotes, backslashes and control
// characters escaped.
QByteArray IniQuoted(const QString& text);

// "[name]\n"
QByteArray IniGroupHeader(const QString& name);

// The keys of one group of a file QSettings has read. A value that does not read as the kind
// asked for comes back as nothing (or the default), never as a guess.
class IniGroup {
  public:
    IniGroup(const QSettings& ini, const QString& name);

    bool Has(QStringView key) const;
    QVariant Value(QStringView key, const QVariant& defaultValue = {}) const;
    QString Text(QStringView key) const;
    // Only "true" and "false" read; anything else keeps the default.
    bool Flag(QStringView key, bool defaultValue) const;
    std::optional<int> Integer(QStringView key) const;
    // Finite numbers only.
    std::optional<double> Number(QStringView key) const;
    // The index of the value among `names`, or nothing for any other text.
    template <std::size_t N>
    std::optional<int> Choice(QStringView key, const std::array<const char*, N>& names) const {
        const QString text = Text(key);
        for (std::size_t i = 0; i < N; ++i) {
            if (text == QLatin1String(names[i])) {
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }

  private:
    QString Key(QStringView key) const;

    const QSettings& ini_;
    QString prefix_;
};

// Where a reader puts the lines telling the user which values it refused; a reader given none
// refuses silently.
class IniRefusals {
  public:
    explicit IniRefusals(QStringList* lines = nullptr) : lines_(lines) {}
    void Add(const QString& line) const;

  private:
    QStringList* lines_;
};

// The text of an INI file with the groups for which `owns` (given the group name) is true
// replaced by `groupsText` (whole groups in INI layout), put where the first owned group was
// (else at the end). Every other group stays byte for byte; the text before the first group is
// the unnamed group, which nobody owns.
QByteArray ReplaceIniGroups(const QByteArray& old, const std::function<bool(QStringView)>& owns,
                            const QByteArray& groupsText);

}  // namespace tracelet
