#!/usr/bin/env python3
"""Writes the converter benchmark: one large description and its pic twin.

The description (bench.vek) holds DIAGRAMS diagrams of COMMANDS drawing
commands each: polylines in all five line styles, Bezier curves, arc arrows,
ellipses and texts, with coordinates from a fixed seed, so that every run
draws the same picture.  The pic file (bench.pic) draws the same items with
groff's pic: the same line segments (dashed or dotted where the description
folds), a spline through the four Bezier points, an arc with the same end
points and radius, an ellipse with the same axes, and the same texts.  It
serves as the yardstick for the converter's speed.  With --no-pic only the
description is written (the large books of the memory figures need no twin).

Only the standard library is used.
"""

import argparse
import math
import os
import random

SEED = 19990331
FACTOR = 0.8          # the description's scale factor (CF)
SIDE = 10.0           # every diagram draws in the square 0..SIDE
PIC_UNIT = 0.2        # inches per description unit in the pic twin

LINE_STYLES = ["", "B", "V", "M", "D"]
ARROW_OPTIONS = ["", "2", "D", "0", "O", "M", "2O", "1S"]
WORDS = ["fold", "crease", "valley", "mountain", "unfold", "turn", "point",
         "edge", "corner", "layer", "flap", "base", "petal", "squash"]


def Coordinate(rng):
    return round(rng.uniform(0.5, SIDE - 0.5), 2)


def Point(rng):
    return (Coordinate(rng), Coordinate(rng))


def FarPoint(rng, start, minimum):
    """A point at least `minimum` away from start (arrows need room for heads)."""
    while True:
        p = Point(rng)
        if math.dist(p, start) >= minimum:
            return p


def Fmt(p):
    return "%g %g" % p


def PicPoint(p):
    return "(%.3f,%.3f)" % (p[0] * PIC_UNIT, p[1] * PIC_UNIT)


class Writers:
    """Both outputs, written item by item in step."""

    def __init__(self, vek, pic):
        self.vek = vek
        self.pic = pic
        self.commands = 0

    def Polyline(self, rng):
        style = rng.choice(LINE_STYLES)
        points = [Point(rng)]
        for _ in range(rng.randint(1, 3)):
            points.append(FarPoint(rng, points[-1], 0.3))
        self.vek.write("L%s %s\n" % (style or " ", " ".join(Fmt(p) for p in points)))
        attributes = {"": "", "B": " thickness 2", "V": " dashed 0.05",
                      "M": " dashed 0.08", "D": " dotted 0.03"}[style]
        path = " to ".join(PicPoint(p) for p in points)
        self.pic.write("line%s from %s\n" % (attributes, path))

    def Bezier(self, rng):
        style = rng.choice(["", "B", "D"])
        points = [Point(rng) for _ in range(4)]
        self.vek.write("B%s %s\n" % (style or " ", " ".join(Fmt(p) for p in points)))
        attributes = {"": "", "B": " thickness 2", "D": " dotted 0.03"}[style]
        path = " to ".join(PicPoint(p) for p in points)
        self.pic.write("spline%s from %s\n" % (attributes, path))

    def Arc(self, rng):
        options = rng.choice(ARROW_OPTIONS)
        start = Point(rng)
        end = FarPoint(rng, start, 1.0)
        curvature = round(rng.uniform(0.2, 1.6) * rng.choice([-1, 1]), 3)
        self.vek.write("A%s %s %s %g\n" % (options, Fmt(start), Fmt(end), curvature))
        radius = math.dist(start, end) / abs(curvature) * PIC_UNIT
        heads = "<->" if "2" in options else ("" if "0" in options else "->")
        dotted = " dotted 0.03" if "D" in options else ""
        # A positive curvature bulges to the left of the direction of travel,
        # which pic draws as a counter-clockwise arc.
        turn = "" if curvature > 0 else " cw"
        self.pic.write("arc%s%s %s from %s to %s rad %.3f\n"
                       % (turn, dotted, heads, PicPoint(start), PicPoint(end), radius))

    def Ellipse(self, rng):
        centre = Point(rng)
        rx = round(rng.uniform(0.2, 1.5), 2)
        ry = round(rng.uniform(0.2, 1.5), 2)
        angle = rng.randint(0, 179)
        self.vek.write("E %s %g %g %d\n" % (Fmt(centre), rx, ry, angle))
        self.pic.write("ellipse at %s wid %.3f ht %.3f\n"
                       % (PicPoint(centre), 2 * rx * PIC_UNIT, 2 * ry * PIC_UNIT))

    def Text(self, rng):
        at = Point(rng)
        if rng.random() < 0.3:
            letter = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
            self.vek.write("TC %s %s\n" % (Fmt(at), letter))
            self.pic.write('"%s" at %s\n' % (letter, PicPoint(at)))
        else:
            text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
            bold = "B" if rng.random() < 0.2 else ""
            self.vek.write("TS%s %s %s\n" % (bold, Fmt(at), text))
            font = ' "\\fB%s\\fP"' % text if bold else ' "%s"' % text
            self.pic.write("%s ljust at %s\n" % (font.strip(), PicPoint(at)))

    def Line(self, rng):
        start = Point(rng)
        end = FarPoint(rng, start, 0.3)
        self.vek.write("L  %s %s\n" % (Fmt(start), Fmt(end)))
        self.pic.write("line from %s to %s\n" % (PicPoint(start), PicPoint(end)))
        self.commands += 1

    def Item(self, rng):
        kind = rng.random()
        if kind < 0.50:
            self.Polyline(rng)
        elif kind < 0.65:
            self.Bezier(rng)
        elif kind < 0.80:
            self.Arc(rng)
        elif kind < 0.90:
            self.Ellipse(rng)
        else:
            self.Text(rng)
        self.commands += 1


def Generate(directory, diagrams, commands_per_diagram, name, lines_only=False,
             with_pic=True):
    rng = random.Random(SEED)
    vek_path = os.path.join(directory, name + ".vek")
    pic_path = os.path.join(directory, name + ".pic") if with_pic else os.devnull
    with open(vek_path, "w") as vek, open(pic_path, "w") as pic:
        vek.write("VekFile\nLevel=3\nModel=* Benchmark\nAuthor=Vek authors\n"
                  "Date=20261231\nEndOfHeader\n")
        vek.write("[ generated by bench/generate.py: %d diagrams of %d commands ]\n"
                  % (diagrams, commands_per_diagram))
        pic.write(".\\\" generated by bench/generate.py: the pic twin of %s.vek\n" % name)
        writers = Writers(vek, pic)
        for number in range(1, diagrams + 1):
            vek.write("N %d\n" % number)
            if number == 1:
                vek.write("CF %g\n" % FACTOR)
            pic.write(".PS\n")
            pic.write("box invis wid %.3f ht %.3f at (%.3f,%.3f)\n"
                      % (SIDE * PIC_UNIT, SIDE * PIC_UNIT,
                         SIDE * PIC_UNIT / 2, SIDE * PIC_UNIT / 2))
            for _ in range(commands_per_diagram):
                if lines_only:
                    writers.Line(rng)
                else:
                    writers.Item(rng)
            pic.write(".PE\n")
            caption = "Diagram %d: %d drawing commands." % (number, commands_per_diagram)
            vek.write("TB %s\n" % caption)
            pic.write(".sp 0.5\n%s\n.br\n" % caption)
    return vek_path, pic_path, writers.commands


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out-dir", default=".", help="where to write the two files")
    parser.add_argument("--diagrams", type=int, default=100)
    parser.add_argument("--commands", type=int, default=1000,
                        help="drawing commands per diagram")
    parser.add_argument("--lines-only", action="store_true",
                        help="only straight solid lines (for the memory figures)")
    parser.add_argument("--no-pic", action="store_true",
                        help="write the description only, no pic twin")
    parser.add_argument("--name", default="bench", help="file name without extension")
    args = parser.parse_args()
    if args.diagrams < 1 or args.commands < 1:
        parser.error("--diagrams and --commands want a positive number")
    os.makedirs(args.out_dir, exist_ok=True)
    vek, pic, count = Generate(args.out_dir, args.diagrams, args.commands, args.name,
                               args.lines_only, not args.no_pic)
    print("%s, %s: %d diagrams, %d drawing commands" % (vek, pic, args.diagrams, count))


if __name__ == "__main__":
    Main()
