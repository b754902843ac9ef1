"""Helpers of tools/gen_vector_fonts.py: glyph sources, encoding, output."""
