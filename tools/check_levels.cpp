// Checks that a level file can be won. It models, frame by frame and pixel by
// pixel, how the hero walks, climbs, jumps and falls on the level's map and how
// the worms patrol their rows, then searches every hero state the player can
// reach from the start. The level fails when
//   - an apple, the key or the door cannot be reached (or only past a worm
//     that cannot be passed),
//   - the hero can get somewhere from which it can never walk back to the
//     start (a trap: there is no timer, so a stuck hero stays stuck),
//   - the hero or a worm could step off the map, or the map holds a byte that
//     names no tile kind.
// The model is written from the game's rules alone and shares no code with
// the game. Worms are timed exactly: while the hero is near a worm's patrol,
// the search follows the worm's phase; standing anywhere clear of all
// patrols, the player can wait for any phase.
//
// Usage: check_levels <level 1..8> <level file> [<grafica folder>]
// With the picture folder, the hero and worm collision boxes are the opaque
// extents of their sprite cells; without it, the whole cells.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "tools/content/picture.h"

namespace {

constexpr int kColumns = 13, kRows = 10, kCell = 24;
constexpr int kJumpLength = 34;
// Near a worm, the search starts jumps and enters the worm's reach only
// every this many frames of its patrol: the player's timing is that coarse.
constexpr int kTiming = 8;
constexpr int kKinds = 7;
// Tile kind properties: empty, three solid kinds, scenery, ladder, door cell.
constexpr std::array<bool, kKinds> kPassable = {true, false, false, false, true, true, true};
constexpr std::array<bool, kKinds> kClimbable = {false, false, false, false, false, true, false};
constexpr std::array<bool, kKinds> kOpen = {true, false, false, false, false, false, true};

struct Point {
  int x, y;
};
struct WormStart {
  int x, y;
  bool active;
};
struct LevelStart {
  std::array<Point, 5> apples;
  Point key;
  std::array<WormStart, 5> worms;
};

// Where the game puts the apples, the key and the worms on each level.
const std::array<LevelStart, 8> kStarts = {{
    {{{{74, 11}, {220, 59}, {170, 59}, {147, 131}, {267, 155}}}, {32, 207},
     {{{96, 204, true}, {143, 59, true}, {96, 204, false}, {96, 204, false}, {96, 204, false}}}},
    {{{{51, 59}, {26, 155}, {50, 107}, {195, 155}, {148, 83}}}, {30, 204},
     {{{96, 204, true}, {150, 11, true}, {96, 204, false}, {96, 204, false}, {96, 204, false}}}},
    {{{{98, 203}, {27, 131}, {171, 107}, {75, 59}, {73, 11}}}, {26, 203},
     {{{96, 204, true}, {121, 11, true}, {227, 203, true}, {96, 204, false}, {96, 204, false}}}},
    {{{{99, 203}, {171, 131}, {26, 59}, {97, 11}, {234, 59}}}, {32, 203},
     {{{145, 11, true}, {216, 131, true}, {216, 203, true}, {96, 204, true}, {96, 204, false}}}},
    {{{{239, 11}, {95, 203}, {167, 203}, {143, 155}, {143, 83}}}, {32, 207},
     {{{47, 203, true}, {191, 203, false}, {119, 155, true}, {167, 83, true}, {96, 204, false}}}},
    {{{{234, 11}, {219, 35}, {216, 83}, {167, 131}, {239, 203}}}, {119, 203},
     {{{119, 203, true}, {215, 203, true}, {120, 35, true}, {210, 35, true}, {96, 204, false}}}},
    {{{{27, 11}, {191, 11}, {265, 83}, {25, 83}, {167, 131}}}, {119, 203},
     {{{119, 203, true}, {215, 203, true}, {191, 11, false}, {95, 11, true}, {96, 204, false}}}},
    {{{{52, 155}, {215, 203}, {143, 107}, {180, 35}, {241, 11}}}, {34, 155},
     {{{215, 107, true}, {95, 107, true}, {71, 35, true}, {191, 35, true}, {167, 203, true}}}},
}};

// An inclusive pixel rectangle.
struct Box {
  int x0, y0, x1, y1;
  bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  Box moved(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

// Closed ranges that only touch count as overlapping, as in the game's box test.
bool boxesTouch(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return std::max(ax, bx) <= std::min(ax + aw, bx + bw) && std::max(ay, by) <= std::min(ay + ah, by + bh);
}

class LevelMap {
 public:
  bool load(const std::string& path, std::vector<std::string>& problems) {
    FILE* f = fopen(path.c_str(), "rb");
    std::array<unsigned char, kColumns * kRows> bytes{};
    const size_t got = f ? fread(bytes.data(), 1, bytes.size(), f) : 0;
    if (f) fclose(f);
    if (got != bytes.size()) {
      problems.push_back("the level file is missing or shorter than 130 bytes");
      return false;
    }
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const int b = bytes[size_t(r * kColumns + c)];
        if (b != 255 && b >= kKinds - 1) {
          problems.push_back("cell " + std::to_string(c) + "," + std::to_string(r) + " holds byte " +
                             std::to_string(b) + ", which names no tile kind");
          return false;
        }
        kinds_[size_t(c)][size_t(r)] = b == 255 ? 0 : b + 1;
      }
    return true;
  }
  bool inside(int c, int r) const { return c >= 0 && c < kColumns && r >= 0 && r < kRows; }
  int kind(int c, int r) const { return kinds_[size_t(c)][size_t(r)]; }

 private:
  std::array<std::array<int, kRows>, kColumns> kinds_{};
};

// The hero between two frames. `drift` is the sideways step a running jump
// takes from the last direction walked (1 right, -1 left, 0 none); `below` is
// the tile kind under the hero's feet in the last collision test, which the
// game keeps even when that test's step was taken back.
struct Hero {
  int x = 32, y = 207;
  int counter = 0;
  bool jumping = false, falling = false, latch = false;
  int drift = 0;
  int below = 0;

  uint64_t pack() const {
    return uint64_t(x + 64) | uint64_t(y + 64) << 10 | uint64_t(counter) << 20 | uint64_t(jumping) << 26 |
           uint64_t(falling) << 27 | uint64_t(latch) << 28 | uint64_t(drift + 1) << 29 | uint64_t(below) << 31;
  }
  static Hero unpack(uint64_t k) {
    Hero h;
    h.x = int(k & 1023) - 64;
    h.y = int(k >> 10 & 1023) - 64;
    h.counter = int(k >> 20 & 63);
    h.jumping = k >> 26 & 1;
    h.falling = k >> 27 & 1;
    h.latch = k >> 28 & 1;
    h.drift = int(k >> 29 & 3) - 1;
    h.below = int(k >> 31 & 7);
    return h;
  }
};
constexpr int kHeroBits = 34;

enum class Input { Stand, Right, Left, Up, Down, Jump };
Input heldInput(int drift) { return drift > 0 ? Input::Right : drift < 0 ? Input::Left : Input::Stand; }
constexpr std::array<Input, 6> kInputs = {Input::Stand, Input::Right, Input::Left,
                                           Input::Up,    Input::Down,  Input::Jump};

// One frame's hero rules. `offMap` is set when a collision test would read
// outside the map, which ends the game with an error.
class HeroRules {
 public:
  explicit HeroRules(const LevelMap& map) : map_(map) {}
  bool offMap = false;

  // The falling or jumping step at the start of a frame.
  void physics(Hero& h) {
    // The latch lets go only on a frame that starts on the ground, never on
    // the frame a jump ends.
    if (h.jumping) {
      jumpStep(h);
    } else {
      gravity(h);
      if (!kPassable[size_t(h.below)]) h.latch = false;
    }
  }

  // The player's keys after the frame has been shown; false when the input
  // does nothing different from standing.
  bool input(Hero& h, Input in) {
    switch (in) {
      case Input::Stand:
        h.drift = 0;
        return true;
      case Input::Jump:
        if (h.jumping || h.latch || h.falling) return false;
        h.latch = h.jumping = true;
        h.counter = kJumpLength;
        return true;
      case Input::Right:
        if (h.x >= 303) return false;
        h.drift = 1;
        move(h, 1, 0);
        return true;
      case Input::Left:
        if (h.x <= 0) return false;
        h.drift = -1;
        move(h, -1, 0);
        return true;
      case Input::Up:
        if (h.y <= 0) return false;
        h.drift = 0;
        move(h, 0, -1);
        return true;
      case Input::Down:
        if (h.y >= 216) return false;
        h.drift = 0;
        move(h, 0, 1);
        return true;
    }
    return false;
  }

 private:
  // The game's collision test: nine sample points on the hero's box.
  int test(Hero& h) {
    const int cols[3] = {(h.x - 8) / kCell, h.x / kCell, (h.x + 8) / kCell};
    const int rows[3] = {(h.y - 8) / kCell, h.y / kCell, (h.y + 8) / kCell};
    int blocked = 0;
    for (int r : rows)
      for (int c : cols) {
        if (!map_.inside(c, r)) {
          offMap = true;
          return 9;
        }
        blocked += !kPassable[size_t(map_.kind(c, r))];
      }
    above_ = map_.kind(cols[1], rows[0]);
    h.below = map_.kind(cols[1], rows[2]);
    column_ = cols[1];
    return blocked;
  }

  void move(Hero& h, int dx, int dy) {
    if (dy != 0) {
      h.y += dy;
      const int blocked = test(h);
      const int cell = dy < 0 ? above_ : h.below;
      if (blocked != 0 || !kClimbable[size_t(cell)])
        h.y -= dy;
      else
        h.x = column_ * kCell + kCell / 2;
    }
    if (dx != 0) {
      h.x += dx;
      if (test(h) != 0) h.x -= dx;
    }
  }

  void jumpStep(Hero& h) {
    if (h.counter <= 0) {
      h.counter = 0;
      h.jumping = false;
      return;
    }
    const int ox = h.x, oy = h.y;
    h.y -= 1;
    h.x += h.drift;
    h.counter -= 1;
    if (test(h) != 0 || h.y <= 0) {
      h.x = ox;
      h.y = oy;
      h.counter = 0;
      h.jumping = false;
    }
  }

  void gravity(Hero& h) {
    const int k = h.below;
    if (!kOpen[size_t(k)] && !(h.latch && kClimbable[size_t(k)])) return;
    for (int i = 0; i < 4; ++i) {
      const int oy = h.y;
      h.y = std::min(h.y + 1, 221);
      if (test(h) != 0) {
        h.y = oy;
        h.falling = false;
      } else {
        h.falling = true;
      }
    }
  }

  const LevelMap& map_;
  int above_ = 0, column_ = 0;
};

// A worm's patrol: its positions over one cycle of its back-and-forth walk,
// after any start-up turns.
struct Patrol {
  int index = 0;
  int y = 0;
  int lead = 0;            // frames before the cycle starts
  std::vector<int> cycle;  // x at each frame of the cycle
  Box sweep{};             // every pixel the worm's box covers over the cycle
};

bool walkPatrol(const LevelMap& map, int index, WormStart start, const Box& wormBox, Patrol& out,
                std::vector<std::string>& problems) {
  out.index = index;
  out.y = start.y;
  const int row = start.y / kCell;
  int x = start.x, dir = 1;
  std::vector<int> seen(2 * 512, -1);
  std::vector<int> xs;
  for (int t = 0;; ++t) {
    const int slot = (x + 128) * 2 + (dir > 0);
    if (x < -128 || x >= 384) break;
    if (seen[size_t(slot)] >= 0) {
      out.lead = seen[size_t(slot)];
      out.cycle.assign(xs.begin() + out.lead, xs.end());
      const auto [lo, hi] = std::minmax_element(out.cycle.begin(), out.cycle.end());
      out.sweep = {*lo + wormBox.x0, start.y + wormBox.y0, *hi + wormBox.x1, start.y + wormBox.y1};
      return true;
    }
    seen[size_t(slot)] = t;
    xs.push_back(x);
    x += dir;
    const int column = dir > 0 ? (x + kCell) / kCell : x / kCell;
    if (!map.inside(column, row)) break;
    if (!kOpen[size_t(map.kind(column, row))]) dir = -dir;
  }
  problems.push_back("worm " + std::to_string(index) + " walks off the map");
  return false;
}

// Worms whose patrols the hero can be near at once are timed together.
struct Cluster {
  std::vector<const Patrol*> worms;
  int period = 1;
};

// Open-addressing map from packed search nodes to node numbers.
class NodeTable {
 public:
  NodeTable() : keys_(1 << 16, kEmpty), ids_(1 << 16) {}
  // Returns the node's number and whether it was new.
  std::pair<uint32_t, bool> insert(uint64_t key) {
    if ((count_ + 1) * 2 > keys_.size()) grow();
    size_t i = slot(key);
    while (keys_[i] != kEmpty) {
      if (keys_[i] == key) return {ids_[i], false};
      i = (i + 1) & (keys_.size() - 1);
    }
    keys_[i] = key;
    ids_[i] = uint32_t(count_);
    ++count_;
    return {uint32_t(count_ - 1), true};
  }
  size_t size() const { return count_; }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t(0);
  size_t slot(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (keys_.size() - 1); }
  void grow() {
    std::vector<uint64_t> oldKeys(keys_.size() * 2, kEmpty);
    std::vector<uint32_t> oldIds(ids_.size() * 2);
    oldKeys.swap(keys_);
    oldIds.swap(ids_);
    for (size_t i = 0; i < oldKeys.size(); ++i) {
      if (oldKeys[i] == kEmpty) continue;
      size_t j = slot(oldKeys[i]);
      while (keys_[j] != kEmpty) j = (j + 1) & (keys_.size() - 1);
      keys_[j] = oldKeys[i];
      ids_[j] = oldIds[i];
    }
  }
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> ids_;
  size_t count_ = 0;
};

// What the search found.
struct Findings {
  std::array<bool, 7> reached{};  // apples 0..4, key, door
  bool offMap = false;
  Hero offMapAt{};
  bool trapped = false;
  Hero trappedAt{};
  bool tooEntangled = false;
  bool tooLarge = false;
  size_t nodes = 0;
};

class LevelSearch {
 public:
  LevelSearch(const LevelMap& map, const LevelStart& start, const Box& heroBox, const Box& wormBox,
              std::vector<Patrol> patrols)
      : map_(map), start_(start), heroBox_(heroBox), wormBox_(wormBox), patrols_(std::move(patrols)) {}

  Findings run();

 private:
  static constexpr uint32_t kFree = 0xFFFF;
  static constexpr size_t kMaxNodes = 20000000;

  Box heroBoxAt(int x, int y) const { return heroBox_.moved(x - 8, y - 8); }
  void buildClusters();
  // The cluster whose patrols the hero's box meets at (x, y), -1 for none,
  // -2 for more than one.
  int clusterAt(int x, int y) const;
  void mapZones();
  bool hitsWorm(const Hero& h, int cluster, int phase) const;
  bool waitable(const Hero& h);
  uint64_t nodeKey(const Hero& h, int cluster, int phase) const {
    return h.pack() | uint64_t(cluster < 0 ? kFree : uint32_t(cluster)) << kHeroBits |
           uint64_t(cluster < 0 ? 0 : phase) << (kHeroBits + 16);
  }
  uint32_t addNode(const Hero& h, int cluster, int phase);

  const LevelMap& map_;
  const LevelStart& start_;
  Box heroBox_, wormBox_;
  std::vector<Patrol> patrols_;
  std::vector<Cluster> clusters_;
  std::vector<int> patrolCluster_;
  // The cluster at each hero position, looked up many times per state.
  static constexpr int kZoneMargin = 64, kZoneW = 320 + 2 * kZoneMargin, kZoneH = 240 + 2 * kZoneMargin;
  std::vector<int8_t> zones_;
  NodeTable table_;
  std::vector<uint64_t> nodes_;
  Findings found_;
};

void LevelSearch::buildClusters() {
  // Two patrols belong together when one hero position can meet both.
  const int n = int(patrols_.size());
  std::vector<int> parent(static_cast<size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)];
    return i;
  };
  const int heroW = heroBox_.x1 - heroBox_.x0, heroH = heroBox_.y1 - heroBox_.y0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const Box& a = patrols_[size_t(i)].sweep;
      const Box grown{a.x0 - heroW, a.y0 - heroH, a.x1 + heroW, a.y1 + heroH};
      if (grown.meets(patrols_[size_t(j)].sweep)) parent[size_t(root(j))] = root(i);
    }
  patrolCluster_.assign(size_t(n), -1);
  for (int i = 0; i < n; ++i) {
    const int r = root(i);
    if (patrolCluster_[size_t(r)] < 0) {
      patrolCluster_[size_t(r)] = int(clusters_.size());
      clusters_.emplace_back();
    }
    Cluster& c = clusters_[size_t(patrolCluster_[size_t(r)])];
    patrolCluster_[size_t(i)] = patrolCluster_[size_t(r)];
    c.worms.push_back(&patrols_[size_t(i)]);
    c.period = int(std::lcm(int64_t(c.period), int64_t(patrols_[size_t(i)].cycle.size())));
    if (c.period > 4096) found_.tooEntangled = true;
  }
}

int LevelSearch::clusterAt(int x, int y) const {
  if (x < -kZoneMargin || y < -kZoneMargin || x >= kZoneW - kZoneMargin || y >= kZoneH - kZoneMargin) return -1;
  return zones_[size_t((y + kZoneMargin) * kZoneW + x + kZoneMargin)];
}

void LevelSearch::mapZones() {
  zones_.assign(size_t(kZoneW * kZoneH), -1);
  for (int y = -kZoneMargin; y < kZoneH - kZoneMargin; ++y)
    for (int x = -kZoneMargin; x < kZoneW - kZoneMargin; ++x) {
      int found = -1;
      const Box hero = heroBoxAt(x, y);
      for (size_t i = 0; i < patrols_.size() && found != -2; ++i)
        if (hero.meets(patrols_[i].sweep)) found = found >= 0 && found != patrolCluster_[i] ? -2 : patrolCluster_[i];
      zones_[size_t((y + kZoneMargin) * kZoneW + x + kZoneMargin)] = int8_t(found);
    }
}

bool LevelSearch::hitsWorm(const Hero& h, int cluster, int phase) const {
  const Box hero = heroBoxAt(h.x, h.y);
  for (const Patrol* p : clusters_[size_t(cluster)].worms) {
    const int n = int(p->cycle.size());
    const int i = ((phase - p->lead) % n + n) % n;
    if (hero.meets(wormBox_.moved(p->cycle[size_t(i)], p->y))) return true;
  }
  return false;
}

bool LevelSearch::waitable(const Hero& h) {
  // On the ground and clear of every patrol, the player can stand and wait
  // for any timing of the worms before going on. A hero that has just walked
  // a pixel could have waited one pixel back, so that spot must be clear too.
  if (h.jumping || clusterAt(h.x, h.y) != -1 || clusterAt(h.x - h.drift, h.y) != -1) return false;
  HeroRules rules(map_);
  Hero next = h;
  rules.physics(next);
  return !rules.offMap && next.x == h.x && next.y == h.y && !next.jumping;
}

uint32_t LevelSearch::addNode(const Hero& h, int cluster, int phase) {
  const auto [id, fresh] = table_.insert(nodeKey(h, cluster, phase));
  if (fresh) nodes_.push_back(nodeKey(h, cluster, phase));
  return id;
}

Findings LevelSearch::run() {
  buildClusters();
  if (found_.tooEntangled) return found_;
  mapZones();

  // The canonical start is node 0. The game keeps the jump and facing state
  // of a lost life, so the level must also work from those.
  addNode(Hero{}, -1, 0);
  for (int drift = -1; drift <= 1; ++drift)
    for (int jumping = 0; jumping <= 1; ++jumping) {
      Hero h;
      h.drift = drift;
      h.jumping = h.latch = jumping;
      h.counter = jumping ? kJumpLength : 0;
      addNode(h, -1, 0);
    }

  const bool timed = !patrols_.empty();
  std::vector<uint32_t> edgeStart, edges;
  std::vector<bool> canDie;
  for (uint32_t id = 0; id < nodes_.size(); ++id) {
    if (nodes_.size() > kMaxNodes) {
      found_.tooLarge = true;
      return found_;
    }
    const uint64_t key = nodes_[id];
    const Hero hero = Hero::unpack(key & ((uint64_t(1) << kHeroBits) - 1));
    const uint32_t tracked = uint32_t(key >> kHeroBits & 0xFFFF);
    const int phase = int(key >> (kHeroBits + 16));
    edgeStart.push_back(uint32_t(edges.size()));
    canDie.push_back(false);

    HeroRules rules(map_);
    Hero moved = hero;
    rules.physics(moved);
    if (rules.offMap) {
      found_.offMap = true;
      found_.offMapAt = hero;
      continue;
    }
    // The open door fills the map's top-right cell but one.
    if (boxesTouch(moved.x - 2, moved.y, 4, 4, 264, 0, 24, 24)) found_.reached[6] = true;

    const int zone = clusterAt(moved.x, moved.y);
    // The timings this frame can have: one when the worms are being followed,
    // any when the hero comes from a spot where it could wait.
    // The search enters a patrol's reach on foot (or on a ladder) only, and
    // at every eighth frame of the patrol, which keeps it small.
    const int cluster = tracked == kFree ? zone : int(tracked);
    int first = tracked == kFree ? 0 : phase, last = first;
    if (tracked == kFree && zone >= 0) {
      if (moved.jumping || moved.falling) continue;
      last = clusters_[size_t(zone)].period - 1;
    }
    if (zone == -2 || (tracked != kFree && zone >= 0 && zone != int(tracked))) continue;

    for (int p = first; p <= last; p += kTiming) {
      if (cluster >= 0 && zone == cluster && hitsWorm(moved, cluster, p)) {
        canDie.back() = true;
        continue;
      }
      for (size_t i = 0; i < 5; ++i) {
        const Point a = start_.apples[i];
        if (boxesTouch(moved.x - 2, moved.y, 4, 4, a.x, a.y, 12, 12)) found_.reached[i] = true;
      }
      if (boxesTouch(moved.x - 2, moved.y, 4, 4, start_.key.x, start_.key.y, 12, 12)) found_.reached[5] = true;
      for (Input in : kInputs) {
        // Near a worm the search keeps the keys held through the air, which
        // keeps the timed search small.
        // Jumps near a worm start on every eighth frame of its patrol only.
        if (cluster >= 0 && (moved.jumping || moved.falling) && in != heldInput(moved.drift)) continue;
        if (cluster >= 0 && in == Input::Jump && p % kTiming != 0) continue;
        Hero next = moved;
        if (!rules.input(next, in)) continue;
        if (rules.offMap) {
          found_.offMap = true;
          found_.offMapAt = moved;
          break;
        }
        int nextCluster = cluster, nextPhase = 0;
        if (cluster >= 0) nextPhase = (p + 1) % clusters_[size_t(cluster)].period;
        if (cluster >= 0 && waitable(next)) nextCluster = -1;
        const uint32_t to = addNode(next, nextCluster, nextPhase);
        if (!timed) edges.push_back(to);
      }
    }
  }
  edgeStart.push_back(uint32_t(edges.size()));
  const size_t n = nodes_.size();
  found_.nodes = n;
  // With the worms moving, the search only looks for what can be reached;
  // traps are a matter of the map and are looked for without them.
  if (timed) return found_;

  // Walk the edges backwards: which nodes can get back to the start, and
  // which can at least end (back at the start, or caught by a worm, which
  // restarts the level).
  std::vector<uint32_t> backStart(n + 1, 0), back(edges.size());
  for (uint32_t e : edges) ++backStart[e + 1];
  for (size_t i = 0; i < n; ++i) backStart[i + 1] += backStart[i];
  std::vector<uint32_t> fill(backStart.begin(), backStart.end() - 1);
  for (uint32_t from = 0; from < n; ++from)
    for (uint32_t e = edgeStart[from]; e < edgeStart[from + 1]; ++e) back[fill[edges[e]]++] = from;
  auto reachable = [&](std::vector<uint32_t> todo) {
    std::vector<bool> seen(n, false);
    for (uint32_t t : todo) seen[t] = true;
    while (!todo.empty()) {
      const uint32_t t = todo.back();
      todo.pop_back();
      for (uint32_t e = backStart[t]; e < backStart[t + 1]; ++e)
        if (!seen[back[e]]) {
          seen[back[e]] = true;
          todo.push_back(back[e]);
        }
    }
    return seen;
  };
  // Home is the start spot, standing, whatever the hero last touched.
  std::vector<uint32_t> home;
  for (uint32_t i = 0; i < n; ++i) {
    const Hero h = Hero::unpack(nodes_[i] & ((uint64_t(1) << kHeroBits) - 1));
    if (h.x == Hero{}.x && h.y == Hero{}.y && !h.jumping) home.push_back(i);
  }
  const std::vector<bool> backHome = reachable(home);
  std::vector<uint32_t> ends = home;
  for (uint32_t i = 0; i < n; ++i)
    if (canDie[i]) ends.push_back(i);
  const std::vector<bool> ending = reachable(ends);
  for (uint32_t i = 0; i < n && !found_.trapped; ++i) {
    const bool free = uint32_t(nodes_[i] >> kHeroBits & 0xFFFF) == kFree;
    if ((free && !backHome[i]) || !ending[i]) {
      found_.trapped = true;
      found_.trappedAt = Hero::unpack(nodes_[i] & ((uint64_t(1) << kHeroBits) - 1));
    }
  }
  return found_;
}

Box opaqueExtent(const Picture& sheet, int cellW, int cellH, int columns, int first, int last) {
  Box box{cellW, cellH, -1, -1};
  for (int cell = first; cell <= last; ++cell) {
    const int cx = (cell % columns) * cellW, cy = (cell / columns) * cellH;
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x)
        if (sheet.at(cx + x, cy + y).opaque()) {
          box.x0 = std::min(box.x0, x);
          box.y0 = std::min(box.y0, y);
          box.x1 = std::max(box.x1, x);
          box.y1 = std::max(box.y1, y);
        }
  }
  return box.x1 < 0 ? Box{0, 0, cellW - 1, cellH - 1} : box;
}

const char* const kTargetNames[7] = {"apple 0", "apple 1", "apple 2", "apple 3", "apple 4", "the key", "the door"};

std::vector<Patrol> activePatrols(const LevelMap& map, const LevelStart& start, const Box& wormBox, int skip,
                                  std::vector<std::string>& problems) {
  std::vector<Patrol> patrols;
  for (int i = 0; i < 5; ++i) {
    if (!start.worms[size_t(i)].active || i == skip) continue;
    Patrol p;
    if (walkPatrol(map, i, start.worms[size_t(i)], wormBox, p, problems)) patrols.push_back(std::move(p));
  }
  return patrols;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: check_levels <level 1..8> <level file> [<grafica folder>]\n");
    return 2;
  }
  const int level = atoi(argv[1]);
  if (level < 1 || level > 8) {
    fprintf(stderr, "check_levels: the level number must be 1..8\n");
    return 2;
  }
  Box heroBox{0, 0, 16, 16}, wormBox{0, 0, 23, 11};
  if (argc == 4) {
    Picture hero, worm;
    const std::string dir = argv[3];
    if (!readPng(dir + "/7k_omino.png", hero) || !readPng(dir + "/7k_verme.png", worm)) {
      fprintf(stderr, "check_levels: cannot read the hero and worm sheets in %s\n", dir.c_str());
      return 2;
    }
    // Alive, the hero shows sprites 1..16: cells 0..15 of its sheet.
    heroBox = opaqueExtent(hero, 17, 17, 4, 0, 15);
    wormBox = opaqueExtent(worm, 24, 12, 3, 0, 5);
  }

  const LevelStart& start = kStarts[size_t(level - 1)];
  std::vector<std::string> problems;
  LevelMap map;
  if (map.load(argv[2], problems)) {
    std::vector<Patrol> patrols = activePatrols(map, start, wormBox, -1, problems);
    if (problems.empty()) {
      const Findings ground = LevelSearch(map, start, heroBox, wormBox, {}).run();
      const Findings found = LevelSearch(map, start, heroBox, wormBox, patrols).run();
      if (ground.tooLarge || found.tooLarge) problems.push_back("the level has too many hero states to search");
      if (found.tooEntangled) problems.push_back("the worms' patrols are too entangled to time");
      if (ground.offMap)
        problems.push_back("the hero can step off the map near " + std::to_string(ground.offMapAt.x) + "," +
                           std::to_string(ground.offMapAt.y));
      if (ground.trapped)
        problems.push_back("the hero can be trapped at " + std::to_string(ground.trappedAt.x) + "," +
                           std::to_string(ground.trappedAt.y));
      for (size_t t = 0; t < 7; ++t) {
        if (found.reached[t]) continue;
        // Tell a worm that blocks the way from a place out of reach.
        std::string why = std::string(kTargetNames[t]) + " cannot be reached";
        for (const Patrol& p : patrols) {
          if (!ground.reached[t]) break;
          std::vector<std::string> ignored;
          const Findings without =
              LevelSearch(map, start, heroBox, wormBox, activePatrols(map, start, wormBox, p.index, ignored)).run();
          if (without.reached[t]) {
            why = "worm " + std::to_string(p.index) + " cannot be passed to reach " + kTargetNames[t];
            break;
          }
        }
        problems.push_back(why);
      }
      if (problems.empty()) printf("level %d: can be won (%zu + %zu search states)\n", level, ground.nodes, found.nodes);
    }
  }
  for (const std::string& p : problems) printf("level %d: %s\n", level, p.c_str());
  return problems.empty() ? 0 : 1;
}
