// SPDX-License-Identifier: GPL-3.0-or-later
// The archive group of the application settings: "Archive every download"
// and the location are stored and read back, Test says whether an archive
// works (on a worker), and the demo writes neither setting.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "app/AppSettings.h"
#include "app/BrelmoraApp.h"
#include "archive/CollectionSnapshot.h"
#include "archive/LabArchive.h"
#include "device/DeviceThread.h"
#include "gui/AppTestSupport.h"
#include "platform/Text.h"
#include "support/TestEnv.h"

using namespace AppTest;

namespace {

class ArchiveSettings : public CShellTest {
protected:
    void Start(CBrelmoraApp& app, const CProgramFolder& dir)
    {
        app.SetProgramPath(dir.Program());
        app.ReadSettings();
        app.LoadLanguageLibrary();
    }

    // Presses Test and waits for its one answer.
    static std::pair<bool, QString> RunTest(CAppSettings& dialog, const QString& location)
    {
        dialog.ArchiveLocationEdit()->setText(location);
        std::optional<std::pair<bool, QString>> answer;
        QObject::connect(&dialog, &CAppSettings::archiveTested,
                         [&answer](bool works, const QString& message) { answer.emplace(works, message); });
        dialog.ArchiveTestButton()->click();
        QElapsedTimer timer;
        timer.start();
        while (!answer && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return answer.value_or(std::make_pair(false, QStringLiteral("no answer")));
    }
};

TEST_F(ArchiveSettings, CheckboxAndLocationAreStoredAndReadBack)
{
    CProgramFolder dir("archive-settings");
    CBrelmoraApp app;
    Start(app, dir);
    const std::string location = TestEnv::TempDir() + "/settings-archive.sqlite";
    {
        CAppSettings dialog(app);
        // Missing values: downloads are archived, the default place is used.
        EXPECT_TRUE(dialog.ArchiveDownloadsBox()->isChecked());
        EXPECT_TRUE(dialog.ArchiveLocationEdit()->text().isEmpty());
        dialog.accept();
        uint32_t value = 0;
        EXPECT_NE(QueryDword(u"ArchiveDownloads", value), 0u);   // OK without changes writes nothing

        CAppSettings changed(app);
        changed.ArchiveDownloadsBox()->setChecked(false);
        changed.ArchiveLocationEdit()->setText(QString::fromStdString("  " + location + " "));
        changed.accept();
        ASSERT_EQ(QueryDword(u"ArchiveDownloads", value), 0u);
        EXPECT_EQ(value, 0u);
        std::u16string stored;
        ASSERT_EQ(QueryString(u"Archive", stored), 0u);
        EXPECT_EQ(stored, Platform::FromUtf8(location));
        EXPECT_FALSE(Archive::ArchiveDownloadsSetting());
    }
    {
        CAppSettings dialog(app);
        EXPECT_FALSE(dialog.ArchiveDownloadsBox()->isChecked());
        EXPECT_EQ(dialog.ArchiveLocationEdit()->text(), QString::fromStdString(location));
        // Emptied: the value goes, the default applies again.
        dialog.ArchiveLocationEdit()->clear();
        dialog.ArchiveDownloadsBox()->setChecked(true);
        dialog.accept();
        std::u16string stored;
        EXPECT_NE(QueryString(u"Archive", stored), 0u);
        EXPECT_TRUE(Archive::ArchiveDownloadsSetting());
    }
    {
        // An address with a password is refused and the dialog stays open.
        CAppSettings dialog(app);
        dialog.ArchiveLocationEdit()->setText(QStringLiteral("postgresql://lab:secret@127.0.0.1/archive"));
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.ArchiveTestResult()->text().isEmpty());
        std::u16string stored;
        EXPECT_NE(QueryString(u"Archive", stored), 0u);
    }
}

TEST_F(ArchiveSettings, TestReportsAGoodAndABadArchive)
{
    CProgramFolder dir("archive-test");
    CBrelmoraApp app;
    Start(app, dir);
    const std::string good = TestEnv::TempDir() + "/test-good.sqlite";
    Archive::CLabArchive::Open(Archive::ParseArchiveLocation(Platform::FromUtf8(good)), Archive::CLabArchive::EMode::Write);
    CAppSettings dialog(app);

    const auto [works, message] = RunTest(dialog, QString::fromStdString(good));
    EXPECT_TRUE(works) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromStdString(good))) << message.toStdString();
    EXPECT_EQ(dialog.ArchiveTestResult()->text(), message);

    // Missing: read-only, so not created; the message says why.
    const std::string missing = TestEnv::TempDir() + "/test-missing.sqlite";
    const auto [missingWorks, missingMessage] = RunTest(dialog, QString::fromStdString(missing));
    EXPECT_FALSE(missingWorks);
    EXPECT_TRUE(missingMessage.startsWith("The archive does not work: ")) << missingMessage.toStdString();
    EXPECT_TRUE(missingMessage.contains(QString::fromStdString(missing))) << missingMessage.toStdString();
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Not an archive at all.
    const std::string text = TestEnv::TempDir() + "/test-text.sqlite";
    {
        FILE* f = std::fopen(text.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("plain text, no database in here at all, and long enough for a header check", f);
        std::fclose(f);
    }
    EXPECT_FALSE(RunTest(dialog, QString::fromStdString(text)).first);
    // Nothing of this reached the settings.
    std::u16string stored;
    EXPECT_NE(QueryString(u"Archive", stored), 0u);
}

TEST_F(ArchiveSettings, TheDemoWritesNeitherSetting)
{
    CProgramFolder dir("archive-demo");
    auto app = std::make_unique<CBrelmoraApp>();
    app->SetProgramPath(dir.Program());
    app->SetSplashTime(0);
    ASSERT_TRUE(app->InitInstance({dir.Program(), u"--demo"}));
    ASSERT_NE(app->GetDemo(), nullptr);
    {
        CAppSettings dialog(*app);
        EXPECT_FALSE(dialog.ArchiveDownloadsBox()->isEnabled());
        EXPECT_FALSE(dialog.ArchiveLocationEdit()->isEnabled());
        EXPECT_FALSE(dialog.ArchiveTestButton()->isEnabled());
        dialog.ArchiveDownloadsBox()->setChecked(false);
        dialog.ArchiveLocationEdit()->setText(QStringLiteral("/tmp/elsewhere.sqlite"));
        dialog.accept();
    }
    uint32_t value = 0;
    std::u16string stored;
    EXPECT_NE(QueryDword(u"ArchiveDownloads", value), 0u);
    EXPECT_NE(QueryString(u"Archive", stored), 0u);
    app->ExitInstance();
    app.reset();
    Device::StopDeviceThread();
}

} // namespace
