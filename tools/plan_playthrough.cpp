// Plans an input script that plays the game on the simulated hand-held's
// virtual clock from start-up through all eight levels to the finale, then
// leaves the new-record keyboard with Esc and quits through the menu.
//
// The hero, the items and the worms are stepped with the game's own routines,
// frame by frame, exactly as the frame loop runs them; only the worms' bite is
// judged by the sprites' whole boxes (with a margin) instead of their pixels,
// which keeps every planned frame clear of them. For each level a search finds,
// one item after another, the earliest frames of held keys that take the
// nearest remaining apple, then the key, then the door. Where a worm's beat
// leaves no earliest way, the hero goes to a standing spot near the item and
// a search that tells states apart by frame finds when to go (and how long
// to wait) from there.
//
// Frames are timed as the virtual clock runs them: they start on a grid of
// 1/60 s from device time 0, and the first frame of a level starts when B is
// let go on the next-level screen. Every key change is put half a frame
// before the frame that reads it.
//
// Usage: plan_playthrough <folder holding 7k1.lvl .. 7k8.lvl> <script to write>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/game_elements.h"
#include "game/game_globals.h"
#include "game/game_hero.h"
#include "game/game_items.h"
#include "game/game_levels.h"
#include "game/qrn_keys.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kWormMargin = 2;
constexpr int kWormCount = 5;
constexpr int kItemCount = 6;
// A search gives up past this many states.
constexpr size_t kMaxStates = 6000000;
// A timed search looks this many frames ahead.
constexpr int kMaxTimedFrames = 400;
// Standing spots near an item from which a timed search is tried.
constexpr size_t kSpotsTried = 8;

// Keys held in one frame.
enum : unsigned { kRight = 1, kLeft = 2, kUp = 4, kDown = 8, kB = 16 };
// What the player may hold in a frame: standing, one direction, or a jump
// (alone or with a direction).
const unsigned kActions[] = {0, kRight, kLeft, kUp, kDown, kB, kRight | kB, kLeft | kB};

std::string KeyNames(unsigned held) {
    std::string names;
    const struct {
        unsigned key;
        const char* name;
    } table[] = {{kRight, "RIGHT"}, {kLeft, "LEFT"}, {kUp, "UP"}, {kDown, "DOWN"}, {kB, "B"}};
    for (const auto& k : table) {
        if (held & k.key) names += std::string(" ") + k.name;
    }
    return names;
}

// The game state that one frame hands to the next, as far as the hero and
// the items go; every value is a whole number during play.
struct State {
    int x = 32, y = 207;
    int counter = 0;
    int jumping = 0, falling = 0, latch = 0;
    int facing = 1;
    int below = 0;
    unsigned held = 0;   // keys held in the last frame that read them
    unsigned taken = 0;  // items taken, bit i for item i
    int done = 0;

    uint64_t pack() const {
        return uint64_t(x) | uint64_t(y) << 10 | uint64_t(counter) << 20 | uint64_t(jumping) << 26 |
               uint64_t(falling) << 27 | uint64_t(latch) << 28 | uint64_t(facing) << 29 | uint64_t(below) << 33 |
               uint64_t(held) << 36 | uint64_t(taken) << 41 | uint64_t(done) << 47;
    }
};

bool Airborne(const State& s) { return s.jumping == 1 || s.falling == 1; }

void Load(const State& s) {
    HeroX = s.x;
    HeroY = s.y;
    JumpCounter = s.counter;
    HeroJumping = s.jumping;
    HeroFalling = s.falling;
    JumpLatch = s.latch;
    HeroFacing = s.facing;
    HeroAnim = 0;
    HeroCellBelow = s.below;
    for (int i = 0; i < kItemCount; ++i) Element(Items, i).taken = (s.taken >> i) & 1;
    LevelDone = s.done;
}

State Store(unsigned held) {
    State s;
    s.x = int(HeroX);
    s.y = int(HeroY);
    s.counter = int(JumpCounter);
    s.jumping = int(HeroJumping);
    s.falling = int(HeroFalling);
    s.latch = int(JumpLatch);
    s.facing = int(HeroFacing);
    s.below = int(HeroCellBelow);
    s.held = held;
    for (int i = 0; i < kItemCount; ++i) s.taken |= unsigned(Element(Items, i).taken != 0) << i;
    s.done = int(LevelDone);
    return s;
}

// The key flags the game's key tracking gives a frame: 2 just pressed,
// 1 held, -1 just let go.
double Flag(unsigned before, unsigned now, unsigned key) {
    const bool was = before & key, is = now & key;
    return is ? (was ? 1 : 2) : (was ? -1 : 0);
}

struct WormBox {
    int x, y;
};

class LevelPlan {
public:
    explicit LevelPlan(int level) : level_(level) {
        Level = level;
        SetupLevel();
        LoadLevelMap(LevelFileName);
    }

    // Plans the level from the hero state the previous level left; appends
    // the keys held in each frame from frame 0 to `frames` and returns the
    // state after the last frame, the one that reaches the door.
    bool plan(State start, std::vector<unsigned>& frames, State& end);

private:
    struct Node {
        uint64_t parent;
        unsigned action;
    };

    // The rest of frame `t` after the keys are read, and frame t + 1 up to
    // where the player's keys are read again; false when a worm bites.
    bool step(const State& from, int t, unsigned action, State& to);
    // The frame-start part of frame `t`: gravity or the jump, the items, the bite.
    bool physics(State& s, int t);
    bool bitten(const State& s, int t);
    const std::vector<WormBox>& wormsAt(int t);
    // What a search looks for.
    struct Goal {
        bool timed = false;  // states told apart by frame too, kept near (x, y)
        bool staging = false;  // standing spots near (x, y) instead of an item
        int x = 0, y = 0;
        int keepWithin = 0, stageWithin = 0;
        size_t wanted = 1;
    };
    struct Found {
        State state;
        std::vector<unsigned> actions;
    };
    // Breadth first from `from` at frame `t0`: the earliest frames of keys
    // that reach the goal (up to `wanted` of them for standing spots).
    bool search(const State& from, int t0, const Goal& goal, std::vector<Found>& found);
    // Past a worm: the hero goes to a standing spot near an item, then tries
    // every timing there.
    bool pastWorm(const State& s, int t, std::vector<unsigned>& actions, State& reached);

    int level_;
    std::vector<std::vector<WormBox>> worms_;
};

const std::vector<WormBox>& LevelPlan::wormsAt(int t) {
    while (int(worms_.size()) <= t) {
        if (!worms_.empty()) MoveWorms();
        std::vector<WormBox> boxes;
        for (int i = 0; i < kWormCount; ++i) {
            const Worm& w = Element(Worms, i);
            if (w.active == 1) boxes.push_back({int(w.x), int(w.y)});
        }
        worms_.push_back(boxes);
    }
    return worms_[size_t(t)];
}

bool LevelPlan::bitten(const State& s, int t) {
    const int hx0 = s.x - 8 - kWormMargin, hx1 = s.x + 8 + kWormMargin;
    const int hy0 = s.y - 8 - kWormMargin, hy1 = s.y + 8 + kWormMargin;
    for (const WormBox& w : wormsAt(t)) {
        if (hx0 <= w.x + 23 && w.x <= hx1 && hy0 <= w.y + 11 && w.y <= hy1) return true;
    }
    return false;
}

bool LevelPlan::physics(State& s, int t) {
    Load(s);
    UpdateHeroFrame();
    CollectApples();
    s = Store(s.held);
    return !bitten(s, t);
}

// The part of a frame after it is shown: the hero acts on the keys held.
State ReadKeys(const State& from, unsigned action) {
    Load(from);
    const struct {
        unsigned key;
        double code;
    } keys[] = {{kRight, QrnCodeRight}, {kLeft, QrnCodeLeft}, {kUp, QrnCodeUp}, {kDown, QrnCodeDown}, {kB, QrnCodeB}};
    for (const auto& k : keys) Element(QrnKeyState, k.code) = Flag(from.held, action, k.key);
    Element(QrnKeyState, QrnCodeA) = 0;
    HandleHeroInput();
    State to = Store(action);
    to.done = 0;
    return to;
}

bool LevelPlan::step(const State& from, int t, unsigned action, State& to) {
    to = ReadKeys(from, action);
    return physics(to, t + 1);
}

bool LevelPlan::search(const State& from, int t0, const Goal& goal, std::vector<Found>& found) {
    std::unordered_map<uint64_t, Node> seen;
    auto key = [&](const State& s, int t) { return s.pack() | (goal.timed ? uint64_t(t - t0 + 1) << 48 : 0); };
    auto near = [&](const State& s, int reach) {
        return std::abs(s.x - goal.x) <= reach && std::abs(s.y - goal.y) <= reach;
    };
    std::vector<std::pair<State, int>> layer{{from, t0}}, next;
    const uint64_t first = key(from, t0);
    seen[first] = {first, 0};
    while (!layer.empty() && seen.size() < kMaxStates && found.size() < goal.wanted) {
        next.clear();
        for (const auto& [s, t] : layer) {
            if (goal.timed && t - t0 >= kMaxTimedFrames) continue;
            for (unsigned action : kActions) {
                if (Airborne(s) && (action & kB)) continue;
                State to;
                if (!step(s, t, action, to)) continue;
                if (goal.timed && !near(to, goal.keepWithin)) continue;
                const uint64_t k = key(to, t + 1);
                if (!seen.emplace(k, Node{key(s, t), action}).second) continue;
                const bool reached = goal.staging ? !Airborne(to) && to.held == 0 && near(to, goal.stageWithin)
                                                  : to.taken != from.taken || to.done;
                // Standing spots are kept a few pixels apart.
                const bool fresh = !goal.staging || std::none_of(found.begin(), found.end(), [&](const Found& f) {
                    return std::abs(f.state.x - to.x) < 4 && std::abs(f.state.y - to.y) < 4;
                });
                if (reached && fresh && found.size() < goal.wanted) {
                    Found f{to, {}};
                    for (uint64_t at = k; at != first;) {
                        const Node& n = seen[at];
                        f.actions.insert(f.actions.begin(), n.action);
                        at = n.parent;
                    }
                    found.push_back(f);
                    if (!goal.staging) return true;
                }
                next.push_back({to, t + 1});
            }
        }
        layer.swap(next);
    }
    return !found.empty();
}

bool LevelPlan::pastWorm(const State& s, int t, std::vector<unsigned>& actions, State& reached) {
    // The items the hero may take next: the apples left, else the key, else the door.
    std::vector<std::pair<int, int>> targets;
    for (int i = 0; i < kItemCount - 1; ++i) {
        if (!(s.taken >> i & 1)) targets.push_back({int(Element(Items, i).x) + 6, int(Element(Items, i).y) + 6});
    }
    if (targets.empty()) {
        // The door fills the map cell at (264, 0).
        targets.push_back(s.taken >> 5 & 1 ? std::make_pair(276, 12)
                                           : std::make_pair(int(Element(Items, 5).x) + 6, int(Element(Items, 5).y) + 6));
    }
    for (const auto& [x, y] : targets) {
        Goal stage;
        stage.staging = true;
        stage.x = x;
        stage.y = y;
        stage.stageWithin = 72;
        stage.wanted = 400;
        std::vector<Found> spots;
        search(s, t, stage, spots);
        // The spots nearest the item first.
        std::stable_sort(spots.begin(), spots.end(), [&](const Found& a, const Found& b) {
            return std::abs(a.state.x - x) + std::abs(a.state.y - y) < std::abs(b.state.x - x) + std::abs(b.state.y - y);
        });
        if (spots.size() > kSpotsTried) spots.resize(kSpotsTried);
        for (const Found& spot : spots) {
            fprintf(stderr, "level %d: waiting at %d,%d from frame %zu\n", level_ + 1, spot.state.x, spot.state.y,
                    t + spot.actions.size());
            Goal timed;
            timed.timed = true;
            timed.x = x;
            timed.y = y;
            timed.keepWithin = 96;
            std::vector<Found> found;
            if (!search(spot.state, t + int(spot.actions.size()), timed, found)) continue;
            actions = spot.actions;
            actions.insert(actions.end(), found[0].actions.begin(), found[0].actions.end());
            reached = found[0].state;
            return true;
        }
    }
    return false;
}

bool LevelPlan::plan(State s, std::vector<unsigned>& frames, State& end) {
    // Frame 0 starts from where the hero was put, with the state the last
    // level left; nothing is held in the first two frames.
    s.x = 32;
    s.y = 207;
    s.taken = 0;
    s.done = 0;
    if (!physics(s, 0)) return false;
    int t = 0;
    for (int i = 0; i < 2; ++i, ++t) {
        if (!step(s, t, 0, s)) return false;
        frames.push_back(0);
    }
    while (!s.done) {
        std::vector<unsigned> actions;
        State reached;
        std::vector<Found> found;
        if (search(s, t, Goal{}, found)) {
            actions = found[0].actions;
            reached = found[0].state;
        } else if (!pastWorm(s, t, actions, reached)) {
            return false;
        }
        frames.insert(frames.end(), actions.begin(), actions.end());
        t += int(actions.size());
        s = reached;
        fprintf(stderr, "level %d: items %02x%s at frame %d\n", level_ + 1, s.taken, s.done ? " door" : "", t);
    }
    // The frame that reaches the door reads no key: everything is let go.
    frames.push_back(0);
    end = ReadKeys(s, 0);
    return true;
}

// Writes the script lines, keeping track of device time.
class ScriptWriter {
public:
    explicit ScriptWriter(FILE* file) : file_(file) {}
    void line(double ms, const std::string& text) {
        fprintf(file_, "%lld %s\n", static_cast<long long>(std::lround(ms)), text.c_str());
    }
    void comment(const std::string& text) { fprintf(file_, "# %s\n", text.c_str()); }
    // A button pressed at `ms` and let go 100 ms later.
    void press(double ms, const std::string& button) {
        line(ms, "hold " + button);
        line(ms + 100, "hold");
    }

    // The first frame grid point at or after `ms` that lies on a whole
    // millisecond (every third one).
    static double gridAfter(double ms) {
        const double step = 3 * kFrameMs;
        return std::ceil(ms / step - 1e-9) * step;
    }

    // Holds the keys of each frame; frame 0 starts at `start`, a grid point
    // plus 8 ms, frame k from the grid point k frames after `start`'s own.
    // Returns the time the frame after the last is shown.
    double frames(double start, const std::vector<unsigned>& keys) {
        const double grid = start - 8;
        unsigned held = 0;
        for (size_t k = 1; k < keys.size(); ++k) {
            if (keys[k] == held) continue;
            held = keys[k];
            line(grid + k * kFrameMs - kFrameMs / 2, "hold" + KeyNames(held));
        }
        return grid + keys.size() * kFrameMs;
    }

private:
    FILE* file_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: plan_playthrough <folder holding 7k1.lvl .. 7k8.lvl> <script to write>\n");
        return 2;
    }
    FILE* script = fopen(argv[2], "w");
    if (script == nullptr) {
        fprintf(stderr, "plan_playthrough: cannot write %s\n", argv[2]);
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "plan_playthrough: cannot enter %s\n", argv[1]);
        return 2;
    }
    QrnKeyDown.dim(256);
    QrnKeyState.dim(256);
    TileKinds.dim(7);
    TileMap.dim(13, 10);
    Items.dim(6);
    Worms.dim(5);
    QrnSetKeyCodes();
    InitTileKinds();

    ScriptWriter out(script);
    out.comment("The whole game played through: all eight levels to the finale, each level's");
    out.comment("next-level screen and the finale captured; 320 points beat the second entry");
    out.comment("of the table, the keyboard is left with Esc; then out through the menu.");
    out.comment("Written by plan_playthrough; the frames of each level are timed to the");
    out.comment("virtual clock's 1/60 s grid.");
    out.press(1000, "B");
    out.press(2500, "B");
    out.press(3000, "B");
    double shown = 3100;
    State hero;
    for (int level = 0; level < kLevelCount; ++level) {
        std::vector<unsigned> keys;
        State end;
        if (!LevelPlan(level).plan(hero, keys, end)) {
            fprintf(stderr, "plan_playthrough: no way found through level %d\n", level + 1);
            fclose(script);
            return 1;
        }
        hero = end;
        out.comment("Level " + std::to_string(level + 1) + ".");
        out.line(shown + 150, "capture next" + std::to_string(level + 1) + ".png");
        out.line(shown + 200, "hold B");
        const double start = ScriptWriter::gridAfter(shown + 300) + 8;
        out.line(start, "hold");
        const double doorShown = out.frames(start, keys);
        if (level == kLevelCount - 1) out.line(doorShown + 8, "capture door8.png");
        shown = doorShown;
    }
    out.comment("The finale, then the new-record keyboard left with Esc, game over, quit.");
    const double finale = shown + kFrameMs;
    out.line(finale + 300, "capture finale.png");
    out.press(finale + 500, "B");
    out.press(finale + 1000, "LEFT");
    out.press(finale + 1500, "B");
    out.press(finale + 6000, "B");
    out.press(finale + 7000, "UP");
    out.press(finale + 7500, "B");
    return fclose(script) == 0 ? 0 : 1;
}
