/*
 * Checks the system commands. RUNSHELL's tests cover its return value and raw wait status with and
 * without waiting, and show it keeps the device's fullScreen flag. They also show the shell
 * command gets SIGXFSZ's default action while the runtime keeps ignoring it. Further tests cover
 * CHANGEDIR's trace line and result, PRINTCONSOLE's unformatted output, the movie commands'
 * notice, and a lookup in the empty library table.
 */
#include "core/system_commands.h"
#include "graphics/opengl_rainbows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "core/debug_output.h"
#include "core/file_size_signal.h"
#include "core/library_table.h"
#include "sim/process_temp_folders.h"

namespace {

// The file's first line, without its end.
std::string ReadLine(const std::string& path) {
    // Zero-filled, so a file that is empty or unreadable gives the empty string.
    char line[256] = {};
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return "";
    if (std::fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
    std::fclose(file);
    const std::string text = line;
    return text.substr(0, text.find('\n'));
}

std::string Captured(void (*run)()) {
    testing::internal::CaptureStdout();
    run();
    // Flushes so that nothing printed by run is still buffered when the capture ends.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(SystemCommandsTest, RunShellRestoresTheFullScreenFlagItFound) {
    // RUNSHELL reaches the device through DeviceInstance. It is reset to nullptr before the
    // delete, so no later test sees a freed device.
    auto* device = new OpenGLRainbows;
    DeviceInstance = device;
    double status = -1;
    for (uint8_t flag : {0, 1}) {
        device->fullScreen = flag;
        RUNSHELL("true", 1, status);
        EXPECT_EQ(device->fullScreen, flag);
    }
    DeviceInstance = nullptr;
    delete device;
}

// The runtime ignores the signal of a write past the limit on file sizes,
// and names the write's failure; a shell command gets the signal's default,
// as from any shell, and the runtime keeps ignoring it afterwards.
TEST(SystemCommandsTest, RunShellGivesTheCommandTheFileSizeSignalsDefault) {
    IgnoreFileSizeSignal();
    const std::string file = ProcessTempFolder() + "/over_the_limit";
    double status = -1;
    // ulimit caps file size, so writing 5000 bytes passes the limit. head then dies by the signal
    // only if it has the default action, and $? records 128 plus the signal number.
    RUNSHELL(("ulimit -f 1 && head -c 5000 /dev/zero > '" + file + "'; echo $? > '" + file + ".status'").c_str(), 1,
             status);
    // 0 here is the status of the final echo, not of head.
    EXPECT_EQ(status, 0.0);
    EXPECT_EQ(ReadLine(file + ".status"), std::to_string(128 + SIGXFSZ));
    struct sigaction action {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    ::unlink(file.c_str());
    ::unlink((file + ".status").c_str());
}

TEST(SystemCommandsTest, RunShellReportsTheRawStatus) {
    double status = -1;
    EXPECT_EQ(RUNSHELL("exit 1", 1, status), 1.0);
    // The status is the raw wait value, so exit code 1 appears shifted left by eight, as 256.
    EXPECT_EQ(status, 256.0);
    EXPECT_EQ(RUNSHELL("true", 1, status), 1.0);
    EXPECT_EQ(status, 0.0);

    // Without waiting the call is back before the command has done its work.
    std::string markerPath = ProcessTempFolder() + "/runshell_XXXXXX";
    char* marker = markerPath.data();
    // mkstemp fills in the XXXXXX in markerPath's own buffer, through marker.
    const int fd = mkstemp(marker);
    ASSERT_GE(fd, 0);
    close(fd);
    // The command removes the marker only once the test lets it go on.
    const std::string go = std::string(marker) + ".go";
    const std::string command = "(while [ ! -e " + go + " ]; do sleep 0.05; done; rm " + marker + " " + go + ")";
    EXPECT_EQ(RUNSHELL(command.c_str(), 0, status), 1.0);
    EXPECT_EQ(status, 0.0);
    // With waiting off, the call returns at once with status 0 while the command still waits for
    // the go file, so the marker is still there.
    EXPECT_EQ(access(marker, F_OK), 0);
    close(open(go.c_str(), O_CREAT | O_WRONLY, 0600));
    // Polls for up to 100 times 0.1 s, that is 10 seconds, for the command to remove the marker.
    for (int k = 0; k < 100 && access(marker, F_OK) == 0; ++k) usleep(100000);
    EXPECT_NE(access(marker, F_OK), 0);
}

TEST(SystemCommandsTest, ChangeDirPrintConsoleAndMovies) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(Captured([] { EXPECT_EQ(CHANGEDIR("/no/such/dir"), 0.0); }),
              "chdir(\"/no/such/dir\") = 0\n");
    EXPECT_EQ(Captured([] { EXPECT_EQ(CHANGEDIR("/"), 1.0); }), "chdir(\"/\") = 1\n");
    // Restores the working directory that the CHANGEDIR("/") call changed.
    ASSERT_EQ(chdir(cwd), 0);

    // The text is printed as it stands, so %s and %d are not expanded and no newline is added.
    EXPECT_EQ(Captured([] { PRINTCONSOLE("100%s %d"); }), "100%s %d");
    EXPECT_EQ(Captured([] {
                  PLAYMOVIE("a.avi");
                  LOOPMOVIE("a.avi");
                  EXPECT_EQ(STOPMOVIE(), 0.0);
              }),
              "PLAYMOVIE + LOOPMOVIE only on Win32\n"
              "PLAYMOVIE + LOOPMOVIE only on Win32\n"
              "PLAYMOVIE + LOOPMOVIE only on Win32\n");
}

TEST(SystemCommandsTest, LibraryLookupInTheEmptyTable) {
    // Preset to a non-null value, so the check shows the lookup writes nullptr.
    void* address = &address;
    Libraries.lookup("LibC.so", "printf", address);
    EXPECT_EQ(address, nullptr);
    const int saved = DebugOutput;
    DebugOutput = 1;
    EXPECT_EQ(Captured([] {
                  void* found = nullptr;
                  // With DebugOutput set, the failure is printed with the library name in lower
                  // case and no newline.
                  Libraries.lookup("LibC.so", "", found);
                  printf("next");
              }),
              "Failed to load: libc.sonext");
    // Restores DebugOutput for the tests that follow.
    DebugOutput = saved;
}

}  // namespace
