// The numbered sample files of a session: "<prefix><n>.txt", one open at a
// time, into which key points, section tables, dive-class tables and
// georeferenced positions are appended while the program runs.
#pragma once

#include <cstdio>
#include <string>

// The open numbered sample file and the number of the next one; owns the
// file: only end() writes "END" and closes it (the destructor and abandon()
// close it without "END", as the end of the process would).
class SampleFiles {
 public:
  SampleFiles() = default;
  ~SampleFiles();
  SampleFiles(const SampleFiles&) = delete;
  SampleFiles& operator=(const SampleFiles&) = delete;

  // Opens the next numbered file of prefix (which may name a folder),
  // announced as "FILE NAME <name>"; a file still open is closed without
  // "END" first. With restart the numbers start after the highest one an
  // earlier run left holding anything in the prefix's folder, so they follow
  // the order of the runs. The file is created exclusively: a number whose
  // name exists is passed over, so no run ever writes into another's file.
  // False, after the reason, when no file could be opened (the writers then
  // skip it).
  bool open(const std::string& prefix, bool restart);
  // Writes "END", closes the file and says "close FILE"; nothing when none is
  // open. A write failure is named (again) by the close.
  void end();
  // Closes the open file without "END" (a run that stops).
  void abandon();
  // Takes file as the open sample file (closing one that is open without
  // "END"); it is then owned here.
  void adopt(FILE* file);

  // The open file for the writers, or null.
  FILE* stream() const { return file_; }
  // Number of the next numbered file.
  int nextNumber() const { return nextNumber_; }
  void setNextNumber(int number) { nextNumber_ = number; }

 private:
  FILE* file_ = nullptr;
  int nextNumber_ = 1;
};
