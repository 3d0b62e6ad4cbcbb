// The copy bar's line and report: whole sentences in the user's language, with
// the name, the counts and the sizes where the language puts them.
#include "os/CopyTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "text/Translate.h"
#include "text/mo/MoCatalog.h"

namespace os {
namespace {

// Compares the copy's progress line and failure report word for word in English and German. Forms
// supplies fixed ways to write names, sizes and errors, so the expected strings depend on the
// sentences and the catalog alone. Use chooses the language before a text is built; the chosen
// catalog is shared state, which TearDown resets.
const CopyTextForms& Forms() {
  static const CopyTextForms forms{
      [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); },
      [](std::uint64_t bytes) { return std::to_string(bytes / 1000) + " kB"; },
      [](int error) {
        return error == 28 ? std::string("full") : "error " + std::to_string(error);
      }};
  return forms;
}

// The German catalog as the build compiles it from po/de.po.
std::optional<text::MoCatalog> GermanCatalog() {
  // Opened as binary because a compiled catalog is byte data that must not be altered on reading.
  std::ifstream file(OSTREL_TEST_GERMAN_CATALOG, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return text::MoCatalog::Read(bytes.str());
}

struct Row {
  const char* language;
  // In order: path, files done, files in total, bytes done, bytes in total, drops waiting.
  // {"/in/a.txt", 1, 3, 2000, 6000, 0} reads "1 of 3 files, 2 kB of 6 kB".
  CopyStatus status;
  const char* line;
};

class CopyTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    german_ = GermanCatalog();
    ASSERT_TRUE(german_.has_value()) << OSTREL_TEST_GERMAN_CATALOG;
  }
  // The catalog was passed as a pointer into german_, so it is taken out of use before that member
  // is destroyed.
  void TearDown() override { text::UseCatalog(nullptr); }
  void Use(const std::string& language) {
    text::UseCatalog(language == "de" ? &*german_ : nullptr);
  }
  std::optional<text::MoCatalog> german_;
};

TEST_F(CopyTextsTest, TheProgressLineIsOneSentenceInTheUsersLanguage) {
  // A byte total of 0 drops the sizes, no waiting drops drop the bracket, and an empty path
  // becomes an ellipsis. Singular or plural follows the total, so "0 of 1 file".
  const Row rows[] = {
      {"en", {"/in/a.txt", 1, 3, 2000, 6000, 0}, "Copying a.txt \u2014 1 of 3 files, 2 kB of 6 kB"},
      {"en", {"/in/a.txt", 0, 1, 0, 0, 0}, "Copying a.txt \u2014 0 of 1 file"},
      {"en", {"", 2, 5, 0, 0, 2}, "Copying \u2026 \u2014 2 of 5 files (2 more drops waiting)"},
      {"en", {"/in/b", 0, 2, 0, 0, 1}, "Copying b \u2014 0 of 2 files (1 more drop waiting)"},
      {"de",
       {"/in/a.txt", 1, 3, 2000, 6000, 0},
       "a.txt wird kopiert \u2013 1 von 3 Dateien, 2 kB von 6 kB"},
      {"de", {"/in/a.txt", 0, 1, 0, 0, 0}, "a.txt wird kopiert \u2013 0 von 1 Datei"},
      {"de",
       {"/in/b", 0, 2, 0, 0, 1},
       "b wird kopiert \u2013 0 von 2 Dateien (1 weiterer Ablagevorgang wartet)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.language) + ": " + row.line);
    Use(row.language);
    EXPECT_EQ(CopyProgressText(row.status, Forms()), row.line);
  }
}

TEST_F(CopyTextsTest, TheReportNamesFailuresCountsTheRestAndWhatWasStopped) {
  const std::vector<CopyFailure> failures = {
      {"/in/a", 28}, {"/in/b", 5}, {"/in/c", 5}, {"/in/d", CopyWorker::kCancelled}};
  Use("en");
  // With a limit of 2, a and b are named. The cancelled d has its own line, so the rest is 3 - 2 =
  // 1 more, though the heading counts all 4.
  EXPECT_EQ(CopyFailureReport(failures, 2, Forms()),
            "4 items were not copied:\na: full\nb: error 5\nand 1 more\n1 left out: copying was "
            "stopped");
  EXPECT_EQ(CopyFailureReport({{"/in/a", 28}}, 2, Forms()), "1 item was not copied:\na: full");
  Use("de");
  EXPECT_EQ(CopyFailureReport(failures, 2, Forms()),
            "4 Elemente wurden nicht kopiert:\na: full\nb: error 5\nund 1 weiteres\n1 ausgelassen: "
            "Das Kopieren wurde abgebrochen");
}

}  // namespace
}  // namespace os
