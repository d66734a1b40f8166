'use strict';

function notFound(req, res) {
  res.status(404).json({ error: 'not found' });
}

// Every failure answers JSON; a bad body is the client's fault and never stops the server.
// eslint-disable-next-line no-unused-vars
function errorHandler(log) {
  return (err, req, res, next) => {
    let status = err.status || err.statusCode || 500;
    let message = 'internal error';
    if (err.type === 'entity.too.large' || err.code === 'LIMIT_FILE_SIZE' || err.code === 'LIMIT_FIELD_VALUE') {
      status = 413;
      message = 'body too large';
    } else if (err.type === 'entity.parse.failed') {
      status = 400;
      message = 'malformed JSON body';
    } else if (err.name === 'MulterError' || /^Multipart|Malformed part|Unexpected end of form/i.test(err.message || '')) {
      status = status >= 500 ? 400 : status;
      message = 'malformed multipart body';
    } else if (status < 500) {
      message = err.expose && err.message ? err.message : 'bad request';
    }
    if (status >= 500) log(`http: ${req.method} ${req.path} failed: ${err.message}`);
    if (res.headersSent) return res.end();
    res.status(status).json({ error: message });
  };
}

module.exports = { notFound, errorHandler };
