#!/usr/bin/python3
"""The reference for the headless host's snapshots: 100 frames of a comparable picture drawn with matplotlib
(Debian's python3-matplotlib, the Agg backend) and saved as PNG files of 640 x 480.

Each frame has what a step of the animation draws: three vectors, four curves that grow by a point a frame
(three coils' fields and the resultant's magnitude) and a line of text. It is drawn the fast way: the figure,
the axes and the lines are made once, and each frame only sets their data before it is saved.

    bench/matplotlib_frames.py FOLDER [FRAMES]

Prints the seconds that the frames took, from the first to the last file written (the start of Python and
the import of matplotlib left out).
"""
import math
import os
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)


def main():
    folder = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    # Three coils of 10 A/m at 50 Hz, 120 degrees apart in space and in phase; 100 steps a period.
    field_max, frequency, step = 10.0, 50.0, 0.02 / 100
    angles = [math.radians(120 * k) for k in range(3)]
    phases = [math.radians(-120 * k) for k in range(3)]
    colours = ["#FFFF55", "#AA0000", "#00AA00"]

    figure = plt.figure(figsize=(6.4, 4.8), dpi=100)
    graph = figure.add_axes([0.06, 0.55, 0.9, 0.4], xlim=(0, frames * step), ylim=(-2 * field_max, 2 * field_max))
    diagram = figure.add_axes([0.06, 0.05, 0.4, 0.42], xlim=(-20, 20), ylim=(-20, 20))
    curves = [graph.plot([], [], color=c)[0] for c in colours] + [graph.plot([], [], color="black")[0]]
    vectors = [diagram.plot([], [], color=c, linewidth=3)[0] for c in colours]
    readout = figure.text(0.55, 0.2, "")
    times, fields, magnitudes = [], [[], [], []], []

    start = time.perf_counter()
    for n in range(frames):
        t = (n + 1) * step
        times.append(t)
        sum_x = sum_y = 0.0
        for k in range(3):
            h = field_max * math.sin(2 * math.pi * frequency * t + phases[k])
            fields[k].append(h)
            x, y = h * math.cos(angles[k]), h * math.sin(angles[k])
            sum_x, sum_y = sum_x + x, sum_y + y
            curves[k].set_data(times, fields[k])
            vectors[k].set_data([0, x], [0, y])
        magnitudes.append(math.hypot(sum_x, sum_y))
        curves[3].set_data(times, magnitudes)
        readout.set_text(f"t = {t:.2E} [s]   hr = {magnitudes[-1]:.2E} [A/m]")
        figure.savefig(os.path.join(folder, f"m{n:03d}.png"))
    print(f"{time.perf_counter() - start:.3f}")


if __name__ == "__main__":
    main()
