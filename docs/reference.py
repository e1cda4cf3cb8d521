#!/usr/bin/env python3
"""Writes docs/reference.md, the reference of frakt-tui, from the public
headers under include/frakt: per header its own comments and declarations as
they stand there (bodies of inline functions, long tables and the
implementation-detail namespaces left out), after an index of every call,
type and constant by name.

    python3 docs/reference.py           # rewrites docs/reference.md
    python3 docs/reference.py --check   # exit 1 when it is not current

The headers are the source: a change to one of them is followed by a run of
this script, and the library's tests fail until it has been run.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = ROOT / "include"
OUT = ROOT / "docs" / "reference.md"

# The layers top down, as frakt/tui.h lists them; a header of a folder not
# named here is an error, so that a new layer is placed on purpose.
LAYERS = ["host", "dialog", "menu", "window", "screen", "input", "support", "pc", "base"]
LONG_TABLE = 6  # initialisers of more lines than this are left out


def fail(message):
    sys.exit(f"reference.py: {message}")


def braces(line):
    code = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'', '""', line.split("//")[0])
    return code.count("{") - code.count("}")


def block_end(lines, i, depth, where):
    """The line that closes the block opened on line i (depth braces open)."""
    start = i
    while depth > 0:
        i += 1
        if i >= len(lines):
            fail(f"{where}: unbalanced braces from line {start + 1}")
        depth += braces(lines[i])
    return i


def lead_comment(lines):
    """The header's comment before its first line of code."""
    text = []
    for line in lines:
        if not line.startswith("//"):
            break
        text.append(line)
    return text, lines[len(text):]


def body(lines, where):
    """The header's lines inside namespace frakt (and its preprocessor lines
    that are part of its interface), with what is left out replaced by '…'."""
    out = []
    i = 0
    inside = False
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if stripped.startswith(("#pragma", "#include")):
            i += 1
            continue
        if stripped == "namespace frakt {":
            inside = True
            i += 1
            continue
        if stripped.startswith("}  // namespace frakt"):
            inside = False
            i += 1
            continue
        if not inside and not stripped.startswith("#") and stripped and not stripped.startswith("//") \
                and stripped != "namespace frakt {}" and not stripped.startswith("using namespace"):
            fail(f"{where}: a declaration outside namespace frakt: {stripped}")
        detail = re.match(r"namespace (\w+) \{$", stripped)
        depth = braces(line)
        if detail or (depth > 0 and "(" in line.split("{")[0] and not stripped.startswith(("struct", "enum"))):
            # A nested namespace or a function body: its opening line, then
            # '…' up to the matching brace. One-line bodies stay.
            start = i
            i = block_end(lines, i, depth, where)
            closing = lines[i].strip()
            head = line.rstrip()[:-1].rstrip() if line.rstrip().endswith("{") else line.rstrip()
            if detail:
                out.append(f"{head} {{ … }}  // an implementation detail")
            elif i - start <= 1:
                out.extend(l.rstrip() for l in lines[start:i + 1])
            else:
                out.append(f"{head} {{ … }}")
            if detail is None and closing not in ("}", "};"):
                fail(f"{where}: a function body that does not end alone on its line: {closing}")
            i += 1
            continue
        if depth > 0 and re.search(r"=\s*\{$", stripped):
            # An initialised table: short ones stay, long ones are left out.
            start = i
            i = block_end(lines, i, depth, where)
            if i - start > LONG_TABLE:
                out.append(line.rstrip() + " … };")
            else:
                out.extend(l.rstrip() for l in lines[start:i + 1])
            i += 1
            continue
        out.append(line.rstrip())
        i += 1
    while out and not out[0].strip():
        out.pop(0)
    while out and not out[-1].strip():
        out.pop()
    return out


IDENT = r"[A-Za-z_]\w*"


def names(code):
    """The calls, types and other names the kept lines declare."""
    calls, types, others = [], [], []
    statement = []
    depth = 0
    in_enum = False
    for line in code:
        text = line.split("//")[0].strip()
        if not text:
            continue
        if text.startswith("#define"):
            others.append(re.match(rf"#define ({IDENT})", text).group(1))
            continue
        if text.startswith("#"):
            continue
        if in_enum:
            if text.startswith("}"):
                in_enum = False
            else:
                m = re.match(rf"({IDENT})\s*(=|,|$)", text)
                if m:
                    others.append(m.group(1))
            continue
        if depth > 0:  # members of a struct
            depth += braces(text)
            continue
        statement.append(text)
        joined = " ".join(statement)
        if re.match(r"enum\b", joined) and joined.endswith("{"):
            in_enum = True
            statement = []
            continue
        m = re.match(rf"struct ({IDENT})", joined)
        if m and (joined.endswith("{") or joined.endswith(";")):
            # A declaration alone (struct Window;) names a type defined in
            # another header, unless it is opaque (struct PcFile;).
            types.append(m.group(1) + (";" if joined.endswith(";") else ""))
            depth = braces(joined)
            statement = []
            continue
        if not (joined.endswith(";") or joined.endswith("}") or joined.endswith("}  // an implementation detail")):
            continue
        statement = []
        if joined.startswith(("namespace", "static_assert")):
            continue
        joined = re.sub(r"^template\s*<[^>]*>\s*", "", joined)
        m = re.match(rf"using ({IDENT})\s*=", joined)
        if m:
            types.append(m.group(1))
            continue
        m = re.search(r'operator""(\w+)', joined)
        if m:
            calls.append(f'operator""{m.group(1)}')
            continue
        before_init = re.split(r"=(?!=)|\{", joined)[0]
        m = re.search(rf"({IDENT})\s*\((?!\s*[&*])", before_init)
        if m and not re.search(rf"({IDENT})\s*\[", before_init.split("(")[0]):
            calls.append(m.group(1))
            continue
        m = re.search(rf"({IDENT})\s*(\[[^\]]*\])*\s*(=|;|\{{|$)", joined)
        if m:
            others.append(m.group(1))
            continue
        fail(f"a declaration the index cannot name: {joined}")
    return calls, types, others


def anchor(header):
    """The link target a Markdown renderer makes of the heading: lower case,
    punctuation but '-' and '_' dropped."""
    return re.sub(r"[^a-z0-9_-]", "", header.lower())


def generate():
    headers = sorted(p.relative_to(INCLUDE).as_posix() for p in INCLUDE.rglob("*.h"))
    def order(h):
        parts = h.split("/")
        if len(parts) == 2:
            return (-1, h)  # frakt/tui.h first
        if parts[1] not in LAYERS:
            fail(f"{h}: a folder the reference does not place among the layers")
        return (LAYERS.index(parts[1]), h)
    headers.sort(key=order)

    sections, index, forward = [], [], []
    for header in headers:
        lines = (INCLUDE / header).read_text(encoding="utf-8").splitlines()
        lead, rest = lead_comment(lines)
        code = body(rest, header)
        calls, types, others = names(code)
        title = f"`{header}`"
        sections.append(f"## {title}\n")
        block = lead + ([""] if lead and code else []) + code
        sections.append("```cpp\n" + "\n".join(block) + "\n```\n")
        for kind, found in (("calls", calls), ("types", types), ("names", others)):
            for name in dict.fromkeys(found):  # overloads once
                if name.endswith(";"):
                    forward.append((name[:-1], kind, header))
                else:
                    index.append((name, kind, header))
    defined = {name for name, _, _ in index}
    index += [entry for entry in forward if entry[0] not in defined]

    out = [
        "# frakt-tui reference",
        "",
        "Every public header of the library with its comments and declarations,",
        "as installed under `include/`; the guide (`library.md`) explains how they",
        "fit together. Generated from the headers by `docs/reference.py`: do not",
        "edit it by hand. Bodies of inline functions, long tables and the",
        "`…_detail` namespaces (implementation details a program does not use)",
        "are shown as `…`.",
        "",
        "## Index",
        "",
        "Each name, what it is (a call, a type, or another name: a constant, a",
        "table, a module variable, a macro) and the header that declares it.",
        "",
        "| Name | Kind | Header |",
        "|---|---|---|",
    ]
    for name, kind, header in sorted(index, key=lambda e: (e[0].lower().lstrip("_"), e[0], e[2])):
        out.append(f"| `{name}` | {kind[:-1]} | [`{header}`](#{anchor(header)}) |")
    out.append("")
    out.extend(sections)
    return "\n".join(out).rstrip() + "\n"


def main():
    text = generate()
    if sys.argv[1:] == ["--check"]:
        if not OUT.exists() or OUT.read_text(encoding="utf-8") != text:
            sys.exit("docs/reference.md is not what the headers say: run python3 docs/reference.py")
        return
    if sys.argv[1:]:
        sys.exit("usage: reference.py [--check]")
    OUT.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
