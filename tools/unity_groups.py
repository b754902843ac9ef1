#!/usr/bin/env python3
"""Groups sources into unity files that compile together: the test
program's suites, and the library's sources in a build that asks for it
(VEXLAR_UNITY_LIBRARY).

Compiling the suites one by one parses gtest and the standard headers, and
emits their instrumented inline functions, once per file: that is most of
the test program's build time. A unity file includes several suites and
pays for it once. The suites keep their helpers in anonymous namespaces,
which a unity file merges, so two suites that define the same file-local
name (a struct Box, a constant kX0, a function px, a macro) must not share
one. The library's sources are alike: half of the time of each is the
standard headers. This script reads the names each source defines at
namespace scope and puts every source in the first group that none of its
names clash with.

  unity_groups.py --batch N --root DIR SOURCE...    prints "group<TAB>source"
  unity_groups.py --names SOURCE                    prints a source's names

The reading is lexical, not a compiler's: it errs on the side of seeing a
name where there is none (two suites then merely do not share a group). A
clash it misses is a compile error that names both suites; rename the name
in one of them, or list the suite in VEXLAR_TESTS_ALONE (tests/CMakeLists.txt)
to compile it by itself.
"""
import argparse
import os
import re
import sys

_IDENT = re.compile(r"[A-Za-z_]\w*")
_TOKEN = re.compile(
    r"[A-Za-z_]\w*|\.?\d(?:[\w.']|[eEpP][+-])*"
    r"|::|->|<<=|>>=|<=>|==|!=|<=|>=|&&|\|\||\+\+|--|[^\s\"]")
_TYPE_KEYS = {"struct", "class", "union", "enum"}
# Words that start or qualify a declaration but never name one.
_NOT_NAMES = {
    "const", "constexpr", "constinit", "consteval", "static", "inline", "extern", "volatile",
    "thread_local", "mutable", "unsigned", "signed", "long", "short", "int", "char", "double",
    "float", "bool", "void", "auto", "typename", "template", "explicit", "virtual", "friend",
    "noexcept", "override", "final", "decltype", "sizeof", "alignas", "struct", "class",
    "union", "enum", "operator", "return", "new", "delete", "nullptr", "true", "false",
}


_LEXEME = re.compile(
    r"""
    (?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>\b(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<number>\b\d[\w'.]*)
  | (?P<string>"(?:\\.|[^"\\\n])*")
  | (?P<char>'(?:\\.|[^'\\\n])*')
    """,
    re.VERBOSE | re.MULTILINE | re.DOTALL,
)


def strip_source(text):
    """The text with comments, string and character literals blanked out
    (raw strings included); preprocessor lines are returned apart."""
    directives = []

    def blank(m):
        kind = m.lastgroup if m.lastgroup != "delim" else "raw"
        if kind == "directive":
            d = re.sub(r"\\\n", " ", m.group())
            directives.append(re.sub(r"/\*.*?\*/|//.*", "", d).strip())
            return "\n" * m.group().count("\n")
        if kind == "number":
            return m.group()
        if kind in ("string", "raw"):
            return '""'
        if kind == "char":
            return "0"
        return " "

    return _LEXEME.sub(blank, text), directives


def tokens(code):
    return _TOKEN.findall(code)


def skip_angles(toks, i):
    """Index past a balanced <...> starting at toks[i] == '<'."""
    depth = 0
    while i < len(toks):
        t = toks[i]
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif t == ">>":
            depth -= 2
        elif t in ("(", "{", ";"):
            # Not a template argument list after all.
            return i
        i += 1
        if depth <= 0:
            return i
    return i


def declared_name(stmt):
    """The name one namespace-scope declaration introduces, or None."""
    toks = list(stmt)
    if not toks:
        return None
    # template <...> heads.
    while toks and toks[0] == "template":
        if len(toks) > 1 and toks[1] == "<":
            toks = toks[skip_angles(toks, 1):]
        else:
            toks = toks[1:]
    if not toks:
        return None
    if toks[0] == "using":
        if len(toks) > 1 and toks[1] == "namespace":
            return None
        if len(toks) > 2 and toks[2] == "=":
            return toks[1]
        return None  # a using-declaration brings in a name defined elsewhere
    if toks[0] == "typedef":
        names = [t for t in toks if _IDENT.fullmatch(t) and t not in _NOT_NAMES]
        return names[-1] if names else None
    if toks[0] == "extern" and len(toks) > 1 and toks[1] != "template":
        # extern int x; extern "C" void f(); (the string is blanked): a
        # declaration of a name defined elsewhere, which a using-directive
        # may still bring into view.
        toks = toks[1:]
    if toks[0] in ("static_assert", "namespace", "extern") or toks[0] == ";":
        return None
    # struct/class/enum definitions (a forward declaration names one too).
    j = 0
    while j < len(toks) and toks[j] in ("typedef", "inline", "static", "const", "constexpr"):
        j += 1
    if j < len(toks) and toks[j] in _TYPE_KEYS:
        k = j + 1
        if k < len(toks) and toks[k] in ("class", "struct"):
            k += 1
        if k < len(toks) and _IDENT.fullmatch(toks[k]) and (k + 1 == len(toks) or toks[k + 1] in ("{", ":", "final", ";")):
            return toks[k]
    # Variables and functions: the identifier before the first (, =, [, {
    # or ; outside template arguments.
    prev = None
    k = 0
    while k < len(toks):
        t = toks[k]
        if t == "<" and prev is not None and prev != "operator":
            k = skip_angles(toks, k)
            continue
        if t == "operator":
            # operator==, operator() ...: one name for each operator.
            return "operator" + "".join(toks[k + 1:k + 3] if toks[k + 1:k + 2] == ["("] else toks[k + 1:k + 2])
        if t == ":":
            return None
        if t in ("(", "=", "[", "{", ";"):
            if prev is None or not _IDENT.fullmatch(prev) or prev in _NOT_NAMES:
                return None
            if t == "(" and prev.isupper() and len(prev) > 1:
                return None  # a macro at namespace scope (TEST, INSTANTIATE_...)
            if k >= 2 and toks[k - 2] == "::":
                return None  # a definition of something declared elsewhere
            return prev
        prev = t
        k += 1
    return None


def scope_names(code):
    """The names declared at namespace scope, each keyed by the named
    namespaces around it (anonymous ones add nothing); of them, those local
    to the file (in an anonymous namespace, or static); and the namespaces
    of the file's using-directives."""
    toks = tokens(code)
    names, local, used_namespaces, defined = set(), set(), set(), set()
    # The braces around: a namespace's name (None for an anonymous one),
    # or False for any other brace.
    stack = []
    stmt = []
    enum = None  # [depth of its body, parentheses open, a name comes next]

    def at_namespace_scope():
        return False not in stack

    def add(name, static, definition=True):
        prefix = "::".join(s for s in stack if s)
        key = prefix + "::" + name if prefix else name
        names.add(key)
        if static or None in stack:
            local.add(key)
        if definition:
            defined.add(key)

    def declare(words):
        name = declared_name(words)
        if name:
            # A forward declaration or a prototype may be repeated; a body,
            # an initialiser, an alias may not.
            definition = (words[-1] == "{" or "=" in words or words[0] in ("typedef", "using"))
            add(name, words[:1] == ["static"], definition)

    for t in toks:
        if t == "{":
            if at_namespace_scope():
                if stmt[:1] == ["namespace"]:
                    stack.append("::".join(x for x in stmt[1:] if x not in ("::", "inline")) or None)
                    stmt = []
                    continue
                if stmt[:1] == ["extern"] and len(stmt) <= 2:
                    stack.append("")  # extern "C" { ... }: no scope of its own
                    stmt = []
                    continue
                declare(stmt + ["{"])
                head = stmt[1:] if stmt[:1] == ["typedef"] else stmt
                if head[:1] == ["enum"] and head[1:2] not in (["class"], ["struct"]):
                    # An unscoped enum's enumerators are names of the scope
                    # around it.
                    enum = [len(stack) + 1, 0, True]
            stack.append(False)
            stmt = []
            continue
        if t == "}":
            if stack:
                stack.pop()
            if enum and len(stack) < enum[0]:
                enum = None
            if at_namespace_scope():
                stmt = []
            continue
        if enum and len(stack) == enum[0]:
            if t in ("(", "["):
                enum[1] += 1
            elif t in (")", "]"):
                enum[1] -= 1
            elif t == "," and enum[1] == 0:
                enum[2] = True
            elif enum[2] and _IDENT.fullmatch(t):
                enum[2] = False
                stack.pop()
                add(t, False)
                stack.append(False)
            continue
        if not at_namespace_scope():
            continue
        if t == ";":
            if stmt[:2] == ["using", "namespace"]:
                used_namespaces.add("".join(stmt[2:]).lstrip(":"))
            declare(stmt + [";"])
            stmt = []
        elif t == "," and stmt[:1] != ["template"] and not {"(", "<", "{"} & set(stmt):
            # int a = 1, b = 2;  each declarator names one.
            declare(stmt + [";"])
            head = []
            for x in stmt:
                if x in ("=", "["):
                    break
                head.append(x)
            stmt = head[:-1]
        else:
            stmt.append(t)
    return names, local, used_namespaces, defined


class Source:
    """What one source means to the sources compiled after it in a unity
    file: the names it defines, and the names its code would take from
    them or give them (file-local names that hide a header's, macros still
    defined at its end, the names of the namespaces it opens with a
    using-directive), and the identifiers it uses."""

    def __init__(self, path, root, headers):
        self.path = path
        self.defines = set()  # every name it declares at namespace scope
        self.local = set()  # of them, those in an anonymous namespace
        self.shadows = set()  # macros it leaves defined, names it imports
        self.uses = set()  # identifiers in its code
        self.using = set()  # namespaces of its using-directives
        included = []
        self._read(path, root, set(), included)
        # The project headers it includes, and the names they declare in the
        # global namespace: a file-local name of another source would hide
        # them from this one.
        self.headers = set()
        self.header_globals = set()
        namespaced = set()
        for h, names in self._headers(included, root, headers):
            self.headers.add(h)
            self.header_globals |= names[0]
            namespaced |= names[1]
        for ns in self.using:
            if ns != "std" and not ns.startswith("std::"):
                # The namespace's names, from the headers and from the source
                # itself, are seen unqualified by every source after it.
                self.shadows |= {n[len(ns) + 2:] for n in namespaced | self.defines if n.startswith(ns + "::")}
        # Names that two of the project's headers declare differently (set
        # by groups()): sources that include different ones of them do not
        # compile together.
        self.header_sets = {}

    def _read(self, path, root, seen, included):
        real = os.path.realpath(path)
        if real in seen:
            return
        seen.add(real)
        with open(path, encoding="utf-8", errors="replace") as f:
            code, directives = strip_source(f.read())
        names, local, using, _ = scope_names(code)
        self.defines |= names
        self.local |= local
        self.using |= using
        toks = tokens(code)
        self.uses |= {t for i, t in enumerate(toks)
                      if _IDENT.fullmatch(t) and not (i and toks[i - 1] in (".", "->"))}
        for d in directives:
            m = re.match(r"#\s*define\s+(\w+)", d)
            if m:
                self.defines.add("#" + m.group(1))
                self.shadows.add(m.group(1))
                continue
            m = re.match(r"#\s*undef\s+(\w+)", d)
            if m:
                self.shadows.discard(m.group(1))
                continue
            m = re.match(r'#\s*include\s+"([^"]+)"', d)
            if m:
                inc = resolve(m.group(1), path, root)
                if inc and not inc.endswith((".h", ".hpp")):
                    # A source included whole: its names are this file's.
                    self._read(inc, root, seen, included)
                elif inc:
                    included.append(inc)

    @staticmethod
    def _headers(included, root, cache):
        """(global names, namespaced names) of each header, transitively."""
        todo, seen = list(included), set()
        while todo:
            h = os.path.realpath(todo.pop())
            if h in seen:
                continue
            seen.add(h)
            if h not in cache:
                with open(h, encoding="utf-8", errors="replace") as f:
                    code, directives = strip_source(f.read())
                names, _, _, defined = scope_names(code)
                incs = []
                for d in directives:
                    m = re.match(r'#\s*include\s+"([^"]+)"', d)
                    inc = m and resolve(m.group(1), h, root)
                    if inc:
                        incs.append(inc)
                cache[h] = ({n for n in names if "::" not in n}, {n for n in names if "::" in n}, incs,
                            {n for n in defined if "::" not in n})
            yield h, cache[h]
            todo.extend(cache[h][2])

    def clashes(self, other):
        """The names that keep the two sources out of one unity file."""
        both = {n for n in self.header_sets.keys() & other.header_sets.keys()
                if not (self.header_sets[n] <= other.header_sets[n]
                        or other.header_sets[n] <= self.header_sets[n])}
        return ((self.defines & other.defines)
                | (self.shadows & other.uses) | (other.shadows & self.uses)
                | (self.local & other.header_globals) | (other.local & self.header_globals)
                | both)


def resolve(name, including, root):
    """The file a quoted include names, looked for as the compiler does
    (beside the including file, then in the test program's include
    folders)."""
    for base in (os.path.dirname(including), root, os.path.join(root, "include"),
                 os.path.join(root, "tests")):
        p = os.path.join(base, name)
        if os.path.isfile(p):
            return p
    return None


def groups(sources, batch, root):
    """First fit: each source joins the first group that has room and no
    clash with it."""
    cache = {}
    srcs = [Source(path, root, cache) for path in sorted(sources)]
    declared_in = {}
    for h, names in cache.items():
        for n in names[3]:
            declared_in.setdefault(n, set()).add(h)
    several = {n: hs for n, hs in declared_in.items() if len(hs) > 1}
    for src in srcs:
        for n, hs in several.items():
            mine = frozenset(hs & src.headers)
            if mine:
                src.header_sets[n] = mine
    out = []
    for src in srcs:
        for g in out:
            if len(g) < batch and not any(src.clashes(o) for o in g):
                g.append(src)
                break
        else:
            out.append([src])
    return [[s.path for s in g] for g in out]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--batch", type=int, default=8)
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--names", action="store_true")
    ap.add_argument("sources", nargs="+")
    args = ap.parse_args()
    if args.names:
        cache = {}
        for path in args.sources:
            src = Source(path, args.root, cache)
            print("%s:\n  defines %s\n  local %s\n  shadows %s" % (
                path, " ".join(sorted(src.defines)), " ".join(sorted(src.local)),
                " ".join(sorted(src.shadows))))
        return 0
    for n, members in enumerate(groups(args.sources, args.batch, args.root)):
        for src in members:
            print("%d\t%s" % (n, src))
    return 0


if __name__ == "__main__":
    sys.exit(main())
