// The Debian packages scripts/play and scripts/test install: as root they are
// installed, otherwise the one line to run is printed. The set-up runs in a
// stand-in repository whose dpkg-query finds one package of three, with an
// id(1) that gives the user and an apt-get that notes how it was called.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/scripts/output_of.h"
#include "tests/scripts/stand_in_program.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(InstallPackages, TheMissingOnesAreInstalledByRootOrNamedInOneLineThatFetchesThePackageListsFirst) {
    TempDir folder("vo2v_install");
    const std::string top = folder / "top", tools = folder / "tools";
    ASSERT_EQ(std::system(("mkdir -p '" + top + "/scripts' '" + tools + "' && cp '" VO2V_SOURCE_DIR
                           "/scripts/setup.sh' '" + top + "/scripts/'")
                              .c_str()),
              0);
    std::ofstream(top + "/scripts/deps.txt") << "# wanted\nfirst-package\n\nthere-already\nsecond-package\n";
    WriteProgram(tools + "/dpkg-query", "[ \"$3\" = there-already ] && printf 'install ok installed'\nexit 0\n");
    WriteProgram(tools + "/apt-get", "echo \"apt-get $*\"\n");
    struct Case {
        const char* user;  // what id -u gives
        std::string output;
    };
    const Case cases[] = {
        // A fresh machine's package lists are empty: an install alone finds nothing.
        {"1000",
         "Missing Debian packages. Run this once, then try again:\n"
         "  sudo apt-get update && sudo apt-get install -y first-package second-package\n"
         "exit 1\n"},
        {"0",
         "Installing: first-package second-package\n"
         "apt-get update -qq\n"
         "exit 0\n"},
    };
    for (const Case& c : cases) {
        WriteProgram(tools + "/id", std::string("echo ") + c.user + "\n");
        const std::string command = "PATH='" + tools + "':\"$PATH\" bash -c 'source \"$0\" && vo2v_install_packages' '" +
                                    top + "/scripts/setup.sh' 2>&1; echo \"exit $?\"";
        EXPECT_EQ(OutputOf(command), c.output) << "user " << c.user;
    }
}

}  // namespace
