#include "files/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(SettingsLocationTest, FileIsConfigDatInTheFolder) {
    EXPECT_EQ(SettingsFilePath(QStringLiteral("/opt/tracelet")), "/opt/tracelet/config.dat");
}

TEST(SettingsLocationTest, ApplicationFolderWhenWritableElseTheCreatedFallback) {
    QTemporaryDir dir;
    const QString fallback = dir.filePath("user/config");

    EXPECT_EQ(ChooseSettingsFolder(dir.path(), fallback), dir.path());
    EXPECT_FALSE(QFileInfo::exists(fallback));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});  // the probe is gone

    EXPECT_EQ(ChooseSettingsFolder(dir.filePath("no/such/folder"), fallback), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
}

// Installed, the program sits in <prefix>/bin beside <prefix>/lib/tracelet: its settings go to the
// user's folder even when it could write beside itself (root and /usr/bin).
TEST(SettingsLocationTest, InstalledProgramKeepsItsSettingsPerUser) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fallback = dir.filePath("home/.config/tracelet");
    const QString installedBin = dir.filePath("usr/bin");
    const QString copiedBin = dir.filePath("tools/bin");
    ASSERT_TRUE(QDir().mkpath(installedBin) && QDir().mkpath(dir.filePath("usr/lib/tracelet")));
    ASSERT_TRUE(QDir().mkpath(copiedBin) && QDir().mkpath(dir.filePath("tools/lib")));

    EXPECT_EQ(ChooseSettingsFolder(installedBin, fallback), fallback);
    EXPECT_EQ(ChooseSettingsFolder(copiedBin, fallback), copiedBin)
        << "a build tree or a copied program folder keeps config.dat beside the program";
}

}  // namespace
}  // namespace tracelet
