// Opening the files named by the configuration for reading, with the reason
// of a failure: the system's message (strerror) or that the name is a folder.
#pragma once

#include <cstdio>
#include <string>

// The folder that names of input files are taken relative to: "" (the
// default, the current folder) or a folder (a run without a window takes
// the files its configuration names from the configuration's own folder).
// An absolute name is taken as it is.
void setInputFolder(const std::string& folder);
// name as it is opened: inside the input folder when one is set and name is
// relative.
std::string inputPath(const char* name);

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

// The UTF-8 byte-order mark that several editors (Windows Notepad among them)
// write at the start of a text file. It is no part of the text: the text
// readers skip it where a file begins.
constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
constexpr int kByteOrderMarkSize = 3;

// True when the n bytes at p begin with the byte-order mark.
inline bool startsWithByteOrderMark(const char* p, long n) {
  return n >= kByteOrderMarkSize && static_cast<unsigned char>(p[0]) == kByteOrderMark[0] &&
         static_cast<unsigned char>(p[1]) == kByteOrderMark[1] &&
         static_cast<unsigned char>(p[2]) == kByteOrderMark[2];
}

// Whether text starting with the n bytes at p is UTF-16 (a UTF-16 byte-order
// mark, or the zero bytes between ASCII characters that UTF-16 text without
// a mark has): "UTF-16 little-endian", "UTF-16 big-endian", or nullptr.
const char* utf16Kind(const unsigned char* p, long n);

// Skips a byte-order mark at the read position of f (the start of a text
// file); without one, the position is left where it was.
void skipByteOrderMark(FILE* f);
