/*
 * Exercises a registry wrapper class against a registry kept in a temporary configuration folder,
 * so that tests start with just one key and leave the user's settings alone. Values are written
 * through the wrapper, or with plain registry calls where it could not produce the bytes wanted,
 * and then read back through the wrapper or a separate handle. The tests fix what callers depend
 * on: which reads store their default, which writes are refused, what an enumeration leaves in the
 * name at its end, and how objects without an open key behave.
 */
#include "app/vo_registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kPath[] = L"Software\\Ordwyn\\Test";

// Points XDG_CONFIG_HOME at a fresh folder for each test; the key kPath exists in it.
class VORegistryTest : public ::testing::Test {
 protected:
  // Creates the key once, through a temporary object that is gone after the statement. Tests can
  // therefore open kPath with false as the last argument and still find it.
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    ASSERT_TRUE(CVORegistry(HKEY_CURRENT_USER, kPath, true).IsOpen());
  }

  // The type and size of a value as a fresh handle sees it; nothing when it is missing.
  static std::optional<std::pair<DWORD, DWORD>> TypeAndSize(const std::wstring& name) {
    // Uses the registry calls directly, so that a mistake in the wrapper's own size or existence
    // checks cannot hide itself.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    DWORD type = REG_NONE;
    DWORD size = 0;
    // With a null data pointer the call reports just the type and the size in bytes.
    const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    // Closed before the status is looked at, so the handle is released on both ways out.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::pair(type, size);
  }

  // The order of these three members matters. They are initialised from top to bottom, so the
  // folder exists before its path is taken and the variable is set before SetUp touches the
  // registry. They are destroyed in reverse, so the variable's scope ends before the folder goes.
  TempFolder folder_;
  fs::path root_ = folder_.Path();
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", root_.string()};
};

TEST_F(VORegistryTest, ConstructorOpensOrCreatesAndReportsHow) {
  {
    // A key that could not be opened has disposition 0, which is neither of the two values
    // expected below for a created and an existing key.
    const CVORegistry missing(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Other", false);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Disposition(), 0u);
  }
  // This handle is opened before "Other" exists and is asked again after its creation, so it also
  // shows that an open object sees subkeys made later through another one.
  CVORegistry software(HKEY_CURRENT_USER, L"Software\\Ordwyn", false);
  EXPECT_FALSE(software.KeyExists(L"Other")) << "opening does not create";
  {
    const CVORegistry created(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Other", true);
    EXPECT_TRUE(created.IsOpen());
    EXPECT_EQ(created.Disposition(), REG_CREATED_NEW_KEY);
  }
  const CVORegistry existing(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Other", true);
  EXPECT_EQ(existing.Disposition(), REG_OPENED_EXISTING_KEY);
  EXPECT_TRUE(software.KeyExists(L"Other"));
  EXPECT_TRUE(software.Close());
  EXPECT_FALSE(software.Close()) << "nothing left to close";
}

// A read can write: a missing value is created with the default, even when that is 0. Passing
// kNoDefault prevents this; the read then returns 57072 and the value stays missing.
TEST_F(VORegistryTest, ReadDwordStoresTheDefaultUnlessItIsTheMarker) {
  struct Case {
    const char* what;
    std::optional<DWORD> stored;
    DWORD defaultValue;
    DWORD expected;
    std::optional<std::pair<DWORD, DWORD>> afterwards;  // type and size of the value
  };
  const std::vector<Case> cases = {
      {"missing, default stored", std::nullopt, 5, 5, std::pair(REG_DWORD, 4u)},
      {"missing, zero stored", std::nullopt, 0, 0, std::pair(REG_DWORD, 4u)},
      {"missing, marker", std::nullopt, CVORegistry::kNoDefault, 57072, std::nullopt},
      {"present", 9, 5, 9, std::pair(REG_DWORD, 4u)},
      {"present, marker", 9, CVORegistry::kNoDefault, 9, std::pair(REG_DWORD, 4u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVORegistry key(HKEY_CURRENT_USER, kPath, true);
    // The result is ignored because on the first pass there is nothing to delete. Later passes
    // remove what the case before left.
    key.DeleteValue(L"number");
    if (c.stored) {
      ASSERT_TRUE(key.WriteDword(L"number", *c.stored));
    }
    EXPECT_EQ(key.ReadDword(L"number", c.defaultValue), c.expected);
    EXPECT_EQ(TypeAndSize(L"number"), c.afterwards);
    if (c.afterwards) {
      // A different default exposes whether the first read stored anything. After a missing value
      // was read with default 5, this read must give 5 and not 1234.
      EXPECT_EQ(key.ReadDword(L"number", 1234), c.expected) << "stored, so read back";
    }
  }
}

TEST_F(VORegistryTest, ReadDwordTakesTheBytesOfAnyShortEnoughValue) {
  CVORegistry key(HKEY_CURRENT_USER, kPath, true);
  // The lowest byte comes first, so 78 56 34 12 reads as 0x12345678. With just two bytes, 34 12,
  // the upper half is zero and the result is 0x1234.
  const BYTE four[] = {0x78, 0x56, 0x34, 0x12};
  const BYTE two[] = {0x34, 0x12};
  ASSERT_TRUE(key.WriteBinary(L"four", four, 4));
  ASSERT_TRUE(key.WriteBinary(L"two", two, 2));
  EXPECT_EQ(key.ReadDword(L"four", 0), 0x12345678u);
  EXPECT_EQ(key.ReadDword(L"two", 0), 0x1234u);
  const BYTE five[] = {0x78, 0x56, 0x34, 0x12, 0x01};
  ASSERT_TRUE(key.WriteBinary(L"five", five, 5));
  EXPECT_EQ(key.ReadDword(L"five", 7), 7u) << "one byte past a number";

  // A longer value cannot be read as a number. The marker keeps it; another default
  // replaces it.
  ASSERT_TRUE(key.WriteString(L"text", L"long text"));
  // The text needs ten characters with its NUL, far more than the four bytes of a number. Order
  // matters here: the read with the marker must come first, because the read with default 3
  // overwrites the text with a REG_DWORD.
  EXPECT_EQ(key.ReadDword(L"text", CVORegistry::kNoDefault), 57072u);
  EXPECT_EQ(key.ReadString(L"text", L""), L"long text");
  EXPECT_EQ(key.ReadDword(L"text", 3), 3u);
  EXPECT_EQ(TypeAndSize(L"text"), std::pair(REG_DWORD, 4u));
}

TEST_F(VORegistryTest, StringsRoundTripAndEmptyTextIsNotWritten) {
  CVORegistry key(HKEY_CURRENT_USER, kPath, true);
  ASSERT_TRUE(key.WriteString(L"server", L"scores.example"));
  // The stored size includes the terminating NUL: 14 characters of text make 15.
  EXPECT_EQ(TypeAndSize(L"server"), std::pair(REG_SZ, static_cast<DWORD>(15 * sizeof(wchar_t))));
  EXPECT_EQ(key.ReadString(L"server", L"localhost"), L"scores.example");

  // Empty text is refused and leaves the value as it was, so WriteString cannot be used to clear a
  // setting; DeleteValue does that.
  EXPECT_FALSE(key.WriteString(L"empty", L""));
  EXPECT_FALSE(key.ValueExists(L"empty"));
  EXPECT_FALSE(key.WriteString(L"server", L""));
  EXPECT_EQ(key.ReadString(L"server", L""), L"scores.example") << "the old text stays";

  ASSERT_TRUE(key.WriteDword(L"number", 7));
  struct Case {
    const wchar_t* name;
    const wchar_t* defaultValue;
    std::wstring expected;
  };
  // Unlike ReadDword, ReadString does not store its default: the second read of "missing" gives
  // the empty text and not "localhost". A value of another type counts as unreadable and gives the
  // default too.
  for (const Case& c : {Case{L"missing", L"localhost", L"localhost"}, Case{L"missing", L"", L""},
                        Case{L"number", L"fallback", L"fallback"}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(key.ReadString(c.name, c.defaultValue), c.expected);
  }
}

TEST_F(VORegistryTest, ReadStringStopsAtTheFirstNulOrTheEndOfTheBytes) {
  CVORegistry key(HKEY_CURRENT_USER, kPath, true);
  struct Case {
    const char* what;
    std::vector<wchar_t> characters;
    size_t extraBytes;
    std::wstring expected;
  };
  // The third case has two bytes left over after "ab", half of a four-byte wchar_t, and they must
  // not add a character. The last case is a value that exists with no bytes, which reads as empty
  // text and not as the default.
  const std::vector<Case> cases = {
      {"inner NUL", {L'a', L'\0', L'b', L'\0'}, 0, L"a"},
      {"no NUL", {L'a', L'b'}, 0, L"ab"},
      {"half a character more", {L'a', L'b'}, 2, L"ab"},
      {"nothing", {}, 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> bytes(c.characters.size() * sizeof(wchar_t) + c.extraBytes, 0);
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!c.characters.empty()) {
      std::memcpy(bytes.data(), c.characters.data(), c.characters.size() * sizeof(wchar_t));
    }
    // Written with the plain call because it stores exactly the bytes given, with no NUL added.
    // The value sits directly under HKEY_CURRENT_USER, which the empty path below opens.
    ASSERT_EQ(RegSetValueExW(HKEY_CURRENT_USER, L"raw", 0, REG_SZ, bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    CVORegistry root(HKEY_CURRENT_USER, L"", false);
    EXPECT_EQ(root.ReadString(L"raw", L"default"), c.expected);
  }
}

TEST_F(VORegistryTest, BinaryValuesAndTheirSizes) {
  CVORegistry key(HKEY_CURRENT_USER, kPath, true);
  const BYTE data[] = {1, 2, 3};
  // A null pointer is refused although a size is given, while a valid pointer with size 0 further
  // down creates an empty value.
  EXPECT_FALSE(key.WriteBinary(L"none", nullptr, 3));
  EXPECT_FALSE(key.ValueExists(L"none"));
  ASSERT_TRUE(key.WriteBinary(L"three", data, 3));
  ASSERT_TRUE(key.WriteBinary(L"zero", data, 0));
  ASSERT_TRUE(key.WriteString(L"text", L"abc"));
  EXPECT_EQ(key.ValueSize(L"three"), 3u);
  // Size 0 is reported for an empty value as well as for a missing one, so ValueExists is needed
  // to tell them apart.
  EXPECT_EQ(key.ValueSize(L"zero"), 0u);
  EXPECT_TRUE(key.ValueExists(L"zero")) << "an empty value exists";
  EXPECT_EQ(key.ValueSize(L"text"), 4 * sizeof(wchar_t));
  EXPECT_EQ(key.ValueSize(L"missing"), 0u);
  EXPECT_EQ(TypeAndSize(L"three"), std::pair(REG_BINARY, 3u));
}

TEST_F(VORegistryTest, ValueExistsAndDeleteValue) {
  CVORegistry key(HKEY_CURRENT_USER, kPath, true);
  // Writing under the empty name works, yet ValueExists answers false for it, so that answer does
  // not prove the unnamed value is absent.
  ASSERT_TRUE(key.WriteDword(L"", 1)) << "the unnamed value of the key";
  EXPECT_FALSE(key.ValueExists(L"")) << "the empty name is never asked about";
  ASSERT_TRUE(key.WriteDword(L"favteam", 0));
  EXPECT_TRUE(key.ValueExists(L"favteam"));
  EXPECT_TRUE(key.DeleteValue(L"favteam"));
  EXPECT_FALSE(key.ValueExists(L"favteam"));
  EXPECT_FALSE(key.DeleteValue(L"favteam"));
}

TEST_F(VORegistryTest, DeleteKeyTreeRemovesANestedTreeAndNothingElse) {
  // Builds branches of different depth plus a neighbour, "Keep". Creating a path also creates the
  // keys above it, so "a" and "y" need no entries of their own.
  for (const wchar_t* path :
       {L"Software\\Ordwyn\\Test\\Tree\\a\\x", L"Software\\Ordwyn\\Test\\Tree\\a\\y\\z",
        L"Software\\Ordwyn\\Test\\Tree\\b", L"Software\\Ordwyn\\Test\\Keep"}) {
    CVORegistry key(HKEY_CURRENT_USER, path, true);
    ASSERT_TRUE(key.WriteDword(L"v", 1));
  }
  CVORegistry test(HKEY_CURRENT_USER, kPath, false);
  // The empty path is refused and does not stand for the object's own key, so the tree built above
  // is still there for the next calls.
  EXPECT_FALSE(test.DeleteKeyTree(L""));
  EXPECT_FALSE(test.DeleteKeyTree(L"Missing"));
  EXPECT_TRUE(test.DeleteKeyTree(L"Tree"));
  EXPECT_FALSE(test.KeyExists(L"Tree"));
  EXPECT_TRUE(test.KeyExists(L"Keep"));
  std::wstring name;
  // "Keep" comes first and nothing follows it, so the whole of "Tree" is gone and its neighbour is
  // the one subkey left.
  EXPECT_TRUE(test.FirstSubkey(name));
  EXPECT_EQ(name, L"Keep");
  EXPECT_FALSE(test.NextSubkey(name));
  // Read with the marker so that the check cannot create the value it looks for: the 1 must be the
  // one written in the loop above.
  EXPECT_EQ(CVORegistry(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Test\\Keep", false)
                .ReadDword(L"v", CVORegistry::kNoDefault),
            1u);

  // A subkey path reaches below the object's key too.
  CVORegistry(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Test\\Keep\\Deep\\Er", true);
  EXPECT_TRUE(test.DeleteKeyTree(L"Keep\\Deep"));
  EXPECT_TRUE(test.KeyExists(L"Keep"));
  EXPECT_FALSE(test.KeyExists(L"Keep\\Deep"));
}

// Names are read into room for 260 characters first and into more when they need it: a name
// at that room, one past it and past the next step comes back whole.
TEST_F(VORegistryTest, EnumeratesNamesOfAnyLengthWhole) {
  // With its NUL, a name of 259 characters takes 260 and one of 260 takes 261, so the short
  // lengths lie on both sides of the first limit. The length 5000 is far beyond it.
  for (const std::size_t length : {259u, 260u, 261u, 520u, 521u, 522u, 5000u}) {
    SCOPED_TRACE(length);
    // A parent key for each length leaves a single subkey and a single value in it, so the first
    // name found must be the one just made.
    const std::wstring path = std::wstring(kPath) + L"\\Names" + std::to_wstring(length);
    const std::wstring subkey(length, L'k');
    const std::wstring value(length, L'v');
    CVORegistry(HKEY_CURRENT_USER, path + L"\\" + subkey, true);
    CVORegistry key(HKEY_CURRENT_USER, path, false);
    ASSERT_TRUE(key.WriteDword(value, 1));
    std::wstring name;
    ASSERT_TRUE(key.FirstSubkey(name));
    EXPECT_EQ(name, subkey);
    ASSERT_TRUE(key.FirstValueName(name));
    EXPECT_EQ(name, value);
  }
}

// Subkeys are created as b, a, c and come back sorted, while value names come back in the order
// they were written. Their ends differ too: a failed subkey step empties the name, and a failed
// value step leaves it unchanged.
TEST_F(VORegistryTest, EnumeratesSubkeysAndValueNames) {
  for (const wchar_t* path :
       {L"Software\\Ordwyn\\Test\\b", L"Software\\Ordwyn\\Test\\a", L"Software\\Ordwyn\\Test\\c"}) {
    CVORegistry(HKEY_CURRENT_USER, path, true);
  }
  CVORegistry key(HKEY_CURRENT_USER, kPath, false);
  ASSERT_TRUE(key.WriteDword(L"second", 2));
  ASSERT_TRUE(key.WriteDword(L"first", 1));

  std::vector<std::wstring> subkeys;
  std::wstring name;
  for (bool more = key.FirstSubkey(name); more; more = key.NextSubkey(name)) {
    subkeys.push_back(name);
  }
  EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(name, L"") << "the step past the end leaves the empty name";
  // SubkeyAt also moves the position that NextSubkey continues from: after index 1, "b", the next
  // step gives index 2, "c". Indexes 3 and -1 lie outside the three subkeys, so they fail and
  // empty the name.
  EXPECT_TRUE(key.SubkeyAt(name, 1));
  EXPECT_EQ(name, L"b");
  EXPECT_TRUE(key.NextSubkey(name)) << "a step goes on from the given index";
  EXPECT_EQ(name, L"c");
  EXPECT_FALSE(key.SubkeyAt(name, 3));
  EXPECT_EQ(name, L"");
  name = L"junk";
  EXPECT_FALSE(key.SubkeyAt(name, -1));
  EXPECT_EQ(name, L"");

  std::vector<std::wstring> values;
  for (bool more = key.FirstValueName(name); more; more = key.NextValueName(name)) {
    values.push_back(name);
  }
  EXPECT_EQ(values, (std::vector<std::wstring>{L"second", L"first"}));
  EXPECT_EQ(name, L"first") << "the step past the end leaves the name alone";

  // An empty key shows the same difference on the very first step: the value call keeps "junk",
  // the subkey call clears it.
  CVORegistry empty(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Test\\a", false);
  name = L"junk";
  EXPECT_FALSE(empty.FirstValueName(name));
  EXPECT_EQ(name, L"junk");
  EXPECT_FALSE(empty.FirstSubkey(name));
  EXPECT_EQ(name, L"");
}

TEST_F(VORegistryTest, CopyOpensASecondHandleOnTheSameKey) {
  // Held in an optional so that the original can be destroyed while the copy is still in scope.
  std::optional<CVORegistry> original;
  original.emplace(HKEY_CURRENT_USER, kPath, true);
  ASSERT_TRUE(original->WriteDword(L"v", 4));
  testing::internal::CaptureStderr();
  const CVORegistry copy(*original);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  original.reset();
  ASSERT_TRUE(copy.IsOpen()) << "the copy outlives the original's handle";
  // A copy of the copy does the reading, since ReadDword may store a default and the first copy is
  // const. It also shows that a copy can itself be copied after the original is gone.
  CVORegistry reader(copy);
  EXPECT_EQ(reader.ReadDword(L"v", 0), 4u);

  // Copying an object without an open key gives another one without a key, and prints nothing
  // because this is not a failure.
  const CVORegistry none(HKEY_CURRENT_USER, L"Missing", false);
  testing::internal::CaptureStderr();
  const CVORegistry copyOfNone(none);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(copyOfNone.IsOpen());
}

TEST_F(VORegistryTest, CopyOfADeletedKeyFailsAndSaysSo) {
  const CVORegistry doomed(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Test\\Doomed", true);
  // Deletes the key through a different object while "doomed" still holds its handle. The copy has
  // to open the key anew, which can no longer work, so it reports to stderr and stays closed.
  ASSERT_TRUE(CVORegistry(HKEY_CURRENT_USER, kPath, false).DeleteKeyTree(L"Doomed"));
  testing::internal::CaptureStderr();
  const CVORegistry copy(doomed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CVORegistry() Copy Constructor: Unable to create subkey: \n");
  EXPECT_FALSE(copy.IsOpen());
}

// Calls on an object that never got a key fail quietly: reads return the default given, sizes are
// 0 and the rest return false. ReadDword cannot store its default here but still returns it.
TEST_F(VORegistryTest, WithoutAKeyReadsGiveDefaultsAndWritesFail) {
  CVORegistry key(HKEY_CURRENT_USER, L"Missing", false);
  ASSERT_FALSE(key.IsOpen());
  const BYTE data[] = {1};
  std::wstring name = L"junk";
  EXPECT_EQ(key.ReadDword(L"v", 5), 5u);
  EXPECT_FALSE(key.WriteDword(L"v", 5));
  EXPECT_EQ(key.ReadString(L"v", L"default"), L"default");
  EXPECT_FALSE(key.WriteString(L"v", L"text"));
  EXPECT_FALSE(key.WriteBinary(L"v", data, 1));
  EXPECT_EQ(key.ValueSize(L"v"), 0u);
  EXPECT_FALSE(key.ValueExists(L"v"));
  EXPECT_FALSE(key.KeyExists(L"Software"));
  EXPECT_FALSE(key.DeleteValue(L"v"));
  EXPECT_FALSE(key.DeleteKeyTree(L"Software"));
  EXPECT_FALSE(key.FirstValueName(name));
  EXPECT_FALSE(key.FirstSubkey(name));
  // Looks from the root key to make sure that none of the failed writes created the key after all.
  EXPECT_FALSE(CVORegistry(HKEY_CURRENT_USER, L"", false).KeyExists(L"Missing"))
      << "nothing was created on the way";
}

}  // namespace
