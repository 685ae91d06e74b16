// The record of one kind the browser uses now (its configuration, key
// bindings, viewer state, whole state), installed by its owner (main's
// record, or a test's fresh one) and read by units that keep no pointer of
// their own. Reading before anything is installed is a fault of the
// program: it stops with a note naming the record.
#pragma once

[[noreturn]] void noRecordInstalled(const char* what);

template <typename T>
class Installed {
 public:
  explicit constexpr Installed(const char* what) : what_(what) {}
  // Makes record the one in use (null: none); returns the one it replaces.
  T* install(T* record) {
    T* previous = record_;
    record_ = record;
    return previous;
  }
  T& get() const {
    if (!record_) noRecordInstalled(what_);
    return *record_;
  }

 private:
  T* record_ = nullptr;
  const char* what_;
};
