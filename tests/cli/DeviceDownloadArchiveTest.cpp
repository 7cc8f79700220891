// SPDX-License-Identifier: GPL-3.0-or-later
// brelmora-cli download --archive against the simulated Veltrano: the
// series go into the archive after the project is saved, and an archive
// that fails never costs the download.
#ifdef BRELMORA_HAVE_SIM

#include "DeviceCliSupport.h"

#include <nlohmann/json.hpp>

using namespace DeviceCliTest;

namespace {

class DeviceDownloadArchive : public SimulatedVeltrano {};

TEST_F(DeviceDownloadArchive, TheDownloadedSeriesAreArchivedOnceWithTheirPort)
{
    Start();
    const std::string folder = NewFolder("download-archive");
    const std::string archive = folder + "/lab.sqlite";
    SRun r = RunCli({"download", "--port", Port(), "--save", folder + "/a.vnr", "--archive", archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("12 added, 0 revised, 0 unchanged"), std::string::npos) << r.out;
    // Again: the instrument still holds the same series.
    r = RunCli({"download", "--archive", archive, "--port", Port(), "--save", folder + "/b.vnr"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("0 added, 0 revised, 12 unchanged"), std::string::npos) << r.out;

    r = RunCli({"archive", "find", "--json", "--archive", archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto series = nlohmann::json::parse(r.out)["series"];
    ASSERT_EQ(series.size(), 12u);
    EXPECT_EQ(series[0]["source"], "download from COM41");
}

TEST_F(DeviceDownloadArchive, AFailingArchiveKeepsTheSavedProject)
{
    Start();
    const std::string folder = NewFolder("download-archive-fails");
    const std::string notArchive = folder + "/notes.sqlite";
    std::ofstream(notArchive) << std::string(2048, 'z');
    const SRun r = RunCli({"download", "--port", Port(), "--save", folder + "/kept.vnr", "--archive", notArchive});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.err.find(notArchive), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the project was saved"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli({"info", folder + "/kept.vnr"}).exitCode, 0);
    EXPECT_EQ(ReadAll(notArchive), std::string(2048, 'z'));
}

TEST_F(DeviceDownloadArchive, APasswordInTheAddressStopsBeforeTheInstrumentIsAsked)
{
    Start();
    const std::string folder = NewFolder("download-archive-password");
    const SRun r = RunCli({"download", "--port", Port(), "--save", folder + "/p.vnr", "--archive",
                           "postgresql://lab:secret@127.0.0.1/brelmora"});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.err.find("PGPASSWORD"), std::string::npos) << r.err;
    EXPECT_TRUE(FolderEntries(folder).empty()) << "nothing was downloaded or saved";
}

} // namespace

#endif
