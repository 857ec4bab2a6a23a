#!/usr/bin/env python3
"""Looks at a screenshot of the viewer's page preview (binary PPM).

  page-picture.py where W H PAGEW PAGEH
      prints "left top width height": where the preview draws a page of
      PAGEW x PAGEH points, fitted, in a picture of W x H pixels (the page
      sits centred in the picture less a 16-pixel margin all round and the
      24-pixel hint line at the bottom).
  page-picture.py page SHOT.ppm LEFT TOP WIDTH HEIGHT
      checks that the screenshot shows white paper just inside that
      rectangle's corners and the grey background just outside it.
  page-picture.py compare SHOT.ppm LEFT TOP REFERENCE.ppm
      compares the rectangle of the reference's size at LEFT, TOP with the
      reference (Ghostscript's picture of the same page) in blocks of 6 x 6
      pixels: fails when more than 5 % of the blocks differ in mean grey by
      more than 40 levels, or the one has three times the dark pixels of
      the other.
"""
import sys

MARGIN = 16
HINT = 24


def read_ppm(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            while data[at:at + 1] not in (b'\n', b''):
                at += 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b'P6' or fields[3] != b'255':
        sys.exit(f'{path}: not a binary PPM of 8-bit samples')
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + 3 * width * height]


def grey(image, x, y):
    width, _, pixels = image
    r, g, b = pixels[3 * (y * width + x):3 * (y * width + x) + 3]
    return (r * 30 + g * 59 + b * 11) // 100


def rgb(image, x, y):
    width, _, pixels = image
    return tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])


def where(width, height, page_width, page_height):
    scale = min((width - 2 * MARGIN) / page_width, (height - 2 * MARGIN - HINT) / page_height)
    w, h = page_width * scale, page_height * scale
    left = width / 2 - w / 2
    top = (height - HINT) / 2 - h / 2
    return round(left), round(top), round(w), round(h)


def check_page(shot, left, top, width, height):
    right, bottom = left + width - 1, top + height - 1
    inside = [(left + 3, top + 3), (right - 3, top + 3), (left + 3, bottom - 3), (right - 3, bottom - 3)]
    outside = [(left - 4, top + 3), (right - 3, top - 4), (left - 4, bottom - 3), (left + 3, top - 4)]
    bad = [p for p in inside if grey(shot, *p) < 240]
    bad += [p for p in outside if not 60 <= grey(shot, *p) <= 140]
    if bad:
        sys.exit(f'no page at {left},{top} {width}x{height}: ' +
                 ', '.join(f'{p} is {rgb(shot, *p)}' for p in bad))
    print(f'page at {left},{top} {width}x{height}')


def compare(shot, left, top, reference):
    """Block by block, so that anti-aliasing and half-pixel offsets of the
    two renderers do not count, while a missing or misplaced drawing does."""
    width, height, _ = reference
    block = 6
    blocks = differing = dark_shot = dark_reference = 0
    for by in range(0, height - block + 1, block):
        for bx in range(0, width - block + 1, block):
            a = b = 0
            for y in range(by, by + block):
                for x in range(bx, bx + block):
                    ga = grey(shot, left + x, top + y)
                    gb = grey(reference, x, y)
                    a += ga
                    b += gb
                    dark_shot += ga < 128
                    dark_reference += gb < 128
            blocks += 1
            differing += abs(a - b) > 40 * block * block
    share = differing / blocks
    print(f'{share * 100:.2f} % of {blocks} blocks of {block}x{block} pixels differ; '
          f'dark pixels: {dark_shot} in the window, {dark_reference} by Ghostscript')
    # Ghostscript draws hairlines a full pixel dark where cairo shades them:
    # the dark pixels only have to be of one order.
    if share > 0.05 or dark_reference == 0 or not 1 / 3 <= dark_shot / dark_reference <= 3:
        sys.exit('the preview does not match Ghostscript\'s picture of the page')


def main(args):
    command = args[0]
    if command == 'where':
        print(*where(*(float(a) for a in args[1:5])))
    elif command == 'page':
        check_page(read_ppm(args[1]), *(int(a) for a in args[2:6]))
    elif command == 'compare':
        compare(read_ppm(args[1]), int(args[2]), int(args[3]), read_ppm(args[4]))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv[1:])
