"""Reading gettext catalogs (.po/.pot), for the build's scripts and the checks.

Only what this project's catalogs use: msgctxt, msgid, msgid_plural, msgstr and
msgstr[N] with continued lines, the fuzzy flag and source references. Obsolete
entries (#~) are skipped.
"""
import re

_FIELD = re.compile(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+"(.*)"$')


def quote(text):
    """A .po string literal of `text`."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def unquote(text):
    """The text of a .po string literal's inside."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "t": "\t"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_po(path):
    """Entries of a .po/.pot, the header left out: dicts with msgid, plural,
    msgctxt, msgstr ({index: text}), fuzzy and places."""
    entries, entry, field = [], None, None

    def finish():
        if entry is not None and entry.get("msgid") is not None:
            entries.append(entry)

    for raw in open(path, encoding="utf-8"):
        line = raw.rstrip("\n")
        if line.startswith("#~"):
            continue
        if not line.strip():
            finish()
            entry, field = None, None
            continue
        if entry is None:
            entry = {"msgid": None, "plural": None, "msgctxt": None, "msgstr": {},
                     "fuzzy": False, "places": []}
        if line.startswith("#,"):
            entry["fuzzy"] = entry["fuzzy"] or "fuzzy" in line
        elif line.startswith("#:"):
            entry["places"] += line[2:].split()
        elif line.startswith("#"):
            continue
        else:
            m = _FIELD.match(line)
            if m:
                key = m.group(1)
                if key.startswith("msgstr"):
                    field = ("msgstr", int(m.group(2) or 0))
                    entry["msgstr"][field[1]] = unquote(m.group(3))
                else:
                    field = ({"msgid_plural": "plural"}.get(key, key), None)
                    entry[field[0]] = unquote(m.group(3))
            elif line.startswith('"') and field is not None:
                value = unquote(line[1:-1])
                if field[0] == "msgstr":
                    entry["msgstr"][field[1]] += value
                else:
                    entry[field[0]] += value
            else:
                field = None
    finish()
    return [e for e in entries if e["msgid"] != "" or e["msgctxt"]]


def finished_translations(path):
    """msgid -> msgstr of the singular entries without context that are
    translated and not fuzzy."""
    return {e["msgid"]: e["msgstr"][0] for e in read_po(path)
            if not e["fuzzy"] and e["plural"] is None and e["msgctxt"] is None
            and e["msgstr"].get(0)}
