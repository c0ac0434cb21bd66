#!/usr/bin/env python3
"""Reads what the user sees on the X display: numbers, dialog titles and the
timeline needle of Countproof's 1024 x 768 window at (0, 0).

Text is read without OCR: every glyph on the screen is matched against the
candidates drawn by ImageMagick in the program's own font files, size and
colours, and the nearest wins. Digits differ in shape far more than two
rasterisers differ in antialiasing; a text whose nearest candidate is not
clearly nearer than the next reads as "-" (unknown).

  screen.py counters                  the four numbers of "This second":
                                      camera in, camera out, manual in, out
  screen.py dialog TEXT...            which TEXT the small dialog's title is
  screen.py title TEXT...             which TEXT the window's title bar shows
  screen.py selector TEXT...          which TEXT the rule selector shows
  screen.py needle SEQCOUNT [ORIGIN]  the play position's sequence number;
                                      without ORIGIN, the needle's x (ORIGIN
                                      is that x at sequence number 0)
  screen.py seek-x SEQ SEQCOUNT ORIGIN  where a click on the timeline seeks to
                                      sequence number SEQ
"""
import os
import pickle
import subprocess
import sys
import tempfile

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                     "qml", "Tallyscope", "fonts")
PANEL = (0xED, 0xEF, 0xF2)


def _ppm(data):
    """Parses a binary PPM (P6, 8 bits) into (width, height, rows of RGB)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def grab(x, y, w, h):
    out = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                          "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    return _ppm(out)


# Drawn candidates are kept between runs of this script: drawing them costs
# far more than reading the screen.
CACHE = os.path.join(tempfile.gettempdir(), "countproof-screen-glyphs.pickle")


def drawn_ink(text, font, pixels, fill, background):
    """ink() of the text drawn by ImageMagick, from the cache when it has it."""
    try:
        with open(CACHE, "rb") as f:
            cache = pickle.load(f)
    except (OSError, EOFError, pickle.PickleError):
        cache = {}
    key = (text, font, pixels, fill, background)
    if key not in cache:
        cache[key] = ink(render(text, font, pixels, fill, background), background)
        partial = "%s.%d" % (CACHE, os.getpid())
        with open(partial, "wb") as f:
            pickle.dump(cache, f)
        os.replace(partial, CACHE)
    return cache[key]


def render(text, font, pixels, fill, background):
    colour = "#%02X%02X%02X" % background
    out = subprocess.run(["convert", "-background", colour, "-fill", fill,
                          "-font", os.path.join(FONTS, font), "-pointsize", str(pixels),
                          "label:" + text, "-depth", "8", "ppm:-"],
                         check=True, capture_output=True).stdout
    return _ppm(out)


def ink(image, background, threshold=60):
    """Per pixel, how far it is from the background (0 to 1), and the box
    round the pixels farther than the threshold, or None."""
    width, height, rows = image
    amounts = [[min(1.0, sum(abs(c - b) for c, b in zip(p, background)) / 300.0) for p in row]
               for row in rows]
    xs = [x for x in range(width) if any(sum(abs(c - b) for c, b in zip(rows[y][x], background))
                                         > threshold for y in range(height))]
    ys = [y for y in range(height) if any(sum(abs(c - b) for c, b in zip(rows[y][x], background))
                                          > threshold for x in range(width))]
    if not xs:
        return amounts, None
    return amounts, (xs[0], ys[0], xs[-1] + 1, ys[-1] + 1)


def signature(amounts, box, cells=(12, 16)):
    """The ink of the box sampled on a fixed grid, plus its aspect ratio."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    values = []
    for j in range(cells[1]):
        for i in range(cells[0]):
            # Mean over the pixels falling in this cell.
            ax, bx = x0 + i * w // cells[0], x0 + max((i + 1) * w // cells[0], i * w // cells[0] + 1)
            ay, by = y0 + j * h // cells[1], y0 + max((j + 1) * h // cells[1], j * h // cells[1] + 1)
            cell = [amounts[y][x] for y in range(ay, by) for x in range(ax, bx)]
            values.append(sum(cell) / len(cell))
    return values, w / h, h


def distance(a, b):
    shape = sum(abs(p - q) for p, q in zip(a[0], b[0])) / len(a[0])
    return shape + abs(a[1] - b[1]) / max(a[1], b[1]) + abs(a[2] - b[2]) / max(a[2], b[2])


def glyphs(amounts, box, threshold=0.2):
    """Splits the inked box into glyphs at the blank columns."""
    x0, y0, x1, y1 = box
    inked = [any(amounts[y][x] > threshold for y in range(y0, y1)) for x in range(x0, x1)]
    parts, start = [], None
    for i, on in enumerate(inked + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            parts.append((x0 + start, x0 + i))
            start = None
    result = []
    for gx0, gx1 in parts:
        ys = [y for y in range(y0, y1) if any(amounts[y][x] > threshold for x in range(gx0, gx1))]
        result.append((gx0, ys[0], gx1, ys[-1] + 1))
    return result


# The counters' two styles: the camera's and the manual numbers (38 px medium).
STYLES = {
    "camera": ("Roboto-Medium.ttf", 38, "#3B4048"),
    "manual": ("Roboto-Medium.ttf", 38, "#307FC6"),
}


def digit_templates(style):
    font, pixels, fill = STYLES[style]
    templates = {}
    for digit in "0123456789":
        amounts, box = drawn_ink(digit, font, pixels, fill, PANEL)
        templates[digit] = signature(amounts, box)
    return templates


def read_digits(image, style, templates):
    """The number in the image, or "-" where it shows none."""
    amounts, box = ink(image, PANEL)
    if box is None:
        return "-"
    text = ""
    for glyph in glyphs(amounts, box):
        seen = signature(amounts, glyph)
        text += min(templates, key=lambda d: distance(seen, templates[d]))
    return text


def crop(image, x, y, w, h):
    return w, h, [row[x:x + w] for row in image[2][y:y + h]]


# The four numbers of "This second", 100 x 50 boxes round them.
COUNTERS = ((402, 518, "camera"), (522, 518, "camera"), (402, 580, "manual"), (522, 580, "manual"))


def read_counters():
    screen = grab(402, 518, 220, 112)
    templates = {style: digit_templates(style) for style in STYLES}
    return [read_digits(crop(screen, x - 402, y - 518, 100, 50), style, templates[style])
            for x, y, style in COUNTERS]


def read_text(image, font, pixels, fill, background, candidates):
    """Which candidate text the image shows, or "-"."""
    amounts, box = ink(image, background)
    if box is None:
        return "-"
    # Cells of about 2 x 2 pixels of the screen's text: a blur that forgives
    # the rasterisers' hinting, fine enough to tell words apart.
    cells = (max(1, (box[2] - box[0]) // 2), max(1, (box[3] - box[1]) // 2))
    seen = signature(amounts, box, cells)
    scores = {}
    for text in candidates:
        t_amounts, t_box = drawn_ink(text, font, pixels, fill, background)
        scores[text] = distance(seen, signature(t_amounts, t_box, cells))
    # The nearest must be near, and clearly nearer than the next.
    ranked = sorted(scores, key=scores.get)
    best = ranked[0]
    if scores[best] > 0.6 or (len(ranked) > 1 and scores[ranked[1]] < 1.5 * scores[best]):
        return "-"
    return best


# The small dialogs (425 x 240, centred) have a 40 px header band with the
# title in 14 px regular "#555453"; the title bar's title is 13 px white on
# the brand blue.
def read_dialog_title(candidates):
    return read_text(grab(340, 266, 344, 36), "Roboto-Regular.ttf", 14, "#555453", PANEL,
                     candidates)


def read_window_title(candidates):
    return read_text(grab(262, 8, 500, 24), "Roboto-Regular.ttf", 13, "#FFFFFF",
                     (0x30, 0x7F, 0xC6), candidates)


# The rule selector, 300 x 30 right of the import button, shows its text in
# 13 px regular "#3C5676" on "#E6ECF5" (enabled, not hovered), 10 px in from
# its left edge; its triangle sits at the right end.
def read_selector(candidates):
    return read_text(grab(444, 52, 270, 26), "Roboto-Regular.ttf", 13, "#3C5676",
                     (0xE6, 0xEC, 0xF5), candidates)


# The timeline's needle is a 2 px line of "#1A1F21" across the chart's plot
# band; the band's right end is the chart's grey axis line.
BAND_Y = 700


def needle_x(row):
    for x, p in enumerate(row):
        if max(p) < 80:
            return x
    return None


def axis_x(row):
    for x in range(len(row) - 1, 0, -1):
        p = row[x]
        if abs(p[0] - 0xD8) < 8 and abs(p[1] - 0xDB) < 8 and abs(p[2] - 0xDF) < 8:
            return x - 1
    return None


def read_needle(seq_count, origin):
    _, _, rows = grab(0, BAND_Y, 1024, 1)
    x = needle_x(rows[0])
    right = axis_x(rows[0])
    if x is None or right is None:
        return "-"
    if origin is None:
        return str(x)
    return str(round((x - origin) / (right - origin) * (seq_count - 1)))


def seek_x(seq, seq_count, origin):
    """The plot band starts one pixel right of the needle at 0 and ends at the
    axis; a click seeks to the second whose slice of the band it hits."""
    _, _, rows = grab(0, BAND_Y, 1024, 1)
    left, right = origin + 1, axis_x(rows[0]) + 1
    return str(round(left + (seq + 0.5) * (right - left) / seq_count))


def main(argv):
    command = argv[1]
    if command == "counters":
        print(" ".join(read_counters()))
    elif command == "dialog":
        print(read_dialog_title(argv[2:]))
    elif command == "title":
        print(read_window_title(argv[2:]))
    elif command == "selector":
        print(read_selector(argv[2:]))
    elif command == "needle":
        origin = int(argv[3]) if len(argv) > 3 else None
        print(read_needle(int(argv[2]), origin))
    elif command == "seek-x":
        print(seek_x(*map(int, argv[2:5])))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
