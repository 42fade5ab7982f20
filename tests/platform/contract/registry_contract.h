#pragma once

// What every registry backend does with keys and values: access by the way a
// key was opened, case-blind names, text sized as UTF-16 with its NUL, subkeys
// in name order, and only a key without subkeys deleted. `makeKey` makes a
// key with its parents, as the backend's own tools do.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/registry.h"

namespace registrycontract {

using MakeKey = std::function<void(RegistryRoot, const std::string&)>;
inline constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

inline void expectAccessFollowsHowTheKeyWasOpened(Registry& r, const MakeKey& makeKey) {
  makeKey(kUser, "Software\\Kelvaro Test");
  RegistryKey read = 0, write = 0;
  ASSERT_EQ(r.openKey(kUser, "software\\KELVARO TEST", RegistryAccess::Read, read), kRegistrySuccess);
  ASSERT_EQ(r.openKey(kUser, "Software\\Kelvaro Test", RegistryAccess::Write, write), kRegistrySuccess);
  EXPECT_EQ(r.setString(read, "Name", "x"), kRegistryAccessDenied);
  EXPECT_EQ(r.setString(write, "Name", "x"), kRegistrySuccess);
  RegistryType type{};
  std::string data;
  EXPECT_EQ(r.queryValue(write, "name", 100, type, data), kRegistryAccessDenied);
  ASSERT_EQ(r.queryValue(read, "NAME", 100, type, data), kRegistrySuccess);
  EXPECT_EQ(type, RegistryType::String);
  EXPECT_EQ(data, "x");
  EXPECT_EQ(r.deleteValue(write, "missing"), kRegistryNotFound);
  EXPECT_EQ(r.deleteValue(write, "nAmE"), kRegistrySuccess);
  EXPECT_EQ(r.queryValue(read, "Name", 100, type, data), kRegistryNotFound);
  RegistryKey none = 0;
  EXPECT_EQ(r.openKey(kUser, "Software\\Nowhere", RegistryAccess::Read, none), kRegistryNotFound);
  r.closeKey(read);
  r.closeKey(write);
}

inline void expectValuesSizedAsThePlatformStoresThem(Registry& r, const MakeKey& makeKey) {
  makeKey(kUser, "Software\\Kelvaro Test");
  RegistryKey key = 0;
  ASSERT_EQ(r.openKey(kUser, "Software\\Kelvaro Test", RegistryAccess::AllAccess, key), kRegistrySuccess);
  ASSERT_EQ(r.setString(key, "Text", "a\xC3\xA9"), kRegistrySuccess);  // "aé": 3 units with the NUL
  ASSERT_EQ(r.setDword(key, "Number", 0x01020304), kRegistrySuccess);
  RegistryType type{};
  std::string data;
  EXPECT_EQ(r.queryValue(key, "Text", 5, type, data), kRegistryMoreData);
  ASSERT_EQ(r.queryValue(key, "Text", 6, type, data), kRegistrySuccess);
  EXPECT_EQ(data, "a\xC3\xA9");
  EXPECT_EQ(r.queryValue(key, "Number", 3, type, data), kRegistryMoreData);
  ASSERT_EQ(r.queryValue(key, "Number", 4, type, data), kRegistrySuccess);
  EXPECT_EQ(type, RegistryType::Dword);
  EXPECT_EQ(data, std::string("\x04\x03\x02\x01", 4));
  r.closeKey(key);
}

inline void expectSubKeysInNameOrderAndOnlyEmptyOnesDeleted(Registry& r, const MakeKey& makeKey) {
  for (const char* path : {"Software\\Tree\\b", "Software\\Tree\\A", "Software\\Tree\\c\\d"}) {
    makeKey(kUser, path);
  }
  RegistryKey tree = 0;
  ASSERT_EQ(r.openKey(kUser, "Software\\Tree", RegistryAccess::AllAccess, tree), kRegistrySuccess);
  std::string names, name;
  std::uint32_t i = 0;
  for (; r.enumSubKey(tree, i, 16, name) == kRegistrySuccess; ++i) names += name + ";";
  EXPECT_EQ(names, "A;b;c;");
  EXPECT_EQ(r.enumSubKey(tree, i, 16, name), kRegistryNoMoreItems);
  EXPECT_EQ(r.enumSubKey(tree, 0, 0, name), kRegistryMoreData);
  EXPECT_EQ(r.deleteKey(tree, "c"), kRegistryAccessDenied) << "it has a subkey";
  EXPECT_EQ(r.deleteKey(tree, "C\\D"), kRegistrySuccess);
  EXPECT_EQ(r.deleteKey(tree, "c"), kRegistrySuccess);
  EXPECT_EQ(r.deleteKey(tree, "c"), kRegistryNotFound);
  RegistryKey gone = 0;
  EXPECT_EQ(r.openSubKey(tree, "c", RegistryAccess::Read, gone), kRegistryNotFound);
  r.closeKey(tree);
}

}  // namespace registrycontract
