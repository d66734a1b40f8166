'use strict';
const { imageSize } = require('image-size');
const { PNG } = require('pngjs');
const jpeg = require('jpeg-js');
const { GifReader } = require('omggif');

// Pictures from users are decoded by every client that shows them, so the server takes
// only what a client can decode at a bounded cost: the header must announce at most
// `maxSide` pixels a side (checked with image-size, which reads headers only, before
// anything is decoded), and the picture must then decode to its end. The decoders are
// pure JavaScript (pngjs, jpeg-js, omggif): no native code meets hostile bytes, and they
// check what a browser-grade decoder checks (chunk CRCs, zlib streams, marker and block
// structure). WebP has no such decoder here, so its RIFF structure is walked instead.
const MAGIC = {
  'image/png': 'png', 'image/jpeg': 'jpg', 'image/gif': 'gif', 'image/webp': 'webp',
};

function header(bytes) {
  try {
    return imageSize(bytes);
  } catch {
    return null;
  }
}

// Where a PNG's IEND chunk ends, or -1: nothing may follow it (a picture with a page
// behind it is not a picture).
function pngEnd(bytes) {
  let at = 8;
  while (at + 12 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    at += 12 + length;
    if (type === 'IEND') return at;
  }
  return -1;
}

function checkPng(bytes) {
  if (pngEnd(bytes) !== bytes.length) return 'it does not end with its last chunk';
  PNG.sync.read(bytes, { checkCRC: true });
  return null;
}

function checkJpeg(bytes, maxSide) {
  jpeg.decode(bytes, { useTArray: true, maxResolutionInMP: (maxSide * maxSide) / 1e6 + 1, maxMemoryUsageInMB: 256 });
  return null;
}

// Each frame costs a whole decode, so an animation is bounded in frames too.
const GIF_MAX_FRAMES = 500;

function checkGif(bytes) {
  if (bytes[bytes.length - 1] !== 0x3b) return 'it does not end with its trailer';
  const reader = new GifReader(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length));
  if (reader.numFrames() > GIF_MAX_FRAMES) return `it has more than ${GIF_MAX_FRAMES} frames`;
  const pixels = new Uint8Array(reader.width * reader.height * 4);
  // Every frame decodes; the reader has walked the blocks to the trailer already.
  for (let i = 0; i < reader.numFrames(); ++i) reader.decodeAndBlitFrameRGBA(i, pixels);
  return null;
}

// RIFF size, then chunks that fill it exactly.
function checkWebp(bytes) {
  if (bytes.length < 20 || bytes.readUInt32LE(4) + 8 !== bytes.length) return 'its size field does not match the file';
  let at = 12;
  while (at + 8 <= bytes.length) at += 8 + bytes.readUInt32LE(at + 4) + (bytes.readUInt32LE(at + 4) & 1);
  return at === bytes.length ? null : 'its chunks do not fill the file';
}

// Why the picture `bytes` of type `mimetype` (already told by its first bytes) is
// refused, or null when it is fine.
function pictureProblem(bytes, mimetype, maxSide) {
  const kind = MAGIC[mimetype];
  if (!kind) return 'not a picture';
  const size = header(bytes);
  if (!size || size.type !== kind || !size.width || !size.height) return 'its header cannot be read';
  if (size.width > maxSide || size.height > maxSide) {
    return `it announces ${size.width}×${size.height} pixels, above the bound of ${maxSide}×${maxSide}`;
  }
  try {
    if (kind === 'png') return checkPng(bytes);
    if (kind === 'jpg') return checkJpeg(bytes, maxSide);
    if (kind === 'gif') return checkGif(bytes);
    return checkWebp(bytes);
  } catch (err) {
    return `it does not decode: ${String(err && err.message ? err.message : err).slice(0, 120)}`;
  }
}

module.exports = { pictureProblem };
