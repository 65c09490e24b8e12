// Feeds the update run's judgement of a download with arbitrary transfers: how the transfer
// ended, the answer's status and framing (the input's first four bytes), then its body. Only a
// success that arrived whole and delimited, whose body is one whole document, may be used; a
// used one is parsed and applied as the run applies it, inside a transaction of the fuzzer's own
// that is then rolled back, and one that is not used must leave the document untouched. A
// sentinel row outside every document stays as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/database.h"
#include "tests/fuzz/sentinel_database.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"
#include "update/http_get.h"

namespace {

using fuzzing::Check;
using fuzzing::SentinelIsWhole;

constexpr std::size_t kHeadBytes = 4;

DocumentTransfer TransferOf(const std::uint8_t* head) {
  DocumentTransfer transfer;
  transfer.result = static_cast<HttpGetResult>(head[0] % 3);
  transfer.status = 100 + (head[1] << 8 | head[2]) % 500;
  transfer.delimited = (head[3] & 1) != 0;
  return transfer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool opened = fuzzing::OpenSentinelDatabase("scorelane-transfer-fuzz");
  Check(opened);
  if (size < kHeadBytes) return 0;
  const DocumentTransfer transfer = TransferOf(data);
  // The body as the download buffer holds it: its bytes, then a NUL.
  std::vector<char> bytes(data + kHeadBytes, data + size);
  bytes.push_back('\0');
  const std::string_view body(bytes.data(), bytes.size() - 1);

  const bool used = IsWholeDocument(transfer, body);
  const bool success = transfer.result == HttpGetResult::kWhole && transfer.status >= 200 &&
                       transfer.status <= 299 && transfer.delimited;
  Check(used == (success && CDataTable::IsWhole(body)));
  if (used) {
    Check(body.back() == '$' && std::memchr(body.data(), '\0', body.size()) == nullptr);
  }

  CDataTable table;
  const bool parsed = table.ParseWhole(body);
  if (!CDataTable::IsWhole(body)) {
    Check(!parsed && table.Name().empty() && table.Columns().empty() && table.Rows().empty());
  }
  if (used) {
    CTransaction fuzzer;
    Check(fuzzer.Active());
    ApplyDataTable(table);
  }
  Check(SentinelIsWhole());
  return 0;
}
