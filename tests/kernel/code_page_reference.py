#!/usr/bin/python3
"""The characters of the 8-bit input codings from Python's own codecs, for
the code-page tests. Usage: code_page_reference.py

Each line: the coding keyword, a byte 127..255 and the Unicode code point
it decodes to (-1 when the codec does not define the byte).
"""

CODECS = [("ISO1", "iso8859_1"), ("ISO2", "iso8859_2"), ("ISO3", "iso8859_3"), ("ISO5", "iso8859_5"),
          ("KOI8", "koi8_r"), ("ISO7", "iso8859_7")]


def main():
    for name, codec in CODECS:
        for byte in range(127, 256):
            try:
                point = ord(bytes([byte]).decode(codec))
            except UnicodeDecodeError:
                point = -1
            print(name, byte, point)


if __name__ == "__main__":
    main()
