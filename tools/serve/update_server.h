// The update server: answers the program's update requests over HTTP from a document catalog.
//
// GET of kIndexPath with "lastchange" and "leagues" in its query answers the index document of
// what the catalog holds (looked at again at most once per its interval); GET of "/" and a
// published document's name answers the document's bytes unchanged, from memory. The index names
// each document with its mark ("/games-1.txt?m=42"): such an address never changes its bytes, so
// it is answered with "Cache-Control: public, max-age=31536000, immutable". The index, a
// document asked without its mark or at an earlier one (answered as it is now), and a document
// whose file changed since it was published get "no-cache"; a mark newer than the published one
// is 404. Every answer has an ETag, and a request whose If-None-Match names it is answered 304
// without a body. Everything else is 404: the path is compared with the published
// names as the request decodes it, so "..", encoded or not, absolute paths and every file the
// manifest does not publish find nothing. The documents' host in the index is the public host
// when one is set, otherwise the host the request was sent to (its Host header without the
// port), otherwise the address it arrived at. Every answered request is told to the log as
// "METHOD TARGET STATUS". Connections are answered on event loops of the server's own, and kept
// for more requests as serve_loop.h tells, with its limits: a request's head must arrive whole
// within a few seconds, with a request line of at most 8 KB and header fields of at most 64 KB
// in all; a slower head is answered 408, a longer one 414 or 431, unlogged, and its connection
// is closed without the rest being read. Every write must make progress within a few seconds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tools/serve/published_catalog.h"
#include "tools/serve/serve_loop.h"

inline constexpr char kIndexPath[] = "/admin/scorelane/update.php";

// True for a host name that a client can be sent to and an index document can carry as it
// stands: letters, digits, '.', '-' and '_'.
bool IsPublicHostName(std::string_view host);

class UpdateServer {
 public:
  using RequestLog = std::function<void(const std::string& line)>;

  // publicHost empty: the host each request names.
  UpdateServer(PublishedCatalog& catalog, std::string publicHost, RequestLog log,
               const ServeLimits& limits = {});
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Binds to the address and port (0: one the system chooses). The port bound, or -1.
  int Bind(const std::string& address, int port);

  // Answers requests until Stop; false when it could not listen.
  bool Run();

  // Ends Run, also when it has not begun yet. From any thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
