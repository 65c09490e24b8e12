// The connections of one event loop that wait for the same kind of time-out (a head, an idle
// spell, a write, a drain): each kind's span is the same for all, so a list kept in the order
// the waits began is also in the order they end. Putting a link at the back, taking it out and
// finding the first one due all cost the same however many wait. A link is in one list at most;
// putting it in another takes it out of the one it was in. Not thread-safe: a loop's own.
#pragma once

#include <chrono>
#include <optional>

using LoopClock = std::chrono::steady_clock;

class DeadlineList;

struct DeadlineLink {
  DeadlineLink* prev = nullptr;
  DeadlineLink* next = nullptr;
  DeadlineList* list = nullptr;
  LoopClock::time_point deadline{};
};

class DeadlineList {
 public:
  explicit DeadlineList(LoopClock::duration span) : span_(span) {}
  DeadlineList(const DeadlineList&) = delete;
  DeadlineList& operator=(const DeadlineList&) = delete;

  // Waits now + the span, at the back.
  void Put(DeadlineLink& link, LoopClock::time_point now) {
    Remove(link);
    link.deadline = now + span_;
    link.list = this;
    link.prev = last_;
    link.next = nullptr;
    (last_ ? last_->next : first_) = &link;
    last_ = &link;
  }

  // Out of whatever list it is in.
  static void Remove(DeadlineLink& link) {
    DeadlineList* list = link.list;
    if (list == nullptr) return;
    (link.prev ? link.prev->next : list->first_) = link.next;
    (link.next ? link.next->prev : list->last_) = link.prev;
    link = DeadlineLink{};
  }

  // The first link whose deadline has come by now, or null.
  DeadlineLink* Due(LoopClock::time_point now) const {
    return first_ && first_->deadline <= now ? first_ : nullptr;
  }

  // The first deadline, when any link waits.
  std::optional<LoopClock::time_point> Next() const {
    if (first_ == nullptr) return std::nullopt;
    return first_->deadline;
  }

 private:
  LoopClock::duration span_;
  DeadlineLink* first_ = nullptr;
  DeadlineLink* last_ = nullptr;
};
