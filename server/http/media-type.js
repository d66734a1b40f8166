'use strict';
const fs = require('fs');

// What a stored file really is, from its first bytes: the client's declared type and the
// file name decide nothing, so a document renamed ".png" is still refused.
const SIGNATURES = [
  { mimetype: 'image/png', test: (b) => b.length >= 8 && b.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) },
  { mimetype: 'image/jpeg', test: (b) => b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff },
  { mimetype: 'image/gif', test: (b) => b.length >= 6 && /^GIF8[79]a$/.test(b.subarray(0, 6).toString('latin1')) },
  { mimetype: 'image/webp', test: (b) => b.length >= 12 && b.subarray(0, 4).toString('latin1') === 'RIFF' && b.subarray(8, 12).toString('latin1') === 'WEBP' },
  { mimetype: 'video/quicktime', test: (b) => b.length >= 12 && b.subarray(4, 8).toString('latin1') === 'ftyp' && b.subarray(8, 10).toString('latin1') === 'qt' },
  { mimetype: 'video/mp4', test: (b) => b.length >= 12 && b.subarray(4, 8).toString('latin1') === 'ftyp' },
  { mimetype: 'video/webm', test: (b) => b.length >= 4 && b.readUInt32BE(0) === 0x1a45dfa3 },
  { mimetype: 'video/ogg', test: (b) => b.length >= 4 && b.subarray(0, 4).toString('latin1') === 'OggS' },
];

function sniff(buffer) {
  const found = SIGNATURES.find((s) => s.test(buffer));
  return found ? found.mimetype : '';
}

function sniffFile(file) {
  const fd = fs.openSync(file, 'r');
  try {
    const head = Buffer.alloc(64);
    const n = fs.readSync(fd, head, 0, head.length, 0);
    return sniff(head.subarray(0, n));
  } finally {
    fs.closeSync(fd);
  }
}

module.exports = { sniff, sniffFile };
