/*
 * Runs the tool in the session, waits for it to end and parses its output, one object per line,
 * into a flat list. Nesting survives just as a depth number, so the order of lines matters. A
 * failed read gives an empty tree, which lets callers poll.
 */
#include "harness/AccessibleTree.h"

#include <chrono>
#include <filesystem>
#include <sstream>

namespace ostrel::e2e {
namespace {

// Keeps empty fields, so positions stay fixed: "a\t\tb" gives "a", "" and "b".
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

bool AccessibleTree::ToolBuilt() {
#ifdef OSTREL_ACCESSIBLETREE_PATH
  return std::filesystem::exists(OSTREL_ACCESSIBLETREE_PATH);
#else
  return false;
#endif
}

AccessibleTree AccessibleTree::Read(Session& session, const std::string& application) {
  AccessibleTree tree;
#ifdef OSTREL_ACCESSIBLETREE_PATH
  Process tool = session.Start({OSTREL_ACCESSIBLETREE_PATH, application}, {}, true);
  // A timeout or a non-zero exit leaves both the objects and the text empty.
  if (tool.Wait(std::chrono::seconds(20)) != std::optional<int>(0)) return tree;
  tree.text_ = tool.Output();
  std::istringstream lines(tree.text_);
  std::string line;
  while (std::getline(lines, line)) {
    const auto indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    const std::vector<std::string> fields = Fields(line.substr(indent));
    if (fields.size() < 5) continue;
    AccessibleObject object;
    // Two spaces of indent make one level: four spaces give depth 2.
    object.depth = static_cast<int>(indent / 2);
    object.role = fields[0];
    object.name = fields[1];
    object.description = fields[2];
    // An empty field leaves the value unset, since std::stod throws on an empty string.
    if (!fields[3].empty()) object.value = std::stod(fields[3]);
    object.showing = fields[4].find("showing") != std::string::npos;
    object.focused = fields[4].find("focused") != std::string::npos;
    tree.objects_.push_back(std::move(object));
  }
#else
  (void)session;
  (void)application;
#endif
  return tree;
}

const AccessibleObject* AccessibleTree::Find(const std::string& role,
                                             const std::string& name) const {
  for (const AccessibleObject& object : objects_) {
    if (object.role == role && (name.empty() || object.name == name)) return &object;
  }
  return nullptr;
}

}  // namespace ostrel::e2e
