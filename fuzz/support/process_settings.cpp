// The settings every fuzz target runs the simulated hand-held with: headless,
// on the virtual clock and silent. They are set as the process starts, before
// the simulated hand-held starts and reads them; this file is linked into each
// target as an object of its own, so that its initialiser runs first.
#include <cstdlib>

namespace {

const bool kSettingsGiven = [] {
    setenv("VO2V_VIDEO", "headless", 1);
    setenv("VO2V_CLOCK", "virtual", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}();

}  // namespace
