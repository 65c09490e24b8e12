#include "data/statement_shape.h"

#include <array>
#include <cstddef>

#include "platform/text.h"

namespace sqlshape {
namespace {

// Digits a 64-bit integer surely holds; a longer number stays in the text, where the engine's
// own reading of it decides (-9223372036854775808 among others).
constexpr std::size_t kMostDigits = 18;

bool IsAsciiAlpha(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}
bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v';
}
// As the dialect's tokenizer reads words: every character beyond ASCII belongs to one.
bool IsWordStart(wchar_t c) {
  return IsAsciiAlpha(c) || c == L'_' || c >= 0x80;
}
bool IsWordPart(wchar_t c) {
  return IsWordStart(c) || IsDigit(c) || c == L'$';
}
// A literal glued to its neighbour (X'41', 5'a') is not one the shape may take out.
bool Glues(wchar_t c) {
  return IsWordPart(c) || c == L'\'' || c == L'"' || c == L'`' || c == L']';
}

bool WordIs(std::wstring_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    wchar_t c = word[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != static_cast<wchar_t>(keyword[i])) return false;
  }
  return true;
}

bool IsAnyOf(std::wstring_view word, std::initializer_list<std::string_view> keywords) {
  for (std::string_view keyword : keywords) {
    if (WordIs(word, keyword)) return true;
  }
  return false;
}

// Appends text as UTF-8: ASCII byte by byte, every other run converted whole, so that a
// surrogate pair is read as the dialect reads it.
void AppendUtf8(std::string& out, std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned long>(text[i]) < 0x80) {
      out += static_cast<char>(text[i]);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && static_cast<unsigned long>(text[end]) >= 0x80)
      ++end;
    out += platform::ToUtf8(text.substr(i, end - i));
    i = end;
  }
}

// Where the scanner is: whether a literal here may become a bound value.
struct Level {
  bool values = false;  // in a clause whose literals are values (WHERE, SET, ...)
  bool frozen = false;  // within parentheses opened where literals stay (result columns, ...)
};

class Scanner {
 public:
  Scanner(std::wstring_view text, Shape& out) : s_(text), out_(out) {}

  bool Run() {
    out_.key.clear();
    out_.literals.clear();
    out_.key.reserve(s_.size() + 8);
    while (i_ < s_.size()) {
      if (!Step()) return false;
    }
    return sawStatement_;
  }

 private:
  bool Step() {
    const wchar_t c = s_[i_];
    if (IsSpace(c)) return Copy(i_ + 1);
    if (c == L'-' && Next(1) == L'-') {
      const std::size_t end = s_.find(L'\n', i_);
      return Copy(end == std::wstring_view::npos ? s_.size() : end);
    }
    if (c == L'/' && Next(1) == L'*') {
      const std::size_t end = s_.find(L"*/", i_ + 2);
      if (end == std::wstring_view::npos) return false;
      return Copy(end + 2);
    }
    if (c == L'\'') return Text();
    if (c == L'"' || c == L'`' || c == L'[') return QuotedName(c == L'[' ? L']' : c);
    if (IsWordStart(c)) return Word();
    if (IsDigit(c) || (c == L'.' && IsDigit(Next(1)))) return Number();
    // Places of the statement's own would be numbered among ours.
    if (c == L'?' || c == L':' || c == L'@' || c == L'$') return false;
    if (c == L'(') {
      levels_.push_back(level_);
      if (!level_.values) level_.frozen = true;
    } else if (c == L')') {
      if (levels_.empty()) return false;
      level_ = levels_.back();
      levels_.pop_back();
    }
    pattern_ = false;
    return Copy(i_ + 1);
  }

  wchar_t Next(std::size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : L'\0'; }

  bool Copy(std::size_t end) {
    AppendUtf8(out_.key, s_.substr(i_, end - i_));
    i_ = end;
    return true;
  }

  // Whether the literal from i_ to end may become a bound value.
  bool Takes(std::size_t end) const {
    if (!level_.values || level_.frozen || pattern_) return false;
    if (i_ > 0 && Glues(s_[i_ - 1])) return false;
    return end >= s_.size() || !Glues(s_[end]);
  }

  bool Text() {
    std::size_t end = i_ + 1;
    for (;; ++end) {
      if (end >= s_.size()) return false;
      if (s_[end] != L'\'') continue;
      if (end + 1 < s_.size() && s_[end + 1] == L'\'') {
        ++end;
        continue;
      }
      ++end;
      break;
    }
    if (!Takes(end)) {
      pattern_ = false;
      return Copy(end);
    }
    Literal literal;
    literal.kind = Literal::Kind::kText;
    std::wstring inner;
    for (std::size_t k = i_ + 1; k + 1 < end; ++k) {
      inner += s_[k];
      if (s_[k] == L'\'') ++k;
    }
    AppendUtf8(literal.text, inner);
    out_.literals.push_back(std::move(literal));
    out_.key += '?';
    i_ = end;
    return true;
  }

  bool QuotedName(wchar_t close) {
    std::size_t end = i_ + 1;
    for (;; ++end) {
      if (end >= s_.size()) return false;
      if (s_[end] != close) continue;
      if (close != L']' && end + 1 < s_.size() && s_[end + 1] == close) {
        ++end;
        continue;
      }
      ++end;
      break;
    }
    pattern_ = false;
    return Copy(end);
  }

  bool Number() {
    std::size_t end = i_;
    bool plain = true;
    while (end < s_.size() && (IsAsciiAlpha(s_[end]) || IsDigit(s_[end]) || s_[end] == L'.')) {
      if (!IsDigit(s_[end])) plain = false;
      ++end;
    }
    std::size_t first = i_;
    while (first + 1 < end && s_[first] == L'0')
      ++first;
    if (!plain || end - first > kMostDigits || !Takes(end)) {
      pattern_ = false;
      return Copy(end);
    }
    Literal literal;
    for (std::size_t k = first; k < end; ++k)
      literal.integer = literal.integer * 10 + (s_[k] - L'0');
    out_.literals.push_back(std::move(literal));
    out_.key += '?';
    i_ = end;
    return true;
  }

  bool Word() {
    std::size_t end = i_ + 1;
    while (end < s_.size() && IsWordPart(s_[end]))
      ++end;
    const std::wstring_view word = s_.substr(i_, end - i_);
    if (!sawStatement_) {
      if (!IsAnyOf(word, {"select", "insert", "update", "delete", "replace", "with"})) return false;
      sawStatement_ = true;
    }
    pattern_ = IsAnyOf(word, {"like", "glob", "regexp", "match", "escape"});
    if (IsAnyOf(word, {"where", "on", "having", "set", "values", "limit", "offset"})) {
      level_.values = true;
    } else if (IsAnyOf(word, {"select", "from", "order", "group", "window", "returning", "into",
                              "join", "using", "union", "intersect", "except", "insert", "update",
                              "delete", "replace", "with"})) {
      level_.values = false;
    }
    return Copy(end);
  }

  std::wstring_view s_;
  Shape& out_;
  std::size_t i_ = 0;
  Level level_;
  std::vector<Level> levels_;
  bool pattern_ = false;
  bool sawStatement_ = false;
};

}  // namespace

bool ShapeOf(std::wstring_view statement, Shape& out) {
  return Scanner(statement, out).Run();
}

}  // namespace sqlshape
