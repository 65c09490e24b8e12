// An answer to one request as the server writes it: its status, its header fields and its body,
// which is either a text of its own or pieces of bytes held elsewhere (a published document,
// kept alive by holder for as long as the answer is being written), so that answering costs no
// copy of a document however many clients are being answered or however slowly they read.
//
// HeadText writes the status line and the fields ordered by name ignoring case, with
// "Content-Length" (the body's, also for HEAD) and, as the connection goes on, "Connection:
// close" or "Connection: keep-alive" (none when HTTP/1.1 keeps it anyway); a HEAD answer says
// "Accept-Ranges: bytes" as well.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::vector<std::string_view> pieces;  // the body instead, when body is empty
  std::shared_ptr<const void> holder;    // keeps the pieces' bytes

  void SetHeader(std::string name, std::string value);
  // The body as one text of its own, with its Content-Type.
  void SetBody(std::string bytes, std::string type);
  // The body as pieces of held bytes, with its Content-Type.
  void SetPieces(std::vector<std::string_view> bytes, std::shared_ptr<const void> keeper,
                 std::string type);
  std::size_t BodySize() const;
};

enum class ConnectionField { kNone, kClose, kKeepAlive };

std::string HeadText(const HttpResponse& response, bool headRequest, ConnectionField connection);

// "OK", "Not Found", ...: the reason phrase the status line gives the status.
std::string_view StatusReason(int status);
