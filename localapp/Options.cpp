/*
 * Turns command-line arguments into an Options value, or into one error text for the first
 * argument that cannot be taken. ParseOptions asks an ArgumentReader for a name, and ReadOption
 * picks the reader function for it, which pulls any value from that same ArgumentReader, so the
 * position moves past name and value together. Options that are not given keep the defaults of the
 * struct, and a repeated value option overwrites the earlier one.
 */
#include "Options.h"

#include <charconv>
#include <utility>

namespace ostrel::localapp {
namespace {

constexpr int kHighestPort = 65535;

// The whole text must be the number: "80x" stops at the "x" and is refused, as is "+80", because
// from_chars takes no plus sign. "70000" parses but exceeds kHighestPort.
std::optional<int> ParsePort(std::string_view text, int lowest) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < lowest ||
      value > kHighestPort) {
    return std::nullopt;
  }
  return value;
}

class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const std::string_view> args) : args_(args) {}

  [[nodiscard]] bool Done() const { return index_ >= args_.size(); }

  // Splits "--name=value" so both spellings share one code path.
  std::string_view NextName() {
    // Reads without a bounds check, so Done() must be false before the call.
    std::string_view arg = args_[index_++];
    inlineValue_.reset();
    // Only the first '=' splits: "--docs-dir=/a=b" gives the name "--docs-dir" and the value
    // "/a=b".
    if (const auto equals = arg.find('=');
        arg.starts_with("--") && equals != std::string_view::npos) {
      inlineValue_ = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    return arg;
  }

  // An inline value goes first and is handed out once. "--port=" yields an empty value, not the
  // next argument. Otherwise the next argument is taken whatever it looks like, so "--drop-folder
  // --help" names a folder "--help".
  std::optional<std::string_view> Value() {
    if (inlineValue_) {
      return std::exchange(inlineValue_, std::nullopt);
    }
    if (Done()) {
      return std::nullopt;
    }
    return args_[index_++];
  }

  [[nodiscard]] bool HasUnusedInlineValue() const { return inlineValue_.has_value(); }

 private:
  std::span<const std::string_view> args_;
  // Index of the next unread argument; a value given after '=' does not advance it.
  std::size_t index_ = 0;
  std::optional<std::string_view> inlineValue_;
};

// Each reader returns an error text, empty when the option was taken.
std::string ReadFlag(std::string_view name, const ArgumentReader& reader, bool& flag) {
  // Also catches "--help=", whose inline value is present though empty.
  if (reader.HasUnusedInlineValue()) {
    return "option " + std::string(name) + " takes no value";
  }
  flag = true;
  return {};
}

std::string ReadPort(std::string_view name, ArgumentReader& reader, int lowest, int& port) {
  const auto text = reader.Value();
  if (!text) {
    return "option " + std::string(name) + " needs a value";
  }
  const auto parsed = ParsePort(*text, lowest);
  if (!parsed) {
    return "invalid port for " + std::string(name) + ": '" + std::string(*text) + "'";
  }
  // Written only after a successful parse, so a refused value leaves the default in place.
  port = *parsed;
  return {};
}

std::string ReadFolder(std::string_view name, ArgumentReader& reader, std::string& folder) {
  const auto text = reader.Value();
  if (!text || text->empty()) {
    return "option " + std::string(name) + " needs a folder";
  }
  folder = std::string(*text);
  return {};
}

std::string ReadOption(std::string_view name, ArgumentReader& reader, Options& options) {
  if (name == "--help") {
    return ReadFlag(name, reader, options.showHelp);
  }
  if (name == "--print-port") {
    return ReadFlag(name, reader, options.printPort);
  }
  if (name == "--port") {
    return ReadPort(name, reader, 0, options.port);
  }
  // The lowest value is 1 here, because 0 asks for a free port when listening and is no port to
  // link to.
  if (name == "--dead-port") {
    return ReadPort(name, reader, 1, options.deadPort);
  }
  if (name == "--drop-folder") {
    return ReadFolder(name, reader, options.dropFolder);
  }
  if (name == "--docs-dir") {
    return ReadFolder(name, reader, options.docsDir.emplace());
  }
  if (name == "--start-redirect") {
    // Browsers read a backslash as a slash, so "/\host" would name another host too; a line break
    // cannot stand in a header value.
    const auto text = reader.Value();
    // A path of this server only: never another host ("//host") or scheme.
    if (!text || !text->starts_with('/') || text->starts_with("//") ||
        text->find_first_of("\\\r\n") != std::string_view::npos) {
      return "option " + std::string(name) + " needs a path of this server, such as /demo/call";
    }
    options.startRedirect = std::string(*text);
    return {};
  }
  return "unknown argument '" + std::string(name) + "'";
}

}  // namespace

// Texts are copied into the options, so the result does not depend on the arguments' storage. The
// options count only when the error is empty.
ParsedOptions ParseOptions(std::span<const std::string_view> args) {
  ParsedOptions parsed;
  ArgumentReader reader(args);
  while (!reader.Done() && parsed.error.empty()) {
    parsed.error = ReadOption(reader.NextName(), reader, parsed.options);
  }
  return parsed;
}

// The defaults shown come from the constants that Options starts with, so both change together.
std::string UsageText(std::string_view programName) {
  std::string text = "Usage: " + std::string(programName) + " [options]\n";
  text += "Stand-in for the local web application, served on " + std::string(kLocalAppHost) +
          " only.\n\n"
          "  --port N           port to listen on (default " +
          std::to_string(kLocalAppPort) +
          "; 0 picks a free one)\n"
          "  --drop-folder DIR  folder the import page lists and clears (default " +
          std::string(kDropFolder) +
          ")\n"
          "  --docs-dir DIR     where the demo document is written (default: a private\n"
          "                     folder under $XDG_RUNTIME_DIR or /tmp)\n"
          "  --dead-port N      loopback port the dead-link page points to (default " +
          std::to_string(kDefaultDeadPort) +
          ")\n"
          "  --start-redirect PATH\n"
          "                     tests: the start page redirects to PATH on this server\n"
          "  --print-port       print 'listening on PORT' once the socket accepts connections\n"
          "  --help             show this text\n";
  return text;
}

}  // namespace ostrel::localapp
