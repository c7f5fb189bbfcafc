// The fuzz targets' working folder: a fresh folder in the process's temporary
// folder (sim/process_temp_folders.h), the current directory while an input
// runs, where each input is written as the file the reader under test opens.
// Between inputs the target is back in the folder it started in
// (fuzz/support/start_folder.cpp), where libFuzzer's relative paths lead.
// (The simulated hand-held's root is another folder of the process's own,
// sim/own_device_root.cpp.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the folder (once) and enters it, with the resource archives made
// (pointing at no file).
void EnterScratchFolder();

// Writes `size` bytes as the file `name` in the current folder; its path.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);
std::string WriteScratchFile(const char* name, const std::string& text);
