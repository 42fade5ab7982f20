// The sim registry: case-blind names, access by the way a key was opened,
// value sizes as the platform counts them.

#include "platform/sim/sim_registry.h"

#include <gtest/gtest.h>

#include "platform/contract/registry_contract.h"

namespace {

constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;

TEST(SimRegistry, AccessFollowsHowTheKeyWasOpened) {
  SimRegistry r;
  RegistryKey read = 0, write = 0;
  // The lower-case path opens the same key as kRunKey, because key names ignore case.
  ASSERT_EQ(r.openKey(kMachine, "software\\microsoft\\windows\\currentversion\\run",
                      RegistryAccess::Read, read),
            0);
  ASSERT_EQ(r.openKey(kMachine, SimRegistry::kRunKey, RegistryAccess::Write, write), 0);
  EXPECT_EQ(r.setString(read, "A", "x"), kRegistryAccessDenied);
  EXPECT_EQ(r.setString(write, "A", "x"), 0);
  RegistryType type{};
  std::string data;
  // A key opened only for writing cannot be read.
  EXPECT_EQ(r.queryValue(write, "a", 100, type, data), kRegistryAccessDenied);
  // "a" finds the value written as "A", because value names ignore case.
  EXPECT_EQ(r.queryValue(read, "a", 100, type, data), 0);
  EXPECT_EQ(data, "x");
  EXPECT_EQ(r.deleteValue(write, "missing"), kRegistryNotFound);
  r.closeKey(read);
  r.closeKey(write);
  // Both handles are closed, so the sim holds none open.
  EXPECT_EQ(r.openKeys(), 0u);
}

TEST(SimRegistry, TextIsSizedAsUtf16WithItsNul) {
  SimRegistry r;
  r.setValue(kMachine, SimRegistry::kRunKey, "v", {RegistryType::String, "abc"});  // 8 bytes
  RegistryKey key = 0;
  ASSERT_EQ(r.openKey(kMachine, SimRegistry::kRunKey, RegistryAccess::Read, key), 0);
  RegistryType type{};
  std::string data;
  // "abc" is 3 characters plus the NUL, which is 4 UTF-16 units or 8 bytes, so room for 7 bytes is
  // too little.
  EXPECT_EQ(r.queryValue(key, "v", 7, type, data), kRegistryMoreData);
  EXPECT_EQ(r.queryValue(key, "v", 8, type, data), 0);
  EXPECT_EQ(type, RegistryType::String);
}

TEST(SimRegistry, MissingKeysDeniedAccessAndFailingWrites) {
  SimRegistry r;
  RegistryKey key = 0;
  EXPECT_EQ(r.openKey(kMachine, "Software\\Nowhere", RegistryAccess::Read, key), kRegistryNotFound);
  r.denyWriteAccess(kMachine, SimRegistry::kRunKey);
  // AllAccess includes write access, so the open is refused as a whole.
  EXPECT_EQ(r.openKey(kMachine, SimRegistry::kRunKey, RegistryAccess::AllAccess, key),
            kRegistryAccessDenied);
  r.createKey(kMachine, "Software\\Other");
  // Writes under this key now fail with 1.
  r.failWrites(kMachine, "Software\\Other", 1);
  ASSERT_EQ(r.openKey(kMachine, "Software\\Other", RegistryAccess::Write, key), 0);
  EXPECT_EQ(r.setString(key, "v", "x"), 1);
  // The failed write leaves no value behind.
  EXPECT_FALSE(r.value(kMachine, "Software\\Other", "v"));
}

// The shared rules, on a key of the test's own below the user's Software.
class SimRegistryContract : public ::testing::Test {
 protected:
  static constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
  // Makes the test's key together with its empty subkey "子键", as the contract requires before it
  // runs.
  SimRegistryContract() { r.createKey(kUser, path + "\\子键"); }
  SimRegistry r;
  // A direct subkey of Software, as the contract requires; it strips the first segment to get the
  // key's own name.
  std::string path = "Software\\KelvaroTest";
};

TEST_F(SimRegistryContract, ValuesRoundTripAsUtf8WithTheirTypes) {
  registrycontract::expectValuesRoundTripAsUtf8WithTheirTypes(r, kUser, path);
}

TEST_F(SimRegistryContract, SubkeysEnumerateInOrderAndOnlyEmptyKeysDelete) {
  // Keys are made with createKey, the sim's own way of making a key with its parents.
  registrycontract::expectSubkeysEnumerateInOrderAndOnlyEmptyKeysDelete(
      r, kUser, path, [&](const std::string& key) { r.createKey(kUser, key); });
}

TEST_F(SimRegistryContract, AccessFollowsHowTheKeyWasOpened) {
  registrycontract::expectAccessFollowsHowTheKeyWasOpened(r, kUser, path);
}

}  // namespace
