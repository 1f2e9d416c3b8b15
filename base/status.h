// The one error type of the libraries: a Status is ok, or an error code with a message that
// names what failed (a file, a table) and why; Result<T> is a value or such an error.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace qinghe {

enum class ErrorCode {
  kOk = 0,
  kNotFound,     // a file or table that does not exist
  kIoError,      // reading or writing failed (the message holds the system's reason)
  kCorrupt,      // data that is not what it should be: not a database, damaged, wrong password
  kBusy,         // held by another program or by a running command
  kInvalid,      // an argument or input that cannot be used
  kOutOfMemory,  // the work did not fit in memory
};

class [[nodiscard]] Status {
 public:
  // Ok.
  Status() = default;
  Status(ErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}

  static Status Ok() { return {}; }

  bool ok() const { return code_ == ErrorCode::kOk; }
  ErrorCode code() const { return code_; }
  // One line for the user, empty when ok.
  const std::string& message() const { return message_; }

  // The same error with `context` and ": " before its message; ok stays ok.
  Status WithContext(const std::string& context) const {
    return ok() ? *this : Status(code_, context + ": " + message_);
  }

 private:
  ErrorCode code_ = ErrorCode::kOk;
  std::string message_;
};

// A value, or the Status of the failure that prevented it (never an ok Status).
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit, like the value itself
  // An ok `status` carries no value, so it becomes an error.
  Result(Status status)  // NOLINT: implicit for `return status;`
      : state_(status.ok() ? Status(ErrorCode::kInvalid, "no result") : std::move(status)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  // The error; an ok Status when there is a value.
  Status status() const { return ok() ? Status() : std::get<Status>(state_); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Status> state_;
};

}  // namespace qinghe
