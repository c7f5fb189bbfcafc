/*
 * Opens an SDL 1.2 window lazily, on the first Present, trying a desktop video driver unless
 * SDL_VIDEODRIVER names one. Frames are converted through a 65536-entry RGB565 table and enlarged
 * by repeating pixels. PumpEvents polls at most every 4 ms, merging keyboard and pad into one
 * button word and turning the left mouse button into the pen. Once opening fails, failed_ stays
 * set, so the headless message prints once and later calls return at once.
 */
#include "sim/host_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/display.h"

namespace sim {

namespace {

// PumpEvents skips calls that come sooner than this after the last pump.
constexpr uint32_t kPumpInterval = 4;  // milliseconds of host time

// The video drivers that open a window on the desktop. Left to choose, SDL
// goes on from them to drivers that draw on the terminal or the console.
const char* const kDesktopDrivers[] = {"x11"};

// Starts SDL's video with the driver SDL_VIDEODRIVER names, or else with the
// first desktop driver that starts; false with the cause when none does.
bool StartVideo(std::string* cause) {
    // A non-empty choice is used as it is, with no fallback to the desktop drivers.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        *cause = std::string("SDL_VIDEODRIVER=") + chosen + ": " + SDL_GetError();
        return false;
    }
    // Keeps an empty but set value so it can be put back as it was.
    const std::string unchosen = chosen != nullptr ? chosen : "";
    bool started = false;
    for (const char* driver : kDesktopDrivers) {
        // SDL reads the variable when video starts, so each driver is tried by overwriting it.
        setenv("SDL_VIDEODRIVER", driver, 1);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (started) break;
    }
    // Restores the environment: an empty value stays empty and an unset variable is unset again.
    if (chosen != nullptr)
        setenv("SDL_VIDEODRIVER", unchosen.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    if (started) return true;
    // Without a driver, the cause is inferred from DISPLAY alone: unset or empty, or set but not
    // openable.
    const char* display = std::getenv("DISPLAY");
    *cause = display == nullptr || display[0] == '\0'
                 ? std::string("DISPLAY is not set")
                 : std::string("cannot open the display ") + display;
    return false;
}

}  // namespace

bool HostWindow::Open() {
    // A surface from an earlier call means the window was open. If video is no longer initialised,
    // the window counts as failed and is not reopened.
    if (screen_ != nullptr) {
        // Someone shut SDL's video down (the program's own SDL_Quit at its
        // end): the window stays closed.
        if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
        failed_ = true;
        screen_ = nullptr;
    }
    if (failed_) return false;
    std::string cause;
    if (StartVideo(&cause)) {
        SDL_WM_SetCaption("VO2V", "VO2V");
        // Present writes one uint32_t per pixel, so a depth of 32 is requested at the scaled size.
        screen_ = SDL_SetVideoMode(Display::kWidth * scale_, Display::kHeight * scale_, 32,
                                   SDL_SWSURFACE);
        if (screen_ == nullptr) cause = SDL_GetError();
    }
    if (screen_ == nullptr) {
        std::fprintf(stderr, "vo2v: no window (%s); running headless\n", cause.c_str());
        failed_ = true;
        return false;
    }
    // A game pad is optional: without one the keyboard is enough.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 && SDL_NumJoysticks() > 0) {
        SDL_JoystickOpen(0);
        SDL_JoystickEventState(SDL_ENABLE);
    }
    colours_.resize(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        // Widens 5- and 6-bit fields to 8 bits by repeating their top bits: red 31 gives 248 | 7 =
        // 255 and 0 stays 0, so full and zero intensity map exactly.
        uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
        colours_[p] = SDL_MapRGB(screen_->format, static_cast<Uint8>(r << 3 | r >> 2),
                                 static_cast<Uint8>(g << 2 | g >> 4),
                                 static_cast<Uint8>(b << 3 | b >> 2));
    }
    return true;
}

void HostWindow::Present(const std::vector<uint16_t>& frame) {
    if (!Open()) return;
    // When the surface cannot be locked, that frame is dropped.
    if (SDL_MUSTLOCK(screen_) && SDL_LockSurface(screen_) != 0) return;
    for (int y = 0; y < Display::kHeight * scale_; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(screen_->pixels) +
                                                static_cast<size_t>(y) * screen_->pitch);
        // Output row y reads source row y / scale. At scale 2, window rows 0 and 1 both come from
        // frame row 0, and likewise for columns.
        const uint16_t* in = frame.data() + static_cast<size_t>(y / scale_) * Display::kWidth;
        for (int x = 0; x < Display::kWidth * scale_; ++x) out[x] = colours_[in[x / scale_]];
    }
    if (SDL_MUSTLOCK(screen_)) SDL_UnlockSurface(screen_);
    SDL_Flip(screen_);
}

void HostWindow::PumpEvents(GpioButtons* buttons, TouchPanel* touch) {
    if (screen_ == nullptr || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    uint32_t now = SDL_GetTicks();
    // The unsigned subtraction stays right when SDL_GetTicks wraps around.
    if (now - lastPump_ < kPumpInterval) return;
    lastPump_ = now;
    SDL_Event event;
    bool controlsChanged = false;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // exit runs the process's exit handlers, so the machine must outlive them.
                std::exit(0);
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                keyboard_.SetKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
                controlsChanged = true;
                break;
            case SDL_JOYAXISMOTION:
            case SDL_JOYHATMOTION:
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                gamepad_.Handle(event);
                controlsChanged = true;
                break;
            case SDL_MOUSEMOTION:
                // Motion events carry the button state, so the pen follows a dragged mouse and
                // lifts where the mouse moves with the button up. Window coordinates are divided
                // by the scale: x 21 at scale 2 is screen pixel 10.
                if (touch != nullptr)
                    touch->SetPen((event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0,
                                  event.motion.x / scale_, event.motion.y / scale_);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (touch != nullptr && event.button.button == SDL_BUTTON_LEFT)
                    touch->SetPen(event.type == SDL_MOUSEBUTTONDOWN, event.button.x / scale_,
                                  event.button.y / scale_);
                break;
            default:
                break;
        }
    }
    // The word is written only after a key or pad event, so a pump with only mouse events leaves
    // it alone. Either source can hold a button through the OR.
    if (controlsChanged && buttons != nullptr)
        buttons->SetWord(keyboard_.ButtonWord() | gamepad_.ButtonWord());
}

}  // namespace sim
