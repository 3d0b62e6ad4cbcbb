// The launcher's own texts in the user's language. Every text the launcher
// shows beside the pages goes through _() (or N_() where only the English is
// kept and the translation is looked up later), so that the catalogs can be
// built from the sources.
#pragma once

namespace text {

// The text in the user's language; `msgid` itself when no catalog has it.
inline const char* Translate(const char* msgid) { return msgid; }

// The form for `count` in the user's language.
inline const char* TranslatePlural(const char* singular, const char* plural, unsigned long count) {
  return count == 1 ? singular : plural;
}

}  // namespace text

#define _(msgid) ::text::Translate(msgid)
#define N_(msgid) msgid
