// Feeds arbitrary bytes to the registry store's format, in memory. Whatever the bytes hold,
// parsing must not crash, and a tree that parses must come back the same from its own
// serialisation: parse(bytes) -> serialise -> parse gives the same tree, and serialising that
// tree gives the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry_store_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::registry::ParseStore;
  using platform::registry::SerializeStore;
  const auto tree = ParseStore(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!tree) return 0;
  const std::string bytes = SerializeStore(*tree);
  const auto again = ParseStore(bytes);
  if (!again || !(*again == *tree)) std::abort();
  if (SerializeStore(*again) != bytes) std::abort();
  return 0;
}
