#!/usr/bin/env python3
"""Draws the scale fight's time per frame against the number of robots on log-log axes, ours and
Godot 3's, with a line of slope one through our smallest point (what cost linear in the robots
would give), and, when the figures hold our live bullets, what cost linear in the robots and their
bullets would give, and the 16.7 ms of a 60 Hz frame, as an SVG for the README.

    bench/scale_chart.py FIGURES OUT.svg

FIGURES holds one line per size: robots, our milliseconds a frame, Godot's, and optionally, after
a fourth value, our live bullets (the table that bench/peers/compare prints also reads, its rows
"| n | ours | godot | ratio | bullets |").
"""
import math
import sys


def read(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|" if "|" in line else None)]
            try:
                n, ours, godot = int(cells[0]), float(cells[1]), float(cells[2])
            except (ValueError, IndexError):
                continue  # headings and rulers
            try:
                bullets = float(cells[4])
            except (ValueError, IndexError):
                bullets = None
            rows.append((n, ours, godot, bullets))
    if not rows:
        sys.exit(f"{path}: no rows of robots, ours, Godot")
    return sorted(rows)


def chart(rows):
    width, height = 640, 420
    left, right, top, bottom = 70, 20, 30, 60
    xs = [n for n, _, _, _ in rows]
    ys = [v for _, o, g, _ in rows for v in (o, g)] + [16.7]
    x0, x1 = math.log10(min(xs)) - 0.15, math.log10(max(xs)) + 0.15
    y0, y1 = math.floor(math.log10(min(ys))), math.ceil(math.log10(max(ys)))

    def px(n):
        return left + (math.log10(n) - x0) / (x1 - x0) * (width - left - right)

    def py(ms):
        return height - bottom - (math.log10(ms) - y0) / (y1 - y0) * (height - top - bottom)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="DejaVu Sans, sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>']
    for e in range(y0, y1 + 1):
        y = py(10 ** e)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{width - right}" y2="{y:.1f}" stroke="#ddd"/>')
        label = f"{10 ** e:g}"
        out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{label}</text>')
    for n in xs:
        x = px(n)
        out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{height - bottom}" stroke="#ddd"/>')
        out.append(f'<text x="{x:.1f}" y="{height - bottom + 16}" text-anchor="middle">{n}</text>')
    out.append(f'<text x="{(left + width - right) / 2}" y="{height - 18}" text-anchor="middle">'
               'robots (half patrolling, half firing)</text>')
    out.append(f'<text x="16" y="{(top + height - bottom) / 2}" text-anchor="middle" '
               f'transform="rotate(-90 16 {(top + height - bottom) / 2})">ms a frame, one core</text>')
    frame = py(16.7)
    out.append(f'<line x1="{left}" y1="{frame:.1f}" x2="{width - right}" y2="{frame:.1f}" '
               'stroke="#999" stroke-dasharray="6 4"/>')
    out.append(f'<text x="{width - right - 4}" y="{frame - 5:.1f}" text-anchor="end" fill="#666">16.7 ms: 60 frames a second</text>')
    n_first, ours_first, _, bullets_first = rows[0]
    n_last = rows[-1][0]
    linear = ours_first * n_last / n_first
    out.append(f'<line x1="{px(n_first):.1f}" y1="{py(ours_first):.1f}" x2="{px(n_last):.1f}" '
               f'y2="{py(linear):.1f}" stroke="#2a7" stroke-dasharray="2 3"/>')
    # The fight keeps more bullets a robot alive the larger it is: cost linear in everything that
    # moves follows the robots and their bullets together.
    with_bullets = all(row[3] is not None for row in rows)
    if with_bullets:
        objects_first = n_first + bullets_first
        points = " ".join(f"{px(n):.1f},{py(ours_first * (n + b) / objects_first):.1f}" for n, _, _, b in rows)
        out.append(f'<polyline points="{points}" fill="none" stroke="#a62" stroke-dasharray="5 3"/>')
    # The legend stands on white, over whatever lines pass behind it.
    out.append(f'<rect x="{left + 6}" y="{top - 4}" width="330" height="{76 if with_bullets else 58}" fill="white" opacity="0.9"/>')
    for index, (name, colour) in enumerate((("ours", "#c33"), ("Godot 3", "#36c"))):
        points = " ".join(f"{px(n):.1f},{py(row[index + 1]):.1f}" for row in rows for n in [row[0]])
        out.append(f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for row in rows:
            out.append(f'<circle cx="{px(row[0]):.1f}" cy="{py(row[index + 1]):.1f}" r="3.5" fill="{colour}"/>')
        out.append(f'<line x1="{left + 12}" y1="{top + 8 + 18 * index}" x2="{left + 36}" y2="{top + 8 + 18 * index}" '
                   f'stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{left + 42}" y="{top + 12 + 18 * index}">{name}</text>')
    out.append(f'<line x1="{left + 12}" y1="{top + 44}" x2="{left + 36}" y2="{top + 44}" stroke="#2a7" stroke-dasharray="2 3"/>')
    out.append(f'<text x="{left + 42}" y="{top + 48}">linear in robots, from our smallest</text>')
    if with_bullets:
        out.append(f'<line x1="{left + 12}" y1="{top + 62}" x2="{left + 36}" y2="{top + 62}" stroke="#a62" stroke-dasharray="5 3"/>')
        out.append(f'<text x="{left + 42}" y="{top + 66}">linear in robots and bullets, from our smallest</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    svg = chart(read(sys.argv[1]))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    main()
