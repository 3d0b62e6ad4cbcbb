/*
 * Pairs one form submission with a count, starting out empty and at zero, and declares their
 * conversion to JSON.
 */
#pragma once

#include <cstddef>
#include <string>

namespace ostrel::localapp {

struct FormSubmission {
  std::string fieldA;
  std::string fieldB;
  std::string notes;
};

struct FormRecord {
  FormSubmission last;
  std::size_t count = 0;
};

// {"count":N,"field-a":"...","field-b":"...","field-notes":"..."}
std::string ToJson(const FormRecord& record);

}  // namespace ostrel::localapp
