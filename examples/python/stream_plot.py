#!/usr/bin/env python3
"""Streams a capture of the built-in simulated target (DEMO) and plots it as it arrives, with
matplotlib when it is installed; without it, prints each block's range.

    PYTHONPATH=build/python python3 examples/python/stream_plot.py [SECONDS]

Ctrl+C stops the stream; the port is closed either way.
"""

import sys

import numpy as np
import tracelet

try:
    import matplotlib.pyplot as plt
except ImportError:
    plt = None

# The demo target's sine and sawtooth, by address (a Link with elf= takes their names).
CHANNELS = ["20000000", "20000004"]


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10
    x, words = np.empty(0), {c: np.empty(0) for c in CHANNELS}
    if plt:
        plt.ion()
        figure, axes = plt.subplots()
        lines = {c: axes.plot([], [], label=c)[0] for c in CHANNELS}
        axes.legend(loc="upper right")
    try:
        with tracelet.Link("DEMO").stream(CHANNELS, block=20, seconds=seconds) as blocks:
            for block in blocks:
                x = np.concatenate([x, block.x])[-2000:]
                for channel in CHANNELS:
                    words[channel] = np.concatenate([words[channel], block[channel]])[-2000:]
                if not plt:
                    print(f"{block.x[0]:.0f}..{block.x[-1]:.0f}: " + ", ".join(
                        f"{c} {block[c].min()}..{block[c].max()}" for c in CHANNELS))
                    continue
                for channel, line in lines.items():
                    line.set_data(x, words[channel])
                axes.relim()
                axes.autoscale_view()
                plt.pause(0.001)
    except KeyboardInterrupt:
        pass
    if plt:
        plt.ioff()
        plt.show()


if __name__ == "__main__":
    main()
