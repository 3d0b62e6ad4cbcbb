// What a screen reader finds: the accessibility tree of the programs on the
// desktop, read through AT-SPI and printed a line per object, indented by its
// depth, with tab-separated fields:
//
//   <role>\t<name>\t<description>\t<value>\t<states>
//
// <value> is the current value of objects that have one (a progress bar's
// share, 0 to 1), else empty; <states> lists "showing" and "focused" where
// they hold. Tabs and line breaks in texts become spaces.
//
//   ostrel-test-accessibletree [APPLICATION-NAME]
//
// Only the application of that name (all but this one when none is given).
// Ends with 0 after printing, 2 when the accessibility bus cannot be reached.
#include <atspi/atspi.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kMaxDepth = 60;
// A bound against pages that grow without end; far above any tree looked at.
constexpr int kMaxObjects = 20000;

int printed = 0;

std::string OneLine(gchar* text) {
  std::string out = text != nullptr ? text : "";
  g_free(text);
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

std::string ValueOf(AtspiAccessible* object) {
  AtspiValue* value = atspi_accessible_get_value_iface(object);
  if (value == nullptr) return {};
  GError* error = nullptr;
  const double current = atspi_value_get_current_value(value, &error);
  g_object_unref(value);
  if (error != nullptr) {
    g_error_free(error);
    return {};
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", current);
  return text;
}

std::string StatesOf(AtspiAccessible* object) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  if (states == nullptr) return {};
  std::string out;
  if (atspi_state_set_contains(states, ATSPI_STATE_SHOWING)) out += "showing ";
  if (atspi_state_set_contains(states, ATSPI_STATE_FOCUSED)) out += "focused ";
  g_object_unref(states);
  if (!out.empty()) out.pop_back();
  return out;
}

void Print(AtspiAccessible* object, int depth) {
  if (object == nullptr || depth > kMaxDepth || printed >= kMaxObjects) return;
  ++printed;
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += OneLine(atspi_accessible_get_role_name(object, nullptr)) + "\t";
  line += OneLine(atspi_accessible_get_name(object, nullptr)) + "\t";
  line += OneLine(atspi_accessible_get_description(object, nullptr)) + "\t";
  line += ValueOf(object) + "\t" + StatesOf(object);
  std::printf("%s\n", line.c_str());
  const gint count = atspi_accessible_get_child_count(object, nullptr);
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
    if (child == nullptr) continue;
    Print(child, depth + 1);
    g_object_unref(child);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string wanted = argc > 1 ? argv[1] : "";
  if (atspi_init() > 1) {
    std::fprintf(stderr, "the accessibility bus cannot be reached\n");
    return 2;
  }
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (desktop == nullptr) {
    std::fprintf(stderr, "no desktop on the accessibility bus\n");
    return 2;
  }
  const gint count = atspi_accessible_get_child_count(desktop, nullptr);
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (application == nullptr) continue;
    const std::string name = OneLine(atspi_accessible_get_name(application, nullptr));
    const bool self =
        atspi_accessible_get_process_id(application, nullptr) == static_cast<guint>(getpid());
    if (!self && (wanted.empty() || name == wanted)) Print(application, 0);
    g_object_unref(application);
  }
  g_object_unref(desktop);
  std::fflush(stdout);
  return 0;
}
