// The input read as a short BASIC program: each command is a byte choosing it
// from the table below, followed by its arguments. A number argument is a
// byte choosing an edge value (NaN, the infinities, ±1e300, ±2^31, 2^32, -1,
// 0, 0.5, ...), a small integer, one of the program's number registers, or
// the next eight bytes as a double; a text argument chooses a text register,
// a fixed text (empty, a delimiter, 5,000 commas, 70,000 'a', a file name)
// or the input's next bytes. Results go to the registers, so that commands
// feed each other. The runtime runs headless on the virtual clock; an error
// that ends the program ends the input's run. The network commands play in a
// session of a host the target runs itself, which answers at once, and each
// FLIPSCREEN comes a frame period after the last (so the flip does not wait).
//
// Sizes that would have the runtime take a large block legitimately are left
// out (a DIM of more than kMostElements elements, a REPLACE$ result past
// kMostText bytes, a SPLITTEXT into more than kMostParts parts), and texts
// longer than kMostText bytes are not kept: blocks that large, and a block
// for each part, would cost the target most of its inputs a second. How the
// text commands scale is measured in bench/.
// What the runtime holds (sprites, files in the scratch folder, 3D models)
// stays from one input to the next; the open file channels are closed, and
// the changes to the INI file and the line-data file written, at the end of
// each input. Nothing an input does is written outside the scratch folder:
// the names of files a command writes or removes are kept inside it.
// With VO2V_FUZZ_TRACE=1, each command's name goes to the standard error
// stream as it runs, to read a finding, and so do the runtime's own lines
// (its warnings about files it cannot read or write, its standard output).
// Without it (unset, empty or 0) those are dropped: a run would print
// thousands of them, some naming a 70,000-character file. libFuzzer's and
// the sanitizers' reports go to the standard error stream, which stays.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/array_shape.h"
#include "core/dyn_string.h"
#include "core/file_warning.h"
#include "core/frame_commands.h"
#include "core/maths_functions.h"
#include "core/number_array.h"
#include "core/number_conversion.h"
#include "core/number_text.h"
#include "core/string_functions.h"
#include "core/string_operators.h"
#include "core/typed_array.h"
#include "files/channel_commands.h"
#include "files/directory_commands.h"
#include "files/file_commands.h"
#include "files/ini_file.h"
#include "files/line_file_cache.h"
#include "fuzz/support/answering_host.h"
#include "fuzz/support/frame_time.h"
#include "fuzz/support/headless_runtime.h"
#include "fuzz/support/program_end_trap.h"
#include "graphics/drawing_commands.h"
#include "graphics/loading_commands.h"
#include "network/session_commands.h"
#include "pathfinding/grid_path.h"
#include "platform/input_commands.h"
#include "platform/sound_commands.h"
#include "platform/system_info.h"
#include "scene3d/collision_commands.h"
#include "scene3d/model_commands.h"
#include "scene3d/state_commands.h"

namespace {

constexpr int kMostElements = 1 << 16;
constexpr uint32_t kMostText = 1 << 17;
constexpr uint64_t kMostParts = 1 << 13;
constexpr int kMostCommands = 64;

const double kEdgeValues[] = {
    NAN,  INFINITY, -INFINITY, 1e300, -1e300, 2147483648.0, -2147483648.0, -2147483649.0, 4294967296.0,
    -1,   0,        0.5,       -0.5,  1,      2,            7,             8,             16,
    100,  320,      240,       1000,  65535,  65536,        1e9,           1e-300,        0.1,
};
constexpr int kEdgeCount = int(sizeof kEdgeValues / sizeof kEdgeValues[0]);
constexpr int kRegisterCount = 8;

const char* const kFileNames[] = {"f.txt", "g.bin", "s.bmp", "m.kvx", "d.ini", "", "nofolder/x", "*", "s.png"};

class Program {
public:
    Program(const uint8_t* data, size_t size) : next(data), end(data + size) {}

    bool more() const { return next < end; }
    uint8_t byte() { return next < end ? *next++ : 0; }

    double number() {
        const uint8_t b = byte();
        if (b < kEdgeCount) return kEdgeValues[b];
        if (b < kEdgeCount + kRegisterCount) return numbers[b - kEdgeCount];
        if (b < 0xF8) return double(b - kEdgeCount - kRegisterCount) - 16;
        double value = 0;
        uint8_t bits[sizeof value] = {};
        for (uint8_t& bit : bits) bit = byte();
        std::memcpy(&value, bits, sizeof value);
        return value;
    }
    int index() { return TruncateToInt(number()); }

    const DynString& text() {
        const uint8_t b = byte();
        switch (b % 16) {
            case 8: return fixed("");
            case 9: return fixed(",");
            case 10: return fixed(std::string(70000, 'a'));
            case 11: return fixed(std::string(5000, ','));
            case 12: return fixed("a");
            case 13: return fixed(kFileNames[byte() % (sizeof kFileNames / sizeof kFileNames[0])]);
            case 14: {
                std::string bytes;
                for (int n = byte(); n > 0 && more(); --n) bytes += char(byte());
                return fixed(bytes);
            }
            case 15: return fixed(DynString(number()).cStr());
            default: return texts[b % kRegisterCount];
        }
    }

    // The name of a file a command writes or removes: a text as above, kept
    // inside the scratch folder, so that no input reaches another folder:
    // leading '/' are dropped and every ".." part becomes "__". (Names that
    // are only read are given as they come.)
    const DynString& nameInside() {
        const DynString& name = text();
        const std::string given = name.cStr();
        std::string kept;
        size_t start = given.find_first_not_of('/');
        while (start != std::string::npos && start < given.size()) {
            size_t end = given.find('/', start);
            if (end == std::string::npos) end = given.size();
            const std::string part = given.substr(start, end - start);
            kept += part == ".." ? "__" : part;
            if (end < given.size()) kept += '/';
            start = end + 1;
        }
        return kept == given ? name : fixed(kept);
    }

    double& numberRegister() { return numbers[byte() % kRegisterCount]; }
    DynString& textRegister() { return texts[byte() % kRegisterCount]; }
    NumberArray& numberArray() { return numberArrays[byte() % 2]; }
    TypedArray<DynString>& textArray() { return textArrays[byte() % 2]; }

    // Registers past kMostText bytes are emptied.
    void trimTexts() {
        for (DynString& t : texts) {
            if (t.length > kMostText) t = "";
        }
    }

private:
    const uint8_t* next;
    const uint8_t* end;
    double numbers[kRegisterCount] = {};
    DynString texts[kRegisterCount];
    NumberArray numberArrays[2];
    TypedArray<DynString> textArrays[2];
    std::deque<DynString> fixedTexts;  // texts given as arguments, alive for the run

    const DynString& fixed(const std::string& t) {
        fixedTexts.emplace_back(t.c_str());
        return fixedTexts.back();
    }
};

// DIM with up to four sizes, unless it would take more than kMostElements.
template <class Array>
void Dim(Program& p, Array& array) {
    double sizes[4] = {0, 0, 0, 0};
    const int count = p.byte() % 4 + 1;
    for (int k = 0; k < count; ++k) sizes[k] = p.number();
    const ArrayShape shape = ShapeForDim(sizes[0], sizes[1], sizes[2], sizes[3], 64);
    if (shape.fits && shape.count > kMostElements) return;
    array.dim(sizes[0], sizes[1], sizes[2], sizes[3]);
}

bool ReplaceResultTooLong(const DynString& s, const DynString& find, const DynString& rep) {
    return ReplacedLength(s, find, rep) > kMostText;
}

// Whether SPLITTEXT could make more than kMostParts parts: one more than the
// delimiters in the text at most.
bool SplitTooManyParts(const DynString& s, const DynString& delimiters) {
    bool isDelimiter[256] = {};
    for (uint32_t i = 0; i < delimiters.length; ++i) isDelimiter[static_cast<unsigned char>(delimiters.data[i])] = true;
    uint64_t parts = 1;
    for (uint32_t i = 0; i < s.length; ++i) parts += isDelimiter[static_cast<unsigned char>(s.data[i])];
    return parts > kMostParts;
}

struct Command {
    const char* name;
    std::function<void(Program&)> run;
};

// Each command reads its arguments in order: the order of evaluation of a
// call's arguments is unspecified, so they are read into locals first.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        // Strings.
        {"LCASE$", [](Program& p) { const DynString& s = p.text(); p.textRegister() = LCASE_S(s); }},
        {"UCASE$", [](Program& p) { const DynString& s = p.text(); p.textRegister() = UCASE_S(s); }},
        {"CHR$", [](Program& p) { const double c = p.number(); p.textRegister() = CHR_S(c); }},
        {"ASC+LEN", [](Program& p) { const DynString& s = p.text(); p.numberRegister() = ASC(s) + LEN(s); }},
        {"LEN(number)", [](Program& p) { const double v = p.number(); p.numberRegister() = LEN(v); }},
        {"INSTR", [](Program& p) {
            const DynString& s = p.text();
            const DynString& f = p.text();
            p.numberRegister() = INSTR(s, f);
        }},
        {"MID$", [](Program& p) {
            const DynString& s = p.text();
            const double start = p.number(), count = p.number();
            p.textRegister() = MID_S(s, start, count);
        }},
        {"REPLACE$", [](Program& p) {
            const DynString& s = p.text();
            const DynString& find = p.text();
            const DynString& rep = p.text();
            if (!ReplaceResultTooLong(s, find, rep)) p.textRegister() = REPLACE_S(s, find, rep);
        }},
        {"SPLITTEXT", [](Program& p) {
            const DynString& s = p.text();
            TypedArray<DynString>& parts = p.textArray();
            const DynString& delimiters = p.text();
            if (!SplitTooManyParts(s, delimiters)) p.numberRegister() = SPLITTEXT(s, parts, delimiters);
        }},
        {"FORMATNUMBER$", [](Program& p) {
            const double w = p.number(), d = p.number(), v = p.number();
            p.textRegister() = FORMATNUMBER_S(w, d, v);
        }},
        {"text+text", [](Program& p) {
            const DynString& a = p.text();
            const DynString& b = p.text();
            p.textRegister() = a + b;
        }},
        {"text+number", [](Program& p) {
            const DynString& a = p.text();
            const double v = p.number();
            p.textRegister() = a + v;
        }},
        {"text<text", [](Program& p) {
            const DynString& a = p.text();
            const DynString& b = p.text();
            p.numberRegister() = (a < b) + (a == b) * 2;
        }},
        {"VAL", [](Program& p) { const DynString& s = p.text(); p.numberRegister() = s.toNumber(); }},
        // Maths.
        {"SIN..", [](Program& p) {
            const double x = p.number();
            p.numberRegister() = SIN(x) + COS(x) + TAN(x) + ASIN(x) + ACOS(x) + SQR(x) + ABS(x);
        }},
        {"ATAN/POW/MOD", [](Program& p) {
            const double a = p.number(), b = p.number();
            p.numberRegister() = ATAN(a, b) + POW(a, b) + MOD(a, b);
        }},
        {"RND", [](Program& p) { const double n = p.number(); p.numberRegister() = RND(n); }},
        // Arrays.
        {"DIM", [](Program& p) { Dim(p, p.numberArray()); }},
        {"DIM$", [](Program& p) { Dim(p, p.textArray()); }},
        {"REDIM", [](Program& p) {
            NumberArray& a = p.numberArray();
            double sizes[4] = {0, 0, 0, 0};
            for (double& s : sizes) s = p.number();
            const ArrayShape shape = ShapeForDim(sizes[0], sizes[1], sizes[2], sizes[3], 8);
            if (!shape.fits || shape.count <= kMostElements) a.redim(sizes[0], sizes[1], sizes[2], sizes[3]);
        }},
        {"a()=", [](Program& p) {
            NumberArray& a = p.numberArray();
            const int i = p.index(), j = p.index();
            const double v = p.number();
            *a.at(i, j) = v;
        }},
        {"=a()", [](Program& p) {
            NumberArray& a = p.numberArray();
            const int i = p.index(), j = p.index();
            p.numberRegister() = *a.at(i, j);
        }},
        {"a$()=", [](Program& p) {
            TypedArray<DynString>& a = p.textArray();
            const int i = p.index();
            const DynString& s = p.text();
            *a.at(i) = s;
        }},
        {"=a$()", [](Program& p) {
            TypedArray<DynString>& a = p.textArray();
            const int i = p.index();
            p.textRegister() = *a.at(i);
        }},
        {"DIMSIZE", [](Program& p) {
            NumberArray& a = p.numberArray();
            const double n = p.number();
            p.numberRegister() = DIMSIZE(a, n);
        }},
        // Sprites, animation frames, text, lines and grabs.
        {"CLEARSCREEN", [](Program&) { CLEARSCREEN(); }},
        {"FLIPSCREEN", [](Program&) {
            SpendFramePeriod();
            FLIPSCREEN();
        }},
        {"SETALPHA", [](Program& p) { const double a = p.number(); SETALPHA(a); }},
        {"GRABSPRITE", [](Program& p) {
            const double s = p.number(), x = p.number(), y = p.number(), w = p.number(), h = p.number();
            GRABSPRITE(s, x, y, w, h);
        }},
        {"LOADSPRITE", [](Program& p) {
            const DynString& f = p.text();
            const double s = p.number();
            LOADSPRITE(f, s);
        }},
        {"LOADANIMSPRITE", [](Program& p) {
            const DynString& f = p.text();
            const double s = p.number(), w = p.number(), h = p.number();
            LOADANIMSPRITE(f, s, w, h);
        }},
        {"SAVESCREEN", [](Program& p) {
            const DynString& f = p.nameInside();
            p.numberRegister() = SAVESCREEN(f);
        }},
        {"SAVESPRITE", [](Program& p) {
            const DynString& f = p.nameInside();
            const double s = p.number();
            p.numberRegister() = SAVESPRITE(f, s);
        }},
        {"DRAWSPRITE", [](Program& p) {
            const double s = p.number(), x = p.number(), y = p.number();
            DRAWSPRITE(s, x, y);
        }},
        {"DRAWSPRITEROTATED", [](Program& p) {
            const double s = p.number(), x = p.number(), y = p.number(), a = p.number();
            DRAWSPRITEROTATED(s, x, y, a);
        }},
        {"DRAWSPRITEROTOZOOM", [](Program& p) {
            const double s = p.number(), x = p.number(), y = p.number(), a = p.number(), z = p.number();
            DRAWSPRITEROTOZOOM(s, x, y, a, z);
        }},
        {"DRAWSPRITESTRETCHED", [](Program& p) {
            const double s = p.number(), x = p.number(), y = p.number(), w = p.number(), h = p.number();
            DRAWSPRITESTRETCHED(s, x, y, w, h);
        }},
        {"DRAWSPRITEZOOMED", [](Program& p) {
            const double s = p.number(), x = p.number(), y = p.number(), zx = p.number(), zy = p.number();
            DRAWSPRITEZOOMED(s, x, y, zx, zy);
        }},
        {"DRAWANIMFRAME", [](Program& p) {
            const double s = p.number(), f = p.number(), x = p.number(), y = p.number();
            DRAWANIMFRAME(s, f, x, y);
        }},
        {"DRAWANIMROTOZOOM", [](Program& p) {
            const double s = p.number(), f = p.number(), x = p.number(), y = p.number(), a = p.number(),
                         z = p.number();
            DRAWANIMROTOZOOM(s, f, x, y, a, z);
        }},
        {"DRAWANIMSTRETCHED", [](Program& p) {
            const double s = p.number(), f = p.number(), x = p.number(), y = p.number(), w = p.number(),
                         h = p.number();
            DRAWANIMSTRETCHED(s, f, x, y, w, h);
        }},
        {"ANIMCOLLISION", [](Program& p) {
            double a[8];
            for (double& v : a) v = p.number();
            p.numberRegister() = ANIMCOLLISION(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        }},
        {"SPRITECOLLISION", [](Program& p) {
            double a[6];
            for (double& v : a) v = p.number();
            p.numberRegister() = SPRITECOLLISION(a[0], a[1], a[2], a[3], a[4], a[5]);
        }},
        {"GETSPRITESIZE", [](Program& p) {
            const double s = p.number();
            double w = 0, h = 0;
            GETSPRITESIZE(s, w, h);
            p.numberRegister() = w + h;
        }},
        {"SETTRANSPARENTCOLOUR", [](Program& p) { const double c = p.number(); SETTRANSPARENTCOLOUR(c); }},
        {"DRAWTEXT", [](Program& p) {
            const DynString& t = p.text();
            const double x = p.number(), y = p.number();
            DRAWTEXT(t, x, y);
        }},
        {"DRAWTEXT(number)", [](Program& p) {
            const double v = p.number(), x = p.number(), y = p.number();
            DrawTextNumber(v, x, y);
        }},
        {"LOADFONT", [](Program& p) {
            const DynString& f = p.text();
            const double n = p.number();
            LOADFONT(f, n);
        }},
        {"SETFONT", [](Program& p) { const double n = p.number(); SETFONT(n); }},
        {"GETFONTSIZE", [](Program& p) {
            double w = 0, h = 0;
            GETFONTSIZE(w, h);
            p.numberRegister() = w * h;
        }},
        {"DRAWLINE", [](Program& p) {
            const double x1 = p.number(), y1 = p.number(), x2 = p.number(), y2 = p.number(), c = p.number();
            DRAWLINE(x1, y1, x2, y2, c);
        }},
        {"DRAWRECT", [](Program& p) {
            const double x = p.number(), y = p.number(), w = p.number(), h = p.number(), c = p.number();
            DRAWRECT(x, y, w, h, c);
        }},
        {"SETPIXEL", [](Program& p) {
            const double x = p.number(), y = p.number(), c = p.number();
            SETPIXEL(x, y, c);
        }},
        {"GETPIXEL", [](Program& p) {
            const double x = p.number(), y = p.number();
            p.numberRegister() = GETPIXEL(x, y);
        }},
        {"SETVIEWPORT", [](Program& p) {
            const double x = p.number(), y = p.number(), w = p.number(), h = p.number();
            SETVIEWPORT(x, y, w, h);
        }},
        {"CREATERENDERTARGET", [](Program& p) {
            const double t = p.number(), s = p.number(), w = p.number(), h = p.number();
            CREATERENDERTARGET(t, s, w, h);
        }},
        {"USERENDERTARGET", [](Program& p) { const double t = p.number(); USERENDERTARGET(t); }},
        {"POLYGON", [](Program& p) {
            const double s = p.number();
            BEGINPOLYGON(s);
            for (int n = p.byte() % 6; n > 0; --n) {
                const double x = p.number(), y = p.number(), tx = p.number(), ty = p.number(), c = p.number();
                POLYGONVERTEX(x, y, tx, ty, c);
            }
            ENDPOLYGON();
        }},
        // Files.
        {"OPENFILE", [](Program& p) {
            const double c = p.number();
            const DynString& f = p.nameInside();
            const double m = p.number();
            p.numberRegister() = OPENFILE(c, f, m);
        }},
        {"CLOSEFILE", [](Program& p) { const double c = p.number(); CLOSEFILE(c); }},
        {"WRITE(number)", [](Program& p) {
            const double c = p.number(), v = p.number();
            switch (p.byte() % 5) {
                case 0: WRITEBYTE(c, v); break;
                case 1: WRITEWORD(c, v); break;
                case 2: WRITELONG(c, v); break;
                case 3: WRITEDOUBLE(c, v); break;
                default: WRITELINE(c, v); break;
            }
        }},
        {"WRITE(text)", [](Program& p) {
            const double c = p.number();
            const DynString& t = p.text();
            if (p.byte() % 2) {
                WRITESTRING(c, t);
            } else {
                WRITELINE(c, t);
            }
        }},
        {"READ(number)", [](Program& p) {
            const double c = p.number();
            double& v = p.numberRegister();
            switch (p.byte() % 6) {
                case 0: READBYTE(c, v); break;
                case 1: READWORD(c, v); break;
                case 2: READLONG(c, v); break;
                case 3: READDOUBLE(c, v); break;
                case 4: READNUMBER(c, v); break;
                default: v = ENDOFFILE(c); break;
            }
        }},
        {"READ(text)", [](Program& p) {
            const double c = p.number();
            DynString& t = p.textRegister();
            if (p.byte() % 2) {
                READLINE(c, t);
            } else {
                const double count = p.number();
                READSTRING(c, t, count);
            }
        }},
        {"FILEEXISTS+FILESIZE", [](Program& p) {
            const DynString& f = p.text();
            p.numberRegister() = FILEEXISTS(f) + FILESIZE(f);
        }},
        {"COPYFILE", [](Program& p) {
            const DynString& from = p.text();
            const DynString& to = p.nameInside();
            COPYFILE(from, to);
        }},
        {"DELETEFILE", [](Program& p) { const DynString& f = p.nameInside(); DELETEFILE(f); }},
        {"LISTFILES", [](Program& p) {
            const DynString& pattern = p.text();
            p.numberRegister() = LISTFILES(pattern, p.textArray());
        }},
        {"CURRENTDIR$", [](Program& p) { p.textRegister() = CURRENTDIR_S(); }},
        {"OPENINI", [](Program& p) { const DynString& f = p.nameInside(); OPENINI(f); }},
        {"INIREAD$", [](Program& p) {
            const DynString& section = p.text();
            const DynString& key = p.text();
            p.textRegister() = INIREAD_S(section, key);
        }},
        {"INIWRITE", [](Program& p) {
            const DynString& section = p.text();
            const DynString& key = p.text();
            const DynString& value = p.text();
            INIWRITE(section, key, value);
        }},
        {"GETDATALINE$", [](Program& p) {
            const DynString& f = p.text();
            const double n = p.number();
            p.textRegister() = GETDATALINE_S(f, n);
        }},
        {"PUTDATALINE", [](Program& p) {
            const DynString& f = p.nameInside();
            const double n = p.number();
            const DynString& t = p.text();
            PUTDATALINE(f, n, t);
        }},
        // 3D.
        {"BEGIN3D", [](Program& p) {
            const double n = p.number(), f = p.number(), v = p.number();
            BEGIN3D(n, f, v);
        }},
        {"END3D", [](Program&) { END3D(); }},
        {"CAMERA3D", [](Program& p) {
            double a[6];
            for (double& v : a) v = p.number();
            CAMERA3D(a[0], a[1], a[2], a[3], a[4], a[5]);
        }},
        {"CAMERAUP3D", [](Program& p) {
            const double x = p.number(), y = p.number(), z = p.number();
            CAMERAUP3D(x, y, z);
        }},
        {"CULLMODE3D", [](Program& p) { const double s = p.number(); CULLMODE3D(s); }},
        {"CLEARDEPTH3D", [](Program&) { CLEARDEPTH3D(); }},
        {"TEXTURES3D", [](Program& p) {
            const double a = p.number(), b = p.number();
            TEXTURES3D(a, b);
        }},
        {"TEXMODE3D", [](Program& p) { const double m = p.number(); TEXMODE3D(m); }},
        {"PROJECT3D/UNPROJECT3D", [](Program& p) {
            const double x = p.number(), y = p.number(), z = p.number();
            double ox = 0, oy = 0, oz = 0;
            if (p.byte() % 2) {
                PROJECT3D(x, y, z, ox, oy, oz);
            } else {
                UNPROJECT3D(x, y, z, ox, oy, oz);
            }
            p.numberRegister() = ox + oy + oz;
        }},
        {"LINE3D", [](Program& p) {
            double a[8];
            for (double& v : a) v = p.number();
            LINE3D(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        }},
        {"DOT3D", [](Program& p) {
            double a[5];
            for (double& v : a) v = p.number();
            DOT3D(a[0], a[1], a[2], a[3], a[4]);
        }},
        {"NORMALMODE3D", [](Program& p) { const double m = p.number(); NORMALMODE3D(m); }},
        {"MODEL", [](Program& p) {
            const double slot = p.number();
            MODELBEGIN(slot);
            for (int n = p.byte() % 10; n > 0; --n) {
                double a[6];
                for (double& v : a) v = p.number();
                MODELVERTEX(a[0], a[1], a[2], a[3], a[4], a[5]);
                if (p.byte() % 4 == 0) MODELBREAK();
            }
            MODELEND();
        }},
        {"MODELDRAW", [](Program& p) {
            const double slot = p.number(), frame = p.number();
            MODELDRAW(slot, frame);
        }},
        {"MODELDRAWANIM", [](Program& p) {
            double a[5];
            for (double& v : a) v = p.number();
            MODELDRAWANIM(a[0], a[1], a[2], a[3], a[4]);
        }},
        {"MODELTRIANGLES", [](Program& p) { const double slot = p.number(); p.numberRegister() = MODELTRIANGLES(slot); }},
        {"MODELFACE", [](Program& p) {
            const double slot = p.number(), frame = p.number(), triangle = p.number();
            MODELFACE(slot, frame, triangle, p.numberArray());
        }},
        {"SPHEREHIT3D", [](Program& p) {
            double a[6];
            for (double& v : a) v = p.number();
            p.numberRegister() = SPHEREHIT3D(a[0], a[1], a[2], a[3], a[4], a[5]);
        }},
        {"BOXHIT3D", [](Program& p) {
            double a[7];
            for (double& v : a) v = p.number();
            p.numberRegister() = BOXHIT3D(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        }},
        {"MODELSAVE", [](Program& p) {
            const DynString& f = p.nameInside();
            const double slot = p.number();
            p.numberRegister() = MODELSAVE(f, slot);
        }},
        {"MODELLOAD", [](Program& p) {
            DynString f = p.text();
            const double slot = p.number();
            p.numberRegister() = MODELLOAD(f, slot);
        }},
        // Path finding over a number array as the map.
        {"GRIDPATH", [](Program& p) {
            NumberArray& map = p.numberArray();
            NumberArray& path = p.numberArray();
            double a[5];
            for (double& v : a) v = p.number();
            p.numberRegister() = GRIDPATH(map, path, a[0], a[1], a[2], a[3], a[4]);
        }},
        // Network, as a player of the answering host.
        {"NETPLAYERCOUNT", [](Program& p) { p.numberRegister() = NETPLAYERCOUNT(); }},
        {"NETPLAYERID$", [](Program& p) { const double i = p.number(); p.textRegister() = NETPLAYERID_S(i); }},
        {"NETPLAYERNAME$", [](Program& p) { const DynString& id = p.text(); p.textRegister() = NETPLAYERNAME_S(id); }},
        {"NETRECEIVE$", [](Program& p) { const DynString& id = p.text(); p.textRegister() = NETRECEIVE_S(id); }},
        {"NETLASTSENDER$", [](Program& p) { p.textRegister() = NETLASTSENDER_S(); }},
        {"NETREMOVEPLAYER", [](Program& p) { const DynString& id = p.text(); p.numberRegister() = NETREMOVEPLAYER(id); }},
        {"NETSEND", [](Program& p) {
            const DynString& from = p.text();
            const DynString& to = p.text();
            const DynString& t = p.text();
            p.numberRegister() = NETSEND(from, to, t);
        }},
        // Input, sound and the system.
        {"KEYSTATE..", [](Program& p) {
            const double a = p.number(), b = p.number();
            p.numberRegister() = KEYSTATE(a) + JOYBUTTON(a, b) + JOYX(a) + JOYY(a) + MOUSEVALUE(b);
        }},
        {"LOADSOUND", [](Program& p) {
            const DynString& f = p.text();
            const double slot = p.number(), buffers = p.number();
            LOADSOUND(f, slot, buffers);
        }},
        {"PLAYSOUND", [](Program& p) {
            const double slot = p.number(), pan = p.number(), volume = p.number();
            p.numberRegister() = PLAYSOUND(slot, pan, volume) + ISSOUNDPLAYING(slot);
        }},
        {"STOPALLSOUNDS", [](Program&) { STOPALLSOUNDS(); }},
        {"SYSTEMINFO$", [](Program& p) { const DynString& key = p.text(); p.textRegister() = SYSTEMINFO_S(key); }},
        {"GETMILLISECONDS", [](Program& p) { p.numberRegister() = GETMILLISECONDS() + GETFRAMETIME(); }},
    };
    return commands;
}

void DropWarning(const std::string&) {}

// Drops the runtime's file warnings and its standard output (libFuzzer and
// the sanitizers write to the standard error stream only).
void QuietRuntime() {
    SetFileWarningSink(DropWarning);
    std::fflush(stdout);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    ::dup2(nowhere, STDOUT_FILENO);
    ::close(nowhere);
}

// VO2V_FUZZ_TRACE: 1 names each command as it runs, to read a finding, and
// lets the runtime's own lines through; unset, empty or 0 is off. Read as
// the process starts, so that any other value ends it before libFuzzer runs
// an input (an exit then would count as a finding).
const bool kTrace = [] {
    const char* value = std::getenv("VO2V_FUZZ_TRACE");
    if (value == nullptr || value[0] == '\0' || std::strcmp(value, "0") == 0) return false;
    if (std::strcmp(value, "1") == 0) return true;
    std::fprintf(stderr, "vo2v: VO2V_FUZZ_TRACE is \"%s\"; it takes 1 or 0\n", value);
    std::exit(2);
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool trace = [] {
        if (!kTrace) QuietRuntime();
        return kTrace;
    }();
    StartHeadlessRuntimeOnce();
    JoinAnsweringHostOnce();
    Program program(data, size);
    const std::vector<Command>& commands = Commands();
    RunUntilProgramEnds([&] {
        for (int n = 0; n < kMostCommands && program.more(); ++n) {
            const Command& command = commands[program.byte() % commands.size()];
            if (trace) std::fprintf(stderr, "%s\n", command.name);
            command.run(program);
            program.trimTexts();
        }
    });
    // What the input left open is written while the target is still in the
    // scratch folder: the channels, the INI file and the line-data file. The
    // runtime's own exit handlers would write the last two after the target
    // has gone back to its start folder, under the relative names the input
    // gave.
    CloseAllChannels();
    CurrentIniFile.flush();
    CurrentIniFile.dirty = 0;
    LineFileCache.select(nullptr);
    return 0;
}
