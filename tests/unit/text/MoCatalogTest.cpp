// The reader of compiled catalogs: what a sound catalog gives, and that any
// catalog it cannot trust is refused as a whole (the texts stay English).
#include "text/mo/MoCatalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "MoBytes.h"

namespace text {
namespace {

using test::Header;
using test::MoBytes;
using test::MoEntry;
using test::PutWord;

// Builds small compiled catalogs in memory, reads them back and checks what the look-ups return.
// German() makes the four-entry catalog that the first test reads in both byte orders and the
// refusal test cuts short or alters. The plural test builds its own, with another rule per case. A
// plural entry joins its two forms with a NUL, so the lengths 26 and 29 are given by hand: a plain
// literal would end at that NUL.
std::string German(bool bigEndian = false) {
  return MoBytes({{"", Header()},
                  {"Cancel", "Abbrechen"},
                  {std::string("{count} file\0{count} files", 26),
                   std::string("{count} Datei\0{count} Dateien", 29)},
                  {"_Stay on Page", "Auf der Seite _bleiben"}},
                 bigEndian);
}

TEST(MoCatalogTest, ASoundCatalogGivesItsTranslations) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::string error;
    // The bytes are a temporary that is gone after this statement, so the look-ups below need
    // texts the catalog itself keeps alive.
    const auto catalog = MoCatalog::Read(German(bigEndian), &error);
    ASSERT_TRUE(catalog.has_value()) << error;
    EXPECT_STREQ(catalog->Find("Cancel"), "Abbrechen");
    EXPECT_STREQ(catalog->Find("_Stay on Page"), "Auf der Seite _bleiben");
    EXPECT_EQ(catalog->Find("Not in it"), nullptr);
    // The singular alone finds the entry although its key holds both forms; the comparison ends at
    // the NUL, after the first form.
    EXPECT_STREQ(catalog->Find("{count} file"), "{count} Datei");
  }
}

TEST(MoCatalogTest, PluralFormsFollowTheCatalogsRule) {
  // A null form means no translation. Under the long rule 5 picks form 2, which a two-form entry
  // lacks, while 22 ends in 2 and is at least 20, so it picks form 1.
  const struct {
    const char* rule;
    unsigned long count;
    const char* form;
  } cases[] = {
      {"nplurals=2; plural=(n != 1);", 0, "{count} Dateien"},
      {"nplurals=2; plural=(n != 1);", 1, "{count} Datei"},
      {"nplurals=2; plural=(n != 1);", 2, "{count} Dateien"},
      // A rule that names a form the entry does not have: English.
      {"nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2;",
       5, nullptr},
      {"nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2;",
       22, "{count} Dateien"},
      {"nplurals=1; plural=0;", 7, "{count} Datei"},
      // No rule that can be read: the catalog's plural forms are not used.
      {"nplurals=2; plural=(n != ;", 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " n=" + std::to_string(c.count));
    const auto catalog =
        MoCatalog::Read(MoBytes({{"", Header(c.rule)},
                                 {std::string("{count} file\0{count} files", 26),
                                  std::string("{count} Datei\0{count} Dateien", 29)}}));
    // An unreadable rule does not refuse the catalog; only the plural look-up gives null.
    ASSERT_TRUE(catalog.has_value());
    const char* form = catalog->FindPlural("{count} file", "{count} files", c.count);
    if (c.form == nullptr) {
      EXPECT_EQ(form, nullptr);
    } else {
      EXPECT_STREQ(form, c.form);
    }
  }
}

TEST(MoCatalogTest, ACatalogThatCannotBeTrustedIsRefused) {
  const std::string sound = German();
  // Alters one word in a copy. The header takes 28 bytes and a table entry is a length, then an
  // offset, so 28 + 8 is the second entry's length and 4 further its offset.
  auto bent = [&](std::size_t at, std::uint32_t word) {
    std::string bytes = sound;
    PutWord(bytes, at, word, false);
    return bytes;
  };
  // In 32 bits 0xFFFFFFF0 plus a 32-byte table wraps to 0x10, which a careless bounds check would
  // accept. A length of 3 for "Cancel" puts a "c" where the NUL belongs. The last literal is split
  // because "\xDFe" would be read as one escape.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than the header", sound.substr(0, 20)},
      {"cut in the tables", sound.substr(0, 40)},
      {"cut in the texts", sound.substr(0, sound.size() - 5)},
      {"not a catalog", std::string(sound.size(), 'x')},
      {"an unknown revision", bent(4, 0x00020000)},
      {"more entries than the file holds", bent(8, 0x10000000)},
      {"a table past the end", bent(12, 0xFFFFFFF0)},
      {"a text's offset past the end", bent(28 + 8 + 4, 0xFFFFFFFF)},
      {"a text's length past the end", bent(28 + 8, 0xFFFFFFF0)},
      {"a text without its NUL", bent(28 + 8, 3)},
      {"not UTF-8", MoBytes({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"},
                             {"Close",
                              "Schlie\xDF"
                              "en"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(MoCatalog::Read(c.bytes, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

#ifdef OSTREL_TEST_GERMAN_CATALOG
// msgfmt's own output for po/de.po, as the launcher builds it in.
TEST(MoCatalogTest, ReadsTheGermanCatalogOfTheBuild) {
  // Text mode on Windows would change line-end bytes and so shift the texts away from their stored
  // offsets.
  std::ifstream file(OSTREL_TEST_GERMAN_CATALOG, std::ios::binary);
  ASSERT_TRUE(file) << OSTREL_TEST_GERMAN_CATALOG;
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::string error;
  const auto catalog = MoCatalog::Read(bytes.str(), &error);
  ASSERT_TRUE(catalog.has_value()) << error;
  EXPECT_STREQ(catalog->Find("_Stay on Page"), "Auf der Seite _bleiben");
  EXPECT_STREQ(
      catalog->FindPlural("{count} item was not copied:", "{count} items were not copied:", 3),
      "{count} Elemente wurden nicht kopiert:");
}
#endif

}  // namespace
}  // namespace text
