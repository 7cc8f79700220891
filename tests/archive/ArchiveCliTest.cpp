// SPDX-License-Identifier: GPL-3.0-or-later
// brelmora-cli archive as a user runs it: folders, damaged files, exit 9,
// eight importers at once, kill -9 in the middle, a full disk.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveLocation.h"
#include "archive/LabArchive.h"
#include "platform/Text.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

namespace {

using namespace ArchiveTest;
using Archive::EBackend;

std::string NewFolder(const std::string& name)
{
    const std::string path = TestEnv::TempDir() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

int64_t Size(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(ArchiveCli, ImportsFoldersRecursivelyAndNamesWhatItSkips)
{
    const std::string folder = NewFolder("import-tree");
    std::filesystem::create_directories(folder + "/shift/late");
    WriteProject(folder + "/a.vnr", "VT-1", 5, 100);
    WriteProject(folder + "/shift/late/B.VNR", "VT-1", 4, 200);
    WriteProject(folder + "/shift/ignored.txt", "VT-1", 4, 300);
    WriteProject(folder + "/shift/damaged.vnr", "VT-1", 6, 400);
    {
        // The last series of the original block claims more impacts than
        // the block holds: the file opens only with what could be read.
        std::string bytes = ReadFile(folder + "/shift/damaged.vnr");
        const size_t head = bytes.find("R-405");
        ASSERT_NE(head, std::string::npos);
        bytes[head + 22] = static_cast<char>(200);
        std::ofstream(folder + "/shift/damaged.vnr", std::ios::binary | std::ios::trunc) << bytes;
    }
    const std::string archive = folder + "/../import-tree.sqlite";

    SRun r = RunCli({"archive", "import", folder, "--archive", archive});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("damaged.vnr"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "3 files, 9 series: 9 added, 0 revised, 0 unchanged, 1 files failed\n");

    r = RunCli({"archive", "import", folder, "--accept-damaged", "--json", "--archive", archive});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["unchanged"], 9);
    EXPECT_EQ(j["added"], 6) << "what the damaged file holds";
    EXPECT_EQ(j["filesFailed"], 0);

    r = RunCli({"archive", "find", "--roll", "r-10?", "--json", "--archive", archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto found = nlohmann::json::parse(r.out)["series"];
    ASSERT_EQ(found.size(), 5u);
    for (const char* key : {"archiveId", "revision", "revisions", "covPercent", "outsideLimits", "source",
                            "archivedAt", "rollId", "impacts", "statistics", "dateTimeLocal"})
        EXPECT_TRUE(found[0].contains(key)) << key;
    EXPECT_EQ(found[0]["rollId"], "R-100");
    EXPECT_NE(found[0]["source"].get<std::string>().find("a.vnr"), std::string::npos);

    // Export opens as a project with both collections.
    const std::string out = folder + "/../found.vnr";
    r = RunCli({"archive", "export", out, "--roll", "R-2*", "--archive", archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunCli({"info", "--json", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto info = nlohmann::json::parse(r.out);
    EXPECT_EQ(info["current"]["series"].size(), 4u);
    EXPECT_EQ(info["original"]["series"].size(), 4u);
    EXPECT_EQ(info["current"]["series"][0]["serial"], "VT-1");
}

TEST(ArchiveCli, HistoryAndStatsOfTheSampleProject)
{
    const std::string archive = TestEnv::TempDir() + "/sample.sqlite";
    const std::string sample = std::string(BRELMORA_SOURCE_DIR) + "/examples/sample.vnr";
    ASSERT_EQ(RunCli({"archive", "import", sample, "--archive", archive}).exitCode, 0);
    // The sample holds series whose comment was edited after the download.
    SRun r = RunCli({"archive", "find", "--json", "--archive", archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int64_t revised = -1;
    const auto found = nlohmann::json::parse(r.out);
    for (const auto& s : found["series"])
        if (s["revisions"] == 2)
            revised = s["archiveId"].get<int64_t>();
    ASSERT_GT(revised, 0);
    r = RunCli({"archive", "history", std::to_string(revised), "--json", "--archive", archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto history = nlohmann::json::parse(r.out)["revisions"];
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0]["original"].get<bool>());
    EXPECT_TRUE(history[0]["changed"].empty());
    EXPECT_EQ(history[1]["changed"], nlohmann::json::array({"comment"}));
    EXPECT_EQ(history[1]["sourceSha256"].get<std::string>().size(), 64u);

    r = RunCli({"archive", "stats", "--json", "--archive", archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto units = nlohmann::json::parse(r.out)["units"];
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]["count"], 24);
    EXPECT_EQ(RunCli({"archive", "history", "999999", "--archive", archive}).exitCode, 5);
    EXPECT_EQ(RunCli({"archive", "export", TestEnv::TempDir() + "/none.vnr", "--roll", "nothing-like-it",
                      "--archive", archive})
                  .exitCode,
              5);
}

TEST(ArchiveCli, AnArchiveThatCannotBeUsedIsExitNineAndStaysAsItWas)
{
    const std::string folder = NewFolder("exit-nine");
    WriteProject(folder + "/p.vnr", "VT-1", 3, 1);
    const std::string notSqlite = folder + "/notes.sqlite";
    { std::ofstream(notSqlite) << std::string(4096, 'n'); }
    SRun r = RunCli({"archive", "import", folder + "/p.vnr", "--archive", notSqlite});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.err.find(notSqlite), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(notSqlite), std::string(4096, 'n'));

    r = RunCli({"archive", "find", "--archive", folder + "/missing.sqlite"});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    r = RunCli({"archive", "check", "--archive", "postgresql://lab:secret@127.0.0.1/db"});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.err.find("PGPASSWORD"), std::string::npos) << r.err;
    r = RunCli({"archive", "find", "--from", "2026-13-01", "--archive", notSqlite});
    EXPECT_EQ(r.exitCode, 1) << "a bad date is wrong usage";
}

TEST(ArchiveCli, AFullDiskEndsTheImportWithNothingChanged)
{
    const std::string folder = NewFolder("full-disk");
    const std::string archive = folder + "/a.sqlite";
    WriteProject(folder + "/small.vnr", "VT-1", 3, 1);
    WriteProject(folder + "/big.vnr", "VT-2", 6000, 1);
    ASSERT_EQ(RunCli({"archive", "import", folder + "/small.vnr", "--archive", archive}).exitCode, 0);
    const SRun r = RunCli({"archive", "import", folder + "/big.vnr", "--archive", archive}, 256 * 1024);
    EXPECT_EQ(r.exitCode, 9) << r.err;
    EXPECT_NE(r.err.find("disk is full"), std::string::npos) << r.err;
    const SRun check = RunCli({"archive", "check", "--archive", archive});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "3 measurements, 3 revisions: the archive is sound\n");
}

TEST(ArchiveCli, KillNineDuringAnImportLeavesASoundArchiveThatARerunCompletes)
{
    const std::string folder = NewFolder("kill-nine");
    const std::string archive = folder + "/a.sqlite";
    // Big enough that the log passes 512 KiB long before the commit (about
    // 1,400 series), small enough for the sanitizer build.
    WriteProject(folder + "/big.vnr", "VT-9", 15000, 1);
    {
        TestEnv::CChildProcess child(CliPath(), {"archive", "import", folder + "/big.vnr", "--archive", archive}, {},
                                     folder + "/err.txt");
        // Killed while its transaction is being written.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (child.Running() && Size(archive + "-wal") < 512 * 1024 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_TRUE(child.Running()) << "the import ended before it could be killed";
        child.Stop(SIGKILL);
    }
    SRun r = RunCli({"archive", "check", "--archive", archive});
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    r = RunCli({"archive", "import", folder + "/big.vnr", "--archive", archive});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1 files, 15000 series: 15000 added, 0 revised, 0 unchanged, 0 files failed\n");
}

class ArchiveCliBackends : public ::testing::TestWithParam<EBackend> {};

TEST_P(ArchiveCliBackends, EightImportersOverOverlappingFoldersKeepEverySeriesOnce)
{
    std::string archive;
    if (GetParam() == EBackend::Sqlite) {
        archive = TestEnv::TempDir() + "/eight.sqlite";
    } else {
        NewPostgresDatabase(archive);
        if (archive.empty())
            return;
    }
    const std::string base = NewFolder(GetParam() == EBackend::Sqlite ? "eight-sqlite" : "eight-pg");
    for (int f = 0; f < 4; ++f) {
        NewFolder(base.substr(TestEnv::TempDir().size() + 1) + "/f" + std::to_string(f));
        for (int p = 0; p < 3; ++p)
            WriteProject(base + "/f" + std::to_string(f) + "/p" + std::to_string(p) + ".vnr", "VT-" + std::to_string(f),
                         40, static_cast<uint16_t>(p * 100));
    }
    std::vector<std::unique_ptr<TestEnv::CChildProcess>> children;
    for (int i = 0; i < 8; ++i)
        children.push_back(std::make_unique<TestEnv::CChildProcess>(
            CliPath(),
            std::vector<std::string>{"archive", "import", base + "/f" + std::to_string(i % 4),
                                     base + "/f" + std::to_string((i + 1) % 4), "--archive", archive},
            std::vector<std::pair<std::string, std::string>>{}, base + "/err" + std::to_string(i) + ".txt"));
    for (auto& child : children) {
        ASSERT_TRUE(child->WaitForExit(60000));
        EXPECT_TRUE(WIFEXITED(child->Status()) && WEXITSTATUS(child->Status()) == 0) << child->Stderr();
        EXPECT_EQ(child->Stderr().find("locked"), std::string::npos) << child->Stderr();
    }
    const SRun check = RunCli({"archive", "check", "--archive", archive});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "480 measurements, 480 revisions: the archive is sound\n");
}

INSTANTIATE_TEST_SUITE_P(Both, ArchiveCliBackends, ::testing::Values(EBackend::Sqlite, EBackend::Postgres),
                         [](const auto& info) { return info.param == EBackend::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
