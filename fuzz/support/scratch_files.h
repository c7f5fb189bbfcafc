// The fuzz targets' working folder: a fresh folder under /tmp, made the
// current directory and the simulated hand-held's root, where each input is
// written as the file the reader under test opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the folder (once), enters it and sets the simulated hand-held up to
// run headless, silent and without real hardware, with the resource
// archives made (pointing at no file).
void EnterScratchFolder();

// Writes `size` bytes as the file `name` in the current folder; its path.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);
std::string WriteScratchFile(const char* name, const std::string& text);
