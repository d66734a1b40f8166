'use strict';
const proxyaddr = require('proxy-addr');

// The address a request comes from: the peer's own, or what X-Forwarded-For says only
// when the peer is one of the configured proxies (a client that sets the header itself
// must not pick the address its limits are counted under). The proxies are addresses or
// CIDR ranges, as express's "trust proxy" takes them.
function sourceResolver(trustedProxies) {
  const trust = proxyaddr.compile(trustedProxies.length ? trustedProxies : []);
  return (req) => plain(proxyaddr(req, trust));
}

// "::ffff:127.0.0.2" and "127.0.0.2" are one source.
function plain(address) {
  if (typeof address !== 'string' || address === '') return 'unknown';
  return address.startsWith('::ffff:') && address.includes('.') ? address.slice(7) : address;
}

module.exports = { sourceResolver };
