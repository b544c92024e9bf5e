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

}  // namespace
}  // namespace tracelet
