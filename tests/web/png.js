// Decodes the PNG files the test meets (palette pictures of 1 to 8 bits
// from frakt-png and the page, 8-bit RGB/RGBA) into RGB bytes, and lists a
// file's chunks with their image data inflated.
'use strict';
const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function decodePng(buf) {
  const SIG = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  if (buf.length < 8 || !buf.subarray(0, 8).equals(SIG)) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0, palette = null;
  const idat = [];
  while (at + 8 <= buf.length) {
    const len = buf.readUInt32BE(at), name = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    at += 12 + len;
    if (name === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      depth = data[8]; type = data[9]; interlace = data[12];
    } else if (name === 'PLTE') palette = data;
    else if (name === 'IDAT') idat.push(data);
    else if (name === 'IEND') break;
  }
  if (interlace) throw new Error('interlaced PNGs are not expected');
  const channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[type];
  if (!channels || (type !== 3 && depth !== 8)) throw new Error(`PNG type ${type} depth ${depth} not expected`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = Math.max(1, (channels * depth) >> 3);
  const stride = Math.ceil(width * channels * depth / 8);
  const rows = Buffer.alloc(stride * height);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? out[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) v += paeth(a, b, c);
      out[i] = v & 0xFF;
    }
    prev = out;
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = rows.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 3;
      if (type === 3) {
        const bit = x * depth, index = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        rgb[o] = palette[index * 3]; rgb[o + 1] = palette[index * 3 + 1]; rgb[o + 2] = palette[index * 3 + 2];
      } else if (type === 2 || type === 6) {
        rgb[o] = row[x * channels]; rgb[o + 1] = row[x * channels + 1]; rgb[o + 2] = row[x * channels + 2];
      } else {
        rgb[o] = rgb[o + 1] = rgb[o + 2] = row[x * channels];
      }
    }
  }
  return {width, height, rgb};
}

// The chunks in their order: {type, data}; the IDAT chunks' data joined
// and inflated as `pixels`.
function chunksOf(buf) {
  const list = [];
  const idat = [];
  let at = 8;
  while (at + 12 <= buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    list.push({type, data});
    if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  return {list, pixels: zlib.inflateSync(Buffer.concat(idat))};
}

module.exports = {decodePng, chunksOf};
