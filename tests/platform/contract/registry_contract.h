#pragma once

// What every registry backend does (the rules Wine's registry shows), run
// against a key of the test's own: `path` under `root`, a direct subkey of
// "Software" that holds one empty subkey "子键". `makeKey` makes a key (with
// its parents) under `root` the way the backend's own tools do.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace registrycontract {

using MakeKey = std::function<void(const std::string& path)>;

inline void expectValuesRoundTripAsUtf8WithTheirTypes(Registry& r, RegistryRoot root,
                                                      const std::string& path) {
  RegistryKey key = 0;
  ASSERT_EQ(r.openKey(root, path, RegistryAccess::AllAccess, key), 0);
  EXPECT_EQ(r.setString(key, "文本", "凯瓦罗 Kelvaro"), 0);
  EXPECT_EQ(r.setDword(key, "Number", 0x12345678), 0);
  RegistryType type{};
  std::string data;
  ASSERT_EQ(r.queryValue(key, "文本", 256, type, data), 0);
  EXPECT_EQ(type, RegistryType::String);
  EXPECT_EQ(data, "凯瓦罗 Kelvaro");
  ASSERT_EQ(r.queryValue(key, "NUMBER", 4, type, data), 0) << "value names ignore case";
  EXPECT_EQ(type, RegistryType::Dword);
  EXPECT_EQ(data, std::string("\x78\x56\x34\x12", 4));
  // Stored as UTF-16 with its NUL: 11 characters take 24 bytes.
  EXPECT_EQ(r.queryValue(key, "文本", 23, type, data), kRegistryMoreData);
  EXPECT_EQ(r.queryValue(key, "文本", 24, type, data), 0);
  EXPECT_EQ(r.deleteValue(key, "文本"), 0);
  EXPECT_EQ(r.queryValue(key, "文本", 256, type, data), kRegistryNotFound);
  EXPECT_EQ(r.deleteValue(key, "文本"), kRegistryNotFound);
  r.closeKey(key);
}

// Subkeys come in the order of their names compared in lower case; a name is
// asked for with room for `maxNameChars` characters.
inline void expectSubkeysEnumerateInOrderAndOnlyEmptyKeysDelete(Registry& r, RegistryRoot root,
                                                                const std::string& path,
                                                                const MakeKey& makeKey) {
  for (const char* name : {"b", "_x", "Z", "A"}) makeKey(path + "\\" + name);
  RegistryKey software = 0, parent = 0;
  ASSERT_EQ(r.openKey(root, "Software", RegistryAccess::AllAccess, software), 0);
  ASSERT_EQ(r.openKey(root, path, RegistryAccess::AllAccess, parent), 0);
  std::vector<std::string> names;
  std::string name;
  for (std::uint32_t i = 0; r.enumSubKey(parent, i, 63, name) == 0 && i < 10; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "b", "Z", "子键"}));
  EXPECT_EQ(r.enumSubKey(parent, 5, 63, name), kRegistryNoMoreItems);
  EXPECT_EQ(r.enumSubKey(parent, 4, 2, name), 0) << "two characters in room for two";
  EXPECT_EQ(r.enumSubKey(parent, 4, 1, name), kRegistryMoreData);

  const std::string own = path.substr(path.find('\\') + 1);
  EXPECT_EQ(r.deleteKey(software, own), kRegistryAccessDenied) << "it has subkeys";
  for (const char* sub : {"子键", "A", "B", "z", "_X"}) EXPECT_EQ(r.deleteKey(parent, sub), 0) << sub;
  EXPECT_EQ(r.enumSubKey(parent, 0, 63, name), kRegistryNoMoreItems);
  r.closeKey(parent);
  EXPECT_EQ(r.deleteKey(software, own), 0);
  EXPECT_EQ(r.deleteKey(software, own), kRegistryNotFound);
  r.closeKey(software);
}

inline void expectAccessFollowsHowTheKeyWasOpened(Registry& r, RegistryRoot root,
                                                  const std::string& path) {
  RegistryKey key = 0;
  EXPECT_EQ(r.openKey(root, path + "\\missing", RegistryAccess::Read, key), kRegistryNotFound);
  EXPECT_EQ(key, 0u);
  ASSERT_EQ(r.openKey(root, path, RegistryAccess::Read, key), 0);
  EXPECT_EQ(r.setDword(key, "Number", 1), kRegistryAccessDenied);
  RegistryKey sub = 0;
  ASSERT_EQ(r.openSubKey(key, "子键", RegistryAccess::Write, sub), 0);
  EXPECT_EQ(r.setDword(sub, "Number", 1), 0);
  RegistryType type{};
  std::string data;
  EXPECT_EQ(r.queryValue(sub, "Number", 4, type, data), kRegistryAccessDenied);
  r.closeKey(sub);
  ASSERT_EQ(r.openSubKey(key, "子键", RegistryAccess::Read, sub), 0);
  EXPECT_EQ(r.queryValue(sub, "Number", 4, type, data), 0);
  r.closeKey(sub);
  r.closeKey(key);
  ASSERT_EQ(r.openKey(root, "SOFTWARE\\" + path.substr(path.find('\\') + 1), RegistryAccess::Read, key), 0)
      << "key names ignore case";
  r.closeKey(key);
}

}  // namespace registrycontract
