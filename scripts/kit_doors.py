#!/usr/bin/env python3
"""Counts the record kit's public doors and options, and how the pages use them.

    python3 scripts/kit_doors.py [--list]

Run from the top of the clone. What it counts:
  * doors: the public ways to save a record form, to act on a row and to delete after asking
    (a free function declared in a header, or a public member of a kit class), and the page
    files that call each;
  * options: the fields of the kit's option structs (and FormDialog's setters while pages could
    reach the dialog), and which of them one page only sets, or none at all (no file of app/
    but the struct's own header), named with the page. Each is counted as a field of its own
    struct: an assignment counts for the struct that its variable, parameter or member is
    declared with (in the file or the file's own header), or whose name the braces of a
    designated initializer follow; one whose struct could not be told is counted for none and
    listed (--list), so that two structs' fields of one name do not hide each other;
  * a door a page takes by deriving a class of its own (RecordDialog): each such class, directly
    or through another page class, counted and named with its file;
  * a door that is another's face (the record form opened in a dialog) is listed under that
    door with the page files that name it, not counted as a door of its own;
  * the files outside the confirm dialog that fill a ConfirmRequest by hand;
  * the kit's save flows: its functions that read a record again and merge what the user typed
    over it before they send it (a call of mergedForSave), and the functions of app/ that call
    the guard of saves, actions and deletes (guarded) themselves;
  * functions of 100 lines or more in app/.
The reading is textual (clang-format's layout), so a figure is a close count, not a proof.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
APP = ROOT / "app"
KIT = APP / "shared" / "admin_ui"
PAGES = APP / "features"

# The jobs and the doors a page might take for each: (name, header, class or None). A door
# counts while a page can reach it (declared in the header, public): the record editor's own
# action (RecordEditor::run) is kit-internal now that actOnRow takes the editor, and counts
# again only if it were made public.
DOORS = {
    "save a record form": [
        ("RecordScreen", "record_screen.h", None),
        ("RecordEditor", "record_editor.h", None),
        ("SearchedRecord", "searched_record.h", None),
        ("FormDialog", "form_dialog.h", None),
        ("showFormDialog", "form_dialog.h", None),
        ("RecordDialog", "record_dialog.h", None),
        ("RecordForm", "record_form.h", None),
        ("inDialog", "record_form.h", "RecordForm"),
        ("overList", "record_form.h", "RecordForm"),
        ("addFormOverList", "record_form.h", None),
        ("saveRecordForm", "form_dialog.h", None),
        ("guarded", "save.h", None),
    ],
    "act on a row": [
        ("actOnRow", "record_list.h", None),
        ("actOnRow", "record_act.h", None),
        ("actOnRecord", "record_list.h", None),
        ("act", "searched_record.h", "SearchedRecord"),
        ("run", "record_editor.h", "RecordEditor"),
    ],
    "delete after asking": [
        ("confirmDelete", "record_screen.h", None),
        ("deleteAfterAsking", "save.h", None),
        ("deleteAfterAsking", "record_delete.h", None),
        ("removeAfterAsking", "searched_record.h", "SearchedRecord"),
        ("deleteRecordAfterAsking", "record_list.h", None),
        ("remove", "record_editor.h", "RecordEditor"),
        ("runDelete", "save.h", None),
    ],
}
# Doors that are another door's face (the same class and options, shown another way): listed
# under that door, not counted as a door of their own.
FACES = {"RecordForm::inDialog": "RecordForm", "RecordForm::overList": "RecordForm"}
# Doors that are a whole kind of page built on other doors: still counted, and said so.
BUILT_ON = {"RecordScreen": "a list page: its create form is a RecordForm, its edit a RecordForm::inDialog",
            "SearchedRecord": "a search page: what it shows is a RecordEditor, declared with its options",
            "RecordForm": "a RecordEditor whose fields the kit draws from their FieldSpecs",
            "RecordDialog": "a dialog over a record its page draws, saved through the page's RecordEditor"}
# Doors that a page takes by deriving a class of its own from them: each such class (directly,
# or through another page class) is counted and named.
DERIVED = ["RecordDialog"]
# confirmSlipDelete lived in a page's header; it is looked for across app/.
PAGE_DOORS = {"delete after asking": ["confirmSlipDelete"]}

# The option structs: (label, header, struct path).
OPTIONS = [
    ("RecordScreenConfig", "record_screen.h", ["RecordScreenConfig"]),
    ("RecordList::Options", "record_list.h", ["RecordList", "Options"]),
    ("RecordEditorOptions", "record_editor.h", ["RecordEditorOptions"]),
    ("RecordFormOptions", "record_form.h", ["RecordFormOptions"]),
    ("SearchedRecord::Options", "searched_record.h", ["SearchedRecord", "Options"]),
    ("GuardOptions", "save.h", ["GuardOptions"]),
    ("FieldSpec", "record_fields.h", ["FieldSpec"]),
    ("DialogLook", "record_form.h", ["DialogLook"]),
]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def sources(base, exts=(".h", ".cpp")):
    return sorted(p for p in base.rglob("*") if p.suffix in exts and p.is_file())


def body_of(text, path):
    """The text inside the braces of the struct or class named by `path` (nested names)."""
    for name in path:
        m = re.search(r"\b(?:struct|class)\s+" + name + r"\b[^;{]*\{", text)
        if not m:
            return None
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        text = text[m.end():i - 1]
    return text


def top_level_statements(body):
    """The statements at the top level of a struct body, with the access that holds for each."""
    out, depth, start, access = [], 0, 0, "public"
    i = 0
    while i < len(body):
        c = body[i]
        if c in "{(":
            depth += 1
        elif c in "})":
            depth -= 1
            if depth == 0 and c == "}" and body[i + 1:i + 2] != ";":
                # an inline body: the statement ends here
                out.append((access, body[start:i + 1]))
                start = i + 1
        elif c == ";" and depth == 0:
            out.append((access, body[start:i]))
            start = i + 1
        elif c == ":" and depth == 0:
            m = re.search(r"\b(public|private|protected)\s*$", body[start:i])
            if m and body[i + 1:i + 2] != ":":
                access = m.group(1)
                start = i + 1
        i += 1
    return out


def fields_of(body):
    names = []
    for access, stmt in top_level_statements(body):
        s = " ".join(stmt.split())
        if access != "public" or not s or s.startswith(("using ", "static ", "friend ", "struct ", "class ", "enum ",
                                                         "template")):
            continue
        s = re.sub(r"\s*(\{[^{}]*\}|=.*)$", "", s)
        m = re.search(r"(\w+)$", s)
        if m and not re.search(r"\)\s*(const)?\s*(override)?$", s):
            names.append(m.group(1))
    return names


def public_methods(body, prefix=""):
    names = []
    for access, stmt in top_level_statements(body):
        if access != "public":
            continue
        m = re.search(r"(\w+)\s*\(", " ".join(stmt.split()))
        if m and m.group(1).startswith(prefix) and m.group(1) != prefix:
            names.append(m.group(1))
    return names


# How a page names the object whose member door it calls (its editor, its searched record).
RECEIVERS = {"RecordEditor": r"[Ee]ditor\w*(\(\))?", "SearchedRecord": r"(sheet|searched|record|Sheet)\w*(\(\))?",
             "RecordForm": r"RecordForm::"}


def page_files_calling(name, cls=None):
    receiver = RECEIVERS.get(cls, "")
    pattern = re.compile((receiver + ("" if receiver.endswith("::") else r"(\.|->)") if cls else r"(?<![\w.>:])")
                         + name + r"\s*\(")
    hits = []
    for p in sources(PAGES):
        if pattern.search(strip_comments(p.read_text())):
            hits.append(p.relative_to(ROOT).as_posix())
    return hits


def declared(name, header, cls):
    path = KIT / header
    if not path.exists():
        return False
    text = strip_comments(path.read_text())
    if cls is None:
        # a free function, or a class whose constructor is public
        if re.search(r"\bclass\s+" + name + r"\b[^;]*\{", text):
            return True
        return re.search(r"^\S[^\n;]*\b" + name + r"\s*\(", text, re.M) is not None
    body = body_of(text, [cls])
    return body is not None and name in public_methods(body)


def derived_classes(base):
    """The classes and structs of app/features that derive from `base`, directly or through another
    class of the pages: [(name, file)] in the order of the files."""
    declared = []
    pattern = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")
    for p in sources(PAGES):
        for m in pattern.finditer(strip_comments(p.read_text())):
            parents = re.findall(r"(?:public|protected|private)?\s*([\w:]+)", m.group(2))
            declared.append((m.group(1), [q.split("::")[-1] for q in parents if q], p.relative_to(ROOT).as_posix()))
    found, names = [], {base}
    grew = True
    while grew:
        grew = False
        for name, parents, path in declared:
            if name not in names and names.intersection(parents):
                names.add(name)
                found.append((name, path))
                grew = True
    return sorted(found, key=lambda entry: (entry[1], entry[0]))


def built_on_line(door):
    classes = derived_classes(door)
    return f"{len(classes)} page classes built on it: " + ", ".join(f"{c} ({f})" for c, f in classes)


def count_doors(listing):
    total = {}
    for job, doors in DOORS.items():
        present = []
        faces = []
        for name, header, cls in doors:
            if declared(name, header, cls):
                users = page_files_calling(name, cls) if cls or name[0].islower() else [
                    p.relative_to(ROOT).as_posix() for p in sources(PAGES)
                    if re.search(r"\b" + name + r"\b", strip_comments(p.read_text()))]
                door = (cls + "::" if cls else "") + name
                (faces if door in FACES else present).append((door, len(users)))
        for name in PAGE_DOORS.get(job, []):
            users = [p for p in sources(APP) if re.search(r"\b" + name + r"\s*\(", p.read_text())]
            if users:
                present.append((name + " (page)", len(users)))
        total[job] = present
        own = [name for name, _ in present if name not in BUILT_ON]
        built = len(present) - len(own)
        print(f"doors to {job}: {len(present)}" + (f" ({len(own)} of its own, {built} built on it)" if built else ""))
        if listing:
            for name, n in present:
                print(f"    {name}: named in {n} page files" + (f" ({BUILT_ON[name]})" if name in BUILT_ON else ""))
                if name in DERIVED:
                    print("        " + built_on_line(name))
                for face, m in faces:
                    if FACES[face] == name:
                        print(f"        of which {face}: named in {m} page files")
        else:
            for name, _ in present:
                if name in DERIVED:
                    print(f"    {name}: " + built_on_line(name))
    return total


def fields_with_types(body):
    """(name, the text of its type) of each public field of a struct body."""
    out = []
    for access, stmt in top_level_statements(body):
        s = " ".join(stmt.split())
        if access != "public" or not s or s.startswith(("using ", "static ", "friend ", "enum ", "template")):
            continue
        s = re.sub(r"^(struct|class)\s+\w+\s*\{.*\}\s*", "", s)  # struct Follow { ... } follow{}
        if not s or s.startswith(("struct ", "class ")):
            continue
        s = re.sub(r"\s*(\{[^{}]*\}|=.*)$", "", s)
        m = re.search(r"(\w+)$", s)
        if m and not re.search(r"\)\s*(const)?\s*(override)?$", s):
            out.append((m.group(1), s[:m.start()]))
    return out


def struct_names(label):
    """How code names a struct: RecordList::Options also as Options inside RecordList's own files."""
    return [label] + ([label.split("::")[-1]] if "::" in label else [])


def balanced_end(text, at):
    """The index just past the bracket closing the one opened at `at`."""
    depth = 0
    for i in range(at, len(text)):
        depth += {"{": 1, "}": -1, "(": 1, ")": -1}.get(text[i], 0)
        if depth == 0:
            return i + 1
    return len(text)


def option_setters(structs, texts):
    """Which files set which field of which struct: {(struct, field): {file}}, and the setters
    whose struct could not be told ([(file, text)]). A field is set where a variable, parameter
    or member declared with the struct's type (in the file or its own header), or a field of such
    a struct whose type is the struct, is assigned to (`x.name =`, `x->name =`, `x.inner.name =`),
    or where `.name =` stands in braces that follow the struct's name (a designated initializer,
    `FieldSpec{.key = ...}` or `std::vector<FieldSpec>{{.key = ...}}`)."""
    member_type = {}  # (struct, field) -> struct, for fields whose type is another option struct
    for label, fields in structs.items():
        for name, type_text in fields:
            for other in structs:
                if any(re.search(r"(?<![\w:])" + re.escape(n) + r"\b", type_text) for n in struct_names(other)):
                    member_type[(label, name)] = other
    found, unresolved = {}, []
    for path, text in texts.items():
        own_header = path.with_suffix(".h")
        known = text + ("\n" + texts[own_header] if own_header != path and own_header in texts else "")
        # Declarations with an option struct's type: (where, name, struct); the nearest before an
        # assignment holds for it (its own header's, the members, hold after the file's own).
        declared = []
        for label in structs:
            for n in struct_names(label):
                if "::" not in n and "::" in label and label.split("::")[0].lower() not in path.stem.replace("_", ""):
                    continue  # a bare Options is that struct's only in its own class's files
                decl = r"(?<![\w:])" + re.escape(n) + r"\s*(?:[&*]\s*|\s+)(?:const\s+)?(\w+)\s*(?=[;={(,)\[:])"
                for m in re.finditer(decl, known):
                    declared.append((m.start() if m.start() < len(text) else -1, m.group(1), label))
                for m in re.finditer(r"\bauto\s*[&*]?\s*(\w+)\s*=\s*" + re.escape(n) + r"\s*[{(]", known):
                    declared.append((m.start() if m.start() < len(text) else -1, m.group(1), label))
        declared.sort()

        def struct_of(root, at):
            before = [label for where, name, label in declared if name == root and where < at]
            return before[-1] if before else None

        fields_of_struct = {label: {f for f, _ in fields} for label, fields in structs.items()}
        all_fields = set().union(*fields_of_struct.values())
        # x.a.b = / x->a.b = ...
        for m in re.finditer(r"(?<![\w.>])(\w+)((?:\s*(?:\.|->)\s*\w+)*?)\s*(?:\.|->)\s*(\w+)\s*=(?!=)", text):
            root, chain, name = m.group(1), m.group(2), m.group(3)
            if name not in all_fields:
                continue
            label = struct_of(root, m.start())
            if not label:
                # Declared with a type of another name (a struct that is no option of the kit's):
                # not an option. Otherwise its struct cannot be told from the text.
                other = r"(?<![\w:])[A-Z]\w*(?:::\w+)*(?:<[^;{}]*>)?\s*(?:[&*]\s*|\s+)(?:const\s+)?" + root + r"\s*[;={(,)\[]"
                if not re.search(other, known):
                    unresolved.append((path, " ".join(m.group(0).split())))
                continue
            for step in re.findall(r"\w+", chain):
                label = member_type.get((label, step))
                if not label:
                    break
            if label and name in fields_of_struct[label]:
                found.setdefault((label, name), set()).add(path)
        # Designated initializers: braces that open with ".name =". Their struct is the one whose
        # name they follow (FieldSpec{...}, std::vector<FieldSpec>{{...}}), else the one struct whose
        # fields hold every name they set (an argument or a list's element, whose type the call
        # or the list says).
        for m in re.finditer(r"\{\s*\.\w+\s*=(?!=)", text):
            at = m.start()
            inner = text[at + 1:balanced_end(text, at) - 1]
            depth, names = 0, []
            for i, c in enumerate(inner):
                depth += {"{": 1, "}": -1, "(": 1, ")": -1, "[": 1, "]": -1}.get(c, 0)
                if depth == 0 and c == ".":
                    d = re.match(r"\.(\w+)\s*=(?!=)", inner[i:])
                    if d and (i == 0 or re.search(r"[{,]\s*$", inner[:i])):
                        names.append(d.group(1))
            before = text[max(0, at - 80):at]
            label = next((label for label in structs for n in struct_names(label)
                          if re.search(r"(?<![\w:])" + re.escape(n) + r"\s*>?\s*\{?\s*$", before)), None)
            if not label:
                holding = [label for label, fields in fields_of_struct.items() if set(names) <= fields]
                if len(holding) > 1:
                    unresolved.append((path, "{" + ", ".join("." + n for n in names) + "}"))
                if len(holding) != 1:
                    continue  # another struct's, or one of several
                label = holding[0]
            for name in names:
                if name in fields_of_struct[label]:
                    found.setdefault((label, name), set()).add(path)
    return found, unresolved


def count_options(listing):
    texts = {p: strip_comments(p.read_text()) for p in sources(APP)}
    all_fields = one_page = unused = 0
    structs, headers = {}, {}
    for label, header, path in OPTIONS:
        body = body_of(strip_comments((KIT / header).read_text()), path)
        structs[label] = fields_with_types(body) if body else []
        headers[label] = KIT / header
    found, unresolved = option_setters(structs, texts)
    groups = [(label, [(name, {p for p in found.get((label, name), set()) if p != headers[label]})
                       for name, _ in fields]) for label, fields in structs.items()]
    # The dialog's setters, while pages can reach the dialog (form_dialog.h); once it is the
    # kit's own (form_dialog_widget.h) pages give DialogLook instead.
    dialog = body_of(strip_comments((KIT / "form_dialog.h").read_text()), ["FormDialog"])
    if dialog is not None:
        setters = []
        for name in public_methods(dialog, "set"):
            call = re.compile(r"->" + name + r"\s*\(")
            setters.append((name, {p for p, t in texts.items() if p.name != "form_dialog.h" and call.search(t)}))
        groups.append(("FormDialog setters", setters))
    for label, names in groups:
        single, none = [], []
        for name, users in names:
            pages = [p for p in users if PAGES in p.parents]
            if not users:
                none.append(name)
            elif len(pages) == 1 and len(users) == 1:
                single.append(f"{name} ({pages[0].relative_to(ROOT).as_posix()})")
        all_fields += len(names)
        one_page += len(single)
        unused += len(none)
        print(f"{label}: {len(names)} (one page only: {len(single)}, none: {len(none)})")
        if single:
            print("    one page:", ", ".join(single))
        if none:
            print("    none:", ", ".join(none))
    print(f"options in all: {all_fields}, one page only: {one_page}, none: {unused}")
    print(f"assignments to an option's name whose struct could not be told: {len(unresolved)}")
    if listing:
        for path, what in unresolved:
            print(f"    {path.relative_to(ROOT).as_posix()}: {what}")


def count_confirm_requests(listing):
    filled = re.compile(r"\bConfirmRequest(\s+\w+\s*[;{(=]|\s*\{)")
    files = [p.relative_to(ROOT).as_posix() for p in sources(APP)
             if p.stem != "confirm_dialog" and filled.search(strip_comments(p.read_text()))]
    pages = [f for f in files if f.startswith("app/features/")]
    print(f"ConfirmRequest filled by hand: {len(pages)} page files, {len(files) - len(pages)} kit files")
    if listing:
        for f in files:
            print("    " + f)


def functions_in(path):
    """The functions of a source file written as clang-format lays them out (the opening brace
    on a line of its own): (first line, last line, the line it starts with), 0-based."""
    lines = path.read_text().splitlines()
    found = []
    for i, line in enumerate(lines):
        m = re.match(r"^(\s*)\{$", line)
        if not m or i == 0:
            continue
        indent = m.group(1)
        sig = lines[i - 1].rstrip()
        if not re.search(r"(\)|\bconst|\boverride|noexcept)\s*$", sig) and not re.match(r"^\s*:", sig):
            continue
        start = i - 1
        while start > 0 and not re.match(r"^" + indent + r"\S", lines[start]):
            start -= 1
        for j in range(i + 1, len(lines)):
            if lines[j] == indent + "}":
                found.append((start, j, lines[start].strip()))
                break
    return lines, found


def call_arguments(text, at):
    """The arguments of the call whose "(" ends just before `at`, split at its top-level commas."""
    args, depth, start = [], 1, at
    for i in range(at, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i])
                break
        elif c == "," and depth == 1:
            args.append(text[start:i])
            start = i + 1
    return [a for a in args if a.strip()]


def count_save_flows(listing):
    """A save flow of the kit reads the record again and merges the typed work over it before it
    sends (mergedForSave). A form whose flow is a helper's counts through that helper."""
    flows, guards = [], []
    for p in sources(APP, (".cpp",)):
        lines, functions = functions_in(p)
        for start, end, head in functions:
            body = strip_comments("\n".join(lines[start + 1:end + 1]))
            where = (end - start + 1, p.relative_to(ROOT).as_posix(), head)
            if KIT in p.parents and re.search(r"\bmergedForSave\s*\(", body):
                flows.append(where)
            if not head.startswith("QCoro::Task<bool> guarded(") and any(
                    len(call_arguments(body, m.end())) >= 3 for m in re.finditer(r"(?<![\w.>:])guarded\s*\(", body)):
                guards.append(where)
    print(f"save flows in the kit: {len(flows)} ({sum(n for n, _, _ in flows)} lines)")
    if listing:
        for n, f, s in flows:
            print(f"    {n:5} {f}: {s[:90]}")
    pages = [g for g in guards if PAGES in (ROOT / g[1]).parents]
    print(f"functions calling guarded: {len(guards)} ({len(pages)} in page files)")
    if listing:
        for n, f, s in guards:
            print(f"    {n:5} {f}: {s[:90]}")


def long_functions(listing, limit=100):
    found = []
    for p in sources(APP, (".cpp", ".h")):
        _, functions = functions_in(p)
        for start, end, head in functions:
            if end - start + 1 >= limit:
                found.append((end - start + 1, p.relative_to(ROOT).as_posix(), head))
    print(f"functions of {limit}+ lines: {len(found)}")
    if listing:
        for n, f, s in sorted(found, reverse=True):
            print(f"    {n:5} {f}: {s[:90]}")


def main():
    listing = "--list" in sys.argv
    count_doors(listing)
    count_options(listing)
    count_confirm_requests(listing)
    count_save_flows(listing)
    long_functions(listing)


if __name__ == "__main__":
    main()
