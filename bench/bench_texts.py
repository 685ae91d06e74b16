#!/usr/bin/env python3
"""The texts the text benches page: about MB megabytes of lines of
Japanese and ASCII, in Shift_JIS with CR LF (DIR/sjis.txt) and UTF-8 with
LF (DIR/utf8.txt), with markers on the first and the last line.

    bench/bench_texts.py MB DIR"""
import sys

mb, d = int(sys.argv[1]), sys.argv[2]
jp = "日本語の文章が続きます。表と図も含みます。"
lines = ["%07d " % i + jp[: 10 + (i % 13)] + "\ttext and more text here" for i in range(1000)]
for name, code, end in (("sjis.txt", "cp932", "\r\n"), ("utf8.txt", "utf-8", "\n")):
    block = (end.join(lines) + end).encode(code)
    with open("%s/%s" % (d, name), "wb") as f:
        f.write(("FIRST LINE of the bench text" + end).encode())
        written = 0
        while written < mb * 1000 * 1000:
            f.write(block)
            written += len(block)
        f.write(("LAST LINE of the bench text" + end).encode())
