#include "league/settings.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>  // wide-character format strings

#include <utility>

#include "data/database.h"
#include "data/sql_text.h"
#include "platform/mutex.h"

namespace {

struct LanguageState {
  std::wstring language = L"english";
  TranslationMap map;
};

// The active language with its map. Readers take a reference to the whole state under the
// lock and read it after releasing it; LoadLanguage builds a new state aside and swaps it in,
// so a reader never sees a half-built map.
class ActiveState {
 public:
  std::shared_ptr<const LanguageState> Get() {
    platform::MutexLock lock(mutex_);
    return state_;
  }
  void Replace(std::shared_ptr<const LanguageState> state) {
    platform::MutexLock lock(mutex_);
    state_.swap(state);
  }

 private:
  platform::Mutex mutex_;
  std::shared_ptr<const LanguageState> state_ SL_GUARDED_BY(mutex_) =
      std::make_shared<const LanguageState>();
};

ActiveState& Active() {
  static ActiveState active;
  return active;
}

std::wstring TextOrEmpty(const wchar_t* text) {
  return text == nullptr ? std::wstring() : text;
}

// Fills state with the stored keyword and its translations; false when the translations
// could not be read.
bool ReadLanguage(CDatabase& database, LanguageState& state) {
  CRowset rowset(database);
  if (rowset.Execute(L"SELECT value FROM settings WHERE name='language'")) {
    const DWORD count = rowset.RowCount();
    const HRESULT status = rowset.FirstRow();
    if (status >= 0 && count != 0) state.language = TextOrEmpty(rowset.TextOf(L"value"));
  }
  if (!IsPlainIdentifier(state.language)) return false;

  if (!rowset.Execute(
          fmt::sprintf(L"SELECT english AS word, %s FROM translations;", state.language))) {
    return false;
  }
  // A later row of the same word overrides an earlier one.
  rowset.ForEachRow([&] {
    state.map[TextOrEmpty(rowset.TextOf(L"word"))] = TextOrEmpty(rowset.TextOf(state.language));
  });
  return true;
}

}  // namespace

std::wstring GetLastChange(CDatabase& database) {
  CRowset rowset(database);
  // The table has no id column, so this probe fails even when the table exists; the CREATE
  // TABLE then fails harmlessly.
  if (!rowset.Execute(L"SELECT * FROM settings WHERE id=0;")) {
    rowset.Execute(L"CREATE TABLE settings (name NVARCHAR(32), value NVARCHAR(255) );");
  }
  if (!rowset.Execute(L"SELECT value FROM settings WHERE name='lastchange';")) return {};
  if (rowset.FirstRow() != S_OK) return {};
  return TextOrEmpty(rowset.TextOf(L"value"));
}

bool SetLastChange(CDatabase& database, const std::wstring& mark) {
  const std::wstring value = SqlQuoted(mark);
  CRowset rowset(database);
  rowset.Execute(L"SELECT * FROM settings WHERE name='lastchange';");
  if (rowset.RowCount() == 0) {
    rowset.Execute(
        fmt::sprintf(L"INSERT INTO settings (name,value) VALUES ('lastchange','%s');", value));
  }
  rowset.Execute(fmt::sprintf(L"UPDATE settings SET value='%s' WHERE name='lastchange'", value));
  return true;
}

bool LoadLanguage(CDatabase& database) {
  auto state = std::make_shared<LanguageState>();
  const bool read = ReadLanguage(database, *state);
  Active().Replace(std::move(state));
  return read;
}

bool SaveLanguage(CDatabase& database, const std::wstring& keyword) {
  const std::wstring value = SqlQuoted(keyword);
  CRowset rowset(database);
  if (!rowset.Execute(L"SELECT value FROM settings WHERE name='language';")) return true;
  if (rowset.RowCount() != 0) {
    rowset.Execute(fmt::sprintf(L"UPDATE settings SET value='%s' WHERE name='language';", value));
  } else {
    rowset.Execute(
        fmt::sprintf(L"INSERT INTO settings (name,value) VALUES('language','%s');", value));
  }
  return true;
}

std::wstring_view EnglishText(std::wstring_view word) {
  // Keys are matched byte for byte against the translations the update server delivers and the
  // status texts the update run reports, so their misspellings stay in the keys; only what is
  // shown is spelled right.
  static constexpr std::pair<std::wstring_view, std::wstring_view> kRespelled[] = {
      {L"No internet conncetion available", L"No internet connection available"},
      {L"Update failes. (Error #1001)", L"Update failed. (Error #1001)"},
      {L"Update failes. (Error #1003)", L"Update failed. (Error #1003)"},
  };
  for (const auto& [key, text] : kRespelled) {
    if (word == key) return text;
  }
  return word;
}

std::wstring Translate(std::wstring_view word) {
  const auto state = Active().Get();
  const auto found = state->map.find(word);
  if (found == state->map.end() || found->second.empty() || found->second == word)
    return std::wstring(EnglishText(word));
  return found->second;
}

std::wstring ActiveLanguage() {
  return Active().Get()->language;
}

std::shared_ptr<const TranslationMap> Translations() {
  auto state = Active().Get();
  // Shares ownership of the whole state, so the map lives as long as the caller holds it.
  return std::shared_ptr<const TranslationMap>(state, &state->map);
}
