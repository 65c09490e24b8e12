// The floor an import of text files into documents stands on: read every input whole, split it
// into lines and each line into fields the simplest way (at blanks, commas and tabs), write
// files of given sizes into a folder and make them durable with one flush at the end. Plain C,
// no allocation per line or field.
#pragma once

#include <cstddef>

// The fields seen, or -1 when an input cannot be read or a file cannot be written. The files
// are "floor-0", "floor-1", … in folder, each sizes[i] bytes taken from the inputs over again.
long ImportFloor(const char* const* inputs, std::size_t inputCount, const char* folder,
                 const std::size_t* sizes, std::size_t fileCount);
