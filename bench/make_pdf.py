#!/usr/bin/env python3
"""Writes a PDF of N pages for the memory benchmark, in one of several structures:
  make_pdf.py PAGES STRUCTURE OUT.pdf
  own        text, every page carries its own media box
  inherited  text, the pages take their media box from the page tree
  streams    text, each line its own small content stream (an array of 60 per page)
  shared     text and a form drawn on every page, all pages sharing one resource dictionary
  images     a different 600x600 grey image on every page
  ps         text from generated PostScript through ps2pdf (embedded fonts, Ghostscript's writer)
  cairo      the 'own' text rewritten by pdftocairo (embedded subset fonts, cairo's writer)
The text structures use the unembedded standard font Helvetica."""
import os
import subprocess
import sys
import tempfile
import zlib

LINES = 60


def line_text(page, line):
    return f"Page {page} line {line + 1}: the quick brown fox jumps over the lazy dog 0123456789"


def text_stream(page):
    lines = [b"BT /F1 10 Tf 56 780 Td 12 TL"]
    lines += [f"({line_text(page, n)}) '".encode() for n in range(LINES)]
    lines.append(b"ET")
    return b"\n".join(lines)


def stream(data, extra=b""):
    return b"<< /Length %d %s>>\nstream\n%s\nendstream" % (len(data), extra, data)


class Writer:
    def __init__(self):
        self.objects = {}  # number -> bytes
        self.next = 1

    def add(self, body):
        number = self.next
        self.next += 1
        self.objects[number] = body
        return number

    def reserve(self):
        return self.add(b"")

    def bytes(self, root):
        body, offsets = bytearray(b"%PDF-1.4\n"), {}
        for n in sorted(self.objects):
            offsets[n] = len(body)
            body += b"%d 0 obj\n" % n + self.objects[n] + b"\nendobj\n"
        xref = len(body)
        count = max(self.objects) + 1
        body += b"xref\n0 %d\n0000000000 65535 f \n" % count
        for n in range(1, count):
            body += b"%010d 00000 n \n" % offsets[n]
        body += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, root, xref)
        return bytes(body)


def image_page(w, page):
    size = 600
    pixels = bytes(((x + y + page * 7) * 255 // (2 * size)) & 0xFF for y in range(size) for x in range(size))
    data = zlib.compress(pixels)
    image = w.add(stream(data, b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                         b"/BitsPerComponent 8 /Filter /FlateDecode " % (size, size)))
    content = w.add(stream(b"q 480 0 0 480 57 300 cm /Im1 Do Q"))
    return content, b"/XObject << /Im1 %d 0 R >>" % image


def write_pdf(pages, structure, out):
    w = Writer()
    catalog, tree = w.reserve(), w.reserve()
    w.objects[catalog] = b"<< /Type /Catalog /Pages %d 0 R >>" % tree
    font = w.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    fonts = b"/Font << /F1 %d 0 R >>" % font
    shared = None
    if structure == "shared":
        form = w.add(stream(b"0.5 g 0 0 m 100 0 l 50 80 l f BT /F1 8 Tf 10 10 Td (shared form) Tj ET",
                            b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << %s >> " % fonts))
        shared = w.add(b"<< %s /XObject << /Fm1 %d 0 R >> >>" % (fonts, form))
    kids = []
    for page in range(1, pages + 1):
        resources = b"<< %s >>" % fonts
        if structure == "streams":
            parts = [b"BT /F1 10 Tf 56 %d Td (%s) Tj ET" % (780 - 12 * n, line_text(page, n).encode())
                     for n in range(LINES)]
            contents = b"[" + b" ".join(b"%d 0 R" % w.add(stream(p)) for p in parts) + b"]"
        elif structure == "images":
            content, xobjects = image_page(w, page)
            contents, resources = b"%d 0 R" % content, b"<< %s >>" % xobjects
        elif structure == "shared":
            contents = b"%d 0 R" % w.add(stream(text_stream(page) + b"\nq 1 0 0 1 450 40 cm /Fm1 Do Q"))
            resources = b"%d 0 R" % shared
        else:
            contents = b"%d 0 R" % w.add(stream(text_stream(page)))
        box = b"" if structure == "inherited" else b"/MediaBox [0 0 595 842] "
        kids.append(w.add(b"<< /Type /Page /Parent %d 0 R %s/Resources %s /Contents %s >>" %
                          (tree, box, resources, contents)))
    box = b"/MediaBox [0 0 595 842] " if structure == "inherited" else b""
    w.objects[tree] = (b"<< /Type /Pages " + box + b"/Count %d /Kids [" % pages +
                       b" ".join(b"%d 0 R" % k for k in kids) + b"] >>")
    with open(out, "wb") as f:
        f.write(w.bytes(catalog))


def write_ps_pdf(pages, out):
    with tempfile.TemporaryDirectory() as work:
        ps = os.path.join(work, "text.ps")
        with open(ps, "w") as f:
            f.write("%!PS-Adobe-3.0\n/NimbusRoman-Regular findfont 10 scalefont setfont\n")
            for page in range(1, pages + 1):
                f.write(f"%%Page: {page} {page}\n<< /PageSize [595 842] >> setpagedevice\n")
                for n in range(LINES):
                    f.write(f"56 {780 - 12 * n} moveto ({line_text(page, n)}) show\n")
                f.write("showpage\n")
        subprocess.run(["ps2pdf", ps, out], check=True)


def write_cairo_pdf(pages, out):
    with tempfile.TemporaryDirectory() as work:
        plain = os.path.join(work, "plain.pdf")
        write_pdf(pages, "own", plain)
        subprocess.run(["pdftocairo", "-pdf", plain, out], check=True)


def main():
    structures = ("own", "inherited", "streams", "shared", "images", "ps", "cairo")
    if len(sys.argv) != 4 or sys.argv[2] not in structures:
        sys.exit("usage: make_pdf.py PAGES " + "|".join(structures) + " OUT.pdf")
    pages, structure, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    if structure == "ps":
        write_ps_pdf(pages, out)
    elif structure == "cairo":
        write_cairo_pdf(pages, out)
    else:
        write_pdf(pages, structure, out)


if __name__ == "__main__":
    main()
