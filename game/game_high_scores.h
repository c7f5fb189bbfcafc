// The table of the three best scores in "7k_pa.lvl": three records of a
// 16-bit level, a 10-byte name and a 16-bit score, little-endian.
#pragma once

// Replaces the three entries with the file's contents.
void LoadHighScores();
// Writes the three entries to the file, replacing it whole; a table that
// cannot be saved ends the program with the file error, naming the cause.
void SaveHighScores();
// The high-score screen of the main menu; returns when B has been pressed
// and released.
void ShowHighScores();
// At the end of a game: inserts Score when it beats an entry, asks for the
// player's name and saves the table. With no place won the table is written
// back as read; when that fails the game goes on after a warning.
void CheckHighScore();
// Writes the default table to the file.
void WriteDefaultHighScores();
