'use strict';
// Generates the sample pictures and clips once into a cache outside DATA_DIR, since tests
// start the server with a fresh data folder many times. A second server starting at the
// same moment builds its own copy and keeps whichever lands first.
const fs = require('fs');
const path = require('path');
const os = require('os');
const { execFileSync } = require('child_process');

const VERSION = 'v1';
const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf';
const PALETTE = ['#336699', '#993366', '#2e8b57', '#b8860b', '#6a5acd', '#c0392b', '#16a085', '#8e44ad'];
const CLIPS = [
  { file: 'background.mp4', pattern: 'smpte', seconds: 4, width: 320, height: 568 },
  { file: 'promo-ball.mp4', pattern: 'ball', seconds: 3, width: 320, height: 240 },
  { file: 'promo-bars.mp4', pattern: 'bar', seconds: 3, width: 320, height: 240 },
  { file: 'promo-snow.mp4', pattern: 'pinwheel', seconds: 3, width: 320, height: 240 },
];
const PROMO_IMAGES = ['promo-1.png', 'promo-2.png', 'promo-3.png'];

function pictureName(id) { return `channel-${String(id).padStart(2, '0')}.png`; }

function makePictures(dir, ids) {
  const args = [];
  // Without the font, convert would fail on the labels; plain gradients still do.
  const label = (text) => (fs.existsSync(FONT) ? ['-font', FONT, '-gravity', 'center', '-fill', 'white', '-pointsize', '56', '-annotate', '0', text] : []);
  const images = [
    ...ids.map((id) => ({ color: PALETTE[id % PALETTE.length], label: String(id), size: '240x240', file: pictureName(id) })),
    ...PROMO_IMAGES.map((file, i) => ({ color: PALETTE[(i * 3) % PALETTE.length], label: `Promo ${i + 1}`, size: '480x320', file })),
  ];
  // One convert call writes every picture: much faster than one process per file.
  for (const img of images) {
    args.push('(', '-size', img.size, `gradient:${img.color}-#101010`, ...label(img.label),
      '-write', path.join(dir, img.file), '+delete', ')');
  }
  execFileSync('convert', ['-size', '1x1', 'xc:white', ...args, 'null:'], { stdio: 'pipe', timeout: 60000 });
}

function makeClip(dir, clip) {
  const fps = 15;
  execFileSync('gst-launch-1.0', ['-q',
    'videotestsrc', `num-buffers=${clip.seconds * fps}`, `pattern=${clip.pattern}`, '!',
    `video/x-raw,width=${clip.width},height=${clip.height},framerate=${fps}/1`, '!',
    'x264enc', 'speed-preset=ultrafast', 'bitrate=300', '!', 'video/x-h264,profile=baseline', '!',
    'mp4mux', '!', 'filesink', `location=${path.join(dir, clip.file)}`], { stdio: 'pipe', timeout: 60000 });
}

function ensureMedia(cacheRoot, channelIds) {
  const target = path.join(cacheRoot, VERSION);
  if (fs.existsSync(path.join(target, 'complete'))) return target;
  fs.mkdirSync(cacheRoot, { recursive: true });
  const work = fs.mkdtempSync(path.join(cacheRoot, `tmp-${process.pid}-`));
  try {
    try {
      makePictures(work, channelIds);
    } catch (err) {
      console.log('sample media: pictures could not be generated (convert failed); channels stay without pictures');
    }
    for (const clip of CLIPS) {
      try {
        makeClip(work, clip);
      } catch (err) {
        console.log(`sample media: clip ${clip.file} could not be generated (gst-launch-1.0 failed)`);
      }
    }
    fs.writeFileSync(path.join(work, 'complete'), `${new Date().toISOString()} ${os.hostname()}\n`);
    fs.chmodSync(work, 0o755);
    try {
      fs.renameSync(work, target);
    } catch {
      // Another server finished first; its copy is as good as ours.
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  return target;
}

module.exports = { ensureMedia, pictureName, PROMO_IMAGES, CLIPS };
