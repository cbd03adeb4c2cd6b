#!/usr/bin/env python3
"""Writes a text PDF of N pages for the memory benchmark:
  make_text_pdf.py PAGES own|inherited OUT.pdf
'own': every page carries its own media box; 'inherited': the pages take it from the page tree."""
import sys


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("own", "inherited"):
        sys.exit("usage: make_text_pdf.py PAGES own|inherited OUT.pdf")
    pages, structure, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    objects = {}  # number -> bytes
    font, pages_root = 3, 2
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[font] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    kids = []
    number = 4
    for page in range(1, pages + 1):
        lines = [b"BT /F1 10 Tf 56 780 Td 12 TL"]
        for line in range(60):
            text = f"Page {page} line {line + 1}: the quick brown fox jumps over the lazy dog 0123456789"
            lines.append(f"({text}) '".encode())
        lines.append(b"ET")
        stream = b"\n".join(lines)
        content, page_object = number, number + 1
        number += 2
        objects[content] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream)
        box = b"/MediaBox [0 0 595 842] " if structure == "own" else b""
        objects[page_object] = (b"<< /Type /Page /Parent 2 0 R " + box +
                                b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content)
        kids.append(b"%d 0 R" % page_object)
    box = b"/MediaBox [0 0 595 842] " if structure == "inherited" else b""
    objects[pages_root] = (b"<< /Type /Pages " + box + b"/Count %d /Kids [" % pages + b" ".join(kids) + b"] >>")
    body, offsets = bytearray(b"%PDF-1.4\n"), {}
    for n in sorted(objects):
        offsets[n] = len(body)
        body += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
    xref = len(body)
    count = max(objects) + 1
    body += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for n in range(1, count):
        body += b"%010d 00000 n \n" % offsets[n]
    body += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
    with open(out, "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
