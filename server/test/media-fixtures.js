'use strict';
const zlib = require('zlib');
const { PNG } = require('pngjs');

// Small real files for upload and reaction tests, and the hostile ones beside them.

function png(width = 2, height = 2) {
  const p = new PNG({ width, height });
  p.data.fill(200);
  return PNG.sync.write(p);
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(Buffer.concat([Buffer.from(type, 'latin1'), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A valid PNG of about `bytes` bytes: a tiny picture carrying a text chunk of padding.
function pngOfSize(bytes) {
  const base = png(1, 1);
  const iend = base.length - 12;
  const pad = chunk('tEXt', Buffer.from(`pad\0${'x'.repeat(Math.max(0, bytes - base.length - 16))}`, 'latin1'));
  return Buffer.concat([base.subarray(0, iend), pad, base.subarray(iend)]);
}

// A tiny PNG whose header announces `width` × `height` (the decompression bomb's trick:
// the header is all a viewer reads before it allocates).
function pngAnnouncing(width, height) {
  const p = Buffer.from(png(1, 1));
  p.writeUInt32BE(width, 16);
  p.writeUInt32BE(height, 20);
  p.writeUInt32BE(zlib.crc32(p.subarray(12, 29)), 29);
  return p;
}

function box(type, ...parts) {
  const body = Buffer.concat(parts);
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length + 8, 0);
  head.write(type, 4, 'latin1');
  return Buffer.concat([head, body]);
}

// The headers of an MP4 with one video track of `width` × `height` (no samples): what
// a player reads to size its decoder.
function mp4(width = 320, height = 240) {
  const tkhd = Buffer.alloc(84);
  tkhd.writeUInt32BE(width * 65536, 76);
  tkhd.writeUInt32BE(height * 65536, 80);
  const hdlr = Buffer.alloc(24);
  hdlr.write('vide', 8, 'latin1');
  const entry = Buffer.alloc(78);
  entry.writeUInt16BE(width, 24);
  entry.writeUInt16BE(height, 26);
  const stsd = Buffer.concat([Buffer.from([0, 0, 0, 0, 0, 0, 0, 1]), box('avc1', entry)]);
  const trak = box('trak', box('tkhd', tkhd), box('mdia', box('hdlr', hdlr), box('minf', box('stbl', box('stsd', stsd)))));
  return Buffer.concat([box('ftyp', Buffer.from('isom\0\0\0\0isom', 'latin1')), box('moov', trak)]);
}

// EBML element: its id bytes, a size of 8 bytes (or "unknown", as live WebM writes its
// segment), then the body.
function ebml(id, body, unknownSize = false) {
  const size = Buffer.alloc(8);
  if (unknownSize) size.set([0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]);
  else size.writeBigUInt64BE(BigInt(body.length) | (1n << 56n));
  return Buffer.concat([Buffer.from(id), size, body]);
}

function u16(value) {
  const b = Buffer.alloc(2);
  b.writeUInt16BE(value);
  return b;
}

// The headers of a WebM with one video track of `width` × `height`.
function webm(width = 320, height = 240) {
  const video = ebml([0xe0], Buffer.concat([ebml([0xb0], u16(width)), ebml([0xba], u16(height))]));
  const tracks = ebml([0x16, 0x54, 0xae, 0x6b], ebml([0xae], Buffer.concat([ebml([0xd7], Buffer.from([1])), video])));
  return Buffer.concat([ebml([0x1a, 0x45, 0xdf, 0xa3], ebml([0x42, 0x82], Buffer.from('webm'))), ebml([0x18, 0x53, 0x80, 0x67], tracks, true)]);
}

// The first page of an Ogg Theora stream: its identification header gives the frame in
// 16-pixel macroblocks.
function ogg(width = 320, height = 240) {
  const packet = Buffer.concat([Buffer.from('\x80theora', 'latin1'), Buffer.from([3, 2, 1]), u16(width / 16), u16(height / 16), Buffer.alloc(28)]);
  const page = Buffer.alloc(27);
  page.write('OggS', 0, 'latin1');
  page[5] = 2; // first page of the stream
  page[26] = 1; // one segment
  return Buffer.concat([page, Buffer.from([packet.length]), packet]);
}

module.exports = { png, pngOfSize, pngAnnouncing, mp4, webm, ogg };
