'use strict';
const fs = require('fs');
const path = require('path');
const express = require('express');

// Everything that works without a session: the web sign-in page, the terms and privacy
// pages that the client's sign-in screen links to (opened in the user's browser), the
// background clip of the sign-in screen (played by a media player that carries no cookie)
// and the connection check of the client's connection-state screen.
module.exports = function publicRoutes({ mediaDir }) {
  const router = express.Router();
  const page = path.join(__dirname, '..', 'public');

  router.get('/', (req, res) => {
    res.set('Content-Security-Policy', "default-src 'self'; script-src 'self'; style-src 'self'");
    res.sendFile(path.join(page, 'index.html'));
  });
  router.get('/signin.js', (req, res) => res.sendFile(path.join(page, 'signin.js')));
  // The client links to "/privacity" (sic): the address is the client's, kept as it is.
  for (const [route, file] of [['/terms', 'terms.html'], ['/privacity', 'privacity.html']]) {
    router.get(route, (req, res) => {
      res.set('Content-Security-Policy', "default-src 'self'; style-src 'self'");
      res.sendFile(path.join(page, file));
    });
  }
  router.get('/signin.css', (req, res) => res.sendFile(path.join(page, 'signin.css')));

  router.get('/media/background.mp4', (req, res) => {
    const file = path.join(mediaDir, 'background.mp4');
    if (!fs.existsSync(file)) return res.status(404).json({ error: 'no background clip' });
    res.type('video/mp4').sendFile(file);
  });

  router.post('/state', (req, res) => res.json({ status: 'ok', time: Date.now() }));
  router.get('/state', (req, res) => res.json({ status: 'ok', time: Date.now() }));

  return router;
};
