#include "sim/machine.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/png_capture.h"
#include "sim/settings.h"

namespace sim {

namespace {

std::string CurrentFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : ".";
}

// The whole text of a file; false with the cause when it cannot be read
// (a folder opens, but reading it fails).
bool ReadText(const std::string& path, std::string* text, std::string* cause) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *cause = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, file)) text->append(buffer, n);
    const bool read = !std::ferror(file);
    if (!read) *cause = std::strerror(errno);
    std::fclose(file);
    return read;
}

// The script named by the settings; a script that cannot be read or is bad
// ends the run.
std::unique_ptr<InputScript> LoadScript(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string text, error;
    if (!ReadText(path, &text, &error)) {
        std::fprintf(stderr, "vo2v: cannot read the input script %s: %s\n", path.c_str(),
                     error.c_str());
        std::exit(2);
    }
    auto script = std::make_unique<InputScript>();
    if (!InputScript::Parse(text, script.get(), &error)) {
        std::fprintf(stderr, "vo2v: input script %s, %s\n", path.c_str(), error.c_str());
        std::exit(2);
    }
    return script;
}

}  // namespace

Machine::Machine()
    : clock_(CurrentSettings().clock),
      calibration_(CurrentSettings().root + "/etc/pointercal"),
      script_(LoadScript(CurrentSettings().inputScript)),
      scriptName_(CurrentSettings().inputScript),
      launchFolder_(CurrentFolder()) {
    if (CurrentSettings().video == VideoMode::Window)
        window_ = std::make_unique<HostWindow>(CurrentSettings().scale);
    // Headless without a script, a program that waits for input waits for
    // ever, showing nothing: to a user who did not ask for that it would look
    // hung (see OnInputRead).
    withoutInputUntold_ = !script_ && !CurrentSettings().headlessAskedFor;
}

Machine& Machine::Instance() {
    static Machine* machine = new Machine;
    return *machine;
}

uint64_t Machine::Poll() { return AfterPoll(clock_.Poll()); }

uint64_t Machine::PollSyncStatus() { return AfterPoll(clock_.PollSyncStatus()); }

uint64_t Machine::AfterPoll(uint64_t now) {
    if (!clock_.OnMainThread()) return now;
    if (display_.Update(now, registers_.DisplayAddress()) && window_) {
        window_->Present(display_.ShownFrame());
        // The first frame opens the window or finds that none can be opened;
        // a window the program closes later leaves no one waiting on input.
        if (!window_->Failed()) withoutInputUntold_ = false;
        PumpHostInput();
    }
    if (script_) RunDueCommands(now);
    return now;
}

void Machine::Sleep(uint64_t micros) {
    clock_.Sleep(micros);
    Poll();
}

void Machine::PumpHostInput() {
    if (window_ && clock_.OnMainThread())
        window_->PumpEvents(script_ ? nullptr : &buttons_, script_ ? nullptr : &touch_);
}

void Machine::OnInputRead() {
    PumpHostInput();
    if (withoutInputUntold_ && (!window_ || window_->Failed()) && clock_.OnMainThread()) {
        withoutInputUntold_ = false;
        std::fprintf(stderr,
                     "vo2v: headless without an input script, the run shows nothing and takes no input "
                     "(VO2V_INPUT names a script to drive it); Ctrl-C stops it\n");
    }
}

void Machine::RunScript(const InputScript& script) {
    script_ = std::make_unique<InputScript>(script);
    script_->SetStart(clock_.Peek());
    scriptName_.clear();
    withoutInputUntold_ = false;
}

bool Machine::CaptureShownFrame(const std::string& path) {
    std::string full = path.empty() || path[0] == '/' ? path : launchFolder_ + "/" + path;
    return WriteRgb565Png(full, display_.ShownFrame().data(), Display::kWidth, Display::kHeight);
}

void Machine::RunDueCommands(uint64_t now) {
    while (const ScriptCommand* command = script_->NextDue(now)) {
        switch (command->kind) {
            case ScriptCommand::Kind::Hold: buttons_.SetWord(command->buttons); break;
            case ScriptCommand::Kind::Touch: touch_.SetPen(true, command->x, command->y); break;
            case ScriptCommand::Kind::Untouch:
                touch_.SetPen(false, touch_.PenX(), touch_.PenY());
                break;
            case ScriptCommand::Kind::Capture:
                if (!CaptureShownFrame(command->path))
                    std::fprintf(stderr, "vo2v: cannot write the capture %s\n",
                                 command->path.c_str());
                break;
            case ScriptCommand::Kind::Exit:
                scriptName_.clear();  // the exit handlers come back here
                std::exit(0);
        }
    }
    // Headless, a script that ends without exit leaves a run nobody can
    // end but the program itself: say so once.
    if (script_->Finished() && !scriptName_.empty() && (!window_ || window_->Failed())) {
        std::fprintf(stderr,
                     "vo2v: input script %s has no more commands and no exit; the run goes on\n",
                     scriptName_.c_str());
        scriptName_.clear();
    }
}

namespace {
// The machine starts with the process, so device time counts from there, the
// launch folder is the one the process started in and the main thread is the
// one that runs the static initialisers. From then on a write past the
// process's limit on file sizes fails with "File too large", as the
// runtime's start has it (core/file_size_signal.h): so it does in the test
// programs and fuzz targets that drive the runtime without starting it.
const bool started = (Machine::Instance(), std::signal(SIGXFSZ, SIG_IGN), true);
}  // namespace

}  // namespace sim
