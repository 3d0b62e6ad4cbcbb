// The launcher's own texts in the user's language. Every text the launcher
// shows beside the pages goes through _() (or N_() where only the English is
// kept and the translation is looked up later, P_() where the text depends on
// a number), so that the catalogs can be built from the sources
// (scripts/update-po.sh). A sentence with a varying part is one text with a
// named placeholder, filled in by Format(), never pieces joined together: a
// translator may need to put the parts in another order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace text {

// Where the running program finds its translations: installed once at
// start-up by the platform's backend (gettext on Linux, the catalog built into
// the program on Windows). Without one, every text is its English.
class Catalog {
 public:
  virtual ~Catalog() = default;
  // The translation of `msgid`; nullptr when the catalog has none.
  virtual const char* Find(const char* msgid) const = 0;
  // The form for `count` of the text whose English forms are `singular` and
  // `plural`; nullptr when the catalog has none.
  virtual const char* FindPlural(const char* singular, const char* plural,
                                 unsigned long count) const = 0;
};

// Makes `catalog` (which must outlive its use; nullptr: none) the one the
// texts come from.
void UseCatalog(const Catalog* catalog);

// The text in the user's language; `msgid` itself when no catalog has it.
const char* Translate(const char* msgid);

// The form for `count` in the user's language; the English rule (one /
// several) when no catalog has the text.
const char* TranslatePlural(const char* singular, const char* plural, unsigned long count);

// `pattern` with each {name} replaced by the value given for that name; "{{"
// stands for "{". A name without a value stays as it is written, so that a
// mistake in a translation shows and loses nothing.
using Placeholder = std::pair<std::string_view, std::string_view>;
std::string Format(std::string_view pattern, std::initializer_list<Placeholder> values);

}  // namespace text

#define _(msgid) ::text::Translate(msgid)
#define N_(msgid) msgid
#define P_(singular, plural, count) ::text::TranslatePlural(singular, plural, count)
