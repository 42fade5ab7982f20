#pragma once

// The display layout the program found, kept in its state folder from just
// before its first change of the layout until it has given the layout back,
// so that a start after a kill or a crash brings it back instead of taking
// the changed one for the original. A record names the X server it was made
// on by a token that the server keeps on its root window: the record of a
// server that has gone since (a new session) is stale and only dropped.

#include <string>

#include "platform/x11/xcb_connection.h"

// The record of the display `displayName` (nullptr: DISPLAY) in `directory`;
// empty when `directory` is.
std::string layoutRecordPath(const std::string& directory, const char* displayName = nullptr);

class LayoutRecord {
 public:
  // The record at `path`; an empty path keeps none.
  explicit LayoutRecord(std::string path) : path_(std::move(path)) {}

  // Records the layout RandR shows now, with `monitor` as the monitor the
  // program adds, the first time in a run; later calls do nothing. False
  // when it could not be recorded.
  bool saveOnce(const XcbConnection& x, const std::string& monitor);
  // The layout has been given back: the record of this run goes.
  void remove(const XcbConnection& x);

 private:
  std::string path_;
  bool saved_ = false;
};

// At a start, before anything reads the layout: a record that a run on this
// X server left is restored and removed; one of an earlier server is only
// removed; one that is not a plain file is left alone. Returns what was done
// for the log, empty when there was no record.
std::string RestoreLeftLayout(const XcbConnection& x, const std::string& path);
