// Errors of the class library: every failure that a handler does not catch
// itself travels as an Exception to the standard error report.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

namespace vcl {

// The text that the standard error report shows for an error message: the message
// with a "." appended when its last character sorts after ".", byte by byte.
std::string ErrorReportText(const std::string& message);

}  // namespace vcl
