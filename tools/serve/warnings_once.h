// Warnings about a served folder, each told once until it changes: a problem that persists
// (a bad manifest, an unreadable document) is not repeated at every look, and one that went
// away and comes back is told again. Not thread-safe: its owner calls it under its own lock.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

class WarningsOnce {
 public:
  using Sink = std::function<void(const std::string& warning)>;

  explicit WarningsOnce(Sink sink) : sink_(std::move(sink)) {}

  // Tells warning under key unless it is what was last told under that key.
  void Warn(const std::string& key, const std::string& warning) {
    auto [it, added] = told_.try_emplace(key, warning);
    if (!added && it->second == warning) return;
    it->second = warning;
    if (sink_) sink_(warning);
  }

  // The problem under key is gone: the next warning of it is told.
  void Clear(const std::string& key) { told_.erase(key); }

 private:
  Sink sink_;
  std::map<std::string, std::string> told_;
};
