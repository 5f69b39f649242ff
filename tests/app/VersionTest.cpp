#include <gtest/gtest.h>

#include <cstdlib>

#include "CliTestSupport.h"
#include "app/shared/ProgramVersion.h"
#include "support/TempDir.h"

namespace velto::cli {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

TEST(VersionOption, NamesTheVersionAndTheFirmwareProgsettingExpects) {
    TempDir dir;
    WriteTextFile(dir / "progsetting.ini", "[AppSetting]\nSVERZRM=$C3\nSVERZRMSUPER=131\n");
    ::setenv("VELTO_PROGRAM_DIR", dir.Path().c_str(), 1);
    const testing::CliResult result = testing::RunCli(dir / "velto", {"--version"});
    ::unsetenv("VELTO_PROGRAM_DIR");
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, "velto " + std::string(shared::LoaderVersion()) +
                              "\nProgrammer firmware expected: 0xC3 (hand-held programmers, types "
                              "0-2), 0x83 (portable programmer, type 3)\nas set by " +
                              (dir.Path() / "progsetting.ini").string() + "\n");
    EXPECT_EQ(result.err, "");
}

TEST(VersionOption, SaysWhenTheVersionsAreTheBuiltInOnes) {
    TempDir dir;
    const std::string text = shared::VersionText("velto-loader", dir.Path());
    EXPECT_NE(text.find("0xC1 (hand-held programmers, types 0-2), 0x82 (portable"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("built in: no progsetting.ini in " + dir.Path().string() + "/"),
              std::string::npos)
        << text;
    EXPECT_FALSE(shared::LoaderVersion().empty());
    EXPECT_NE(shared::LoaderVersion(), "unknown");
}

}  // namespace
}  // namespace velto::cli
