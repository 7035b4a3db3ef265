// Opening the files named by the configuration for reading, with the reason
// of a failure: the system's message (strerror) or that the name is a folder.
#pragma once

#include <cstdio>

// Opens name for reading with mode. A name that cannot be opened, or that is
// a folder, gives null and sets *reason (when given) to a short text:
// strerror of the failure, or "is a folder, not a file".
FILE* openInput(const char* name, const char* mode, const char** reason = nullptr);

// openInput that reports a failure on err with the reader's own failure line,
// `failure` followed by the name ("FAILURE to open <name>"), then the reason
// on a line of its own: "<name>: <reason>".
FILE* openInputReported(const char* name, const char* mode, const char* failure,
                        FILE* err = stderr);

// Writes "<name>: <reason>\n" to err.
void reportInputProblem(FILE* err, const char* name, const char* reason);
