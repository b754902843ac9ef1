"""The noise texture of the LIC tests, generated independently: the
minimal standard generator (multiplier 16807, modulus 2**31 - 1) by plain
big-integer arithmetic from seed 1, each state scaled to 0..255 in single
precision. Prints nx * ny values, one a line (argument: nx ny)."""
import struct
import sys


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def main():
    nx, ny = int(sys.argv[1]), int(sys.argv[2])
    state = 1
    for _ in range(nx * ny):
        state = state * 16807 % 2147483647
        print(int(single(single(state * 4.656612875245797e-10) * 255) + 0.5))


main()
