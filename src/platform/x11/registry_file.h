#pragma once

// The text of the settings file that backs the registry on Linux:
//
//   # comment
//   ["HKEY_CURRENT_USER\\Software\\Kelvaro"]
//   "Name"=string:"text"
//   "Path"=expand:"text"
//   "Count"=dword:42
//   "Blob"=binary:0a0b
//
// A key line is followed by its values. Names and text are quoted, with the
// escapes \\ \" \n \r \t and \xHH for any other control byte; the bytes are
// UTF-8. Every key is written, empty ones too, so that the tree is kept. Lines
// end in a line feed; read, they may end in a carriage return and line feed
// too (a file edited on Windows).

#include <map>
#include <string>
#include <string_view>

#include "platform/registry.h"

struct StoredValue {
  std::string name;  // as first written
  RegistryType type = RegistryType::String;
  std::string data;  // text, or the raw bytes (a dword little-endian)
};

struct StoredKey {
  std::string path;                           // with its root, as first made
  std::map<std::string, StoredValue> values;  // by lower-case name
};

using StoredKeys = std::map<std::string, StoredKey>;  // by lower-case path

std::string formatRegistryFile(const StoredKeys& keys);

// Reads every line it can. False when a line is not one of such a file:
// `error` then says where the first was and why. The values of a key line
// that cannot be read are left out with it.
bool parseRegistryFile(std::string_view text, StoredKeys& out, std::string& error);

// Lower case of the ASCII letters, the case the registry's names ignore.
std::string lowerAscii(std::string_view s);
