// The registry: a tree of named keys holding named, typed values, reached through the
// platform's functions with the platform's names, numbers and buffer conventions.
//
// Storage is one text file per user, $XDG_CONFIG_HOME/scorelane/registry (XDG_CONFIG_HOME
// defaults to ~/.config and is read at every call), unless the process chose another store
// (UseRegistryStore): a file it names, or a tree in memory. There is no cache: each call reads the
// file, and each change rewrites it atomically (temporary file in the same folder, fsync,
// rename), so another process, or a crash at any moment, sees either the old or the new
// whole file. Only a plain file is read, and opening it never waits. A file that cannot be
// parsed counts as empty and is replaced whole at the next change; one that is there but cannot
// be read (a pipe, a device, no permission, an I/O error) counts as empty and is left as it is:
// changes fail (ERROR_ACCESS_DENIED, or the error's own status) and write nothing. A change that
// cannot be written fails and leaves the old file as it was. The temporary files of changes that
// were killed while writing are removed at the next change that writes.
//
// The user's arrangements stay as they are, with a line on standard error (once per process)
// that says why changes are not stored: a store kept as a link is read through it and a change
// replaces the file it leads to, never the link; a link that leads to no file, and a read-only
// store (its owner's write bit clear), are never replaced, and changes fail with
// ERROR_ACCESS_DENIED; a file larger than 1 MB, far past what the program keeps, is not read at
// all: it counts as empty and is never replaced.
//
// Key paths are backslash-separated relative to the given key. Key and value names compare
// case-insensitively and keep the case they were created with. Sizes are in bytes; texts are
// wchar_t, so a REG_SZ of n characters with its NUL is (n + 1) * sizeof(wchar_t) bytes.
// Every function is safe to call from any thread.
#pragma once

#include <string>
#include <utility>

#include "platform/win_types.h"

struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;
using REGSAM = DWORD;
using LSTATUS = LONG;
struct SECURITY_ATTRIBUTES;

namespace platform::registry_detail {
extern RegistryKeyObject currentUserRoot;
}  // namespace platform::registry_detail

// The predefined root. Closing it is allowed and does nothing.
inline constexpr HKEY HKEY_CURRENT_USER = &platform::registry_detail::currentUserRoot;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access rights. They are accepted and not enforced: the store is the user's own file.
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Dispositions reported by RegCreateKeyExW.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Creates the missing keys of subKey under key (none when subKey is null or empty) and opens
// the last one. disposition, when given, tells whether that key was created or existed.
LSTATUS RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* keyClass,
                        DWORD options, REGSAM desired, SECURITY_ATTRIBUTES* security, HKEY* result,
                        DWORD* disposition);

// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM desired, HKEY* result);

// Releases a handle. ERROR_INVALID_HANDLE for one that is not open.
LSTATUS RegCloseKey(HKEY key);

// Reads a value (a null or empty name is the key's unnamed value). type and size are
// optional outputs; size is in/out: the buffer's size on entry, the value's size on return.
// Null data asks only for type and size. A buffer smaller than the value gives
// ERROR_MORE_DATA, the needed size and nothing copied.
LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                         BYTE* data, DWORD* size);

// Creates or replaces a value with size bytes of data of the given type.
LSTATUS RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type,
                       const BYTE* data, DWORD size);

LSTATUS RegDeleteValueW(HKEY key, const wchar_t* valueName);

// Deletes a key that has no subkeys: ERROR_ACCESS_DENIED when it has some. Handles still
// open on the deleted key then fail with ERROR_KEY_DELETED.
LSTATUS RegDeleteKeyW(HKEY key, const wchar_t* subKey);

// Names the subkey at index (in name's order, ignoring case). nameSize is in characters:
// the buffer's size with room for the NUL on entry, the name's length without it on return.
// ERROR_MORE_DATA when the name does not fit, ERROR_NO_MORE_ITEMS past the last subkey.
// Keys have no class (an empty one is reported) and no recorded write time (zero).
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved,
                      wchar_t* keyClass, DWORD* classSize, FILETIME* lastWriteTime);

// Names the value at index (in the order the values were created), with the buffer rules of
// RegEnumKeyExW for the name and of RegQueryValueExW for type, data and size.
LSTATUS RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* size);

namespace platform {

// Where this process keeps its registry. The user's store is the default; a named file is kept
// by the same rules as the user's (its folder is made when missing and locked for a change); the
// memory store starts empty, lives until another store is chosen, and touches no file.
struct RegistryStore {
  enum class Kind { kUser, kFile, kMemory };
  Kind kind = Kind::kUser;
  std::string file;  // kFile's path

  static RegistryStore User() { return {}; }
  static RegistryStore File(std::string path) { return {Kind::kFile, std::move(path)}; }
  static RegistryStore Memory() { return {Kind::kMemory, {}}; }
};

// Chooses the store for every later call. Handles opened before stay valid as paths of keys,
// now looked up in the new store.
void UseRegistryStore(RegistryStore store);

// The file of the chosen store: the user's for the current environment (empty when no home
// folder can be found), the named one, or empty in memory.
std::string RegistryFilePath();

}  // namespace platform
