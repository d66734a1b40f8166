'use strict';
const fs = require('fs');

// The frame size a video container announces, read from its headers only: MP4 and
// QuickTime track headers and visual sample entries, Matroska/WebM video elements, the
// Theora header of an Ogg stream. Players size their decoders from these, so they are
// what must stay within the bound.
const MAX_HEADER_BYTES = 16 * 1024 * 1024; // the most of a file's boxes read into memory

function readAt(fd, position, length) {
  const out = Buffer.alloc(length);
  const n = fs.readSync(fd, out, 0, length, position);
  return out.subarray(0, n);
}

// --- MP4 / QuickTime: moov > trak > (tkhd, mdia > hdlr, minf > stbl > stsd) ---------
function* boxes(buf, start = 0, end = buf.length) {
  let at = start;
  while (at + 8 <= end) {
    let size = buf.readUInt32BE(at);
    const type = buf.toString('latin1', at + 4, at + 8);
    let head = 8;
    if (size === 1) {
      if (at + 16 > end) return;
      size = Number(buf.readBigUInt64BE(at + 8));
      head = 16;
    } else if (size === 0) size = end - at;
    if (size < head || at + size > end) return;
    yield { type, start: at + head, end: at + size };
    at += size;
  }
}

function child(buf, box, type) {
  for (const b of boxes(buf, box.start, box.end)) if (b.type === type) return b;
  return null;
}

function mp4Frames(fd, fileSize) {
  // The movie box may sit anywhere among the top-level boxes (at the end, as most
  // muxers write it): walk their headers with positional reads.
  let at = 0;
  let moov = null;
  while (at + 8 <= fileSize) {
    const head = readAt(fd, at, 16);
    if (head.length < 8) break;
    let size = head.readUInt32BE(0);
    const type = head.toString('latin1', 4, 8);
    if (size === 1 && head.length >= 16) size = Number(head.readBigUInt64BE(8));
    else if (size === 0) size = fileSize - at;
    if (size < 8) break;
    if (type === 'moov') {
      if (size > MAX_HEADER_BYTES) return { error: 'its movie header is too large' };
      moov = readAt(fd, at, size);
      break;
    }
    at += size;
  }
  if (!moov) return { error: 'it has no movie header' };
  const frames = [];
  const top = { start: 8, end: moov.length };
  for (const trak of boxes(moov, top.start, top.end)) {
    if (trak.type !== 'trak') continue;
    const mdia = child(moov, trak, 'mdia');
    const hdlr = mdia && child(moov, mdia, 'hdlr');
    if (!hdlr || moov.toString('latin1', hdlr.start + 8, hdlr.start + 12) !== 'vide') continue;
    const tkhd = child(moov, trak, 'tkhd');
    if (tkhd) {
      const offset = tkhd.start + (moov[tkhd.start] === 1 ? 88 : 76);
      if (offset + 8 <= tkhd.end) frames.push([moov.readUInt32BE(offset) / 65536, moov.readUInt32BE(offset + 4) / 65536]);
    }
    const minf = child(moov, mdia, 'minf');
    const stbl = minf && child(moov, minf, 'stbl');
    const stsd = stbl && child(moov, stbl, 'stsd');
    // Visual sample entries: 8 bytes of the stsd header, then each entry's width and
    // height 24 bytes into its content.
    if (stsd) for (const entry of boxes(moov, stsd.start + 8, stsd.end)) {
      if (entry.start + 28 <= entry.end) frames.push([moov.readUInt16BE(entry.start + 24), moov.readUInt16BE(entry.start + 26)]);
    }
  }
  return { frames };
}

// --- Matroska / WebM: EBML > Segment > Tracks > TrackEntry > Video > PixelWidth/Height --
const MASTERS = new Set([0x18538067, 0x1654ae6b, 0xae, 0xe0]); // Segment, Tracks, TrackEntry, Video
const CLUSTER = 0x1f43b675;

function vint(buf, at, keepMarker) {
  const first = buf[at];
  if (first === undefined || first === 0) return null;
  let length = 1;
  while (!(first & (0x80 >> (length - 1)))) ++length;
  if (at + length > buf.length) return null;
  let value = keepMarker ? first : first & (0xff >> length);
  let unknown = value === (0xff >> length);
  for (let i = 1; i < length; ++i) {
    value = value * 256 + buf[at + i];
    if (buf[at + i] !== 0xff) unknown = false;
  }
  return { value, length, unknown: !keepMarker && unknown };
}

function webmFrames(fd, fileSize) {
  // Tracks come before the first cluster; their headers fit in the file's start.
  const buf = readAt(fd, 0, Math.min(fileSize, MAX_HEADER_BYTES));
  const frames = [];
  let width = 0;
  let height = 0;
  const walk = (start, end, depth) => {
    let at = start;
    while (at < end && depth < 8) {
      const id = vint(buf, at, true);
      if (!id) return;
      const size = vint(buf, at + id.length, false);
      if (!size) return;
      const body = at + id.length + size.length;
      const stop = size.unknown ? end : Math.min(end, body + size.value);
      if (id.value === CLUSTER) return;
      if (MASTERS.has(id.value)) {
        walk(body, stop, depth + 1);
        if (id.value === 0xe0) {
          frames.push([width, height]);
          width = 0;
          height = 0;
        }
      } else if (id.value === 0xb0 || id.value === 0xba) {
        let v = 0;
        for (let i = body; i < stop; ++i) v = v * 256 + buf[i];
        if (id.value === 0xb0) width = v;
        else height = v;
      }
      at = stop;
    }
  };
  walk(0, buf.length, 0);
  return { frames };
}

// --- Ogg Theora: the identification header gives the frame in 16-pixel macroblocks ---
function oggFrames(fd, fileSize) {
  const buf = readAt(fd, 0, Math.min(fileSize, 64 * 1024));
  const at = buf.indexOf(Buffer.from('\x80theora', 'latin1'));
  if (at < 0 || at + 14 > buf.length) return { frames: [] };
  return { frames: [[buf.readUInt16BE(at + 10) * 16, buf.readUInt16BE(at + 12) * 16]] };
}

const READERS = { 'video/mp4': mp4Frames, 'video/quicktime': mp4Frames, 'video/webm': webmFrames, 'video/ogg': oggFrames };

// Why the video at `file` is refused, or null: a video track must announce its frame
// size, within `maxSide` pixels a side.
function videoProblem(file, mimetype, maxSide) {
  const reader = READERS[mimetype];
  if (!reader) return 'not a video';
  const fd = fs.openSync(file, 'r');
  let found;
  try {
    found = reader(fd, fs.fstatSync(fd).size);
  } catch {
    found = { error: 'its headers cannot be read' };
  } finally {
    fs.closeSync(fd);
  }
  if (found.error) return found.error;
  if (!found.frames.length) return 'it announces no video frame size';
  for (const [w, h] of found.frames) {
    if (w > maxSide || h > maxSide) return `its frames are ${w}×${h} pixels, above the bound of ${maxSide}×${maxSide}`;
  }
  return null;
}

module.exports = { videoProblem };
