#!/usr/bin/env python3
"""Packs a style source into the zlib stream the executable carries."""
import pathlib
import sys
import zlib


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: compress-style.py SOURCE.style OUTPUT.vclstyle", file=sys.stderr)
        return 2
    source, output = (pathlib.Path(arg) for arg in sys.argv[1:])
    data = source.read_bytes()
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(zlib.compress(data, 9))
    return 0


if __name__ == "__main__":
    sys.exit(main())
