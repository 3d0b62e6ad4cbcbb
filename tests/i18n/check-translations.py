#!/usr/bin/env python3
"""Fails when a text the launcher shows is not marked for translation, or when
a catalog of po/LINGUAS lacks a text of the sources, leaves one untranslated or
fuzzy, or drops or invents a {placeholder}.

usage: check-translations.py SOURCE_ROOT
       check-translations.py --self-test SAMPLE_ROOT   (the scan over tests/i18n/sample)

What counts as a shown text: a string literal with a letter in it, given to a
call that puts text on the screen (GTK labels, buttons, dialogs, titles,
placeholders, tooltips, file filters, accessible names; Win32 message boxes,
window texts, menus, task dialogs) or thrown as an Exception (the error box
shows it), or a constant named like a shown text (kQuestion, kSilenceLabel).
Marked: inside _(), N_() or P_(). Not texts: addresses ("about:blank"), the
names of placeholders ({"name", ...}), format strings without letters ("%s").
"""
import os
import re
import subprocess
import sys
import tempfile

# The catalogs are read as the build reads them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from po import read_po  # noqa: E402

# Call -> the positions of its arguments that are shown (None: all of them).
SHOWN_ARGUMENTS = {
    "gtk_label_new": [0], "gtk_label_new_with_mnemonic": [0], "gtk_label_set_text": [1],
    "gtk_label_set_markup": [1], "gtk_label_set_text_with_mnemonic": [1],
    "gtk_label_set_markup_with_mnemonic": [1],
    "gtk_button_new_with_label": [0], "gtk_button_new_with_mnemonic": [0],
    "gtk_button_set_label": [1], "gtk_check_button_new_with_label": [0],
    "gtk_check_button_new_with_mnemonic": [0], "gtk_toggle_button_new_with_label": [0],
    "gtk_menu_item_new_with_label": [0], "gtk_menu_item_new_with_mnemonic": [0],
    "gtk_menu_item_set_label": [1],
    "gtk_dialog_add_button": [1], "gtk_dialog_add_buttons": None, "gtk_info_bar_add_button": [1],
    "gtk_dialog_new_with_buttons": None, "gtk_message_dialog_new": None,
    "gtk_message_dialog_new_with_markup": None, "gtk_message_dialog_format_secondary_text": None,
    "gtk_message_dialog_format_secondary_markup": None, "gtk_message_dialog_set_markup": [1],
    "gtk_window_set_title": [1], "gtk_entry_set_placeholder_text": [1],
    "gtk_entry_set_icon_tooltip_text": [2], "gtk_widget_set_tooltip_text": [1],
    "gtk_widget_set_tooltip_markup": [1], "gtk_progress_bar_set_text": [1],
    "gtk_file_chooser_native_new": [0, 3, 4], "gtk_file_chooser_dialog_new": None,
    "gtk_file_filter_set_name": [1], "gtk_frame_new": [0], "gtk_expander_new": [0],
    "atk_object_set_name": [1], "atk_object_set_description": [1],
    "g_notification_new": [0], "g_notification_set_body": [1],
    "g_notification_add_button": [1],
    "MessageBoxW": [1, 2], "MessageBoxA": [1, 2], "MessageBoxExW": [1, 2],
    "SetWindowTextW": [1], "SetWindowTextA": [1], "SetDlgItemTextW": [2],
    "AppendMenuW": [3], "AppendMenuA": [3], "InsertMenuW": [4], "ModifyMenuW": [4],
    "CreateWindowExW": [2], "CreateWindowExA": [2],
    "Exception": None,
}
# Task dialog fields, and constants whose names say they are shown.
SHOWN_FIELD = re.compile(r"\b(psz(?:WindowTitle|MainInstruction|Content|Footer|VerificationText|"
                         r"ExpandedInformation|CollapsedControlText|ExpandedControlText))\s*=\s*")
SHOWN_CONSTANT = re.compile(
    r"\bconstexpr\s+(?:const\s+)?(?:char|wchar_t)\s*(?:const\s*)?\*?\s*"
    r"(k\w*(?:Question|Explanation|Label|Title|Message|Caption|Prompt|Notice|Detail)\w*)"
    r"\s*(?:\[\s*\])?\s*=\s*")
MARKERS = ("_", "N_", "P_")
ADDRESS = re.compile(r"^[a-z][a-z0-9+.-]*:\S*$")


def blank_comments(code):
    """The code with comments replaced by spaces (newlines kept), strings intact."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            j = code.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", code[i:j]))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        elif code.startswith('R"', i) and (i == 0 or not code[i - 1].isalnum()):
            m = re.match(r'R"([^(]*)\(', code[i:])
            end = code.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(code[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def closing(code, start):
    """The index just past the bracket that closes the one at `start`."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1
        elif c == '"' or c == "'":
            i += 1
            while i < len(code) and code[i] != c:
                i += 2 if code[i] == "\\" else 1
        i += 1
    return len(code)


def split_arguments(text):
    """The top-level arguments of a call's argument text (without its
    parentheses), each with its offset in `text`."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == '"' or c == "'":
            i += 1
            while i < len(text) and text[i] != c:
                i += 2 if text[i] == "\\" else 1
        elif c == "," and depth == 0:
            parts.append((start, text[start:i]))
            start = i + 1
        i += 1
    parts.append((start, text[start:]))
    return parts


def blank(text):
    return re.sub(r"[^\n]", " ", text)


def without_marked(text):
    """`text` with every _(), N_(), P_() call and every placeholder name
    blanked out, each character where it was."""
    out, i = [], 0
    marker = re.compile(r"(?<![\w:])(?:_|N_|P_)\s*\(")
    while True:
        m = marker.search(text, i)
        if not m:
            out.append(text[i:])
            break
        out.append(text[i:m.start()])
        end = closing(text, m.end() - 1)
        out.append(blank(text[m.start():end]))
        i = end
    text = "".join(out)
    return re.sub(r'\{\s*"\w+"\s*,', lambda m: blank(m.group(0)), text)


LITERAL = re.compile(r'(?:L|u8|u|U)?"((?:[^"\\\n]|\\.)*)"')


def bare_texts(text):
    """(offset, literal) of each bare text in `text`."""
    for m in LITERAL.finditer(without_marked(text)):
        value = m.group(1)
        if not re.search(r"[A-Za-z]", value) or ADDRESS.match(value):
            continue
        if re.fullmatch(r"(%[-0-9.]*[sdu])+", value):
            continue
        yield m.start(), m.group(0)


def scan_file(path, relative):
    code = blank_comments(open(path, encoding="utf-8", errors="replace").read())
    found = []

    def line_of(index):
        return code.count("\n", 0, index) + 1

    call = re.compile(r"(?<![\w.])(" + "|".join(map(re.escape, SHOWN_ARGUMENTS)) + r")\s*\(")
    for m in call.finditer(code):
        name = m.group(1)
        if name == "Exception" and not re.search(r"\bthrow\s+$", code[max(0, m.start() - 20):m.start()]):
            continue
        open_at = m.end() - 1
        end = closing(code, open_at)
        positions = SHOWN_ARGUMENTS[name]
        for index, (offset, argument) in enumerate(split_arguments(code[open_at + 1:end - 1])):
            if positions is not None and index not in positions:
                continue
            for at, literal in bare_texts(argument):
                found.append((line_of(open_at + 1 + offset + at), name, literal))
    for pattern in (SHOWN_FIELD, SHOWN_CONSTANT):
        for m in pattern.finditer(code):
            end = code.find(";", m.end())
            for at, literal in bare_texts(code[m.end():end]):
                found.append((line_of(m.end() + at), m.group(1), literal))
    for m in re.finditer(r"\bTASKDIALOG_BUTTON\b[^;]*;", code):
        for at, literal in bare_texts(m.group(0)):
            found.append((line_of(m.start() + at), "TASKDIALOG_BUTTON", literal))
    found.sort()
    return [(relative, line, name, literal) for line, name, literal in found]


def unmarked_texts(root):
    problems = []
    for folder, _, files in sorted(os.walk(os.path.join(root, "src"))):
        for file in sorted(files):
            if file.endswith((".cpp", ".h")):
                path = os.path.join(folder, file)
                problems += scan_file(path, os.path.relpath(path, root))
    return problems


def placeholders(text):
    return sorted(set(re.findall(r"(?<!\{)\{(\w+)\}", text)))


def catalog_problems(root):
    problems = []
    with tempfile.TemporaryDirectory() as work:
        template = os.path.join(work, "ostrel.pot")
        subprocess.run([os.path.join(root, "scripts", "make-pot.sh"), template], check=True)
        wanted = read_po(template)
        languages = []
        for line in open(os.path.join(root, "po", "LINGUAS"), encoding="utf-8"):
            languages += line.split("#")[0].split()
        for language in languages:
            po = f"po/{language}.po"
            if not os.path.exists(os.path.join(root, po)):
                problems.append(f"{po}: missing, though po/LINGUAS lists {language}")
                continue
            have = {(e["msgctxt"], e["msgid"]): e for e in read_po(os.path.join(root, po))}
            for want in wanted:
                where = want["places"][0] if want["places"] else "?"
                shown = want["msgid"].replace("\n", "\\n")
                entry = have.get((want["msgctxt"], want["msgid"]))
                if entry is None:
                    problems.append(f'{where}: "{shown}" is not in {po}')
                    continue
                forms = [entry["msgstr"][k] for k in sorted(entry["msgstr"])]
                if entry["fuzzy"]:
                    problems.append(f'{where}: "{shown}" is fuzzy in {po} (check the translation, '
                                    f'then remove the fuzzy mark)')
                elif not forms or any(not form for form in forms):
                    problems.append(f'{where}: "{shown}" is not translated in {po}')
                else:
                    english = placeholders(want["msgid"] + (want["plural"] or ""))
                    for form in forms:
                        if placeholders(form) != english:
                            problems.append(
                                f'{where}: the translation of "{shown}" in {po} has the '
                                f'placeholders {placeholders(form)}, the English {english}')
                            break
    return problems


def self_test(sample_root):
    """The scan over the sample: exactly the lines marked FLAGGED are reported."""
    reported = {(path, line) for path, line, _, _ in unmarked_texts(sample_root)}
    marked = set()
    for folder, _, files in os.walk(os.path.join(sample_root, "src")):
        for file in files:
            path = os.path.join(folder, file)
            for number, text in enumerate(open(path, encoding="utf-8"), 1):
                if "// FLAGGED" in text:
                    marked.add((os.path.relpath(path, sample_root), number))
    for path, line in sorted(marked - reported):
        print(f"{path}:{line}: a bare text the scan did not report")
    for path, line in sorted(reported - marked):
        print(f"{path}:{line}: reported, though nothing there needs a translation")
    if marked == reported:
        print(f"The scan reports exactly the {len(marked)} bare texts of the sample.")
        return 0
    return 1


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--self-test":
        return self_test(os.path.abspath(sys.argv[2]))
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    failed = False
    unmarked = unmarked_texts(root)
    if unmarked:
        failed = True
        print("Texts shown to the user but not marked for translation:")
        for path, line, name, literal in unmarked:
            print(f"  {path}:{line}: {literal} (in {name})")
        print('Fix: write the text as _("...") (N_("...") where it is kept in a constant and\n'
              'translated where it is shown, P_("...", "...", n) where it depends on a number);\n'
              'put varying parts in as {placeholders} with text::Format, never by joining pieces.\n'
              "Then run scripts/update-po.sh and translate the new entries.\n")
    problems = catalog_problems(root)
    if problems:
        failed = True
        print("Catalogs that do not cover the texts of the sources:")
        for problem in problems:
            print(f"  {problem}")
        print("Fix: run scripts/update-po.sh (it regenerates po/ostrel.pot and merges it into\n"
              "every po/<language>.po), then translate each entry named above in its .po file\n"
              "and remove its \"#, fuzzy\" line.\n")
    if not failed:
        print("Every shown text is marked, and every catalog of po/LINGUAS translates them all.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
