"""Reading and validating the binding tables (perl.tab, python.tab).

The format of both tables is described in bindings/README.md.  This module
turns each line into a Row, checks it for internal consistency and parses
C prototypes, both those of the tables and those of include/vexlar.h.
Standard library only: it runs under the python3 of the build.
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
PERL_TABLE = os.path.join(HERE, "perl.tab")
PYTHON_TABLE = os.path.join(HERE, "python.tab")
LISTS = os.path.join(HERE, "lists")

PERL_FIELDS = ["name", "group", "class", "usage", "c", "params", "result", "mark", "note"]
PYTHON_FIELDS = ["name", "group", "format", "c", "params", "result", "lock", "skip", "mark", "note"]

PERL_GROUPS = [
    "kernel-a", "kernel-b", "output", "charts", "fields", "plot3d", "widgets", "callbacks",
    "core-small", "core-int", "core-dbl", "core-writeback", "core-computed", "core-transform",
    "core-matrix", "core-retmatrix",
]
PYTHON_GROUPS = [
    "callbacks", "start", "kernel-a", "kernel-b", "output", "charts", "fields", "plot3d",
    "widgets", "quickplot",
]
PERL_CLASSES = {
    "plain", "result", "writeback", "buffer", "allocating", "arrayref", "mirroring",
    "callback", "perlonly", "array",
}

PERL_READERS = {
    "arraytofloat": ("double", 1), "arraytoint": ("int", 1), "arraytolong": ("long", 1),
    "matrixtofloat": ("double", 2), "matrixtoint": ("int", 2), "matrix3tofloat": ("double", 3),
}
PERL_WRITERS = {
    "floattoarray": ("double", 1), "inttoarray": ("int", 1),
    "floattomatrix": ("double", 2), "inttomatrix": ("int", 2),
}
PYTHON_READERS = {
    "dbl_array": ("double", 1), "int_array": ("int", 1), "long_array": ("long", 1),
    "dbl_matrix": ("double", 2), "int_matrix": ("int", 2), "dbl_matrix3": ("double", 3),
}
PYTHON_WRITERS = {"copy_dblarray": ("double", 1), "copy_intarray": ("int", 1)}

# A skip value that fails the call (after the conversions) with SystemError
# "name: reason (count value, ...)": "SystemError: reason".
SYSTEM_ERROR = "SystemError:"

# Tokens that only hand-written wrappers use; the generator never sees them.
HAND_ONLY_TOKENS = {"cb", "ptr", "stream", "data", "hidden", "aref:in", "aref:out", "aref:io"}

C_TYPE_WORDS = {"const", "unsigned", "signed", "int", "short", "long", "char", "double",
                "float", "void", "struct"}


class TableError(Exception):
    pass


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def write_text(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# ---------------------------------------------------------------- prototypes

class Param:
    def __init__(self, ctype, name):
        self.ctype = ctype      # as written, without the name
        self.name = name

    @property
    def norm(self):
        return norm_type(self.ctype)

    def __repr__(self):
        return "%s %s" % (self.ctype, self.name)


class Proto:
    def __init__(self, ret, name, params):
        self.ret = ret
        self.name = name
        self.params = params

    def type_key(self):
        return (norm_type(self.ret), tuple(p.norm for p in self.params))

    def text(self):
        return "%s %s(%s)" % (self.ret, self.name,
                              ", ".join("%s %s" % (p.ctype, p.name) for p in self.params) or "void")


def norm_type(t):
    """A type without const and names, with one spelling of pointers."""
    t = re.sub(r"\bconst\b", " ", t)
    t = t.replace("*", " * ")
    t = " ".join(t.split())
    return t.replace(" *", "*")


def split_top(text, sep=","):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


def parse_param(text, index):
    text = " ".join(text.split())
    m = re.match(r"^(.*)\(\s*\*\s*(\w+)\s*\)\s*(\(.*\))$", text)
    if m:   # function pointer written out
        return Param("%s(*)%s" % (m.group(1).strip(), m.group(3)), m.group(2))
    words = re.findall(r"[A-Za-z_]\w*", text)
    last = words[-1] if words else ""
    if len(words) >= 2 and last not in C_TYPE_WORDS and text.endswith(last):
        ctype = text[: len(text) - len(last)].strip()
        return Param(ctype, last)
    return Param(text, "p%d" % index)


def parse_proto(text):
    text = " ".join(text.split())
    m = re.match(r"^(.*?)\b(\w+)\s*\((.*)\)\s*;?$", text)
    if not m:
        raise TableError("not a prototype: %s" % text)
    ret, name, plist = m.group(1).strip(), m.group(2), m.group(3).strip()
    params = []
    if plist not in ("", "void"):
        params = [parse_param(p, i) for i, p in enumerate(split_top(plist))]
    return Proto(ret, name, params)


def parse_header(path):
    """The public routines that a header declares with VXL_API: name -> Proto."""
    text = read_text(path)
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r"^\s*#[^\n]*", " ", text, flags=re.M)
    found = {}
    for m in re.finditer(r"\bVXL_API\b([^;{]*);", text):
        proto = parse_proto(m.group(1))
        found[proto.name] = proto
    return found


def comment_lines(comment):
    """The text of a /* ... */ comment, a line each, without the comment
    marks and the column of stars."""
    body = comment.strip()[2:-2]
    lines = [re.sub(r"^\s*\*( |$)", "", line).rstrip() for line in body.splitlines()]
    while lines and not lines[0].strip():
        lines.pop(0)
    while lines and not lines[-1].strip():
        lines.pop()
    return [line.strip() if i == 0 else line for i, line in enumerate(lines)]


def header_runs(path):
    """The header's declarations in runs: [(comment lines, [names])], one
    entry for each run of declarations with the comment right above it
    ([] without one).  A blank line or any other line between comment and
    declaration parts them, and ends a run."""
    text = read_text(path)
    runs = []
    current = None      # the comment that the next declaration belongs to
    run = None          # the run the next declaration joins
    pos = 0
    for m in re.finditer(r"/\*.*?\*/|\bVXL_API\b[^;{]*;|\n[ \t]*\n|^[ \t]*[^\s/V][^\n]*", text, re.S | re.M):
        between = text[pos:m.start()]
        pos = m.end()
        if between.strip():
            current = run = None
        token = m.group(0)
        if token.startswith("/*"):
            current, run = comment_lines(token), None
        elif token.startswith("VXL_API"):
            if run is None:
                run = (list(current or []), [])
                runs.append(run)
            run[1].append(parse_proto(token[len("VXL_API"):]).name)
        else:
            current = run = None
    return runs


def header_descriptions(path):
    """What the header says of each routine it declares: name -> the lines
    of the comment right above the declaration, or of the run of
    declarations it stands above ([] for a routine without one)."""
    return {name: list(lines) for lines, names in header_runs(path) for name in names}


# A section heading of the header: "/* ---- Title ---- */".
BANNER = re.compile(r"^-{3,}\s.*\s-{3,}")


def description_faults(path):
    """Comments that do not describe their own routines, so that a
    docstring, a POD entry or a row of the reference would tell another
    routine's job: a comment over a run of declarations that leaves one of
    them unnamed, a section heading or a second paragraph (text for the
    whole family) inside a routine's comment, a comment that begins with
    "The same" and so leans on the routine above it."""
    faults = []
    for lines, names in header_runs(path):
        if not lines:
            continue
        words = set(re.findall(r"\w+", " ".join(lines)))
        if len(names) > 1:
            unnamed = [n for n in names if n not in words]
            if unnamed:
                faults.append("the comment over %s does not name %s" % (", ".join(names), ", ".join(unnamed)))
        where = names[0] if len(names) == 1 else "the run " + ", ".join(names)
        if any(BANNER.match(line.strip()) for line in lines):
            faults.append("the comment of %s holds a section heading" % where)
        if any(not line.strip() for line in lines):
            faults.append("the comment of %s has a paragraph for the family: give it a comment of its own" % where)
        if re.match(r"the same\b", lines[0], re.I):
            faults.append("the comment of %s begins with \"The same\": name the routine it is like" % where)
    return faults


# ---------------------------------------------------------------- expressions

EXPR_TOKEN = re.compile(r"\s*(\d+|[A-Za-z_]\w*|<=|>=|==|!=|\|\||&&|[-+*/%(),<>!])")


def expr_names(expr):
    """Identifiers of a size or condition expression (min is a function)."""
    pos, names = 0, []
    expr = expr.strip()
    while pos < len(expr):
        m = EXPR_TOKEN.match(expr, pos)
        if not m:
            raise TableError("bad expression '%s'" % expr)
        tok = m.group(1)
        if re.match(r"[A-Za-z_]", tok) and tok != "min":
            names.append(tok)
        pos = m.end()
    return names


def translate_expr(expr, rename):
    """The expression with each identifier replaced through rename()."""
    out, pos = [], 0
    expr = expr.strip()
    while pos < len(expr):
        m = EXPR_TOKEN.match(expr, pos)
        tok = m.group(1)
        if tok == "min":
            out.append("std::min")
        elif re.match(r"[A-Za-z_]", tok):
            out.append(rename(tok))
        elif tok == ",":
            out.append(", ")
        elif tok in ("(", ")"):
            out.append(tok)
        else:
            out.append(" %s " % tok if tok not in "-" or out else tok)
        pos = m.end()
    return "".join(out).replace("  ", " ").strip()


# ---------------------------------------------------------------- tokens

class Tok:
    """One parameter role: kind is in, count, out, io, buf, const, bytes, arr,
    ioarr, outarr, work or a hand-only token."""

    def __init__(self, text):
        self.text = text
        self.kind = None
        self.reader = None      # converter that makes the C array
        self.reader_args = []
        self.cond = None        # convert only when this holds
        self.writer = None      # converter that writes the array back
        self.writer_args = []
        self.size = None        # element count of wrapper storage / buffer bytes
        self.init = None        # initial text of a buffer
        self.value = None       # constant
        self._parse(text)

    def _parse(self, t):
        if t in ("in", "count", "out", "io", "bytes") or t in HAND_ONLY_TOKENS:
            self.kind = t
            return
        m = re.match(r"^bytes\[(.+)\]:(-?\d+)$", t)
        if m:   # a byte string that must hold at least size bytes
            self.kind, self.size, self.value = "bytes", m.group(1), m.group(2)
            return
        m = re.match(r"^buf=([^:]+)(?::(blank|empty))?$", t)
        if m:
            self.kind, self.size = "buf", m.group(1)
            self.init = " " if m.group(2) == "blank" else ""
            return
        m = re.match(r"^const=(-?\d+)$", t)
        if m:
            self.kind, self.value = "const", m.group(1)
            return
        m = re.match(r"^work:\[(.+)\]$", t)
        if m:
            self.kind, self.size = "work", m.group(1)
            return
        m = re.match(r"^arr:(\w+)\(([^)]*)\)(?:\?(.+))?$", t)
        if m:
            self.kind, self.reader = "arr", m.group(1)
            self.reader_args = split_top(m.group(2))
            self.cond = m.group(3)
            return
        m = re.match(r"^io:(\w+)\(([^)]*)\)>(\w+)\((.*)\)$", t)
        if m:
            self.kind, self.reader, self.writer = "ioarr", m.group(1), m.group(3)
            self.reader_args = split_top(m.group(2))
            self.writer_args = split_top(m.group(4))
            return
        m = re.match(r"^out:\[(.+?)\]>(\w+)\((.*)\)$", t)
        if m:
            self.kind, self.size, self.writer = "outarr", m.group(1), m.group(2)
            self.writer_args = split_top(m.group(3))
            return
        raise TableError("unknown parameter token '%s'" % t)

    @property
    def hand_only(self):
        return self.text in HAND_ONLY_TOKENS

    def expressions(self):
        ex = list(self.reader_args) + list(self.writer_args)
        if self.cond:
            ex.append(self.cond)
        if self.size is not None:
            ex.append(self.size)
        return ex


# ---------------------------------------------------------------- rows

class Row:
    def __init__(self, module, fields, lineno):
        self.module = module
        self.lineno = lineno
        names = PERL_FIELDS if module == "perl" else PYTHON_FIELDS
        if len(fields) != len(names):
            raise TableError("%d fields, expected %d" % (len(fields), len(names)))
        for k, v in zip(names, fields):
            setattr(self, k, v)
        self.hand = self.mark == "hand"
        self.own = self.c == "-"          # a module function of its own
        self.proto = None if self.own else parse_proto(self.c)
        self.needs = []
        self.toks = []
        if self.own:
            m = re.match(r"^needs=([\w,]*)$", self.params)
            if not m:
                raise TableError("a row without a routine lists needs=...")
            self.needs = [n for n in m.group(1).split(",") if n]
        else:
            text = self.params.strip()
            self.toks = [] if text in ("", "-") else [Tok(t) for t in text.split()]
            self.needs = [self.proto.name]

    @property
    def called(self):
        return None if self.own else self.proto.name

    def where(self):
        return "%s.tab:%d (%s)" % (self.module, self.lineno, self.name)


def read_table(path, module):
    rows, errors = [], []
    for lineno, line in enumerate(read_text(path).splitlines(), 1):
        line = line.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        fields = [f.strip() for f in line.split(" | ")]
        try:
            rows.append(Row(module, fields, lineno))
        except TableError as e:
            errors.append("%s.tab:%d: %s" % (module, lineno, e))
    return rows, errors


def read_list(name):
    out = []
    for line in read_text(os.path.join(LISTS, name)).splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            out.append(line)
    return out


# ---------------------------------------------------------------- validation

def _visible(row):
    """The parameters that are arguments of the script's call, with tokens."""
    used = set(result_sources(row))
    vis = []
    for p, t in zip(row.proto.params, row.toks):
        if t.kind in ("const", "work", "hidden"):
            continue
        if row.module == "python" and t.kind in ("out", "buf", "data"):
            continue
        if row.module == "perl" and t.kind in ("out", "buf") and p.name in used:
            continue
        vis.append((p, t))
    return vis


def result_sources(row):
    r = row.result
    if r == "none":
        return []
    kind, _, src = r.partition(":")
    return [s.replace("!free", "") for s in src.split(",")]


def uses_ret(row):
    """Whether the wrapper uses the routine's return value."""
    if "ret" in result_sources(row):
        return True
    return any("ret" in expr_names(x) for t in row.toks for x in t.expressions())


def python_units(fmt):
    return re.findall(r"s#|[idsOf]", fmt.replace("|", ""))


def check_row(row):
    """Consistency of one row; returns a list of problems."""
    errs = []
    where = row.where()
    if row.module == "perl":
        if row.group not in PERL_GROUPS:
            errs.append("%s: unknown group %s" % (where, row.group))
        for c in row.cls_list():
            if c not in PERL_CLASSES:
                errs.append("%s: unknown class %s" % (where, c))
    else:
        if row.group not in PYTHON_GROUPS:
            errs.append("%s: unknown group %s" % (where, row.group))
        if row.lock not in ("released", "kept"):
            errs.append("%s: lock must be released or kept" % where)
    if row.mark not in ("gen", "hand"):
        errs.append("%s: mark must be gen or hand" % where)
    if row.own:
        if not row.hand:
            errs.append("%s: a module function of its own is always hand-written" % where)
        if not re.match(r"^%s\(.*\) -- \S" % re.escape(row.name), row.note):
            errs.append("%s: the note of a module function of its own is its documentation, "
                        "'%s(...) -- text'" % (where, row.name))
        return errs
    proto = row.proto
    if len(row.toks) != len(proto.params):
        errs.append("%s: %d parameter tokens for %d C parameters" % (where, len(row.toks), len(proto.params)))
        return errs
    names = {p.name for p in proto.params}
    for p, t in zip(proto.params, row.toks):
        for ex in t.expressions():
            try:
                for n in expr_names(ex):
                    if n not in names and n != "ret" and not row.hand:
                        errs.append("%s: '%s' in '%s' is not a parameter" % (where, n, t.text))
            except TableError as e:
                errs.append("%s: %s" % (where, e))
        readers = PERL_READERS if row.module == "perl" else PYTHON_READERS
        writers = PERL_WRITERS if row.module == "perl" else PYTHON_WRITERS
        if t.reader and t.reader not in readers:
            errs.append("%s: unknown converter %s" % (where, t.reader))
        if t.writer and t.writer not in writers:
            errs.append("%s: unknown writer %s" % (where, t.writer))
        if t.hand_only and not row.hand:
            errs.append("%s: token '%s' needs a hand-written wrapper" % (where, t.text))
        pt = p.norm
        if t.kind in ("arr", "ioarr", "outarr", "work") and not pt.endswith("*"):
            errs.append("%s: array token on non-pointer %s" % (where, p.name))
        if t.reader and not row.hand:
            elem = readers[t.reader][0]
            if pt.rstrip("*") != elem:
                errs.append("%s: %s makes %s but %s takes %s" % (where, t.reader, elem, p.name, pt))
        if t.kind == "bytes" and t.size is not None and not row.result.startswith(("int:", "i:")):
            errs.append("%s: a byte-string length check needs an int result" % where)
        if t.kind in ("out", "io") and pt not in ("int*", "double*", "char*") and not row.hand:
            errs.append("%s: out parameter %s of type %s" % (where, p.name, pt))
    # result sources
    srcs = result_sources(row)
    if row.result != "none":
        kind = row.result.split(":", 1)[0]
        if row.module == "perl" and kind not in ("int", "double", "str"):
            errs.append("%s: unknown result kind %s" % (where, kind))
        if row.module == "python" and not row.hand:
            if not re.match(r"^[idfs]+$", kind) or len(kind) != len(srcs):
                errs.append("%s: result format %s does not match %s" % (where, kind, srcs))
        for s in srcs:
            if s != "ret" and s not in names:
                errs.append("%s: result source %s is not a parameter" % (where, s))
            if s == "ret" and norm_type(proto.ret) == "void":
                errs.append("%s: result uses ret of a void routine" % where)
    # arguments against the usage string or the format
    vis = _visible(row)
    if row.module == "perl":
        usage = [u.strip() for u in row.usage.split(",")] if row.usage.strip() else []
        if len(usage) != len(vis):
            errs.append("%s: usage names %d arguments, the parameters give %d" % (where, len(usage), len(vis)))
    else:
        units = python_units(row.format)
        if len(units) != len(vis):
            errs.append("%s: format has %d units, the parameters give %d" % (where, len(units), len(vis)))
        elif not row.hand:
            for (p, t), u in zip(vis, units):
                want = {"O": ("arr", "ioarr"), "s#": ("bytes",)}.get(u)
                if want and t.kind not in want:
                    errs.append("%s: unit %s for %s (%s)" % (where, u, p.name, t.text))
                if u in ("i", "d", "s") and t.kind not in ("in", "count", "io"):
                    errs.append("%s: unit %s for %s (%s)" % (where, u, p.name, t.text))
        if row.skip != "-":
            for clause in row.skip.split(";"):
                cond, arrow, val = clause.partition("=>")
                if not arrow:
                    errs.append("%s: skip clause '%s' lacks =>" % (where, clause))
                    continue
                for n in expr_names(cond):
                    if n not in names:
                        errs.append("%s: skip names %s" % (where, n))
                val = val.strip()
                if val.startswith(SYSTEM_ERROR):
                    # The message gives the values of the counts named.
                    if not val[len(SYSTEM_ERROR):].strip():
                        errs.append("%s: SystemError clause '%s' gives no reason" % (where, clause))
                    ints = {p.name for p, t in zip(proto.params, row.toks)
                            if t.kind in ("in", "count") and norm_type(p.ctype) == "int"}
                    for n in expr_names(cond):
                        if n in names and n not in ints:
                            errs.append("%s: SystemError clause names %s, which is no int argument" % (where, n))
                elif not row.hand and not re.match(r"^(None|-?\d+)$", val):
                    errs.append("%s: skip value %s needs a hand-written wrapper" % (where, val))
    return errs


def _cls_list(self):
    return [c.strip() for c in self.cls.split(",") if c.strip()]


Row.cls_list = _cls_list
Row.cls = property(lambda self: getattr(self, "class"))


def load(module):
    path = PERL_TABLE if module == "perl" else PYTHON_TABLE
    rows, errors = read_table(path, module)
    seen = set()
    for r in rows:
        if r.name in seen:
            errors.append("%s: listed twice" % r.where())
        seen.add(r.name)
        errors.extend(check_row(r))
    return rows, errors


def visible_params(row):
    return _visible(row)
