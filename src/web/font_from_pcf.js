// Reads the glyphs of printable ASCII (32 to 126) from an 8 x 16 bitmap font
// in X11's PCF format: 16 bytes a glyph, one a scan line, the leftmost
// pixel in the high bit. Used at build time only.
"use strict";

const zlib = require("zlib");

const TABLE = { accelerators: 1 << 1, metrics: 1 << 2, bitmaps: 1 << 3, encodings: 1 << 5 };
const FORMAT = { compressedMetrics: 0x100, msbByte: 1 << 2, msbBit: 1 << 3 };
const WIDTH = 8;
const HEIGHT = 16;
const FIRST = 32;
const LAST = 126;

// A reader of one table, in the byte order its format word names.
function tableReader(file, table) {
  const format = file.readInt32LE(table.offset);
  const big = (format & FORMAT.msbByte) !== 0;
  let at = table.offset + 4;
  const take = (size, little, bigEndian) => {
    const value = big ? bigEndian.call(file, at) : little.call(file, at);
    at += size;
    return value;
  };
  return {
    format,
    int32: () => take(4, file.readInt32LE, file.readInt32BE),
    int16: () => take(2, file.readInt16LE, file.readInt16BE),
    uint16: () => take(2, file.readUInt16LE, file.readUInt16BE),
    uint8: () => take(1, file.readUInt8, file.readUInt8),
    skip: (size) => { at += size; },
    offset: () => at,
  };
}

function tables(file) {
  if (file.readUInt32LE(0) !== 0x70636601) throw new Error("not a PCF font");
  const count = file.readInt32LE(4);
  const found = {};
  for (let i = 0; i < count; ++i) {
    const entry = 8 + 16 * i;
    found[file.readInt32LE(entry)] = { offset: file.readInt32LE(entry + 12) };
  }
  for (const name of Object.keys(TABLE)) {
    if (!found[TABLE[name]]) throw new Error(`the font has no ${name} table`);
  }
  return found;
}

function metrics(file, table) {
  const r = tableReader(file, table);
  const compressed = (r.format & FORMAT.compressedMetrics) !== 0;
  const count = compressed ? r.int16() : r.int32();
  const all = [];
  for (let i = 0; i < count; ++i) {
    const field = compressed ? () => r.uint8() - 0x80 : () => r.int16();
    const [left, right, width, ascent, descent] = [field(), field(), field(), field(), field()];
    if (!compressed) r.uint16();
    all.push({ left, right, width, ascent, descent });
  }
  return all;
}

function fontAscent(file, table) {
  const r = tableReader(file, table);
  r.skip(8);
  const ascent = r.int32();
  const descent = r.int32();
  if (ascent + descent !== HEIGHT) throw new Error(`the font is ${ascent + descent} pixels high, not ${HEIGHT}`);
  return ascent;
}

// The glyph index of each character code, -1 for none.
function encodings(file, table) {
  const r = tableReader(file, table);
  const [minLow, maxLow, minHigh, maxHigh] = [r.int16(), r.int16(), r.int16(), r.int16()];
  r.int16();
  const index = [];
  for (let high = minHigh; high <= maxHigh; ++high) {
    for (let low = minLow; low <= maxLow; ++low) {
      const glyph = r.uint16();
      index[(high << 8) | low] = glyph === 0xffff ? -1 : glyph;
    }
  }
  return index;
}

function bitmaps(file, table) {
  const r = tableReader(file, table);
  const count = r.int32();
  const offsets = [];
  for (let i = 0; i < count; ++i) offsets.push(r.int32());
  r.skip(16);
  return { offsets, data: r.offset(), pad: 1 << (r.format & 3), msbBit: (r.format & FORMAT.msbBit) !== 0,
           big: (r.format & FORMAT.msbByte) !== 0, unit: 1 << ((r.format >> 4) & 3) };
}

// The value of pixel `x` of a scan line starting at `at`.
function pixel(file, bits, at, x) {
  let byte = Math.floor(x / 8);
  if (!bits.big && bits.unit > 1) {
    const unit = Math.floor(byte / bits.unit) * bits.unit;
    byte = unit + bits.unit - 1 - (byte - unit);
  }
  const value = file[at + byte];
  return bits.msbBit ? (value >> (7 - (x % 8))) & 1 : (value >> (x % 8)) & 1;
}

function glyphsFromPcf(compressed) {
  const file = zlib.gunzipSync(compressed);
  const found = tables(file);
  const ascent = fontAscent(file, found[TABLE.accelerators]);
  const all = metrics(file, found[TABLE.metrics]);
  const index = encodings(file, found[TABLE.encodings]);
  const bits = bitmaps(file, found[TABLE.bitmaps]);
  const out = Buffer.alloc((LAST - FIRST + 1) * HEIGHT);
  for (let code = FIRST; code <= LAST; ++code) {
    const glyph = index[code];
    if (glyph === undefined || glyph < 0) throw new Error(`the font has no glyph for code ${code}`);
    const m = all[glyph];
    if (m.width !== WIDTH) throw new Error(`glyph ${code} is ${m.width} pixels wide, not ${WIDTH}`);
    const columns = m.right - m.left;
    const stride = Math.ceil(Math.ceil(columns / 8) / bits.pad) * bits.pad;
    for (let y = 0; y < m.ascent + m.descent; ++y) {
      const row = ascent - m.ascent + y;
      if (row < 0 || row >= HEIGHT) continue;
      let line = 0;
      for (let x = 0; x < columns; ++x) {
        const column = m.left + x;
        if (column >= 0 && column < WIDTH && pixel(file, bits, bits.data + bits.offsets[glyph] + y * stride, x)) {
          line |= 0x80 >> column;
        }
      }
      out[(code - FIRST) * HEIGHT + row] = line;
    }
  }
  return out;
}

module.exports = { glyphsFromPcf, FIRST, LAST, HEIGHT };
