// Attributes that let clang's thread-safety analysis (-Wthread-safety) check which lock guards
// which state: a member marked SL_GUARDED_BY(mutex_) may only be touched with mutex_ held, and
// a function marked SL_REQUIRES(mutex_) may only be called so. Under other compilers the macros
// expand to nothing, so they cost nothing and change nothing; they are checked in the clang
// build. Locks themselves are platform::Mutex and platform::MutexLock (platform/mutex.h).
#pragma once

#if defined(__clang__)
#define SL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define SL_THREAD_ANNOTATION(x)
#endif

// A type that is a lock.
#define SL_CAPABILITY(name) SL_THREAD_ANNOTATION(capability(name))
// A type whose objects hold a lock for their lifetime.
#define SL_SCOPED_CAPABILITY SL_THREAD_ANNOTATION(scoped_lockable)
// State that may be read or written only with the lock held.
#define SL_GUARDED_BY(lock) SL_THREAD_ANNOTATION(guarded_by(lock))
// A pointer whose target may be touched only with the lock held.
#define SL_PT_GUARDED_BY(lock) SL_THREAD_ANNOTATION(pt_guarded_by(lock))
// A function that must be called with the locks held, and leaves them held.
#define SL_REQUIRES(...) SL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that must be called without the locks: it takes them itself.
#define SL_EXCLUDES(...) SL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that takes the locks (this object's when none is named) and returns holding them.
#define SL_ACQUIRE(...) SL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// A function that gives the locks back (this object's when none is named).
#define SL_RELEASE(...) SL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function that returns a reference to the lock named.
#define SL_RETURN_CAPABILITY(lock) SL_THREAD_ANNOTATION(lock_returned(lock))
// A function the analysis cannot follow, such as a hand-over to a condition variable; each use
// says why.
#define SL_NO_THREAD_SAFETY_ANALYSIS SL_THREAD_ANNOTATION(no_thread_safety_analysis)
