#!/usr/bin/env python3
"""Draws the Kestrix logo, icon_1024.png: two cycles of a phase-distorted cosine (the voice's
own saw shape) glowing across a dark rounded square, inside a faint ring.

Plain Python only (zlib and struct write the PNG), so it runs wherever the project builds.
Run from anywhere: python3 resources/make_logo.py
"""

import math
import os
import struct
import zlib
from array import array

SIZE = 1024
CORNER_RADIUS = 224.0
STROKE_HALF_WIDTH = 20.0
GLOW_RADIUS = 46.0          # px beyond which the glow is not drawn at all
GLOW_SIGMA = 20.0           # px, fall-off of the glow around the stroke
WAVE_LEFT, WAVE_RIGHT = 176.0, 848.0
WAVE_AMPLITUDE = 196.0
WAVE_CYCLES = 2
SAW_KNEE = 0.12             # warp point of the phase: small = sharp saw edge
RING_RADIUS, RING_HALF_WIDTH = 392.0, 5.0

BACKGROUND_TOP = (18, 22, 38)
BACKGROUND_BOTTOM = (44, 22, 66)
STROKE_LEFT = (255, 184, 64)
STROKE_RIGHT = (255, 72, 140)


def pd_saw(phase):
    """Phase-distortion saw: the phase runs fast up to the knee, then slowly to the cycle's end."""
    w = SAW_KNEE
    warped = phase + min((0.5 - w) / (1.0 - w) * (1.0 - phase), (0.5 - w) / w * phase)
    return math.cos(2.0 * math.pi * warped)


def wave_points():
    """Points along the wave about one pixel apart, so the stroke has no gaps at the steep edge."""
    points = []
    steps = 40000
    for i in range(steps + 1):
        t = i / steps
        cycle_phase = (t * WAVE_CYCLES) % 1.0 if i < steps else 1.0
        x = WAVE_LEFT + (WAVE_RIGHT - WAVE_LEFT) * t
        y = SIZE / 2 - WAVE_AMPLITUDE * pd_saw(cycle_phase)
        if not points or math.hypot(x - points[-1][0], y - points[-1][1]) >= 0.75:
            points.append((x, y))
    return points


def distance_to_wave():
    """Distance in pixels from every pixel centre to the wave, up to GLOW_RADIUS."""
    far = GLOW_RADIUS + 1.0
    distance = array("f", [far]) * (SIZE * SIZE)
    reach = int(GLOW_RADIUS) + 1
    for px, py in wave_points():
        x0, x1 = max(0, int(px) - reach), min(SIZE - 1, int(px) + reach)
        y0, y1 = max(0, int(py) - reach), min(SIZE - 1, int(py) + reach)
        for y in range(y0, y1 + 1):
            dy2 = (y + 0.5 - py) ** 2
            row = y * SIZE
            for x in range(x0, x1 + 1):
                d2 = (x + 0.5 - px) ** 2 + dy2
                if d2 < GLOW_RADIUS * GLOW_RADIUS:
                    d = math.sqrt(d2)
                    if d < distance[row + x]:
                        distance[row + x] = d
    return distance


def rounded_square_coverage(x, y):
    """Anti-aliased coverage of the rounded square that fills the image."""
    half = SIZE / 2
    qx = abs(x - half) - (half - CORNER_RADIUS)
    qy = abs(y - half) - (half - CORNER_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - CORNER_RADIUS
    return min(max(0.5 - outside, 0.0), 1.0)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def render():
    distance = distance_to_wave()
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # PNG filter type 0 for this row
        background = mix(BACKGROUND_TOP, BACKGROUND_BOTTOM, y / (SIZE - 1))
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            alpha = rounded_square_coverage(cx, cy)
            colour = background

            ring = abs(math.hypot(cx - SIZE / 2, cy - SIZE / 2) - RING_RADIUS)
            ring_cover = min(max(RING_HALF_WIDTH + 0.5 - ring, 0.0), 1.0) * 0.16
            colour = mix(colour, (255, 255, 255), ring_cover)

            d = distance[y * SIZE + x]
            if d < GLOW_RADIUS:
                t = min(max((cx - WAVE_LEFT) / (WAVE_RIGHT - WAVE_LEFT), 0.0), 1.0)
                stroke = mix(STROKE_LEFT, STROKE_RIGHT, t)
                glow = 0.5 * math.exp(-((d - STROKE_HALF_WIDTH) / GLOW_SIGMA) ** 2) if d > STROKE_HALF_WIDTH else 0.5
                colour = mix(colour, stroke, glow)
                cover = min(max(STROKE_HALF_WIDTH + 0.5 - d, 0.0), 1.0)
                core = mix(stroke, (255, 240, 220), max(0.0, 1.0 - d / (0.45 * STROKE_HALF_WIDTH)) * 0.55)
                colour = mix(colour, core, cover)

            rows += bytes((int(colour[0] + 0.5), int(colour[1] + 0.5), int(colour[2] + 0.5),
                           int(alpha * 255 + 0.5)))
    return bytes(rows)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rgba_rows):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", header))
        f.write(png_chunk(b"IDAT", zlib.compress(rgba_rows, 9)))
        f.write(png_chunk(b"IEND", b""))


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icon_1024.png")
    write_png(out, render())
    print("wrote", out)
