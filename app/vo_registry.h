// CVORegistry: one open registry key, owned for the object's lifetime. Objects are meant to
// live on the stack of the function that uses them; the destructor closes the key.
//
// When the key could not be opened or created the object holds none: reads then give their
// defaults and writes fail. Value names are exact texts; the empty name is the key's unnamed
// value. The enumeration functions share one position, so First/Next walk one list at a time.
#pragma once

#include <string>

#include "platform/registry.h"

class CVORegistry {
 public:
  // Opens path under root; with create set, creates the missing keys first.
  CVORegistry(HKEY root, const std::wstring& path, bool create);

  // Opens, under other's key, other's subkey path (empty: other's key itself) as a second,
  // independent handle. Failure leaves this object without a key and says so on the
  // debugger output.
  CVORegistry(const CVORegistry& other);
  CVORegistry& operator=(const CVORegistry&) = delete;

  virtual ~CVORegistry();

  bool IsOpen() const { return key_ != nullptr; }
  // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY after creation; 0 otherwise.
  DWORD Disposition() const { return disposition_; }

  // Closes the key; true when there was one.
  bool Close();

  // The value's first four bytes as a number, whatever its type. When it cannot be read
  // (missing, or longer than four bytes), defaultValue is stored under the name and returned;
  // kNoDefault instead leaves the value alone and is returned as it is.
  static constexpr DWORD kNoDefault = 57072;
  DWORD ReadDword(const std::wstring& name, DWORD defaultValue);
  bool WriteDword(const std::wstring& name, DWORD value);

  // The text of a REG_SZ value (up to its first NUL); defaultValue for anything else.
  std::wstring ReadString(const std::wstring& name, const std::wstring& defaultValue);
  // Stores text with its NUL as REG_SZ. An empty text is not stored and gives false.
  bool WriteString(const std::wstring& name, const std::wstring& text);
  // Stores size bytes as REG_BINARY. Null data is not stored and gives false.
  bool WriteBinary(const std::wstring& name, const BYTE* data, DWORD size);

  // The value's size in bytes; 0 when it is missing.
  DWORD ValueSize(const std::wstring& name);
  // False for the empty name, which is never asked about.
  bool ValueExists(const std::wstring& name);
  bool KeyExists(const std::wstring& subkey);
  bool DeleteValue(const std::wstring& name);
  // Deletes subkey with everything below it, deepest keys first. An empty name gives false.
  bool DeleteKeyTree(const std::wstring& subkey);

  // Subkey names by position: true and the name when there is a subkey at the position,
  // false and the empty name otherwise.
  bool FirstSubkey(std::wstring& name);
  bool NextSubkey(std::wstring& name);
  bool SubkeyAt(std::wstring& name, int index);

  // Value names by position: true and the name when there is a value at the position, false
  // with name unchanged otherwise.
  bool FirstValueName(std::wstring& name);
  bool NextValueName(std::wstring& name);

 private:
  bool SubkeyAtIndex(std::wstring& name);
  bool ValueNameAtIndex(std::wstring& name);

  HKEY key_ = nullptr;
  DWORD disposition_ = 0;
  int enumerationIndex_ = 0;
  std::wstring subkeyPath_;
};
