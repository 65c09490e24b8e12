// Running one task for each index of a range on a few threads: at most one a processor and
// kMostThreads, the calling thread among them. Every index is run exactly once, in no given
// order, and the call returns when all have run. Tasks write only what is their index's own.
// When no thread can be started, the calling thread runs them all.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

inline constexpr std::size_t kMostThreads = 8;

template <typename Task>
void ParallelEach(std::size_t count, const Task& task) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min({count, processors, kMostThreads});
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
      task(i);
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads started, and this one, run what is left
    }
  }
  work();
  for (std::thread& helper : helpers)
    helper.join();
}
