#!/usr/bin/env python3
"""Draws the application icon of Brisolt Editor: the SVG and the hicolor PNG sizes.

One list of shapes on a 256 × 256 grid is written as SVG and drawn by ImageMagick at every
size, so the scalable and the pixel icons show the same picture. Run it again after a change
and commit the results:

    packaging/icons/make_icons.py      (needs python3 and ImageMagick's convert)
"""
import pathlib
import subprocess

GREEN = "#529F35"  # the accent line of the window
GREEN_DARK = "#3F7F28"
GREY = "#8C8F8B"  # the program name in the window's header
GREY_LIGHT = "#C9CCC8"
WHITE = "#FFFFFF"
FOLD = "#DCEBD4"

SIZES = (16, 32, 48, 64, 128, 256)

# A sheet of a bill of quantities on a green tile: table rows with the ordinal number,
# the text and, in green, the price column the contractor fills in.
SHAPES = [
    ("rect", dict(x=16, y=16, w=224, h=224, r=44, fill=GREEN)),
    ("rect", dict(x=16, y=16, w=224, h=224, r=44, fill="none", stroke=GREEN_DARK, sw=6)),
    ("poly", dict(pts=[(62, 38), (160, 38), (196, 74), (196, 218), (62, 218)], fill=WHITE)),
    ("poly", dict(pts=[(160, 38), (196, 74), (160, 74)], fill=FOLD)),
    ("rect", dict(x=80, y=58, w=62, h=14, r=3, fill=GREY)),
]
for row, y in enumerate((98, 130, 162, 194)):
    SHAPES += [
        ("rect", dict(x=80, y=y - 8, w=18, h=14, r=3, fill=GREY_LIGHT)),
        ("rect", dict(x=106, y=y - 8, w=38 if row % 2 else 48, h=14, r=3, fill=GREY)),
        ("rect", dict(x=158, y=y - 8, w=22, h=14, r=3, fill=GREEN)),
    ]

# At 16 pixels the same sheet on a grid of whole pixels (16 units each), with four rows.
SHAPES_16 = [
    ("rect", dict(x=0, y=0, w=256, h=256, r=48, fill=GREEN)),
    ("poly", dict(pts=[(48, 32), (160, 32), (208, 80), (208, 224), (48, 224)], fill=WHITE)),
    ("poly", dict(pts=[(160, 32), (208, 80), (160, 80)], fill=FOLD)),
]
for y in (96, 128, 160, 192):
    SHAPES_16 += [
        ("rect", dict(x=80, y=y, w=64, h=16, r=0, fill=GREY)),
        ("rect", dict(x=160, y=y, w=32, h=16, r=0, fill=GREEN)),
    ]

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "hicolor"


def svg() -> str:
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for kind, a in SHAPES:
        paint = f'fill="{a["fill"]}"'
        if "stroke" in a:
            paint += f' stroke="{a["stroke"]}" stroke-width="{a["sw"]}"'
        if kind == "rect":
            x, y, w, h, r = a["x"], a["y"], a["w"], a["h"], a["r"]
            if "sw" in a:  # the stroke lies inside the tile, as ImageMagick draws it below
                x, y, w, h, r = x + a["sw"] / 2, y + a["sw"] / 2, w - a["sw"], h - a["sw"], r - a["sw"] / 2
            lines.append(f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" {paint}/>')
        else:
            pts = " ".join(f"{x},{y}" for x, y in a["pts"])
            lines.append(f'  <polygon points="{pts}" {paint}/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def draw_args(size: int, shapes: list) -> list[str]:
    s = size / 256
    args = []
    for kind, a in shapes:
        args += ["-fill", a["fill"] if a["fill"] != "none" else "none"]
        if "stroke" in a:
            args += ["-stroke", a["stroke"], "-strokewidth", f"{a['sw'] * s:g}"]
        else:
            args += ["-stroke", "none"]
        if kind == "rect":
            x, y, w, h, r = a["x"], a["y"], a["w"], a["h"], a["r"]
            if "sw" in a:
                x, y, w, h, r = x + a["sw"] / 2, y + a["sw"] / 2, w - a["sw"], h - a["sw"], r - a["sw"] / 2
            # ImageMagick's rectangles run from pixel centre to pixel centre: shift by half a pixel.
            x0, y0, x1, y1 = x * s, y * s, (x + w) * s - 1, (y + h) * s - 1
            if r:
                args += ["-draw", f"roundrectangle {x0:g},{y0:g} {x1:g},{y1:g} {r * s:g},{r * s:g}"]
            else:
                args += ["-draw", f"rectangle {x0:g},{y0:g} {x1:g},{y1:g}"]
        else:
            pts = " ".join(f"{x * s - 0.5:g},{y * s - 0.5:g}" for x, y in a["pts"])
            args += ["-draw", f"polygon {pts}"]
    return args


def main() -> None:
    scalable = OUT / "scalable" / "apps"
    scalable.mkdir(parents=True, exist_ok=True)
    (scalable / "brisolt-editor.svg").write_text(svg(), encoding="utf-8")
    for size in SIZES:
        folder = OUT / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        # Drawn at four times the size and reduced, which smooths the edges of small icons;
        # PNG written without time stamps so that a new run gives the same bytes.
        big = size * 4
        subprocess.run(
            ["convert", "-size", f"{big}x{big}", "xc:none", *draw_args(big, SHAPES_16 if size == 16 else SHAPES),
             "-filter", "Box", "-resize", f"{size}x{size}",
             "-define", "png:exclude-chunks=date,time", "-strip",
             f"PNG32:{folder / 'brisolt-editor.png'}"],
            check=True)


if __name__ == "__main__":
    main()
