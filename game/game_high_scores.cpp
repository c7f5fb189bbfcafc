#include "game/game_high_scores.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/error_state.h"
#include "core/file_warning.h"
#include "core/number_conversion.h"
#include "core/string_functions.h"
#include "core/string_operators.h"
#include "files/channel_commands.h"
#include "files/fopen_case.h"
#include "files/replacement_file.h"
#include "game/game_elements.h"
#include "game/game_globals.h"
#include "game/game_keys.h"
#include "game/game_levels.h"
#include "game/qrn_font.h"
#include "game/qrn_keyboard.h"
#include "game/qrn_keys.h"
#include "game/qrn_screen_save.h"
#include "game/qrn_text.h"
#include "graphics/drawing_commands.h"

namespace {

const char* const kScoreFile = "7k_pa.lvl";
constexpr int kEntryCount = 3;
constexpr double kNameLength = 10;

// The table is kept as read, whatever it holds; an entry no game can have
// written is named in a warning.
void WarnAboutDamagedEntries() {
    for (int i = 0; i < kEntryCount; ++i) {
        const HighScoreEntry& entry = Element(HighScores, i);
        if (entry.level > kLevelCount) {
            WarnAboutFile(kScoreFile, "entry %d holds level %g, more than the game has: the table looks damaged",
                          i + 1, entry.level);
            return;
        }
        for (uint32_t k = 0; k < entry.name.getLength(); ++k) {
            const int code = entry.name.charAt(int(k));
            if (code < kQrnGlyphCount) continue;
            WarnAboutFile(kScoreFile, "the name of entry %d holds character %d, which shows as a blank", i + 1,
                          code);
            return;
        }
    }
}

// A name as stored: cut to ten characters, padded with dots to ten.
DynString TenCharacterName(const DynString& name) {
    return MID_S(name + QrnRepeat_S(".", kNameLength + 1), 0, kNameLength);
}

// The file's bytes: per entry the level and the score as the low 16 bits of
// their unsigned integer part, little-endian, around the ten-byte name.
std::string TableBytes(const HighScoreEntry (&entries)[kEntryCount]) {
    std::string bytes;
    const auto appendWord = [&bytes](double value) {
        const uint32_t word = TruncateToUnsigned(value);
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>((word >> 8) & 0xFF);
    };
    for (const HighScoreEntry& entry : entries) {
        appendWord(entry.level);
        const DynString name = TenCharacterName(entry.name);
        bytes.append(name.cStr(), name.getLength());
        appendWord(entry.score);
    }
    return bytes;
}

// Writes the table as a file is replaced (files/replacement_file.h): through
// a link, keeping the table's permissions, durable before it takes the old
// table's place; a save that fails leaves the old table as it was (unless it
// failed half-way through a write in place). Empty, or the cause of the step
// that failed, with `oldTable` set to what became of the old table and
// `keptOld` to whether it stays as it was.
std::string ReplaceTableFile(const HighScoreEntry (&entries)[kEntryCount], const char** oldTable, bool* keptOld) {
    // The table's writers leave channel 1 closed, as its readers do.
    CLOSEFILE(1);
    ReplacementFile file(MatchCase(kScoreFile));
    const std::string bytes = TableBytes(entries);
    file.write(bytes.data(), bytes.size());
    if (file.commit()) return std::string();
    *oldTable = file.oldFileAfterFailure();
    *keptOld = file.keptOld();
    return file.cause();
}

// What a save that failed does: end the program with the file error, or, when
// the save held nothing new, say so and let the game go on.
enum class OnFailure { End, Warn };

// Saves the table; a failure names its cause.
void WriteTable(const HighScoreEntry (&entries)[kEntryCount], OnFailure onFailure = OnFailure::End) {
    const char* oldTable = "";
    bool keptOld = true;
    const std::string cause = ReplaceTableFile(entries, &oldTable, &keptOld);
    if (cause.empty()) return;
    std::printf("can't write to file: %s\n", kScoreFile);
    if (onFailure == OnFailure::Warn) {
        WarnAboutFile(kScoreFile, "cannot write the table back: %s; %s", cause.c_str(), oldTable);
        return;
    }
    // A table that does not stay as it was (left written in part, or its
    // time and permissions changed) is named so; one that stays as it was
    // needs no word beyond the cause.
    std::string doing = std::string("while writing ") + kScoreFile + ": " + cause;
    if (!keptOld) doing += std::string("; ") + oldTable;
    FailWithError(kErrorFile, doing.c_str());
}

void CopyTable(HighScoreEntry (&entries)[kEntryCount]) {
    for (int i = 0; i < kEntryCount; ++i) entries[i] = Element(HighScores, i);
}

void PrintScoreLine(int place) {
    const HighScoreEntry& entry = Element(HighScores, place);
    const DynString line =
        DynString(place + 1.0) + " " + entry.name + " - " + QrnZeroPad_S(entry.score, 5, 1);
    QrnPrint(line, 30, 110 + 40 * place, 12, 16, 0, 0, 0, 0x0000FF);
}

}  // namespace

void LoadHighScores() {
    OPENFILE(1, kScoreFile, 1);
    for (int i = 0; i < kEntryCount; ++i) {
        HighScoreEntry& entry = Element(HighScores, i);
        READWORD(1, entry.level);
        READSTRING(1, entry.name, kNameLength);
        READWORD(1, entry.score);
    }
    CLOSEFILE(1);
    WarnAboutDamagedEntries();
}

void SaveHighScores() {
    HighScoreEntry entries[kEntryCount];
    CopyTable(entries);
    WriteTable(entries);
}

void WriteDefaultHighScores() {
    HighScoreEntry entries[kEntryCount];
    entries[0].name = "Tavik.....";
    entries[0].level = 1;
    entries[0].score = 350;
    entries[1].name = "Oryn......";
    entries[1].level = 1;
    entries[1].score = 315;
    entries[2].name = "Brema.....";
    entries[2].level = 1;
    entries[2].score = 290;
    WriteTable(entries);
}

void ShowHighScores() {
    LoadHighScores();
    WaitForKeyRelease(QrnCodeB);
    ShowFramesUntilB([] {
        DRAWSPRITE(502, 0, 0);
        for (int place = 0; place < kEntryCount; ++place) PrintScoreLine(place);
    });
}

void CheckHighScore() {
    LoadHighScores();
    HighScoreEntry& first = Element(HighScores, 0);
    HighScoreEntry& second = Element(HighScores, 1);
    HighScoreEntry& third = Element(HighScores, 2);
    int place = -1;
    if (Score > first.score) {
        third = second;
        second = first;
        place = 0;
    } else if (Score > second.score) {
        third = second;
        place = 1;
    } else if (Score > third.score) {
        place = 2;
    }
    if (place >= 0) {
        CLEARSCREEN();
        DRAWSPRITE(503, 67, 8);
        QrnSaveScreen();
        const DynString name = QrnKeyboardInput(1, 10, 0, 1);
        HighScoreEntry& entry = Element(HighScores, place);
        entry.score = Score;
        entry.level = Level;
        entry.name = TenCharacterName(name);
        SaveHighScores();
        return;
    }
    // No place won: the table is written back as it was read, in the form
    // the game writes it. A card that cannot be written, locked or full,
    // loses nothing by that, and the game goes on.
    HighScoreEntry entries[kEntryCount];
    CopyTable(entries);
    WriteTable(entries, OnFailure::Warn);
}
