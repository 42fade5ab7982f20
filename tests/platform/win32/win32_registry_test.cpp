#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/utf16.h"
#include "platform/win32/win32_registry.h"

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A key of our own below HKCU with one subkey, removed with everything in it.
class Win32RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "Software\\KelvaroTest" + std::to_string(GetCurrentProcessId());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, toUtf16(path_ + "\\子键").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, toUtf16(path_).c_str()); }

  Win32Registry registry_;
  std::string path_;
};

TEST_F(Win32RegistryTest, ValuesRoundTripAsUtf8WithTheirTypes) {
  RegistryKey key = 0;
  ASSERT_EQ(registry_.openKey(RegistryRoot::CurrentUser, path_, RegistryAccess::AllAccess, key), 0);
  EXPECT_EQ(registry_.setString(key, "文本", "凯瓦罗 Kelvaro"), 0);
  EXPECT_EQ(registry_.setDword(key, "Number", 0x12345678), 0);

  RegistryType type{};
  std::string data;
  ASSERT_EQ(registry_.queryValue(key, "文本", 256, type, data), 0);
  EXPECT_EQ(type, RegistryType::String);
  EXPECT_EQ(data, "凯瓦罗 Kelvaro");
  ASSERT_EQ(registry_.queryValue(key, "Number", 4, type, data), 0);
  EXPECT_EQ(type, RegistryType::Dword);
  EXPECT_EQ(data, std::string("\x78\x56\x34\x12", 4));
  // Stored as UTF-16 with its NUL: 11 characters take 24 bytes.
  EXPECT_EQ(registry_.queryValue(key, "文本", 23, type, data), kRegistryMoreData);
  EXPECT_EQ(registry_.queryValue(key, "文本", 24, type, data), 0);

  EXPECT_EQ(registry_.deleteValue(key, "文本"), 0);
  EXPECT_EQ(registry_.queryValue(key, "文本", 256, type, data), kRegistryNotFound);
  registry_.closeKey(key);
}

TEST_F(Win32RegistryTest, SubkeysEnumerateAndOnlyEmptyKeysDelete) {
  RegistryKey root = 0, parent = 0;
  ASSERT_EQ(registry_.openKey(RegistryRoot::CurrentUser, "Software", RegistryAccess::AllAccess, root), 0);
  ASSERT_EQ(registry_.openKey(RegistryRoot::CurrentUser, path_, RegistryAccess::AllAccess, parent), 0);
  std::string name;
  ASSERT_EQ(registry_.enumSubKey(parent, 0, 63, name), 0);
  EXPECT_EQ(name, "子键");
  EXPECT_EQ(registry_.enumSubKey(parent, 0, 1, name), kRegistryMoreData);
  EXPECT_EQ(registry_.enumSubKey(parent, 1, 63, name), kRegistryNoMoreItems);

  const std::string own = path_.substr(path_.find('\\') + 1);
  EXPECT_EQ(registry_.deleteKey(root, own), kRegistryAccessDenied);
  EXPECT_EQ(registry_.deleteKey(parent, "子键"), 0);
  EXPECT_EQ(registry_.enumSubKey(parent, 0, 63, name), kRegistryNoMoreItems);
  registry_.closeKey(parent);
  EXPECT_EQ(registry_.deleteKey(root, own), 0);
  EXPECT_EQ(registry_.deleteKey(root, own), kRegistryNotFound);
  registry_.closeKey(root);
}

TEST_F(Win32RegistryTest, AccessFollowsHowTheKeyWasOpened) {
  RegistryKey key = 0;
  EXPECT_EQ(registry_.openKey(RegistryRoot::CurrentUser, path_ + "\\missing", RegistryAccess::Read, key),
            kRegistryNotFound);
  EXPECT_EQ(key, 0u);
  ASSERT_EQ(registry_.openKey(RegistryRoot::CurrentUser, path_, RegistryAccess::Read, key), 0);
  EXPECT_EQ(registry_.setDword(key, "Number", 1), kRegistryAccessDenied);
  RegistryKey sub = 0;
  ASSERT_EQ(registry_.openSubKey(key, "子键", RegistryAccess::Write, sub), 0);
  EXPECT_EQ(registry_.setDword(sub, "Number", 1), 0);
  registry_.closeKey(sub);
  registry_.closeKey(key);
}

TEST_F(Win32RegistryTest, RunValueKeepsAQuotedPathWithSpaces) {
  const std::string command = "\"C:\\Program Files\\Kelvaro Driver\\KelvaroDriver.exe\"";
  const std::string name = "Kelvaro Driver Test " + std::to_string(GetCurrentProcessId());
  RegistryKey run = 0;
  ASSERT_EQ(registry_.openKey(RegistryRoot::CurrentUser, kRunKey, RegistryAccess::AllAccess, run), 0);
  ASSERT_EQ(registry_.setString(run, name, command), 0);
  // What the system sees, read back with its own call.
  wchar_t stored[128] = {};
  DWORD bytes = sizeof stored;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, toUtf16(kRunKey).c_str(), toUtf16(name).c_str(),
                         RRF_RT_REG_SZ, nullptr, stored, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(toUtf8(stored), command);
  RegistryType type{};
  std::string data;
  EXPECT_EQ(registry_.queryValue(run, name, 256, type, data), 0);
  EXPECT_EQ(data, command);
  EXPECT_EQ(registry_.deleteValue(run, name), 0);
  registry_.closeKey(run);
}

}  // namespace
