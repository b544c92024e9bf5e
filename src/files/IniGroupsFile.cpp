/*
 * Rewrites an INI file's owned groups and keeps the rest as they are on disk, and gives the name a
 * settings reader should open. Reading uses the same regular-file check as saving, so a pipe or a
 * folder is never read as settings.
 */
#include "IniGroupsFile.h"

#include "NativePath.h"
#include "RegularFile.h"
#include "common/IniText.h"

#include <filesystem>

namespace tracelet {

SaveResult SaveIniGroups(const QString& iniPath, const std::function<bool(QStringView)>& owns,
                         const QByteArray& groupsText) {
    QByteArray kept;
    std::error_code error;
    // A missing file, or an error while checking for one, counts as no file, and the new groups
    // become the whole file.
    if (std::filesystem::exists(NativePath(iniPath), error)) {
        QFile file;
        QString whyNot;
        if (!OpenRegularFileForReading(NativePath(iniPath), file, &whyNot)) {
            return {false, SaveErrorText(iniPath, whyNot)};
        }
        const QByteArray old = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return {false, SaveErrorText(iniPath, file.errorString())};
        }
        kept = ReplaceIniGroups(old, owns, groupsText);
    } else {
        kept = groupsText;
    }
    return SaveAtomically(iniPath, kept);
}

QString IniPathToRead(const QString& iniPath) {
    // Any reason not to treat the name as a regular file yields an empty name.
    return WhyNotRegular(NativePath(iniPath)) ? QString() : iniPath;
}

}  // namespace tracelet
