/*
 * Holds an answer and renders its head as text. The setters store the body in one of two forms and
 * append to a plain list of fields. HeadText then gathers views of those fields, adds the ones
 * that depend on the body's size, the connection and the method, and sorts the views, leaving the
 * answer itself untouched. Sending the body is left to the caller.
 */
#include "tools/serve/http_response.h"

#include <algorithm>
#include <cctype>

namespace {

bool BeforeIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

// Appends without looking for an earlier field of that name, so a name set twice is written twice.
void HttpResponse::SetHeader(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponse::SetBody(std::string bytes, std::string type) {
  body = std::move(bytes);
  // BodySize adds up both forms, so the one not in use has to be emptied.
  pieces.clear();
  holder.reset();
  SetHeader("Content-Type", std::move(type));
}

void HttpResponse::SetPieces(std::vector<std::string_view> bytes,
                             std::shared_ptr<const void> keeper, std::string type) {
  body.clear();
  pieces = std::move(bytes);
  holder = std::move(keeper);
  SetHeader("Content-Type", std::move(type));
}

std::size_t HttpResponse::BodySize() const {
  std::size_t size = body.size();
  for (const std::string_view piece : pieces)
    size += piece.size();
  return size;
}

std::string HeadText(const HttpResponse& response, bool headRequest, ConnectionField connection) {
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  fields.reserve(response.headers.size() + 3);
  for (const auto& [name, value] : response.headers)
    fields.emplace_back(name, value);
  // The fields are only views, so this text needs a name that lives until the head is written.
  const std::string length = std::to_string(response.BodySize());
  fields.emplace_back("Content-Length", length);
  if (connection == ConnectionField::kClose) fields.emplace_back("Connection", "close");
  if (connection == ConnectionField::kKeepAlive) fields.emplace_back("Connection", "keep-alive");
  if (headRequest) fields.emplace_back("Accept-Ranges", "bytes");
  // A stable sort keeps fields of equal name in the order they were added.
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
    return BeforeIgnoringCase(a.first, b.first);
  });
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
  head += StatusReason(response.status);
  head += "\r\n";
  for (const auto& [name, value] : fields) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

std::string_view StatusReason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 413:
      return "Payload Too Large";
    case 416:
      return "Range Not Satisfiable";
    default:
      return "Internal Server Error";
  }
}
