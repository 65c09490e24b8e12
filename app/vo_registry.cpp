#include "app/vo_registry.h"

#include <vector>

#include "platform/debug_output.h"

namespace {

// The name of the subkey or value at index; name is left alone when there is none. Names are
// expected to fit the usual 260 characters; a longer one is still read whole rather than reported
// as missing.
bool NameAt(HKEY key, int index, bool ofValue, std::wstring& name) {
  if (index < 0) return false;
  std::vector<wchar_t> buffer(261);
  while (true) {
    auto size = static_cast<DWORD>(buffer.size());
    const LSTATUS status = ofValue ? RegEnumValueW(key, static_cast<DWORD>(index), buffer.data(),
                                                   &size, nullptr, nullptr, nullptr, nullptr)
                                   : RegEnumKeyExW(key, static_cast<DWORD>(index), buffer.data(),
                                                   &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA && buffer.size() < 65536) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) return false;
    name.assign(buffer.data(), size);
    return true;
  }
}

}  // namespace

CVORegistry::CVORegistry(HKEY root, const std::wstring& path, bool create) {
  const LSTATUS status = create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                  nullptr, &key_, &disposition_)
                                : RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key_);
  if (status != ERROR_SUCCESS) key_ = nullptr;
}

CVORegistry::CVORegistry(const CVORegistry& other) : subkeyPath_(other.subkeyPath_) {
  if (other.key_ == nullptr) return;
  if (RegCreateKeyExW(other.key_, subkeyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key_, &disposition_) == ERROR_SUCCESS) {
    return;
  }
  key_ = nullptr;
  OutputDebugStringW(L"CVORegistry() Copy Constructor: Unable to create subkey: ");
  OutputDebugStringW(subkeyPath_.c_str());
  OutputDebugStringW(L"\n");
}

CVORegistry::~CVORegistry() {
  Close();
}

bool CVORegistry::Close() {
  if (key_ == nullptr) return false;
  RegCloseKey(key_);
  key_ = nullptr;
  return true;
}

DWORD CVORegistry::ReadDword(const std::wstring& name, DWORD defaultValue) {
  DWORD value = 0;
  DWORD type = REG_DWORD;
  DWORD size = sizeof value;
  if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) == ERROR_SUCCESS) {
    return value;
  }
  if (defaultValue != kNoDefault) WriteDword(name, defaultValue);
  return defaultValue;
}

bool CVORegistry::WriteDword(const std::wstring& name, DWORD value) {
  return RegSetValueExW(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value) == ERROR_SUCCESS;
}

std::wstring CVORegistry::ReadString(const std::wstring& name, const std::wstring& defaultValue) {
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return defaultValue;
  }
  // Room for the whole stored size, also when it is not a whole number of characters.
  std::wstring text((size + sizeof(wchar_t) - 1) / sizeof(wchar_t), L'\0');
  if (size > 0 && (RegQueryValueExW(key_, name.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS ||
                   type != REG_SZ)) {
    return defaultValue;
  }
  const size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.erase(end);
  return text;
}

bool CVORegistry::WriteString(const std::wstring& name, const std::wstring& text) {
  if (text.empty()) return false;
  const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        size) == ERROR_SUCCESS;
}

bool CVORegistry::WriteBinary(const std::wstring& name, const BYTE* data, DWORD size) {
  if (data == nullptr) return false;
  return RegSetValueExW(key_, name.c_str(), 0, REG_BINARY, data, size) == ERROR_SUCCESS;
}

DWORD CVORegistry::ValueSize(const std::wstring& name) {
  DWORD size = 0;
  if (RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return 0;
  }
  return size;
}

bool CVORegistry::ValueExists(const std::wstring& name) {
  if (name.empty()) return false;
  return RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool CVORegistry::KeyExists(const std::wstring& subkey) {
  const CVORegistry probe(key_, subkey, false);
  return probe.IsOpen();
}

bool CVORegistry::DeleteValue(const std::wstring& name) {
  return RegDeleteValueW(key_, name.c_str()) == ERROR_SUCCESS;
}

bool CVORegistry::DeleteKeyTree(const std::wstring& subkey) {
  if (subkey.empty()) return false;
  CVORegistry child(key_, subkey, false);
  if (!child.IsOpen()) return false;
  // A key with subkeys cannot be deleted, so the children go first, each with its own tree.
  std::wstring grandchild;
  while (child.FirstSubkey(grandchild)) {
    if (!child.DeleteKeyTree(grandchild)) return false;
  }
  child.Close();
  return RegDeleteKeyW(key_, subkey.c_str()) == ERROR_SUCCESS;
}

bool CVORegistry::FirstSubkey(std::wstring& name) {
  enumerationIndex_ = 0;
  return SubkeyAtIndex(name);
}

bool CVORegistry::NextSubkey(std::wstring& name) {
  ++enumerationIndex_;
  return SubkeyAtIndex(name);
}

bool CVORegistry::SubkeyAt(std::wstring& name, int index) {
  enumerationIndex_ = index;
  return SubkeyAtIndex(name);
}

bool CVORegistry::FirstValueName(std::wstring& name) {
  enumerationIndex_ = 0;
  return ValueNameAtIndex(name);
}

bool CVORegistry::NextValueName(std::wstring& name) {
  ++enumerationIndex_;
  return ValueNameAtIndex(name);
}

bool CVORegistry::SubkeyAtIndex(std::wstring& name) {
  if (NameAt(key_, enumerationIndex_, false, name)) return true;
  name.clear();
  return false;
}

bool CVORegistry::ValueNameAtIndex(std::wstring& name) {
  return NameAt(key_, enumerationIndex_, true, name);
}
