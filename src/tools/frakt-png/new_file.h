// Creating an output file so that it appears whole or not at all, and never
// in place of a file that exists: it is written under a temporary name in the
// same folder and then renamed without replacing.
#pragma once

#include <cstdio>
#include <string>

struct NewFile {
    std::string path;  // the name it gets when complete
    std::string temp;  // the name it is written under
    std::FILE* stream = nullptr;
};

// Creates the temporary file beside path. False with a message when path
// exists already or its folder cannot be written.
bool new_file_begin(NewFile& file, const std::string& path, std::string& error);

// Flushes the stream to the disk, closes it and renames the file to its
// path, failing (and removing the temporary file) when something else took
// the name meanwhile.
bool new_file_commit(NewFile& file, std::string& error);

// Closes and removes the temporary file.
void new_file_abandon(NewFile& file);
