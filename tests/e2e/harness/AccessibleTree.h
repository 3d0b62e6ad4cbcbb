// The accessibility tree as a screen reader reads it (AT-SPI), taken through the
// ostrel-test-accessibletree tool on a session started with its accessibility
// bus (SessionOptions::accessibility).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/x11/Session.h"

namespace ostrel::e2e {

struct AccessibleObject {
  int depth = 0;
  std::string role;  // AT-SPI's role name: "frame", "push button", "heading" ...
  std::string name;
  std::string description;
  std::optional<double> value;
  bool showing = false;
  bool focused = false;
};

class AccessibleTree {
 public:
  // Whether the tool is built; the tests that need it skip without.
  static bool ToolBuilt();
  // The objects of the application `application`, parents before their
  // children; empty when the tree cannot be read (yet).
  static AccessibleTree Read(Session& session, const std::string& application);

  const std::vector<AccessibleObject>& Objects() const { return objects_; }
  // The first object with `role` and, unless empty, `name`.
  const AccessibleObject* Find(const std::string& role, const std::string& name = {}) const;
  // The tree as the tool printed it, for failure messages.
  const std::string& Text() const { return text_; }

 private:
  std::vector<AccessibleObject> objects_;
  std::string text_;
};

}  // namespace ostrel::e2e
