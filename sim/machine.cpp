#include "sim/machine.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/png_capture.h"
#include "sim/settings.h"

namespace sim {

namespace {

std::string CurrentFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : ".";
}

// The script named by the settings; a missing or bad script ends the run.
std::unique_ptr<InputScript> LoadScript(const std::string& path) {
    if (path.empty()) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vo2v: cannot read the input script %s\n", path.c_str());
        std::exit(2);
    }
    std::stringstream text;
    text << in.rdbuf();
    auto script = std::make_unique<InputScript>();
    std::string error;
    if (!InputScript::Parse(text.str(), script.get(), &error)) {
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
      launchFolder_(CurrentFolder()) {
    if (CurrentSettings().video == VideoMode::Window)
        window_ = std::make_unique<HostWindow>(CurrentSettings().scale);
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

void Machine::RunScript(const InputScript& script) {
    script_ = std::make_unique<InputScript>(script);
    script_->SetStart(clock_.Peek());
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
            case ScriptCommand::Kind::Exit: std::exit(0);
        }
    }
}

namespace {
// The machine starts with the process, so device time counts from there, the
// launch folder is the one the process started in and the main thread is the
// one that runs the static initialisers.
const bool started = (Machine::Instance(), true);
}  // namespace

}  // namespace sim
