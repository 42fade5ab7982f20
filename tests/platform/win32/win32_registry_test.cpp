/*
 * Checks the registry wrapper against the real registry below HKEY_CURRENT_USER. SetUp creates a
 * per-process key with a Chinese-named subkey, and TearDown deletes the whole tree, so each test
 * starts from the same shape. Three tests hand the wrapper, root and key path to the shared
 * registry contract. The last test writes a quoted path with spaces as a value in the user's Run
 * key. It reads the value back both with RegGetValueW and through the wrapper.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/contract/registry_contract.h"
#include "platform/win32/utf16.h"
#include "platform/win32/win32_registry.h"

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A key of our own below HKCU with one subkey, removed with everything in it.
class Win32RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps the test key apart from any other run's.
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
  registrycontract::expectValuesRoundTripAsUtf8WithTheirTypes(registry_, RegistryRoot::CurrentUser, path_);
}

TEST_F(Win32RegistryTest, SubkeysEnumerateInOrderAndOnlyEmptyKeysDelete) {
  // The lambda creates a key at the given path directly with RegCreateKeyExW, without going
  // through the wrapper under test.
  registrycontract::expectSubkeysEnumerateInOrderAndOnlyEmptyKeysDelete(
      registry_, RegistryRoot::CurrentUser, path_, [](const std::string& path) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, toUtf16(path).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
      });
}

TEST_F(Win32RegistryTest, AccessFollowsHowTheKeyWasOpened) {
  registrycontract::expectAccessFollowsHowTheKeyWasOpened(registry_, RegistryRoot::CurrentUser, path_);
}

TEST_F(Win32RegistryTest, RunValueKeepsAQuotedPathWithSpaces) {
  const std::string command = "\"C:\\Program Files\\Kelvaro Driver\\KelvaroDriver.exe\"";
  const std::string name = "Kelvaro Driver Test " + std::to_string(GetCurrentProcessId());
  RegistryKey run = 0;
  ASSERT_EQ(registry_.openKey(RegistryRoot::CurrentUser, kRunKey, RegistryAccess::AllAccess, run), 0);
  ASSERT_EQ(registry_.setString(run, name, command), 0);
  // What the system sees, read back with its own call.
  wchar_t stored[128] = {};
  // RegGetValueW takes the buffer size in bytes, not characters, so this is 256.
  DWORD bytes = sizeof stored;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, toUtf16(kRunKey).c_str(), toUtf16(name).c_str(),
                         RRF_RT_REG_SZ, nullptr, stored, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(toUtf8(stored), command);
  RegistryType type{};
  std::string data;
  EXPECT_EQ(registry_.queryValue(run, name, 256, type, data), 0);
  EXPECT_EQ(data, command);
  // The value lives in the user's real Run key, not the test key, so TearDown would not remove it.
  // It is deleted here through the still open handle.
  EXPECT_EQ(registry_.deleteValue(run, name), 0);
  registry_.closeKey(run);
}

}  // namespace
