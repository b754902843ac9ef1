#!/usr/bin/env python3
"""Wrapper generator for the Perl and Python modules.

Reads perl.tab and python.tab and the public header, and writes into the
output directory:

  perl_wrappers.cpp    XS functions of every regular Perl row whose routine
                       the header declares, and the registration list
                       vxl_perl_subs[] of all due subs (regular and
                       hand-written; the hand-written ones are declared here
                       and defined by the Perl module);
  python_wrappers.cpp  the wrapper functions of every regular Python row
                       whose routine the header declares, and the method
                       table VexlarMethods[] of all due functions, each
                       with its docstring: the call form and the comment
                       that the header has above the routine;
  Vexlar.pod           the Perl module's documentation: every due sub with
                       that same comment;
  due.txt              what was generated, the hand-written wrappers that are
                       due, and the rows still waiting for their routine.

A row is due when the header declares the routine it calls (for a module
function of its own: every routine it needs).  A routine that the header
does not declare gets no wrapper and no entry.  The header's prototype of a
due routine must agree with the table's (parameter types, ignoring const and
names); a routine declared otherwise is left out of both modules as well,
since its wrapper would pass the wrong types, and reported (with --strict
the generator then fails; bindings/check_tables.py fails in any case).

Usage:
  generate.py --header include/vexlar.h --out DIR
  generate.py --all --out DIR     (every row due: writes DIR/include/vexlar.h
                                   declaring every routine of the tables)
"""

import argparse
import os
import re
import sys
import textwrap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tables  # noqa: E402
from tables import norm_type, read_text, result_sources, translate_expr, visible_params, write_text  # noqa: E402


def a(name):
    return "a_" + name


def elem_type(ctype):
    """The element type of a pointer parameter, without const."""
    return norm_type(ctype).rstrip("*").strip()


def c_decl_type(norm):
    return norm.replace("*", " *").replace("  ", " ").strip()


class Emitter:
    def __init__(self, row):
        self.row = row
        self.proto = row.proto
        self.pairs = list(zip(self.proto.params, row.toks))
        self.names = {p.name for p in self.proto.params}
        self.arrays = [(p, t) for p, t in self.pairs if t.kind in ("arr", "ioarr", "outarr", "work")]

    def expr(self, text, mode="int"):
        """C++ for a size, count or condition expression of the table.

        A bare name or number stays as it is; anything computed is done in
        double, so that no product of ints can overflow, and brought back
        to an int count (mode int), a storage size (size) or a truth value
        (cond)."""
        text = text.strip()
        simple = re.match(r"^(\w+)$", text)
        if simple:
            n = simple.group(1)
            return n if n.isdigit() else ("r" if n == "ret" else a(n))

        arith = re.search(r"[-+*/%]", text) is not None

        def ren(n):
            return ("(double)" if arith else "") + ("r" if n == "ret" else a(n))
        body = translate_expr(text, ren)
        if mode == "cond":
            return body
        return "%s(%s)" % ("vxl_size" if mode == "size" else "vxl_cnt", body)

    def source(self, name):
        """The C variable that holds a result source: the routine's result,
        a buffer of the wrapper or an output local."""
        name = name.replace("!free", "")
        if name == "ret":
            return "r"
        if any(p.name == name and t.kind == "buf" for p, t in self.pairs):
            return "b_" + name
        return a(name)

    def short_bytes(self):
        """Byte-string parameters with a required length."""
        return [(p, t) for p, t in self.pairs if t.kind == "bytes" and t.size is not None]

    def ok_condition(self):
        conds = []
        for p, t in self.arrays:
            if t.cond:
                conds.append("(!(%s) || p_%s)" % (self.expr(t.cond, "cond"), p.name))
            else:
                conds.append("p_%s" % p.name)
        return " && ".join(conds)

    def size_of(self, t):
        """Element count that the storage of an array parameter holds."""
        if t.kind in ("outarr", "work"):
            return self.expr(t.size, "size")
        return self.expr("*".join("(%s)" % x for x in t.reader_args) if len(t.reader_args) > 1
                         else t.reader_args[0], "size")

    def call_args(self):
        args = []
        for p, t in self.pairs:
            pt = norm_type(p.ctype)
            if t.kind in ("in", "count"):
                if pt in ("short", "long"):
                    args.append("(%s)%s" % (pt, a(p.name)))
                elif pt == "char*" and "const" not in p.ctype:
                    args.append("(char *)%s" % a(p.name))
                else:
                    args.append(a(p.name))
            elif t.kind == "bytes":
                args.append("(%s)%s" % (p.ctype, a(p.name)))
            elif t.kind in ("out", "io"):
                args.append("&" + a(p.name))
            elif t.kind == "buf":
                args.append("b_" + p.name)
            elif t.kind == "const":
                args.append(t.value)
            else:
                args.append("p_" + p.name)
        return ", ".join(args)

    def uses_ret(self):
        return tables.uses_ret(self.row)

    def result_decl(self):
        rt = norm_type(self.proto.ret)
        if rt == "void" or not self.uses_ret():
            return None
        decl = c_decl_type(norm_type(self.proto.ret))
        if "const" in self.proto.ret:
            decl = "const " + decl
        return "%s%sr = %s;" % (decl, "" if decl.endswith("*") else " ", "NULL" if rt.endswith("*") else "0")

    def call_line(self):
        call = "%s(%s);" % (self.proto.name, self.call_args())
        if norm_type(self.proto.ret) != "void":
            call = ("r = " if self.uses_ret() else "(void)") + call
        return call


# ------------------------------------------------------------------ Perl

PERL_SCALAR_READ = {"int": "vxl_pl_int", "short": "vxl_pl_short", "long": "vxl_pl_long",
                    "double": "vxl_pl_dbl", "char*": "vxl_pl_str"}


# Integer readers that refuse a number outside the C int range: they name
# the sub and the argument (as the header names it) when they die.
PERL_CHECKED = ("int", "short", "long")


def perl_wrapper(row, declared):
    e = Emitter(row)
    vis = visible_params(row)
    argno = {p.name: i for i, (p, t) in enumerate(vis)}
    _, names = doc_names(row, declared)

    def read(fn, base, i, name):
        if base in PERL_CHECKED:
            return '%s(ST(%d), "%s", "%s")' % (fn, i, row.name, names[name])
        return "%s(ST(%d))" % (fn, i)

    L = ["XS_INTERNAL(XS_Vexlar_%s)" % row.name, "{", "    dXSARGS;"]
    L.append("    if (items != %d)" % len(vis))
    L.append('        vxl_pl_usage(cv, "%s");' % row.usage)
    for p, t in e.pairs:
        pt = norm_type(p.ctype)
        i = argno.get(p.name)
        if t.kind == "bytes":
            L.append("    long l_%s = 0;" % p.name)
            L.append("    char *%s = vxl_pl_bytes(ST(%d), &l_%s);" % (a(p.name), i, p.name))
        elif t.kind in ("in", "count"):
            base = pt
            fn = PERL_SCALAR_READ[base]
            L.append("    %s%s = %s;" % ("char *" if base == "char*" else base + " ",
                                         a(p.name), read(fn, base, i, p.name)))
        elif t.kind == "io":
            el = elem_type(p.ctype)
            L.append("    %s %s = %s;" % (el, a(p.name), read(PERL_SCALAR_READ[el], el, i, p.name)))
        elif t.kind == "out":
            el = elem_type(p.ctype)
            # The incoming value is converted (get-magic, Perl's warnings)
            # and ignored: any number may stand in a variable to be set.
            if i is not None:
                L.append("    (void)vxl_pl_dbl(ST(%d));" % i)
            L.append("    %s %s = 0;" % (el, a(p.name)))
        elif t.kind == "buf":
            if i is not None:
                L.append("    (void)vxl_pl_str(ST(%d));" % i)
            L.append('    char b_%s[%s] = "%s";' % (p.name, t.size, t.init or ""))
        elif t.kind in ("arr", "ioarr", "outarr"):
            # An array read only under a condition is not looked at before
            # the counts it depends on are read (legsel(undef, 0)).
            if t.cond:
                L.append("    SV *sv_%s = ST(%d);" % (p.name, i))
            else:
                L.append("    AV *av_%s = vxl_pl_av(ST(%d));" % (p.name, i))
    if row.result != "none":
        L.append("    dXSTARG;")
    for p, t in e.short_bytes():
        L.append("    if (l_%s < %s) {" % (p.name, e.expr(t.size, "size")))
        L.append("        vxl_pl_set_int(TARG, (IV)%s);" % t.value)
        L.append("        ST(0) = TARG;")
        L.append("        XSRETURN(1);")
        L.append("    }")
    rd = e.result_decl()
    if rd:
        L.append("    " + rd)
    for p, t in e.arrays:
        el = elem_type(p.ctype)
        if t.kind in ("arr", "ioarr"):
            conv = "%s(av_%s, %s)" % (t.reader, p.name, ", ".join(e.expr(x) for x in t.reader_args))
            rt = tables.PERL_READERS[t.reader][0]
            if t.cond:
                conv = "(%s) ? %s : NULL" % (e.expr(t.cond, "cond"), conv.replace(
                    "av_" + p.name, "vxl_pl_av(sv_%s)" % p.name, 1))
            L.append("    %s *p_%s = %s;" % (rt, p.name, conv))
        else:
            L.append("    %s *p_%s = (%s *)vxl_pl_alloc(%s, sizeof(%s));"
                     % (el, p.name, el, e.expr(t.size, "size"), el))
    # A callback of the script that died during the call is raised now,
    # after the routine has returned (the trampolines never let it through
    # the library).
    body = [e.call_line(), "vxl_pl_after_call();"]
    for p, t in e.pairs:
        i = argno.get(p.name)
        if t.kind in ("ioarr", "outarr"):
            wargs = [e.expr(x) for x in t.writer_args]
            if tables.PERL_WRITERS[t.writer][1] == 1:
                wargs = ["vxl_fit(%s, %s)" % (wargs[0], e.size_of(t))]
            body.append("%s(p_%s, av_%s, %s);" % (t.writer, p.name, p.name, ", ".join(wargs)))
        elif t.kind in ("out", "io") and i is not None:
            fn = "vxl_pl_set_int" if elem_type(p.ctype) == "int" else "vxl_pl_set_dbl"
            body.append("%s(ST(%d), %s);" % (fn, i, a(p.name)))
        elif t.kind == "buf" and i is not None:
            body.append("vxl_pl_out_str(ST(%d), b_%s);" % (i, p.name))
    if e.arrays:
        L.append("    if (%s) {" % e.ok_condition())
        L.extend("        " + b for b in body)
        refused = perl_refused_count(e)
        if refused:
            # An array shorter than its count: the routine's warning for a
            # bad count, and nothing drawn.
            L.append("    } else {")
            L.append('        vxl_short_array("%s", %s);' % (row.proto.name, refused))
        L.append("    }")
        for p, t in e.arrays:
            L.append("    vxl_pl_free(p_%s);" % p.name)
    else:
        L.extend("    " + b for b in body)
    L.extend("    " + x for x in perl_return(row, e))
    L.append("}")
    return "\n".join(L)


def perl_refused_count(e):
    """C++ for the count of the first array copy that the converters
    refused, or None when no copy can be refused (wrapper storage never is)."""
    chain = []
    for p, t in e.arrays:
        if t.kind not in ("arr", "ioarr"):
            continue
        args = t.reader_args
        count = e.expr(args[0] if len(args) == 1 else "*".join("(%s)" % x for x in args))
        missing = "!p_%s" % p.name
        if t.cond:
            missing = "(%s) && %s" % (e.expr(t.cond, "cond"), missing)
        chain.append("%s ? %s : " % (missing, count))
    return "".join(chain) + "0" if chain else None


def perl_return(row, e):
    if row.result == "none":
        return ["XSRETURN_EMPTY;"]
    kind, _, src = row.result.partition(":")
    free = src.endswith("!free")
    val = e.source(src)
    out = []
    if kind == "int":
        out.append("vxl_pl_set_int(TARG, (IV)%s);" % val)
    elif kind == "double":
        out.append("vxl_pl_set_dbl(TARG, (NV)%s);" % val)
    else:
        out.append("vxl_pl_ret_str(TARG, %s);" % val)
        if free:
            out.append("free((void *)%s);" % val)
    out += ["ST(0) = TARG;", "XSRETURN(1);"]
    return out


# ------------------------------------------------------------------ Python

def py_literal(val):
    if val == "None":
        return "vxp_none()"
    return 'Py_BuildValue("i", %s)' % val


def system_error(row, cond, reason):
    """The call that raises SystemError "name: reason (count value, ...)"
    with the values of the ints that the condition names."""
    names = []
    for n in tables.expr_names(cond):
        if n not in names:
            names.append(n)
    text = "%s: %s" % (row.name, reason.replace("%", "%%"))
    if names:
        text += " (%s)" % ", ".join("%s %%d" % n for n in names)
    return 'vxp_system_error("%s"%s)' % (text.replace("\\", "\\\\").replace('"', '\\"'),
                                          "".join(", " + a(n) for n in names))


def python_wrapper(row, declared):
    e = Emitter(row)
    vis = visible_params(row)
    _, names = doc_names(row, declared)
    units = tables.python_units(row.format)
    L = ["static PyObject *vexlar_%s(PyObject *self, PyObject *args)" % row.name, "{", "    (void)self;"]
    parse_args = []
    for (p, t), u in zip(vis, units):
        if u == "O":
            L.append("    PyObject *o_%s = NULL;" % p.name)
            parse_args.append("&o_" + p.name)
        elif u == "s#":
            L.append("    const char *%s = NULL;" % a(p.name))
            L.append("    Py_ssize_t l_%s = 0;" % p.name)
            parse_args += ["&" + a(p.name), "&l_" + p.name]
        elif u == "s":
            L.append("    const char *%s = NULL;" % a(p.name))
            parse_args.append("&" + a(p.name))
        elif u == "d":
            L.append("    double %s = 0.0;" % a(p.name))
            parse_args.append("&" + a(p.name))
        else:
            L.append("    int %s = 0;" % a(p.name))
            parse_args.append("&" + a(p.name))
    L.append('    if (!PyArg_ParseTuple(args, "%s"%s))' % (row.format, "".join(", " + x for x in parse_args)))
    L.append("        return NULL;")
    raising = []
    if row.skip != "-":
        for clause in row.skip.split(";"):
            cond, _, val = clause.partition("=>")
            val = val.strip()
            if val.startswith(tables.SYSTEM_ERROR):
                raising.append((cond, val[len(tables.SYSTEM_ERROR):].strip()))
                continue
            L.append("    if (%s)" % e.expr(cond, "cond"))
            L.append("        return %s;" % py_literal(val))
    for p, t in e.short_bytes():
        L.append("    if (l_%s < %s)" % (p.name, e.expr(t.size, "size")))
        L.append("        return %s;" % py_literal(t.value))
    works = [(p, t) for p, t in e.arrays if t.kind == "work"]
    convs = [(p, t) for p, t in e.arrays if t.kind != "work"]
    for p, t in works:
        el = elem_type(p.ctype)
        L.append("    %s *p_%s = (%s *)vxp_alloc(%s, sizeof(%s));" % (el, p.name, el, e.expr(t.size, "size"), el))
    if works:
        L.append("    if (%s) {" % " || ".join("!p_" + p.name for p, t in works))
        L.extend("        free(p_%s);" % p.name for p, t in works)
        L.append("        return NULL;")
        L.append("    }")
    for p, t in convs:
        conv = '%s(&o_%s, %s, "%s", "%s")' % (t.reader, p.name, ", ".join(e.expr(x) for x in t.reader_args),
                                              row.name, names[p.name])
        if t.cond:
            conv = "(%s) ? %s : NULL" % (e.expr(t.cond, "cond"), conv)
        L.append("    %s *p_%s = %s;" % (tables.PYTHON_READERS[t.reader][0], p.name, conv))
    frees = ["free(p_%s);" % p.name for p, t in e.arrays]
    if convs:
        conds = []
        for p, t in convs:
            conds.append("((%s) && !p_%s)" % (e.expr(t.cond, "cond"), p.name) if t.cond else "!p_" + p.name)
        L.append("    if (%s) {" % " || ".join(conds))
        L.extend("        " + f for f in frees)
        L.append("        return NULL;")
        L.append("    }")
    # Counts that the call cannot take: after the conversions, whose errors
    # come first, SystemError naming the function, the reason and the counts.
    for cond, reason in raising:
        L.append("    if (%s) {" % e.expr(cond, "cond"))
        L.extend("        " + f for f in frees)
        L.append("        return %s;" % system_error(row, cond, reason))
        L.append("    }")
    for p, t in e.pairs:
        if t.kind == "out":
            L.append("    %s %s = 0;" % (elem_type(p.ctype), a(p.name)))
        elif t.kind == "buf":
            L.append('    char b_%s[%s] = "%s";' % (p.name, t.size, t.init or ""))
    rd = e.result_decl()
    if rd:
        L.append("    " + rd)
    if row.lock == "released":
        L.append("    PyThreadState *ts = vxp_release();")
        L.append("    " + e.call_line())
        L.append("    vxp_reacquire(ts);")
    else:
        L.append("    " + e.call_line())
    written = False
    for p, t in convs:
        if t.kind == "ioarr":
            cnt = "vxl_fit(%s, %s)" % (e.expr(t.writer_args[0]), e.size_of(t))
            L.append("    %s(p_%s, o_%s, %s);" % (t.writer, p.name, p.name, cnt))
            written = True
    # A store that the script's sequence refused (a tuple, a short list)
    # leaves the host's error: the call fails with it.
    failed = "PyErr_Occurred() ? NULL : " if written else ""
    L.append("    PyObject *res = %s%s;" % (failed, python_result(row, e)))
    kind, _, src = row.result.partition(":")
    if src.endswith("!free"):
        L.append("    free((void *)r);")
    L.extend("    " + f for f in frees)
    L.append("    return res;")
    L.append("}")
    return "\n".join(L)


def python_result(row, e):
    if row.result == "none":
        return "vxp_none()"
    fmt, _, src = row.result.partition(":")
    units, vals = "", []
    for u, s in zip(fmt, src.split(",")):
        v = e.source(s)
        if u == "s":
            units += "N"
            vals.append("vxp_str(%s)" % v)
        elif u == "i":
            units += "i"
            vals.append("(int)%s" % v)
        else:
            units += u
            vals.append("(double)%s" % v)
    if units == "N":
        return vals[0]
    return 'Py_BuildValue("%s", %s)' % (units, ", ".join(vals))


# ------------------------------------------------------------------ documentation

# The kind of value a result unit gives in Python.
PY_RESULT_KINDS = {"i": "int", "d": "float", "f": "float", "s": "str", "s#": "bytes"}


def doc_names(row, declared):
    """The names of the script's arguments, as the header names the
    routine's parameters (the descriptions speak of those), and a name for
    each result source."""
    header = declared.get(row.called)
    names = {}
    for i, p in enumerate(row.proto.params):
        hp = header.params[i] if header is not None and i < len(header.params) else None
        names[p.name] = hp.name if hp is not None and not re.match(r"^p\d+$", hp.name) else p.name
    return [names[p.name] for p, t in visible_params(row)], names


def python_call_form(row, declared):
    """name(arguments) of a Python row, with `-> result` when it returns
    something other than None."""
    args, names = doc_names(row, declared)
    form = "%s(%s)" % (row.name, ", ".join(args))
    if row.result == "none":
        return form
    units_text, _, src = row.result.partition(":")
    units = re.findall(r"s#|[idfs]", units_text.split("|")[0])
    sources = [s.replace("!free", "") for s in src.split("|")[0].split(",")]
    if len(units) != len(sources):
        return form
    parts = [PY_RESULT_KINDS[u] if s == "ret" else names.get(s, s) for u, s in zip(units, sources)]
    return form + " -> " + (parts[0] if len(parts) == 1 else "(%s)" % ", ".join(parts))


def own_doc(row):
    """(call form, description) of a module function of its own: its note,
    `call -- description`."""
    call, _, text = row.note.partition(" -- ")
    return call.strip(), text.strip()


def python_doc(row, declared, descriptions):
    """The docstring of a Python function: its call form, a blank line and
    the header's description of the routine."""
    if row.own:
        call, text = own_doc(row)
        lines = textwrap.wrap(text, 72)
    else:
        call = python_call_form(row, declared)
        lines = descriptions.get(row.called, [])
    return "\n".join([call, ""] + lines) if lines else call


def c_string(text):
    """A C string literal of text (UTF-8 bytes kept as they are)."""
    out = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return '"%s"' % out


def pod_text(text):
    """Text of an ordinary POD paragraph: angle brackets as escapes, so
    that no letter before one makes a formatting code of it."""
    return re.sub(r"[<>]", lambda m: "E<lt>" if m.group(0) == "<" else "E<gt>", text)


def pod_paragraphs(lines):
    """Description lines as POD paragraphs: indented runs stay verbatim,
    the others are filled."""
    paras, run, verbatim = [], [], None
    for line in lines:
        indented = line.startswith(" ")
        if run and indented != verbatim:
            paras.append("\n".join(run) if verbatim else pod_text(" ".join(run)))
            run = []
        verbatim = indented
        run.append(line)
    if run:
        paras.append("\n".join(run) if verbatim else pod_text(" ".join(run)))
    return paras


POD_HEAD = """=head1 NAME

Vexlar - the Vexlar plotting library for Perl

=head1 SYNOPSIS

    use Vexlar;
    Vexlar::metafl("PDF");
    Vexlar::vxlini();
    Vexlar::graf(0, 10, 0, 2, -1, 1, -1, 0.5);
    Vexlar::curve(\\@x, \\@y, scalar @x);
    Vexlar::vxlfin();

=head1 DESCRIPTION

One sub per routine of the library, called by its full name with the
routine's arguments in their order. Arrays are passed as references with
their counts; outputs as variables that the sub overwrites. A callback is
named by its sub's name. Each sub below shows its call; "-> integer",
"-> number" or "-> string" names what it returns, and "sets" the
arguments it writes (scalars, or the arrays they refer to). Its
description is the one of the library's header, include/vexlar.h, whose
parameter names it uses.

=head1 SUBS

"""


# What a Perl sub's result holds, by the kind of its row's result.
PERL_RESULT_KINDS = {"int": "integer", "double": "number", "str": "string"}

# Parameters whose argument the Perl sub writes: scalars, buffers and arrays.
PERL_WRITTEN = ("out", "io", "buf", "ioarr", "outarr", "aref:out", "aref:io")


def perl_call_form(row, declared):
    """Vexlar::name(arguments) of a Perl row, with `-> kind` when the sub
    returns a value and `; sets a, b` for the arguments it writes."""
    args, names = doc_names(row, declared)
    form = "Vexlar::%s(%s)" % (row.name, ", ".join(args))
    if row.result != "none":
        form += " -> " + PERL_RESULT_KINDS[row.result.partition(":")[0]]
    written = [names[p.name] for p, t in visible_params(row) if (t.text if t.hand_only else t.kind) in PERL_WRITTEN]
    if written:
        form += "; sets " + ", ".join(written)
    return form


def write_pod(path, rows, declared, descriptions):
    """The Perl module's documentation: a section per due sub."""
    out = [POD_HEAD]
    for r in sorted(rows, key=lambda r: r.name):
        out.append("=head2 %s\n" % perl_call_form(r, declared))
        for para in pod_paragraphs(descriptions.get(r.called, [])):
            out.append(para + "\n")
    out.append("=cut\n")
    write_text(path, "\n".join(out))


def undescribed(declared, descriptions):
    """Declared routines that the header says nothing of."""
    return sorted(n for n in declared if not descriptions.get(n))


# ------------------------------------------------------------------ driver

HELPERS = """#include <limits.h>

// Counts and sizes that the tables compute are worked out in double, so that
// no product of ints can overflow, and brought back into range here.
static inline int vxl_cnt(double v)
{
    return v < (double)INT_MIN ? INT_MIN : v > (double)INT_MAX ? INT_MAX : (int)v;
}
static inline long vxl_size(double v)
{
    return v < 0 ? -1L : v > 1e15 ? 1000000000000000L : (long)v;
}
// The number of elements to write back: what the routine reports, never more
// than the storage holds.
static inline int vxl_fit(double n, double cap)
{
    return vxl_cnt(n < cap ? n : cap);
}
"""


FILE_HEAD = """// Generated by bindings/generate.py from bindings/%s and the public
// header; do not edit.  Regenerated by the build whenever either changes.
"""


def due_rows(rows, declared, written=None):
    """Rows whose routines the header declares. With `written` (the names of
    the hand-written wrappers the module's sources define), a hand-written
    row is due only once its wrapper exists: declaring a routine never
    leaves a module that cannot link."""
    return [r for r in rows if all(n in declared for n in r.needs)
            and (written is None or not r.hand or r.name in written)]


# Definitions (not declarations) of hand-written wrappers in a module's sources.
HAND_DEFINITION = {
    "perl": re.compile(r"XS_EXTERNAL\s*\(\s*XS_Vexlar_(\w+)\s*\)\s*(?!;)"),
    "python": re.compile(r"PyObject\s*\*\s*vexlar_(\w+)\s*\([^;{)]*\)\s*\{"),
}


def hand_written(module, src_dir):
    """Names of the hand-written wrappers defined in src_dir, or None when no
    directory was given."""
    if not src_dir:
        return None
    names = set()
    for root, _, files in os.walk(src_dir):
        for f in sorted(files):
            if f.endswith((".cpp", ".c", ".h")):
                with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
                    names.update(HAND_DEFINITION[module].findall(fh.read()))
    return names


def check_prototypes(rows, declared):
    """Rows whose routine the header declares with other parameter types, or
    with another result type when the wrapper uses the result.  A routine
    that returns a status the wrapper drops may be declared either way."""
    errs = []
    for r in rows:
        if r.own or r.called not in declared:
            continue
        mine, theirs = r.proto.type_key(), declared[r.called].type_key()
        if mine[1] != theirs[1] or (mine[0] != theirs[0] and tables.uses_ret(r)):
            errs.append("%s: the header declares %s, the table %s"
                        % (r.where(), declared[r.called].text(), r.proto.text()))
    return errs


def write_module(path, rows, table, frame, hand_decl, wrapper, entries):
    """One generated file: hand-written wrappers declared, the regular ones
    defined, then the module's list of every due entry."""
    out = [FILE_HEAD % table, '#include "%s"' % frame, "#include <vexlar.h>", "#include <stdlib.h>", HELPERS]
    hand = [r for r in rows if r.hand]
    if hand:
        out.append("// Hand-written wrappers, defined by the module.")
        out += [hand_decl % r.name for r in hand]
        out.append("")
    for r in rows:
        if not r.hand:
            out += [wrapper(r), ""]
    out += entries
    write_text(path, "\n".join(out) + "\n")


def write_perl(path, rows, declared):
    entries = ["const VxlPerlSub vxl_perl_subs[] = {"]
    entries += ['    {"Vexlar::%s", XS_Vexlar_%s},' % (r.name, r.name) for r in rows]
    entries += ["    {NULL, NULL}", "};", "const int vxl_perl_sub_count = %d;" % len(rows)]
    write_module(path, rows, "perl.tab", "perl_frame.h", "XS_EXTERNAL(XS_Vexlar_%s);",
                 lambda r: perl_wrapper(r, declared), entries)


def write_python(path, rows, declared, descriptions):
    entries = ["PyMethodDef VexlarMethods[] = {"]
    entries += ['    {"%s", vexlar_%s, METH_VARARGS,\n     %s},'
                % (r.name, r.name, c_string(python_doc(r, declared, descriptions))) for r in rows]
    entries += ["    {NULL, NULL, 0, NULL}", "};"]
    write_module(path, rows, "python.tab", "python_frame.h", "PyObject *vexlar_%s(PyObject *self, PyObject *args);",
                 lambda r: python_wrapper(r, declared), entries)


def synthesize_header(path, perl_rows, py_rows):
    protos = {}
    for r in perl_rows + py_rows:
        if not r.own:
            protos.setdefault(r.called, r.proto)
    cb_types = sorted({re.sub(r"\W", "", p.ctype) for pr in protos.values() for p in pr.params
                       if re.search(r"Callback|Function", p.ctype)})
    out = ["/* Every routine of the binding tables, for compiling all wrappers. */",
           "#ifndef VEXLAR_H", "#define VEXLAR_H", "#include <stdio.h>", "#define VXL_API",
           "#ifdef __cplusplus", 'extern "C" {', "#endif"]
    out += ["typedef void (*%s)(void);" % t for t in cb_types]
    for name in sorted(protos):
        pr = protos[name]
        params = ", ".join("%s p%d" % (p.ctype, i) for i, p in enumerate(pr.params)) or "void"
        out.append("VXL_API %s %s(%s);" % (pr.ret, name, params))
    out += ["#ifdef __cplusplus", "}", "#endif", "#endif"]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_text(path, "\n".join(out) + "\n")


def report(perl_due, py_due, perl_rows, py_rows, declared):
    lines = []
    for label, due, rows in (("Perl", perl_due, perl_rows), ("Python", py_due, py_rows)):
        hand = [r for r in due if r.hand]
        lines.append("%s: %d rows, %d due (%d generated, %d hand-written), %d waiting for their routine"
                     % (label, len(rows), len(due), len(due) - len(hand), len(hand), len(rows) - len(due)))
        for r in hand:
            lines.append("  hand-written, due: %s (%s)" % (r.name, r.note))
    wrapped = {r.called for r in perl_rows + py_rows if not r.own}
    skipped = sorted(n for n in declared if n not in wrapped)
    if skipped:
        lines.append("declared but in neither table: %s" % ", ".join(skipped))
    return "\n".join(lines) + "\n"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--header", help="public header to take the declared routines from")
    ap.add_argument("--all", action="store_true", help="treat every routine of the tables as declared")
    ap.add_argument("--out", required=True, help="output directory")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--strict", action="store_true", help="fail when the header and a table disagree")
    ap.add_argument("--perl-src", help="the Perl module's sources: hand-written subs are entered only when defined there")
    ap.add_argument("--python-src", help="the Python module's sources, likewise")
    args = ap.parse_args(argv)
    perl_rows, e1 = tables.load("perl")
    py_rows, e2 = tables.load("python")
    if e1 or e2:
        sys.stderr.write("\n".join(e1 + e2) + "\n")
        return 2
    os.makedirs(args.out, exist_ok=True)
    if args.all:
        header = os.path.join(args.out, "include", "vexlar.h")
        synthesize_header(header, perl_rows, py_rows)
    elif args.header:
        header = args.header
    else:
        ap.error("--header or --all is needed")
    declared = tables.parse_header(header)
    descriptions = tables.header_descriptions(header)
    errs = check_prototypes(perl_rows + py_rows, declared)
    if errs:
        sys.stderr.write("\n".join(errs) + "\n")
        if args.strict:
            return 3
        wrong = {m.group(1) for m in (re.search(r"\((\w+)\): the header", e) for e in errs) if m}
        wrong = {r.called for r in perl_rows + py_rows if r.name in wrong and not r.own}
        declared = {k: v for k, v in declared.items() if k not in wrong}
    perl_written = hand_written("perl", args.perl_src)
    py_written = hand_written("python", args.python_src)
    perl_due = due_rows(perl_rows, declared, perl_written)
    py_due = due_rows(py_rows, declared, py_written)
    write_perl(os.path.join(args.out, "perl_wrappers.cpp"), perl_due, declared)
    write_python(os.path.join(args.out, "python_wrappers.cpp"), py_due, declared, descriptions)
    write_pod(os.path.join(args.out, "Vexlar.pod"), perl_due, declared, descriptions)
    text = report(perl_due, py_due, perl_rows, py_rows, declared)
    silent = undescribed(declared, descriptions) if not args.all else []
    if silent:
        text += "declared without a description (their docstrings and POD entries name only the call):\n"
        text += "".join("  %s\n" % n for n in silent)
    missing = [(m, r.name) for m, rows, written in (("Perl", perl_rows, perl_written), ("Python", py_rows, py_written))
               if written is not None
               for r in due_rows(rows, declared) if r.hand and r.name not in written]
    if missing:
        text += "hand-written wrappers still to write (left out of the module meanwhile):\n"
        text += "".join("  %s: %s\n" % m for m in missing)
    if errs:
        text += "left out, declared with other types than the tables:\n" + "".join("  %s\n" % e for e in errs)
    write_text(os.path.join(args.out, "due.txt"), text)
    if not args.quiet:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
