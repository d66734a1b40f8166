'use strict';
// Runs the picture and video checks away from the event loop: decoding a picture of the
// bound's size takes a tenth of a second or more, which would hold up every request.
const fs = require('fs');
const { parentPort } = require('worker_threads');
const { pictureProblem } = require('./picture-check');
const { videoProblem } = require('./video-frame');

parentPort.on('message', ({ id, bytes, file, mimetype, maxSide }) => {
  let problem;
  try {
    if (mimetype.startsWith('video/')) problem = videoProblem(file, mimetype, maxSide);
    else problem = pictureProblem(bytes ? Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length) : fs.readFileSync(file), mimetype, maxSide);
  } catch (err) {
    problem = `it cannot be checked: ${err.message}`;
  }
  parentPort.postMessage({ id, problem });
});
