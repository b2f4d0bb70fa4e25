#!/usr/bin/env python3
"""Finds coroutines that take a parameter by reference: such a reference dangles once the
coroutine suspends. A coroutine here is a function returning QCoro::Task<...> whose body uses
co_await, co_return or co_yield. Usage: scripts/coroutine-params.py FILE... (exit status 1 when
one is found)."""
import re
import sys

SIGNATURE = re.compile(
    r"QCoro::Task<[^;{()]*?>\s+(?P<name>[\w:~]+)\s*\((?P<params>[^()]*(?:\([^()]*\)[^()]*)*)\)"
    r"(?P<tail>[^;{]*)\{", re.S)


def body_end(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def split_params(params):
    out, depth, current = [], 0, ""
    for c in params:
        if c in "<([{":
            depth += 1
        elif c in ">)]}":
            depth -= 1
        if c == "," and depth == 0:
            out.append(current)
            current = ""
        else:
            current += c
    if current.strip():
        out.append(current)
    return [p.strip() for p in out]


def main(paths):
    found = 0
    for path in paths:
        try:
            text = open(path, encoding="utf-8").read()
        except OSError:
            continue
        for m in SIGNATURE.finditer(text):
            end = body_end(text, m.end() - 1)
            body = text[m.end():end]
            if not re.search(r"\bco_(await|return|yield)\b", body):
                continue
            for param in split_params(m.group("params")):
                declaration = param.split("=")[0]
                if "&" in declaration and "std::function" not in declaration:
                    line = text.count("\n", 0, m.start()) + 1
                    print(f"{path}:{line}: coroutine {m.group('name')} takes '{param}' by reference")
                    found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
