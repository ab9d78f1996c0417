#!/usr/bin/env python3
"""Writes a program's manual page (roff, gzip'd) from what it prints for --help and an include file.

The help text gives the synopsis, the description, the options and the exit codes; the include file
gives the NOME line and the sections the help does not have (EXEMPLOS, AMBIENTE, FICHEIROS...), in
help2man's include format: a line "[SECÇÃO]" then roff text up to the next one. Text of a section the
help already has is added after the help's own.

    manpage.py --program PATH --name NAME --version V --date YYYY-MM-DD --include FILE --output NAME.1.gz
"""

import argparse
import gzip
import os
import re
import subprocess
import sys

# Section order of a manual page; any other section of the include file follows, in its own order.
ORDER = ["NOME", "SINOPSE", "DESCRIÇÃO", "OPÇÕES", "ARGUMENTOS", "ESTADO DE SAÍDA"]

# Headings of the help text that open a section of their own.
HEADINGS = {
    "opções": "OPÇÕES",
    "options": "OPÇÕES",
    "argumentos": "ARGUMENTOS",
    "arguments": "ARGUMENTOS",
    "códigos de saída": "ESTADO DE SAÍDA",
}

# Qt's command-line parser writes its own words in English when no translation is loaded.
QT_WORDS = {
    "[options]": "[opções]",
    "Displays help on commandline options.": "Mostra a ajuda das opções e termina.",
    "Displays help including Qt specific options.": "Mostra a ajuda com as opções próprias do Qt e termina.",
    "Displays version information.": "Mostra a versão e termina.",
}

USAGE = re.compile(r"^(?:Utilização|Usage):\s*(.*)$")
ENTRY = re.compile(r"^( +)(\S.*?)(?: {2,}(\S.*))?$")


def help_text(program, name):
    """What the program prints for --help, run under its installed name without a display.

    A program that answers --help with its usage error (status 2, the usage on standard error) is read
    from there."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    run = subprocess.run([name, "--help"], executable=program, env=env, capture_output=True, timeout=60)
    out = run.stdout.decode("utf-8")
    if run.returncode == 0 and out.strip():
        return out
    err = run.stderr.decode("utf-8")
    if run.returncode == 2 and any(USAGE.match(line) for line in err.splitlines()):
        return err
    sys.exit(f"manpage.py: «{name} --help» terminou com {run.returncode} sem texto de ajuda:\n{out}{err}")


def escape(text):
    """Plain text as roff: backslashes, minus signs, and a leading dot or quote kept as text."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def emphasised(text):
    """Running text with its options in bold."""
    parts = re.split(r"(?<![\w/~])(--?[A-Za-z][\w-]*)", text)
    return "".join(f"\\fB{escape(p)}\\fR" if i % 2 else escape(p) for i, p in enumerate(parts))


def term(text):
    """A synopsis or option term: options in bold, placeholders (<X>, CAPITALS, opções) in italics."""
    words = []
    for word in text.split(" "):
        if word.startswith("-"):
            words.append(", ".join(f"\\fB{escape(w)}\\fR" if w.startswith("-") else escape(w)
                                   for w in word.split(",") if w) + ("," if word.endswith(",") else ""))
        elif re.fullmatch(r"<[^>]+>", word):
            words.append(f"\\fI{escape(word[1:-1])}\\fR")
        else:
            words.append(re.sub(r"(opções|[A-ZÀ-Ý][A-ZÀ-Ý_]+(?![a-zà-ÿ]))",
                                lambda m: f"\\fI{m.group(1)}\\fR", escape(word)))
    return " ".join(words)


class Section:
    """A section being written: paragraphs, list items and tagged entries."""

    def __init__(self):
        self.lines = []
        self.paragraph = []   # words of the running paragraph
        self.entry = None     # [term, text lines, indent] of the open entry
        self.in_list = False

    def flush(self):
        if self.paragraph:
            if self.lines and not self.lines[-1].startswith(".SH"):
                self.lines.append(".PP")
            self.lines.append(emphasised(" ".join(self.paragraph)))
            self.paragraph = []
        if self.entry:
            head, text, _ = self.entry
            self.lines += [".TP", term(head)] + ([emphasised(" ".join(text))] if text else [])
            self.entry = None

    def text(self, line):
        if self.entry or self.in_list:
            self.flush()
            self.lines.append(".PP")
            self.in_list = False
        self.paragraph.append(line.strip())

    def indented(self, line, tagged):
        indent, head, rest = ENTRY.match(line).groups()
        if self.entry and len(indent) > self.entry[2]:
            self.entry[1].append(line.strip())
            return
        self.flush()
        if tagged or rest:
            self.entry = [head, [rest] if rest else [], len(indent)]
        else:
            self.lines += [".IP \\(bu 2", emphasised(line.strip())]
            self.in_list = True

    def blank(self):
        self.flush()
        self.in_list = False


def parse_help(text):
    """SINOPSE, DESCRIÇÃO, OPÇÕES... from the help text, as lists of roff lines."""
    for english, portuguese in QT_WORDS.items():
        text = text.replace(english, portuguese)
    sections = {}
    synopsis = []
    current = "DESCRIÇÃO"
    section = sections.setdefault(current, Section())
    for line in text.splitlines():
        line = line.rstrip()
        usage = USAGE.match(line)
        if usage:
            name, _, arguments = usage.group(1).partition(" ")
            synopsis += ([".br"] if synopsis else []) + [f".B {escape(name)}"] + ([term(arguments)] if arguments else [])
            continue
        heading = HEADINGS.get(line[:-1].lower()) if line.endswith(":") and not line.startswith(" ") else None
        if heading:
            section.flush()
            current = heading
            section = sections.setdefault(current, Section())
        elif not line:
            section.blank()
        elif line.startswith(" "):
            section.indented(line, tagged=current != "DESCRIÇÃO")
        else:
            section.text(line)
    section.flush()
    result = {name: s.lines for name, s in sections.items() if s.lines}
    if not synopsis:
        sys.exit("manpage.py: o texto de ajuda não tem linha «Utilização:»")
    result["SINOPSE"] = synopsis
    return result


def parse_include(path):
    """Sections of the include file: [NAME] then roff lines; lines before the first are ignored."""
    sections = {}
    name = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            heading = re.fullmatch(r"\[(.+)\]", line.strip())
            if heading:
                name = heading.group(1).strip().upper()
                sections.setdefault(name, [])
            elif name is not None:
                sections[name].append(line)
    for name in sections:
        while sections[name] and not sections[name][-1].strip():
            sections[name].pop()
        while sections[name] and not sections[name][0].strip():
            sections[name].pop(0)
    return sections


def quoted(text):
    return '"' + text.replace('"', '\\(dq') + '"'


def manpage(name, version, date, helped, included):
    if "NOME" not in included:
        sys.exit("manpage.py: o ficheiro de inclusão não tem a secção [NOME]")
    sections = dict(helped)
    for section, lines in included.items():
        if section == "NOME" or section not in sections:
            sections[section] = lines
        else:
            sections[section] = sections[section] + [".PP"] + lines
    order = [s for s in ORDER if s in sections] + [s for s in included if s not in ORDER]
    out = [
        '.\\" -*- coding: UTF-8 -*-',
        f'.\\" Gerada de «{name} --help» por packaging/manpage.py.',
        f".TH {quoted(name.upper())} 1 {quoted(date)} {quoted('KLV ' + version)} {quoted('Comandos do utilizador')}",
        ".nh",  # groff hyphenates with English patterns only
    ]
    for section in order:
        out.append(f".SH {quoted(section) if ' ' in section else section}")
        out += sections[section]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--include", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    page = manpage(args.name, args.version, args.date, parse_help(help_text(args.program, args.name)),
                   parse_include(args.include))
    # Maximum compression, no name or time stamp in the header: the same page gives the same bytes.
    with open(args.output, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as f:
            f.write(page.encode("utf-8"))


if __name__ == "__main__":
    main()
