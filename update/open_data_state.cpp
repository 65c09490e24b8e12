/*
 * Keeps pairs of item and value in the opendata table, with the file tags, the update time and the
 * page's line built on top. Reads go through StoredValue, which takes a missing table for a
 * missing value, and writes through StoreValue, which makes the table when needed.
 */
#include "update/open_data_state.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "data/database.h"
#include "data/sql_text.h"
#include "league/settings.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kMaxValueLength = 255;

void EnsureTable(CRowset& rowset) {
  // The query only tests whether the table can be read; its rows do not matter. The result of the
  // CREATE is not looked at, because the INSERT that follows fails if there is still no table.
  if (!rowset.Execute(L"SELECT item FROM opendata WHERE item=''")) {
    rowset.Execute(L"CREATE TABLE opendata (item NVARCHAR(255), value NVARCHAR(255) );");
  }
}

std::wstring StoredValue(CDatabase& database, const std::wstring& item) {
  CRowset rowset(database);
  if (!rowset.Execute(
          fmt::format(L"SELECT value FROM opendata WHERE item='{}'", SqlQuoted(item)))) {
    return {};
  }
  if (rowset.FirstRow() != S_OK) return {};
  const wchar_t* value = rowset.TextOf(L"value");
  return value != nullptr ? std::wstring(value) : std::wstring();
}

bool StoreValue(CDatabase& database, const std::wstring& item, const std::wstring& value) {
  // Measured before quoting, since the limit belongs to the stored text and not to the statement.
  if (item.size() > kMaxValueLength || value.size() > kMaxValueLength) return false;
  CTransaction transaction(database);
  if (!transaction.Active()) return false;
  CRowset rowset(database);
  EnsureTable(rowset);
  const std::wstring key = SqlQuoted(item);
  // Removes the earlier value, so that an item keeps a single row; for a new item it deletes
  // nothing.
  rowset.Execute(fmt::format(L"DELETE FROM opendata WHERE item='{}'", key));
  if (!rowset.Execute(fmt::format(L"INSERT INTO opendata (item,value) VALUES ('{}','{}');", key,
                                  SqlQuoted(value)))) {
    return false;
  }
  return transaction.Commit();
}

// The prefix keeps file tags apart from the "updated" item: "repo/a.txt" is stored under "etag
// repo/a.txt".
std::wstring TagItem(const std::string& file) {
  return L"etag " + platform::FromUtf8(file);
}

}  // namespace

std::string StoredFileTag(CDatabase& database, const std::string& file) {
  return platform::ToUtf8(StoredValue(database, TagItem(file)));
}

bool StoreFileTag(CDatabase& database, const std::string& file, const std::string& etag) {
  return StoreValue(database, TagItem(file), platform::FromUtf8(etag));
}

std::wstring LastOpenDataUpdate(CDatabase& database) {
  return StoredValue(database, L"updated");
}

bool StoreLastOpenDataUpdate(CDatabase& database, const SYSTEMTIME& time) {
  // Padded with zeros, so 5 March 2025, 7:04 becomes "2025-03-05 07:04" and the texts sort by
  // time.
  return StoreValue(database, L"updated",
                    fmt::format(L"{:04}-{:02}-{:02} {:02}:{:02}", time.wYear, time.wMonth,
                                time.wDay, time.wHour, time.wMinute));
}

std::wstring OpenDataFreshnessLine(CDatabase& database) {
  const std::wstring time = LastOpenDataUpdate(database);
  if (time.empty()) return {};
  return Translate(L"Last brought up to date") + L": " + time;
}
