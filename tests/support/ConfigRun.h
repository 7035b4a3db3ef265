// Helpers that run the program's start-up on a configuration given as text.
#pragma once

#include <cstdio>
#include <string>

#include "Session.h"

// A FILE* holding text, positioned at its start (a temporary file, so any
// bytes, also NUL, can be given). Close it with fclose.
FILE* textStream(const std::string& text);
// Everything written to a stream made by tmpfile(); the stream stays open.
std::string streamText(FILE* stream);

// Runs readConfiguration of wp on text; returns what it wrote to its error
// stream. configName is the configuration's own name (the data file of tag_id).
std::string readConfigText(Session& wp, const std::string& text, ConfigResult* result = nullptr,
                           const char* configName = "cfg.txt");

// Writes text to the file `name` in the current directory and runs the whole
// start-up (the full Session constructor) on it. The program keeps its
// central object to the end; a test's is deleted when the test ends (after
// its TearDown), so do not delete it, and keep gui alive while it is used.
Session* startWithConfig(SessionSettings* gui, const std::string& text, const char* name = "cfg.txt");
// The same start-up on an existing configuration file; configName as the
// program's entry point passes it (kStartNameSize bytes, may be
// rewritten by the retry prompt). Deleted when the test ends, as above.
Session* startWithFile(SessionSettings* gui, char* configName);
