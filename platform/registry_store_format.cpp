/*
 * Turns a registry tree into the store file's text and back, working on wide text and converting
 * to or from UTF-8 only at the outer edge. Writing walks the tree depth first and puts out a key's
 * line, then its values, then its subkeys. Reading goes line by line: a key line selects the
 * current key, and the value lines after it are added there. One field reader, which holds the
 * unread rest of its line, serves both kinds of line, and a failure at any depth gives up the
 * whole parse, so no partial tree is returned.
 */
#include "platform/registry_store_format.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

namespace platform::registry {

namespace {

constexpr std::wstring_view kHeader = L"scorelane-registry 1";
constexpr std::wstring_view kTrailer = L"end";

// ---- Writing the file's text ----

bool NeedsEscape(wchar_t c) {
  // The cast turns a negative wchar_t into a large number, which the last test catches. Surrogates
  // and values above 0x10FFFF have no valid UTF-8 form and would not survive the conversion
  // unescaped.
  const auto u = static_cast<std::uint32_t>(c);
  return u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF;
}

void AppendHexNumber(std::wstring& out, std::uint32_t n) {
  constexpr wchar_t kDigits[] = L"0123456789abcdef";
  wchar_t digits[8];
  int count = 0;
  // Digits are found lowest first and copied out backwards: 0x1f stores f, then 1, and writes 1f.
  // The loop runs at least once, so 0 gives one digit, and eight slots hold any 32-bit number.
  do {
    digits[count++] = kDigits[n & 0xF];
    n >>= 4;
  } while (n != 0);
  while (count > 0)
    out += digits[--count];
}

void AppendQuoted(std::wstring& out, std::wstring_view text) {
  out += L'"';
  for (const wchar_t c : text) {
    // A raw line feed would end the record and a raw quote would end the field, so neither may
    // reach the file as it is.
    switch (c) {
      case L'"':
        out += L"\\\"";
        break;
      case L'\\':
        out += L"\\\\";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        if (NeedsEscape(c)) {
          out += L"\\u{";
          AppendHexNumber(out, static_cast<std::uint32_t>(c));
          out += L'}';
        } else {
          out += c;
        }
    }
  }
  out += L'"';
}

void AppendHexBytes(std::wstring& out, const std::vector<BYTE>& data) {
  if (data.empty()) {
    out += L'-';
    return;
  }
  constexpr wchar_t kDigits[] = L"0123456789abcdef";
  for (const BYTE b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
}

// A REG_SZ is written as text when its bytes are whole characters ending in a NUL.
std::optional<std::wstring> TextOf(const std::vector<BYTE>& data) {
  // Empty data fails here and is written as hex, so it comes back empty and not as a lone NUL.
  if (data.size() < sizeof(wchar_t) || data.size() % sizeof(wchar_t) != 0) return std::nullopt;
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), data.size());
  if (text.back() != L'\0') return std::nullopt;
  text.pop_back();
  return text;
}

std::vector<BYTE> BytesOf(std::wstring_view text) {
  // The extra zeroed character is the closing NUL: with a 4-byte wchar_t, "ab" becomes 12 bytes.
  std::vector<BYTE> data((text.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
  return data;
}

void AppendValue(std::wstring& out, const Value& value) {
  out += L"value ";
  AppendQuoted(out, value.name);
  // The short forms need both the right type and bytes that fit. A REG_DWORD holding the two bytes
  // 01 00 falls through to the hex form as 4 0100, which keeps its length.
  if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
    DWORD number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    out += L" dword ";
    out += std::to_wstring(number);
  } else if (const auto text = value.type == REG_SZ ? TextOf(value.data) : std::nullopt) {
    out += L" sz ";
    AppendQuoted(out, *text);
  } else {
    out += L' ';
    out += value.type == REG_BINARY ? std::wstring(L"binary") : std::to_wstring(value.type);
    out += L' ';
    AppendHexBytes(out, value.data);
  }
  out += L'\n';
}

void AppendKey(std::wstring& out, const Key& key, std::vector<const std::wstring*>& path) {
  // The path borrows the names from the tree, which must not change during the walk. The pop at
  // the end restores it, so the next sibling does not appear below this key.
  path.push_back(&key.name);
  out += L"key";
  for (const std::wstring* name : path) {
    out += L' ';
    AppendQuoted(out, *name);
  }
  out += L'\n';
  for (const Value& value : key.values)
    AppendValue(out, value);
  for (const Key& child : key.subkeys)
    AppendKey(out, child, path);
  path.pop_back();
}

}  // namespace

std::string SerializeStore(const Key& root) {
  std::wstring out(kHeader);
  out += L'\n';
  // The root has no name to list, so its values need a bare key line before them: the parser
  // refuses a value line that follows no key line.
  if (!root.values.empty()) {
    out += L"key\n";
    for (const Value& value : root.values)
      AppendValue(out, value);
  }
  std::vector<const std::wstring*> path;
  for (const Key& child : root.subkeys)
    AppendKey(out, child, path);
  out += kTrailer;
  out += L'\n';
  return platform::ToUtf8(out);
}

namespace {

// ---- Reading the file's text ----

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::optional<DWORD> ParseDecimal(std::wstring_view digits) {
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. 4294967296 also has
  // ten digits and is caught by the range test after the loop.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<DWORD>(n);
}

std::optional<std::vector<BYTE>> ParseHexBytes(std::wstring_view hex) {
  std::vector<BYTE> data;
  if (hex == L"-") return data;
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    data.push_back(static_cast<BYTE>(high * 16 + low));
  }
  return data;
}

// Reads the space-separated fields of one line.
class LineReader {
 public:
  explicit LineReader(std::wstring_view line) : rest_(line) {}

  bool AtEnd() const { return rest_.empty(); }

  bool Word(std::wstring_view& word) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find(L' ');
    word = rest_.substr(0, end);
    // The space is left for Separator to check and remove. With two spaces in a row, the next call
    // finds an empty word and fails.
    rest_.remove_prefix(end == std::wstring_view::npos ? rest_.size() : end);
    return !word.empty() && Separator();
  }

  bool Quoted(std::wstring& text) {
    text.clear();
    if (rest_.empty() || rest_.front() != L'"') return false;
    size_t i = 1;
    while (true) {
      if (i >= rest_.size()) return false;
      const wchar_t c = rest_[i++];
      // An escaped quote never gets here, because the code below consumes it together with its
      // backslash.
      if (c == L'"') break;
      if (c != L'\\') {
        text += c;
        continue;
      }
      if (i >= rest_.size()) return false;
      const wchar_t escape = rest_[i++];
      switch (escape) {
        case L'"':
        case L'\\':
          text += escape;
          break;
        case L'n':
          text += L'\n';
          break;
        case L'r':
          text += L'\r';
          break;
        case L't':
          text += L'\t';
          break;
        case L'u':
          if (!CodeEscape(i, text)) return false;
          break;
        default:
          return false;
      }
    }
    // The field is cut off only once it has been read whole; on an earlier failure text may hold
    // part of it.
    rest_.remove_prefix(i);
    return Separator();
  }

 private:
  // "{hex}" at i, one to eight digits.
  bool CodeEscape(size_t& i, std::wstring& text) {
    if (i >= rest_.size() || rest_[i] != L'{') return false;
    ++i;
    std::uint32_t code = 0;
    int digits = 0;
    for (; i < rest_.size() && rest_[i] != L'}'; ++i, ++digits) {
      const int digit = HexDigit(rest_[i]);
      // A ninth digit is refused before it is added, so code cannot overflow its 32 bits.
      if (digit < 0 || digits == 8) return false;
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    if (i >= rest_.size() || digits == 0) return false;
    ++i;
    text += static_cast<wchar_t>(code);
    return true;
  }

  // After a field comes the end of the line or one space and another field.
  bool Separator() {
    if (rest_.empty()) return true;
    if (rest_.front() != L' ') return false;
    rest_.remove_prefix(1);
    // A space promises another field, so one at the end of the line is an error.
    return !rest_.empty();
  }

  std::wstring_view rest_;
};

Key* ParseKeyLine(LineReader& reader, Key& root) {
  Key* node = &root;
  while (!reader.AtEnd()) {
    std::wstring name;
    // Key paths are split at backslashes, so a name containing one could not be reached by path.
    if (!reader.Quoted(name) || name.empty() || name.find(L'\\') != std::wstring::npos) {
      return nullptr;
    }
    // Levels already present are reused, whatever their case, and missing ones are created on the
    // way. With no names on the line the loop is skipped and the root is returned.
    Key* child = FindChild(*node, name);
    node = child != nullptr ? child : &AddChild(*node, std::move(name));
  }
  return node;
}

bool ParseValueLine(LineReader& reader, Key& key) {
  Value value;
  std::wstring_view typeWord;
  // Unlike a key's name, a value's name may be empty: that is the key's unnamed value.
  if (!reader.Quoted(value.name) || !reader.Word(typeWord)) return false;
  if (typeWord == L"sz") {
    std::wstring text;
    if (!reader.Quoted(text)) return false;
    value.type = REG_SZ;
    value.data = BytesOf(text);
  } else {
    std::wstring_view field;
    if (!reader.Word(field)) return false;
    if (typeWord == L"dword") {
      const auto number = ParseDecimal(field);
      if (!number) return false;
      value.type = REG_DWORD;
      value.data.resize(sizeof(DWORD));
      std::memcpy(value.data.data(), &*number, sizeof(DWORD));
    } else {
      // Any type number is taken with hex bytes of any length, so 4 0100 comes back as a two-byte
      // REG_DWORD.
      const auto type =
          typeWord == L"binary" ? std::optional<DWORD>(REG_BINARY) : ParseDecimal(typeWord);
      auto data = ParseHexBytes(field);
      if (!type || !data) return false;
      value.type = *type;
      value.data = std::move(*data);
    }
  }
  if (!reader.AtEnd()) return false;
  // A name repeated under one key keeps the place and spelling of its first line and takes the
  // type and data of the last.
  PutValue(key, std::move(value));
  return true;
}

}  // namespace

std::optional<Key> ParseStore(std::string_view bytes) {
  const std::wstring text = platform::FromUtf8(bytes);
  // The conversion replaces malformed sequences, so only valid UTF-8 comes back unchanged.
  if (platform::ToUtf8(text) != bytes) return std::nullopt;
  // The final line feed guarantees that the search in the loop below finds an end for each line.
  if (text.empty() || text.back() != L'\n') return std::nullopt;
  Key root;
  Key* current = nullptr;
  bool sawHeader = false;
  bool sawTrailer = false;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find(L'\n', start);
    const std::wstring_view line(text.data() + start, end - start);
    start = end + 1;
    // This test comes before blank lines and comments are skipped, so even those are refused after
    // the end line.
    if (sawTrailer) return std::nullopt;
    if (!sawHeader) {
      if (line != kHeader) return std::nullopt;
      sawHeader = true;
      continue;
    }
    if (line.empty() || line.front() == L'#') continue;
    if (line == kTrailer) {
      sawTrailer = true;
      continue;
    }
    LineReader reader(line);
    std::wstring_view kind;
    if (!reader.Word(kind)) return std::nullopt;
    if (kind == L"key") {
      // The pointer is looked up again for each key line, because adding a key can move its
      // siblings in their vector and leave older pointers dangling.
      current = ParseKeyLine(reader, root);
      if (current == nullptr) return std::nullopt;
    } else if (kind == L"value" && current != nullptr) {
      if (!ParseValueLine(reader, *current)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!sawTrailer) return std::nullopt;
  return root;
}

}  // namespace platform::registry
